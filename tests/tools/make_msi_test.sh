#!/usr/bin/env bash
# tools/make-msi.sh on a folder shaped like the package: the installer's
# database as Windows will read it (Korean texts in code page 949, per user,
# 64-bit components, the fixed upgrade code, the .dtg association, the
# desktop shortcut only when asked). Installing it is tried under Wine
# elsewhere; this checks what a change of vorn.wxs or of wixl can break.
#   make_msi_test.sh PATH-TO-make-msi.sh
set -uo pipefail
script=$1
if ! command -v wixl >/dev/null || ! command -v msiinfo >/dev/null; then
  echo "wixl or msiinfo is not installed"
  exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

stage=$tmp/stage
mkdir -p "$stage/licenses/Qt/3rdparty"
echo program >"$stage/vorn.exe"
echo program >"$stage/vorn-convert.exe"
echo 사용법 >"$stage/사용법.txt"
echo licence >"$stage/licenses/zlib.txt"
echo licence >"$stage/licenses/Qt/3rdparty/freetype.txt"

VORN_COMPANY_NAME=회사 VORN_MSI_VERSION=1.2.3 "$script" "$stage" "$tmp/vorn.msi" || fail "exit status $?"
[ -f "$tmp/vorn.msi" ] || { echo "no installer made" >&2; exit 1; }
table() { msiinfo export "$tmp/vorn.msi" "$1" | tr -d '\r\0'; }
expect_row() {  # TABLE, a line the export must hold
  table "$1" | grep -qxF -- "$2" || fail "$1 has no row '$2'"
}

[ "$(table _ForceCodepage | tail -1)" = $'949\t_ForceCodepage' ] || fail "code page: $(table _ForceCodepage)"
expect_row Property $'ProductName\tVORN 파일 변환기'
expect_row Property $'ProductVersion\t1.2.3'
expect_row Property $'Manufacturer\t회사'
expect_row Property $'ProductLanguage\t1042'
expect_row Property $'UpgradeCode\t{136F7AE9-71DF-4C98-9D61-1467A1E26543}'
msiinfo suminfo "$tmp/vorn.msi" | grep -qx 'Template: x64;1042' || fail "summary: $(msiinfo suminfo "$tmp/vorn.msi")"
# Word count 10: compressed (2), no administrator rights needed (8).
msiinfo suminfo "$tmp/vorn.msi" | grep -q '^Source: 10 ' || fail "not a per-user package"
# Every component 64-bit (attribute 256), so its registry values are not
# redirected to the 32-bit view.
table Component | tail -n +4 | awk -F'\t' 'int($4 / 256) % 2 == 0 { print $1 }' | grep . && fail "32-bit components"
# The association, in HKCR (0): the user's classes in a per-user installation.
table Registry | grep -qP '^\S+\t0\t\.dtg\t\tVORN\.DtgRecording\tDtgAssociation$' || fail "no .dtg: $(table Registry)"
table Registry | grep -qP '^\S+\t0\tVORN\.DtgRecording\\shell\\open\\command\t\t"\[#VornExe\]" "%1"\tDtgAssociation$' ||
  fail "no open command: $(table Registry)"
table Registry | grep -qP '^\S+\t0\tVORN\.DtgRecording\\shell\\convert\tVORN으로 변환' && fail "convert verb has a name"
table Registry | grep -qP '^\S+\t0\tVORN\.DtgRecording\\shell\\convert\t\tVORN으로 변환\t' || fail "no convert verb"
expect_row Condition $'Desktop\t1\tDESKTOP_SHORTCUT'
expect_row Feature $'Desktop\t\t바탕 화면 바로 가기\t\t2\t1000\t\t0'
table File | grep -qP '\t사용법\.txt\t' || fail "no 사용법.txt"
table File | grep -qP '\tfreetype\.txt\t' || fail "the licences below licenses/ are missing"
expect_row LaunchCondition $'NOT WIX_DOWNGRADE_DETECTED\t더 새로운 버전의 VORN 파일 변환기가 이미 설치되어 있습니다. 이 버전을 설치하려면 먼저 설치된 버전을 제거하십시오.'

# A folder without the programs is refused with the reason.
rm "$stage/vorn.exe"
"$script" "$stage" "$tmp/bad.msi" 2>"$tmp/err" && fail "a folder without vorn.exe gave exit status 0"
grep -q "has no vorn.exe" "$tmp/err" || fail "stderr: $(cat "$tmp/err")"

((failures)) && exit 1
echo "all cases passed"
