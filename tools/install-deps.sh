#!/usr/bin/env bash
# Installs what building and testing need on Debian, only when missing.
set -euo pipefail
packages=(cmake g++ ninja-build libgtest-dev libcli11-dev qt6-base-dev qt6-translations-l10n fonts-noto-cjk clang libclang-rt-14-dev xvfb xauth locales)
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
# The CSV export is tested under a locale with a decimal comma.
if ! locale -a | grep -qix 'de_DE\.utf-\?8'; then
  echo "generating the locale de_DE.UTF-8"
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
