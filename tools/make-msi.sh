#!/usr/bin/env bash
# Makes the Windows installer from a folder that holds what the zip holds:
# vorn.exe, vorn-convert.exe, 사용법.txt and licenses/. The installer is
# packaging/windows/vorn.wxs built with msitools' wixl.
#
#   tools/make-msi.sh FOLDER OUT.msi
#
#   VORN_COMPANY_NAME  the manufacturer (default VORN, as in the version resources)
#   VORN_MSI_VERSION   another version than the project's (to try an upgrade)
#
# Debian 12's wixl (0.101) needs help with Korean: without WINDOWS_LANGUAGE
# it crashes on a text with ASCII before Hangul ("VORN 파일 변환기"); with it,
# it writes the texts in CP949 but marks the database as code page 0 (the
# installing system's ANSI code page), so the database is marked as 949
# afterwards (msibuild, table _ForceCodepage), as is the summary's language.
# wixl also writes no Condition table: the one that lets DESKTOP_SHORTCUT=1
# install the desktop shortcut is added the same way.
set -euo pipefail
shopt -s inherit_errexit
root=$(cd "$(dirname "$0")/.." && pwd)
fail() {
  echo "make-msi: $*" >&2
  exit 1
}
[ $# -eq 2 ] || fail "usage: $0 FOLDER OUT.msi"
stage=$(cd "$1" && pwd) || fail "no folder $1"
out=$2
for f in vorn.exe vorn-convert.exe 사용법.txt licenses; do
  [ -e "$stage/$f" ] || fail "$stage has no $f"
done
command -v wixl >/dev/null && command -v msibuild >/dev/null ||
  fail "wixl or msibuild is missing (run tools/install-deps.sh)"
version=${VORN_MSI_VERSION:-$(sed -n -E 's/^project\(vorn .*VERSION ([0-9.]+).*/\1/p' "$root/CMakeLists.txt")}
manufacturer=${VORN_COMPANY_NAME:-VORN}
product="VORN 파일 변환기"
export WINDOWS_LANGUAGE=ko_KR
# Texts given on the command line are read in the locale's character set.
export LC_ALL=C.UTF-8

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# wixl takes source files by paths relative to where it runs.
ln -s "$stage" "$work/stage"
cp "$root/app/vorn.ico" "$work/vorn.ico"
# The licence files, a component each, grouped by folder.
(cd "$stage" && find licenses -type f -printf '%h\t%p\n' | LC_ALL=C sort | cut -f2) |
  wixl-heat -p licenses/ --directory-ref LicensesFolder --component-group LicenseFiles \
    --var var.Licenses --win64 >"$work/licenses.wxs"
# The variables of vorn.wxs, in a file: wixl fails on a command-line value
# that is not ASCII (a Korean company name).
xml_text() { sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/"/\&quot;/g' <<<"$1"; }
cat >"$work/product.wxi" <<EOF
<?xml version="1.0" encoding="utf-8"?>
<Include>
  <?define Version="$(xml_text "$version")"?>
  <?define Manufacturer="$(xml_text "$manufacturer")"?>
  <?define Stage="stage"?>
  <?define Icon="vorn.ico"?>
</Include>
EOF
# (The licence fragment's two variables are ASCII.)
(cd "$work" && wixl -a x64 -I . -D Licenses=stage/licenses -D Win64=yes -o vorn.msi \
  "$root/packaging/windows/vorn.wxs" licenses.wxs) ||
  fail "wixl failed"

printf '\r\n\r\n949\t_ForceCodepage\r\n' >"$work/_ForceCodepage.idt"
printf 'Feature_\tLevel\tCondition\r\ns38\ti2\tS255\r\nCondition\tFeature_\tLevel\r\nDesktop\t1\tDESKTOP_SHORTCUT\r\n' \
  >"$work/Condition.idt"
(cd "$work" && msibuild vorn.msi -i _ForceCodepage.idt && msibuild vorn.msi -i Condition.idt &&
  msibuild vorn.msi -s "$product $version" "$manufacturer" "x64;1042") || fail "msibuild failed"

# The product name as Windows will read it: a wixl that lost or mangled the
# Korean texts would make an installer without a name.
name=$(msiinfo export "$work/vorn.msi" Property | sed -n 's/^ProductName\t\(.*\)\r$/\1/p')
[ "$name" = "$product" ] || fail "the installer's product name came out as '$name'"
mv "$work/vorn.msi" "$out"
