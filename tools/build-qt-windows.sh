#!/usr/bin/env bash
# Builds Qt 6 for 64-bit Windows from Debian's own qt6-base source, once, into
# a cache folder outside the tree: static libraries (Core, Gui, Widgets,
# Concurrent, Network, Test) and the windows and offscreen platform plugins. The host
# tools (moc, rcc, uic) are Debian's qt6-base-dev of the same version, so only
# the target libraries are compiled.
#
# The folder's name carries a key made from the Qt version, the configure
# line, the compiler and our patches to Qt, so a change to any of them builds
# a new folder; a complete folder (its stamp file is written last) is left as
# it is. The last line printed is the folder (tools/build-windows-window.sh
# builds the window against it).
#
#   tools/build-qt-windows.sh               build if needed, print the folder
#   tools/build-qt-windows.sh --print-prefix  print the folder, build nothing
#   tools/build-qt-windows.sh --check       exit 0 only if the folder is complete
#
#   VORN_QT_WINDOWS_CACHE  parent of the folder
#                          (default ${XDG_CACHE_HOME:-$HOME/.cache}/vorn)
#   VORN_QT_BUILD_JOBS     parallel compile jobs (default 2; the build runs at
#                          the lowest priority so other work keeps its CPU)
set -euo pipefail
# Functions run in $(...) stop at their first failure too.
shopt -s inherit_errexit
root=$(cd "$(dirname "$0")/.." && pwd)
toolchain="$root/cmake/toolchain-mingw-w64.cmake"
patches_dir="$root/tools/qt-windows-patches"
cache_parent="${VORN_QT_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vorn}"
jobs="${VORN_QT_BUILD_JOBS:-2}"
SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo

# The Qt of the target must be the Qt of the host tools.
qt_package_version() {
  dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true
}

# What the Windows Qt needs and no more: no OpenGL (the window paints with
# the raster engine), no D-Bus or ICU, every third-party library bundled
# (FreeType is what the offscreen plugin draws text with). Tablets are off
# because Debian's source has no wintab headers. Direct2D stays on: the
# windows plugin refers to the DirectWrite font database either way. Network
# is there for QLocalServer (one window per user, over a named pipe); it
# speaks no TLS, so no OpenSSL is looked for.
configure_args=(
  -release -static -static-runtime
  -xplatform win32-g++
  -qt-host-path /usr
  -nomake examples -nomake tests
  -no-opengl -no-dbus -no-icu
  -qt-zlib -qt-pcre -qt-libpng -no-libjpeg -qt-harfbuzz -qt-freetype
  -no-feature-tabletevent
  -no-feature-sql -no-feature-printsupport -no-openssl
)
cmake_args=(
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
)

qt_version=$(qt_package_version)
if [ -z "$qt_version" ]; then
  if [ "${1:-}" = --print-prefix ] || [ "${1:-}" = --check ]; then
    echo "qt6-base-dev is not installed: the Windows Qt cannot be keyed" >&2
    exit 1
  fi
fi

# The key: the Qt version, then a hash of everything that shapes the build:
# the configure line, the compiler and our patches. (Not the toolchain file's
# text: the compilers and flags it names are what count, and the folder should
# outlive edits to its comments.)
cache_key() {
  {
    echo "$qt_version"
    printf '%s\n' "${configure_args[@]}" "${cmake_args[@]}"
    dpkg-query -W -f='${Version}\n' g++-mingw-w64-x86-64-posix 2>/dev/null || true
    grep -E '^set\(CMAKE_(EXE_LINKER_FLAGS|C_FLAGS|CXX_FLAGS)' "$toolchain" || true
    if [ -d "$patches_dir" ]; then cat "$patches_dir"/*.patch 2>/dev/null || true; fi
  } | sha256sum | cut -c1-12
}

install_build_tools() {
  local packages=(dpkg-dev cmake ninja-build qt6-base-dev qt6-translations-l10n
    g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev)
  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "installing: ${missing[*]}"
    $SUDO apt-get update -qq -o DPkg::Lock::Timeout=600
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
      -o DPkg::Lock::Timeout=600 "${missing[@]}"
  fi
  qt_version=$(qt_package_version)
}

# Debian's source with Debian's patches applied (dpkg-source does that),
# then ours.
fetch_source() {
  local work=$1
  local src
  src=$("$root/tools/debian-source.sh" "qt6-base=$qt_version" "$work" | tail -1)
  if [ -d "$patches_dir" ]; then
    local patch
    for patch in "$patches_dir"/*.patch; do
      [ -e "$patch" ] || continue
      echo "applying $(basename "$patch")" >&2
      patch -d "$src" -p1 --forward --batch <"$patch" >&2
    done
  fi
  echo "$src"
}

if [ -n "$qt_version" ]; then
  prefix="$cache_parent/qt-windows-${qt_version%%+*}-$(cache_key)"
fi
stamp_name=.vorn-qt-complete
case "${1:-}" in
  --print-prefix) echo "$prefix"; exit 0 ;;
  --check) [ -f "$prefix/$stamp_name" ]; exit ;;
  "") ;;
  *) echo "usage: $0 [--print-prefix|--check]" >&2; exit 2 ;;
esac

install_build_tools
prefix="$cache_parent/qt-windows-${qt_version%%+*}-$(cache_key)"
mkdir -p "$cache_parent"
# One build of a folder at a time; a second caller waits and then finds it.
exec 9>"$prefix.lock"
flock 9
if [ -f "$prefix/$stamp_name" ]; then
  echo "$prefix"
  exit 0
fi

started=$(date +%s)
work="$prefix.work"
rm -rf "$work" "$prefix"
src=$(fetch_source "$work/source" | tail -1)
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi

echo "configuring Qt $qt_version for Windows into $prefix"
mkdir -p "$work/build"
(cd "$work/build" && "$src/configure" -prefix "$prefix" "${configure_args[@]}" \
  -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" "${cmake_args[@]}" "${launcher[@]}")
configured=$(date +%s)
echo "building Qt (configure took $((configured - started)) s)"
nice -n 19 cmake --build "$work/build" --parallel "$jobs"
built=$(date +%s)
cmake --install "$work/build" >/dev/null
# Licence texts of Qt and of the third-party code built into it (Debian's
# copyright file says which file is under which), and the source package
# the libraries were built from, with our patches: a statically linked
# program ships them so that its users can rebuild and relink Qt.
mkdir -p "$prefix/licenses" "$prefix/source"
cp "$src"/LICENSES/* "$prefix/licenses/"
cp "$src/debian/copyright" "$prefix/licenses/debian-copyright"
find "$src/src/3rdparty" -maxdepth 3 \( -iname 'LICENSE*' -o -iname 'COPYING*' \) \
  -type f | while read -r f; do
    rel=${f#"$src/src/3rdparty/"}
    mkdir -p "$prefix/licenses/3rdparty/$(dirname "$rel")"
    cp "$f" "$prefix/licenses/3rdparty/$rel"
  done
# Qt's Korean texts for its own dialogs: the translations are a separate
# source package; Debian's build of the same version is the one to carry.
if [ -f /usr/share/qt6/translations/qtbase_ko.qm ]; then
  mkdir -p "$prefix/translations"
  cp /usr/share/qt6/translations/qtbase_ko.qm "$prefix/translations/"
fi
cp "$work/source"/qt6-base_* "$prefix/source/"
if [ -d "$patches_dir" ]; then cp "$patches_dir"/*.patch "$prefix/source/" 2>/dev/null || true; fi
printf '%s\n' "${configure_args[@]}" -- "${cmake_args[@]}" >"$prefix/source/configure-line.txt"
rm -rf "$work"
{
  echo "qt $qt_version"
  echo "configure $((configured - started)) s, build $((built - configured)) s"
  echo "installed $(du -sm --exclude=source "$prefix" | cut -f1) MB (and the source package)"
} >"$prefix/$stamp_name"
cat "$prefix/$stamp_name"
echo "$prefix"
