#!/usr/bin/env bash
# Tests tools/debian-source.sh on apt configurations of each layout, in fake
# /etc/apt folders, with stand-ins for apt-get and apt-cache: apt knows a
# source once `apt-get update` ran with a deb-src entry of ours in place.
#
#   debian_source_test.sh PATH-TO-debian-source.sh
set -uo pipefail
script=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

fail() {
  echo "FAIL [$case_name]: $*" >&2
  failures=$((failures + 1))
}

mkdir -p "$tmp/bin"
cat >"$tmp/bin/apt-get" <<'EOF'
#!/bin/sh
echo "apt-get $*" >>"$STATE/calls"
case "$1" in
  update) if ls "$VORN_APT_ETC"/sources.list.d/vorn-deb-src.* >/dev/null 2>&1; then touch "$STATE/updated"; fi ;;
  source) [ -f "$STATE/source-fails" ] && { echo "E: Unable to find a source package" >&2; exit 100; }
          mkdir "${3%%=*}-${3#*=}" ;;
esac
EOF
cat >"$tmp/bin/apt-cache" <<'EOF'
#!/bin/sh
if [ -f "$STATE/updated" ] || [ -f "$STATE/known" ]; then
  # Long enough that a reader stopping at the first line breaks the pipe.
  echo "Package: $2"; seq 1 100000
fi
EOF
chmod +x "$tmp/bin/apt-get" "$tmp/bin/apt-cache"
export VORN_APT_GET=$tmp/bin/apt-get VORN_APT_CACHE=$tmp/bin/apt-cache

# A fresh fake machine: $etc with sources.list.d, empty state.
new_case() {
  case_name=$1
  export VORN_APT_ETC=$tmp/$case_name/etc/apt STATE=$tmp/$case_name/state
  etc=$VORN_APT_ETC
  mkdir -p "$etc/sources.list.d" "$STATE"
}

run() {
  "$script" "$@" >"$STATE/out" 2>"$STATE/err"
  echo $? >"$STATE/status"
}

expect_status() {
  local status
  status=$(cat "$STATE/status")
  [ "$status" = "$1" ] || fail "exit status $status, expected $1; stderr: $(cat "$STATE/err")"
}

expect_file() {
  local file=$1 expected=$2
  if [ ! -f "$file" ]; then fail "$file is missing"; return; fi
  [ "$(cat "$file")" = "$expected" ] || fail "$file holds:
$(cat "$file")
--- expected:
$expected"
}

expect_absent() {
  [ ! -e "$1" ] || fail "$1 should not exist"
}

debian_stanzas='Types: deb
# a comment inside the stanza
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main'
debian_src_stanzas='Types: deb-src
# a comment inside the stanza
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main'
other_vendor_stanza='Types: deb
URIs: https://packages.example.com/node
Suites: nodistro
Components: main'
disabled_stanza='Types: deb
URIs: http://ftp.kr.debian.org/debian
Suites: bookworm-backports
Components: main
Enabled: no'

# Debian 12's default: deb822 files only, no sources.list. Other vendors'
# and disabled stanzas are not mirrored.
new_case deb822-only
printf '%s\n' "$debian_stanzas" >"$etc/sources.list.d/debian.sources"
printf '%s\n\n%s\n' "$other_vendor_stanza" "$disabled_stanza" >"$etc/sources.list.d/vendor.sources"
run --add-entries sqlite3
expect_status 0
expect_file "$etc/sources.list.d/vorn-deb-src.sources" "$debian_src_stanzas"
expect_absent "$etc/sources.list.d/vorn-deb-src.list"
expect_file "$STATE/calls" "apt-get update -qq -o DPkg::Lock::Timeout=600"

# The older layout: one-line entries in sources.list only (a deb-src line,
# a comment and another vendor's line are not mirrored).
new_case one-line-only
cat >"$etc/sources.list" <<'EOF'
# deb http://deb.debian.org/debian bookworm contrib
deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
  deb http://security.debian.org/debian-security bookworm-security main
deb-src http://deb.debian.org/debian sid main
deb https://packages.example.com/apt stable main
EOF
run --add-entries sqlite3
expect_status 0
expect_file "$etc/sources.list.d/vorn-deb-src.list" \
  'deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src http://security.debian.org/debian-security bookworm-security main'
expect_absent "$etc/sources.list.d/vorn-deb-src.sources"

# Both formats at once, one-line entries also in sources.list.d/*.list.
new_case mixed
printf '%s\n' "$debian_stanzas" >"$etc/sources.list.d/debian.sources"
echo 'deb http://deb.debian.org/debian bookworm-backports main' >"$etc/sources.list.d/backports.list"
echo '# nothing here' >"$etc/sources.list"
run --add-entries sqlite3
expect_status 0
expect_file "$etc/sources.list.d/vorn-deb-src.sources" "$debian_src_stanzas"
expect_file "$etc/sources.list.d/vorn-deb-src.list" 'deb-src http://deb.debian.org/debian bookworm-backports main'

# A rerun after the machine changed: our own files (the last ones read) are
# rewritten, never mirrored into themselves, and a stale one is removed.
new_case rerun
printf '%s\n' "$debian_stanzas" >"$etc/sources.list.d/debian.sources"
printf '%s\n' "$debian_src_stanzas" "$debian_src_stanzas" >"$etc/sources.list.d/vorn-deb-src.sources"
echo 'deb-src http://deb.debian.org/debian bullseye main' >"$etc/sources.list.d/vorn-deb-src.list"
run --add-entries sqlite3
expect_status 0
expect_file "$etc/sources.list.d/vorn-deb-src.sources" "$debian_src_stanzas"
expect_absent "$etc/sources.list.d/vorn-deb-src.list"

# Nothing to mirror: a clear error on stderr, nothing written or updated.
new_case no-debian-entries
echo 'deb https://packages.example.com/apt stable main' >"$etc/sources.list"
run --add-entries sqlite3
expect_status 1
grep -q "no Debian deb entries in $etc/sources.list" "$STATE/err" || fail "stderr: $(cat "$STATE/err")"
expect_absent "$etc/sources.list.d/vorn-deb-src.list"
expect_absent "$STATE/calls"

# apt already knows the source: the configuration is left alone.
new_case already-known
printf '%s\n' "$debian_stanzas" >"$etc/sources.list.d/debian.sources"
touch "$STATE/known"
run --add-entries sqlite3
expect_status 0
expect_absent "$etc/sources.list.d/vorn-deb-src.sources"
expect_absent "$STATE/calls"

# Fetching: the unpacked folder is the last line printed; a failing
# apt-get source is reported with the package, not passed over.
new_case fetch
printf '%s\n' "$debian_stanzas" >"$etc/sources.list.d/debian.sources"
run xxhash=0.8.1-1 "$STATE/src"
expect_status 0
[ "$(tail -1 "$STATE/out")" = "$STATE/src/xxhash-0.8.1-1" ] || fail "printed: $(cat "$STATE/out")"
touch "$STATE/source-fails"
run zlib=1.2.13 "$STATE/src2"
expect_status 1
grep -q "apt-get source zlib=1.2.13 failed" "$STATE/err" || fail "stderr: $(cat "$STATE/err")"

if ((failures)); then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "all cases passed"
