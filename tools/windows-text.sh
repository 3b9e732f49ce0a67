#!/usr/bin/env bash
# Writes a text of the Windows package for Notepad: UTF-8 with a byte-order
# mark and CR LF line ends, @NAME@ replaced by the values given.
#
#   tools/windows-text.sh FILE [NAME=VALUE...] >OUT
#
# Why UTF-8 with a BOM: the Notepad of every Windows 10 (and 11) opens such a
# file as UTF-8. Without the mark, Notepad before Windows 10 1903 guesses, and
# mostly reads it in the ANSI code page, which garbles the Korean; CP949
# itself reads right only where the system's code page is Korean, and holds
# fewer characters.
set -euo pipefail
file=$1
shift
text=$(cat "$file") || exit
for pair in "$@"; do
  name=${pair%%=*}
  value=${pair#*=}
  text=${text//@"$name"@/"$value"}  # quoted: an & in the value stays an &
done
printf '\xef\xbb\xbf'
# Line ends: CR LF whatever the file had, and one at the end.
printf '%s\n' "$text" | sed -e 's/\r$//' -e 's/$/\r/'
