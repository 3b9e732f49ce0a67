#!/usr/bin/env bash
# Tries the Windows installer as a clerk's PC meets it, in a Wine prefix of
# its own under a virtual X server:
#   - Windows 7 refuses it with its Korean message and installs nothing;
#   - installed per user (msiexec /i /qn): the files of the zip byte for byte,
#     the Start-menu shortcuts, no desktop shortcut, .dtg opening vorn.exe;
#   - the installed vorn-convert.exe converts as the Linux build does
#     (tools/compare-windows-output.sh);
#   - a recording opened through its association starts the window, which
#     asks its question and, answered "아니요", converts it beside the
#     recording into the same KS files as the Linux build;
#   - a build with a higher version replaces it (one installed product, every
#     file still there), with the desktop shortcut asked for; the older
#     installer then refuses to go over it;
#   - /x removes every file, shortcut and registry value it added and leaves
#     the user's settings and KS output folders.
#
#   tools/test-msi.sh [INSTALLER.msi] [LINUX_BUILD]
#     default: dist/vorn-<version>-windows-x64.msi (the zip of the same name
#     beside it holds the files to expect), build/
#
#   VORN_INSTALLER_SHOTS=DIR  also saves pictures of the screen into DIR:
#                             installed-programs.png (Windows' list of
#                             installed programs after the install) and
#                             double-click.png (the window a double-clicked
#                             recording opened, after converting it); needs
#                             x11-apps and netpbm
#   VORN_TEST_MSI_KEEP=1      keeps the Wine prefix and logs for a look
set -euo pipefail
shopt -s inherit_errexit
root=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n -E 's/^project\(vorn .*VERSION ([0-9.]+).*/\1/p' "$root/CMakeLists.txt")
msi=$(realpath "${1:-$root/dist/vorn-$version-windows-x64.msi}")
linux=$(realpath "${2:-$root/build}")
zip=${msi%.msi}.zip
product="VORN 파일 변환기"

# The windows need a display; the prefix's programs (Wine's own and ours)
# end with it.
if [ -z "${VORN_TEST_MSI_DISPLAY:-}" ]; then
  exec env VORN_TEST_MSI_DISPLAY=1 xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" "$0" "$msi" "$linux"
fi

work=$(mktemp -d)
export VORN_WINEPREFIX=$work/wine
# No menu entries or file types on the host for the shortcuts installed.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEPREFIX=$VORN_WINEPREFIX
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
finish() {
  "$wineserver" -k 2>/dev/null || true
  if [ -n "${VORN_TEST_MSI_KEEP:-}" ]; then echo "test-msi: kept $work"; else rm -rf "$work"; fi
}
trap finish EXIT

wine() { "$root/tools/wine-run.sh" "$@"; }
fail() {
  echo "test-msi: FAILED: $*" >&2
  exit 1
}
step() { echo "test-msi: $*"; }
# Console output of Wine's programs is in the ANSI code page (949).
wine_text() { wine "$@" 2>&1 | iconv -f CP949 -t UTF-8 | tr -d '\r'; }
unix_path() { wine winepath -u "$1" 2>/dev/null | tr -d '\r'; }
windows_path() { wine winepath -w "$1" 2>/dev/null | tr -d '\r'; }
msi_property() { msiinfo export "$1" Property | tr -d '\r' | sed -n "s/^$2\t//p"; }
# A registry key's default value through HKCR, as the shell reads it; empty
# when the key is missing.
class_default() {
  wine_text reg query "HKCR\\$1" /ve | sed -n 's/^ *([^)]*) *REG_SZ *//p'
}
# The product's entry under installed programs (Windows keeps it per user,
# Wine per machine); 0 or 1.
installed_entries() {
  local n=0 key
  for key in HKCU HKLM; do
    wine reg query "$key\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$1" >/dev/null 2>&1 && n=$((n + 1))
  done
  echo "$n"
}
# An installation the launch condition COND stopped before any file was
# copied, the condition's message being TEXT (Wine's log leaves the message
# out when nothing is shown, so it is read from the installer's table).
refused_by() {
  local msi=$1 log=$2 cond=$3 text=$4 logged conditions
  # (Read whole first: grep -q stops reading, which would fail the pipe.)
  logged=$(iconv -f CP949 -t UTF-8 "$work/$log")
  conditions=$(msiinfo export "$msi" LaunchCondition | tr -d '\r')
  grep -q 'LaunchConditions' <<<"$logged" && ! grep -q 'InstallFiles' <<<"$logged" &&
    grep -qxF "$cond	$text" <<<"$conditions"
}
# The screen, cropped to what is drawn on it, as DIR/NAME.png.
shot() {
  [ -n "${VORN_INSTALLER_SHOTS:-}" ] || return 0
  mkdir -p "$VORN_INSTALLER_SHOTS"
  sleep 2  # a window just mapped is drawn a moment later (pictures only)
  xwd -root -silent | xwdtopnm 2>/dev/null | pnmcrop 2>/dev/null | pnmtopng >"$VORN_INSTALLER_SHOTS/$1.png"
}
# Waits up to a minute for at least N visible windows whose class (the
# program's name under Wine) matches PROGRAM; prints their ids.
wait_for_windows() {
  local program=$1 n=$2 windows
  for _ in $(seq 600); do
    mapfile -t windows < <(xdotool search --onlyvisible --classname "$program" 2>/dev/null || true)
    if ((${#windows[@]} >= n)); then
      printf '%s\n' "${windows[@]}"
      return 0
    fi
    sleep 0.1
  done
  return 1
}
# install LOG INSTALLER [PROPERTY=VALUE...]: msiexec /i without questions,
# its log into $work/LOG.
install() {
  local log=$1 msi=$2
  shift 2
  wine msiexec /i "$(windows_path "$msi")" "$@" /qn /l*v "$(windows_path "$work/$log")"
}

[ -f "$msi" ] || fail "no installer $msi"
[ -f "$zip" ] || fail "no zip $zip beside the installer"
[ -x "$linux/cli/vorn-convert" ] || fail "no Linux build in $linux"
command -v xdotool >/dev/null || fail "xdotool is missing (run tools/install-deps.sh)"

step "a fresh prefix"
wine wineboot -i >/dev/null 2>&1
"$wineserver" -w
# Wine links the user's Desktop, Documents and the like to the home folder;
# the test keeps everything it writes inside its prefix. They become folders
# as on Windows, each with its desktop.ini (Wine's uninstall would remove
# an empty Desktop, which Windows never has).
for link in "$VORN_WINEPREFIX"/drive_c/users/*/*; do
  if [ -L "$link" ]; then
    rm "$link"
    mkdir "$link"
    printf '[.ShellClassInfo]\r\n' >"$link/desktop.ini"
  fi
done
expected=$work/expected
mkdir -p "$expected"
(cd "$expected" && cmake -E tar xf "$zip")
expected=$(echo "$expected"/*)
appdata=$(unix_path "$(wine_text cmd /c 'echo %APPDATA%')")
local_appdata=$(unix_path "$(wine_text cmd /c 'echo %LOCALAPPDATA%')")
desktop=$(unix_path "$(wine_text cmd /c 'echo %USERPROFILE%')")/Desktop
installed=$local_appdata/Programs/VORN
menu="$appdata/Microsoft/Windows/Start Menu/Programs/$product"
snapshot() {
  "$wineserver" -w
  (cd "$VORN_WINEPREFIX/drive_c" && find . -path ./windows -prune -o -path '*/Temp' -prune -o -print | LC_ALL=C sort)
}
snapshot >"$work/files-before"
code=$(msi_property "$msi" ProductCode)

step "Windows 7 refuses it"
wine winecfg -v win7
if install win7.log "$msi"; then
  fail "the installer went on a Windows 7"
fi
refused_by "$msi" win7.log "VersionNT64 >= 602" "이 프로그램은 Windows 8 이상의 64비트 Windows에서 실행됩니다." ||
  fail "Windows 7 was refused otherwise than by its condition and Korean message"
[ ! -e "$installed" ] || fail "Windows 7 refused it but $installed was made"

step "install $(basename "$msi")"
wine winecfg -v win10
install install.log "$msi" || fail "msiexec /i exited $?"
diff -r "$expected" "$installed" || fail "the installed files are not the zip's"
for shortcut in "$product.lnk" 사용법.lnk; do
  [ -f "$menu/$shortcut" ] || fail "no Start-menu shortcut $shortcut"
done
grep -aq 'vorn\.exe' "$menu/$product.lnk" || fail "the Start-menu shortcut does not start vorn.exe"
[ ! -e "$desktop/$product.lnk" ] || fail "a desktop shortcut nobody asked for"
[ "$(class_default .dtg)" = VORN.DtgRecording ] || fail ".dtg is not associated"
window_command="\"$(windows_path "$installed/vorn.exe")\" \"%1\""
for verb in open convert; do
  runs=$(class_default "VORN.DtgRecording\\shell\\$verb\\command")
  [ "$runs" = "$window_command" ] || fail "the .dtg verb $verb runs: $runs"
done
[ "$(class_default 'VORN.DtgRecording\shell\convert')" = "VORN으로 변환" ] || fail "the verb convert is not called VORN으로 변환"
[ "$(installed_entries "$code")" = 1 ] || fail "no entry under installed programs"
if [ -n "${VORN_INSTALLER_SHOTS:-}" ]; then
  wine control appwiz.cpl &
  wait_for_windows 'rundll32|control' 1 >/dev/null || true
  sleep 2  # the list is filled after the window shows
  shot installed-programs
  "$wineserver" -k
  "$wineserver" -w
fi

step "the installed vorn-convert.exe converts as the Linux build does"
"$root/tools/compare-windows-output.sh" "$linux" "$installed/vorn-convert.exe" ||
  fail "the installed vorn-convert.exe converts otherwise than Linux"

step "a double-clicked recording opens in the window"
recordings="$(unix_path "$(wine_text cmd /c 'echo %USERPROFILE%')")/Documents/운행 기록"
mkdir -p "$recordings" "$work/linux-out"
cp "$root/samples/sample-1.dtg" "$recordings/1호차 운행.dtg"
wine start /unix "$recordings/1호차 운행.dtg"
# The window and its question: two windows of vorn.exe.
windows=$(wait_for_windows vorn.exe 2) || fail "no window with its question after the double-click"
question=$(tail -1 <<<"$windows")
# "예" has the focus; the next button is "아니요": the KS files go beside
# the recording.
timeout 20 xdotool windowfocus "$question" key Tab space || fail "could not answer the question"
"$linux/cli/vorn-convert" -q --out "$work/linux-out" "$recordings/1호차 운행.dtg" || true
# Done when the window's KS files are Linux's (the result log holds the
# paths, which differ; the ledger and the lock file are the folder's own).
ks_out="$recordings/국토부파일"
same_ks_files() { diff -r -x 결과.LOG -x '.vorn*' "$work/linux-out/국토부파일" "$ks_out" >"$work/ks-diff" 2>&1; }
for _ in $(seq 600); do
  same_ks_files && break
  sleep 0.1
done
same_ks_files || { cat "$work/ks-diff"; fail "the window's KS files beside the recording are not Linux's (above)"; }
[ -f "$ks_out/결과.LOG" ] || fail "the window wrote no 결과.LOG"
shot double-click
"$wineserver" -k
"$wineserver" -w

step "a newer version replaces it"
newer_version=$(awk -F. '{ printf "%d.%d.%d", $1, $2, $3 + 1 }' <<<"$version")
VORN_MSI_VERSION=$newer_version VORN_COMPANY_NAME=$(msi_property "$msi" Manufacturer) \
  "$root/tools/make-msi.sh" "$expected" "$work/newer.msi" || fail "could not make the newer installer"
newer_code=$(msi_property "$work/newer.msi" ProductCode)
install upgrade.log "$work/newer.msi" DESKTOP_SHORTCUT=1 ||
  fail "msiexec /i of the newer version exited $?"
[ "$(installed_entries "$code")" = 0 ] || fail "the older version is still installed beside the newer one"
[ "$(installed_entries "$newer_code")" = 1 ] || fail "the newer version is not installed"
diff -r "$expected" "$installed" || fail "after the upgrade the installed files are not the zip's"
[ -f "$desktop/$product.lnk" ] || fail "DESKTOP_SHORTCUT=1 made no desktop shortcut"

step "the older version refuses to go over the newer one"
if install downgrade.log "$msi"; then
  fail "the older version installed over the newer one"
fi
refused_by "$msi" downgrade.log "NOT WIX_DOWNGRADE_DETECTED" \
  "더 새로운 버전의 VORN 파일 변환기가 이미 설치되어 있습니다. 이 버전을 설치하려면 먼저 설치된 버전을 제거하십시오." ||
  fail "the downgrade was refused otherwise than by its condition and Korean message"
[ "$(installed_entries "$newer_code")" = 1 ] || fail "the refused downgrade removed the newer version"

step "uninstall"
# The clerk's own: settings and the KS output folder made above.
mkdir -p "$appdata/VORN"
printf '[folders]\r\n' >"$appdata/VORN/vorn.ini"
wine msiexec /x "$newer_code" /qn || fail "msiexec /x exited $?"
[ "$(installed_entries "$newer_code")" = 0 ] || fail "still listed under installed programs"
[ -z "$(class_default .dtg)" ] && [ -z "$(class_default VORN.DtgRecording)" ] || fail ".dtg is still associated"
wine reg query 'HKCU\Software\VORN' >/dev/null 2>&1 && fail "HKCU\\Software\\VORN is left"
[ -f "$appdata/VORN/vorn.ini" ] || fail "uninstalling removed the user's settings"
[ -f "$ks_out/결과.LOG" ] || fail "uninstalling removed a KS output folder"
# Everything else on drive C is as before the install (Windows Installer
# keeps a folder of its own for the icons of installed programs), and the
# registry holds nothing of the program.
snapshot | grep -v -F -e "/AppData/Roaming/VORN" -e "/Documents/운행 기록" |
  grep -v -x './users/[^/]*/AppData/Roaming/Microsoft/Installer' >"$work/files-after"
diff "$work/files-before" "$work/files-after" || fail "uninstalling left files behind (above)"
! grep -n -e 'VORN' -e 'DtgRecording' -e '\\\\\.dtg\]' "$VORN_WINEPREFIX"/*.reg || fail "uninstalling left registry values (above)"
step "passed"
