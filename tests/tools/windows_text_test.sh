#!/usr/bin/env bash
# tools/windows-text.sh makes the package's texts as Notepad reads them:
# a UTF-8 byte-order mark, CR LF line ends (none doubled), values filled in.
#   windows_text_test.sh PATH-TO-windows-text.sh PATH-TO-사용법.txt
set -uo pipefail
script=$1 usage=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# A line with CR LF already, one without, no line end at the end.
printf '버전 @VERSION@\r\nQt @QT_VERSION@\n끝' >"$tmp/in.txt"
"$script" "$tmp/in.txt" VERSION=1.2.3 'QT_VERSION=6.4&2' >"$tmp/out.txt" || fail "exit status $?"
printf '\xef\xbb\xbf버전 1.2.3\r\nQt 6.4&2\r\n끝\r\n' >"$tmp/expected.txt"
cmp -s "$tmp/out.txt" "$tmp/expected.txt" || fail "got: $(od -c "$tmp/out.txt" | head -5)"

# The user's guide of the package: every placeholder it uses is filled in,
# and it is valid UTF-8 throughout.
"$script" "$usage" VERSION=1.2.3 QT_VERSION=6.4.2 >"$tmp/guide.txt" || fail "exit status $?"
if grep -q '@[A-Z_]*@' "$tmp/guide.txt"; then fail "unfilled: $(grep -o '@[A-Z_]*@' "$tmp/guide.txt" | sort -u)"; fi
iconv -f UTF-8 -t UTF-8 "$tmp/guide.txt" >/dev/null 2>&1 || fail "not valid UTF-8"
lf=$(tr -cd '\n' <"$tmp/guide.txt" | wc -c)
crlf=$(grep -c $'\r$' "$tmp/guide.txt")
[ "$lf" = "$crlf" ] || fail "$lf line ends, $crlf of them CR LF"
grep -q $'\r\r' "$tmp/guide.txt" && fail "a doubled CR"

# A missing file is an error, not an empty text.
"$script" "$tmp/missing.txt" >/dev/null 2>&1 && fail "a missing file gave exit status 0"

((failures)) && exit 1
echo "all cases passed"
