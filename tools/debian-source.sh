#!/usr/bin/env bash
# Fetches a Debian source package, with Debian's patches applied, for the
# builds that make for Windows what Debian has only for Linux (Qt, SQLite,
# zlib, libxlsxwriter, xxHash).
#
#   tools/debian-source.sh PACKAGE[=VERSION] FOLDER
#       fetch into FOLDER, print the unpacked source folder as the last line
#   tools/debian-source.sh --add-entries PACKAGE
#       only make sure apt knows where PACKAGE's source is
#
# apt-get source needs deb-src entries, which a Debian machine often lacks.
# When apt does not know the package's source, entries are added that mirror
# the machine's Debian deb entries (same mirrors, suites, components and
# keys), in either of apt's two formats and from any mix of them:
#   one-line  /etc/apt/sources.list and sources.list.d/*.list
#   deb822    sources.list.d/*.sources (Debian 12's default layout)
# Entries of other vendors' repositories are not mirrored (most publish no
# sources, and a missing one fails apt-get update). Our own files are
# rewritten on every run, never read as input.
#
#   VORN_APT_ETC        apt's configuration folder (default /etc/apt)
#   VORN_APT_GET        apt-get to run (default apt-get)
#   VORN_APT_CACHE      apt-cache to run (default apt-cache)
set -euo pipefail
# Functions run in $(...) stop at their first failure too.
shopt -s inherit_errexit
shopt -s nullglob
etc=${VORN_APT_ETC:-/etc/apt}
apt_get=${VORN_APT_GET:-apt-get}
apt_cache=${VORN_APT_CACHE:-apt-cache}
own_sources=$etc/sources.list.d/vorn-deb-src.sources
own_list=$etc/sources.list.d/vorn-deb-src.list

fail() {
  echo "debian-source: $*" >&2
  exit 1
}

# Root writes apt's folder itself; anyone else through sudo.
as_admin() {
  if [ -w "$etc/sources.list.d" ]; then "$@"; else sudo "$@"; fi
}

# (grep reads to the end: with -q it could stop early, and apt-cache's
# broken pipe would fail the test under pipefail.)
source_known() {
  "$apt_cache" showsrc "${1%%=*}" 2>/dev/null | grep '^Package: ' >/dev/null
}

# The deb822 stanzas of Debian deb entries, turned into deb-src stanzas.
deb822_entries() {
  local f
  for f in "$etc"/sources.list.d/*.sources; do
    [ "$f" = "$own_sources" ] && continue
    [ -r "$f" ] || fail "cannot read $f"
    cat "$f"
    printf '\n\n'
  done | perl -00 -ne '
    next if /^Enabled:\s*no\b/mi;
    next unless /^Types:[^\n]*\bdeb\b(?!-)/mi && /^URIs:[^\n]*debian/mi;
    s/^Types:.*$/Types: deb-src/mi;
    s/\n*\z/\n\n/;
    print'
}

# The one-line deb entries of Debian, turned into deb-src lines.
oneline_entries() {
  local f files=()
  [ -e "$etc/sources.list" ] && files+=("$etc/sources.list")
  for f in "$etc"/sources.list.d/*.list; do
    [ "$f" = "$own_list" ] || files+=("$f")
  done
  for f in "${files[@]}"; do
    [ -r "$f" ] || fail "cannot read $f"
    sed -n -E '/debian/s/^[[:space:]]*deb[[:space:]]+/deb-src /p' "$f"
  done
}

# Writes (or removes) one of our files: present exactly when it has entries.
write_own() {
  local file=$1 text=$2
  if [ -n "$text" ]; then
    printf '%s\n' "$text" | as_admin tee "$file" >/dev/null || fail "cannot write $file"
  elif [ -e "$file" ]; then
    as_admin rm -f "$file" || fail "cannot remove $file"
  fi
}

add_entries() {
  local package=$1 deb822 oneline
  if source_known "$package"; then return 0; fi
  [ -d "$etc/sources.list.d" ] || fail "$etc/sources.list.d is not a folder"
  deb822=$(deb822_entries)
  oneline=$(oneline_entries)
  if [ -z "$deb822$oneline" ]; then
    fail "no Debian deb entries in $etc/sources.list or $etc/sources.list.d/ to mirror as deb-src"
  fi
  echo "adding deb-src entries for Debian's sources" >&2
  write_own "$own_sources" "$deb822"
  write_own "$own_list" "$oneline"
  as_admin "$apt_get" update -qq -o DPkg::Lock::Timeout=600 >&2 || fail "apt-get update failed"
  source_known "$package" || fail "apt knows no source of ${package%%=*} even with deb-src entries"
}

fetch() {
  local package=$1 folder=$2 name=${1%%=*} src
  add_entries "$package"
  mkdir -p "$folder"
  (cd "$folder" && "$apt_get" source -qq "$package" >&2) || fail "apt-get source $package failed"
  src=$(find "$folder" -mindepth 1 -maxdepth 1 -type d -name "$name-*" | head -1)
  [ -n "$src" ] || fail "apt-get source $package unpacked no $name-* folder in $folder"
  echo "$src"
}

case "${1:-}" in
  --add-entries) [ $# -eq 2 ] || fail "usage: $0 --add-entries PACKAGE"; add_entries "$2" ;;
  -* | "") fail "usage: $0 PACKAGE[=VERSION] FOLDER | --add-entries PACKAGE" ;;
  *) [ $# -eq 2 ] || fail "usage: $0 PACKAGE[=VERSION] FOLDER"; fetch "$1" "$2" ;;
esac
