#!/usr/bin/env bash
# Installs what building and testing need on Debian, only when missing.
set -euo pipefail
packages=(cmake g++ ninja-build libgtest-dev libcli11-dev libsqlite3-dev libxxhash-dev libxlsxwriter-dev zlib1g-dev python3-openpyxl ccache qt6-base-dev qt6-translations-l10n fonts-noto-cjk clang libclang-rt-14-dev xvfb xauth poppler-utils locales
  # The Windows build: mingw-w64 compilers and Wine to run its tests; Debian's
  # sources of its libraries (dpkg-dev, patch) and tclsh, which makes SQLite's
  # amalgamation.
  g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev wine64 dpkg-dev patch tcl
  # The Windows installer: wixl builds it, msibuild and msiinfo finish and
  # check it; xdotool answers the window's question in its test.
  wixl msitools xdotool)
SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The CSV export is tested under a locale with a decimal comma; Wine takes
# the Korean ANSI code page (949) from ko_KR.UTF-8. Both are listed in
# /etc/locale.gen as well, so that a later upgrade of the locales package,
# which generates the listed ones anew, keeps them.
for loc in de_DE ko_KR; do
  if ! locale -a | grep -qix "${loc}\.utf-\?8"; then
    echo "generating the locale ${loc}.UTF-8"
    if [ -f /etc/locale.gen ]; then
      $SUDO sed -i "s/^# *\(${loc}\.UTF-8 UTF-8\)/\1/" /etc/locale.gen
    fi
    $SUDO localedef -i "$loc" -f UTF-8 "${loc}.UTF-8"
  fi
done
