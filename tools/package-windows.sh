#!/usr/bin/env bash
# Makes the Windows package in dist/:
#
#   vorn-<version>-windows-x64.zip         vorn.exe and vorn-convert.exe (each a
#       single static program, no DLLs beside it), 사용법.txt and the licence
#       texts of everything linked in
#   vorn-<version>-windows-x64.msi         the installer of the same files
#       (tools/make-msi.sh): per user, Start menu, .dtg association
#   vorn-<version>-windows-x64-relink.zip  what the LGPL asks of a program with
#       Qt linked in statically: the program's own object files and libraries,
#       its link line and the Qt source it was built from, so that a user can
#       link vorn.exe with another Qt
#
# Builds the Qt for Windows first when its cache folder is missing (about an
# hour on two cores), then the programs (tools/build-windows-window.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${VORN_WINDOWS_WINDOW_BUILD:-$root/build-windows-window}
export VORN_WINDOWS_WINDOW_BUILD=$build

tools/build-qt-windows.sh
qt=$(tools/build-qt-windows.sh --print-prefix)
tools/build-windows-window.sh vorn vorn-convert

version=$(sed -n -E 's/^project\(vorn .*VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
name=vorn-$version-windows-x64
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# A text for Notepad (tools/windows-text.sh says which form and why).
windows_text() {
  tools/windows-text.sh "$1" VERSION="$version" QT_VERSION="${qt_version%%+*}"
}

# The program.
pkg=$stage/$name
mkdir -p "$pkg/licenses/Qt"
for exe in app/vorn.exe cli/vorn-convert.exe; do
  x86_64-w64-mingw32-strip -o "$pkg/$(basename "$exe")" "$build/$exe"
done
windows_text packaging/windows/사용법.txt >"$pkg/사용법.txt"
cp -r "$qt/licenses/." "$pkg/licenses/Qt/"
# CLI11, SQLite, zlib, libxlsxwriter, xxHash: Debian's copyright files, kept
# with the libraries (tools/build-windows-deps.sh).
cp "$(tools/build-windows-deps.sh --print-prefix)/licenses/"*.txt "$pkg/licenses/"
cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$pkg/licenses/mingw-w64-runtime.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$pkg/licenses/gcc-runtime-libstdc++.txt"

# The relink kit: every object file and static library on vorn.exe's link
# line that is not Qt's goes into objects/; Qt's own are named from $QT.
kit=$stage/$name-relink
mkdir -p "$kit/objects" "$kit/qt-source"
link=$(ninja -C "$build" -t commands app/vorn.exe | tail -1)
link=${link#: && }
link=${link% && :}
read -ra words <<<"$link"
out=("\"\${CXX:-$(basename "${words[0]}")}\"")
for word in "${words[@]:1}"; do
  case "$word" in
    -Wl,--out-implib,* | -Wl,--major-image-version,*) ;;
    app/vorn.exe) out+=(vorn.exe) ;;
    "$qt"/*) out+=("\"\$QT\"${word#"$qt"}") ;;
    *.obj | *.a)
      if [ -f "$build/$word" ]; then
        mkdir -p "$kit/objects/$(dirname "$word")"
        cp "$build/$word" "$kit/objects/$word"
        out+=("objects/$word")
      else
        out+=("$word")  # a system library of the compiler, found by name
      fi ;;
    *) out+=("$word") ;;
  esac
done
{
  echo '#!/bin/sh'
  echo '# Links vorn.exe from objects/ and the static Qt in $QT.'
  echo 'set -e'
  echo ': "${QT:?set QT to the folder of your static Qt for Windows}"'
  echo "${out[*]}"
} >"$kit/relink.sh"
chmod +x "$kit/relink.sh"
windows_text packaging/windows/relink.txt >"$kit/relink.txt"
cp "$qt/source/"* "$kit/qt-source/"

rm -rf "dist/$name.zip" "dist/$name-relink.zip" "dist/$name.msi"
mkdir -p dist
VORN_COMPANY_NAME=$(sed -n 's/^VORN_COMPANY_NAME:STRING=//p' "$build/CMakeCache.txt") \
  tools/make-msi.sh "$pkg" "dist/$name.msi"
# A UTF-8 locale marks the Korean file name as UTF-8 in the zip.
(cd "$stage" && LC_ALL=C.UTF-8 cmake -E tar cf "$root/dist/$name.zip" --format=zip "$name" &&
  LC_ALL=C.UTF-8 cmake -E tar cf "$root/dist/$name-relink.zip" --format=zip "$name-relink")
ls -l "dist/$name.zip" "dist/$name.msi" "dist/$name-relink.zip"
