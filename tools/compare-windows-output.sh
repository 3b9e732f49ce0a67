#!/usr/bin/env bash
# Converts the bundled samples and a generated corpus with the Linux build's
# vorn-convert and with the Windows build's vorn-convert.exe (under Wine) and
# compares the KS output folders byte for byte. The time stamps of "결과.LOG"
# are put to one fixed time first, as the golden tests do; nothing else may
# differ. Exits 0 when the outputs are the same.
#
#   tools/compare-windows-output.sh [LINUX_BUILD] [WINDOWS_BUILD | vorn-convert.exe]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
linux=$(cd "${1:-$root/build}" && pwd)
windows=${2:-$root/build-windows}
if [ -d "$windows" ]; then
  windows_convert=$(cd "$windows" && pwd)/cli/vorn-convert.exe
else
  windows_convert=$(realpath "$windows")  # an installed program
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The inputs: the samples, a generated corpus, and recordings with junk
# before the first header, filler records and missing trailers.
mkdir -p "$work/in/samples" "$work/in/corpus" "$work/in/odd"
cp "$root"/samples/*.dtg "$work/in/samples/"
"$linux/tools/dtg-gen" corpus --bytes 64M --seed 14 "$work/in/corpus" >/dev/null
"$linux/tools/dtg-gen" file --seed 2 --trips 3 --short-share 1 --junk --filler "$work/in/odd/junk.dtg" >/dev/null
"$linux/tools/dtg-gen" file --seed 3 --trips 2 --no-trailer --end-of-data "$work/in/odd/end.dtg" >/dev/null
"$linux/tools/dtg-gen" file --seed 5 --trips 40 --filler "$work/in/odd/many.dtg" >/dev/null

# Relative paths, so that both programs see the same names.
cd "$work"
status_linux=0 status_windows=0
"$linux/cli/vorn-convert" -q --out out-linux in || status_linux=$?
"$root/tools/wine-run.sh" "$windows_convert" -q --out out-windows in || status_windows=$?
if [ "$status_linux" != "$status_windows" ]; then
  echo "exit status differs: Linux $status_linux, Windows $status_windows"
  exit 1
fi

for log in out-linux/국토부파일/결과.LOG out-windows/국토부파일/결과.LOG; do
  LC_ALL=C sed -E -i 's/^\[[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8}\] /[2014-03-25 14:05:09] /' "$log"
done
rm -f out-linux/국토부파일/.vorn.lock out-windows/국토부파일/.vorn.lock
# The trip ledgers hold the runs' times and paths; what they know of each KS
# file must be the same.
for side in linux windows; do
  python3 - "out-$side/국토부파일/.vorn-ledger.sqlite" >"$work/ledger-$side.txt" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
for row in db.execute("SELECT folder, name, size, digest, vin, plate, driver, trip_start, first_record, last_record,"
                      " records, distance_km, day_sequence, source_offset FROM ks_files ORDER BY folder, name"):
    print(row)
PY
  rm -f "out-$side/국토부파일/.vorn-ledger.sqlite"
done
if ! diff "$work/ledger-linux.txt" "$work/ledger-windows.txt" >"$work/ledger-diff.txt"; then
  head -20 "$work/ledger-diff.txt"
  echo "the Windows trip ledger differs from the Linux one"
  exit 1
fi
files=$(find out-linux -type f | wc -l)
if ! diff -r out-linux out-windows >"$work/diff.txt"; then
  head -20 "$work/diff.txt"
  echo "the Windows output differs from the Linux output"
  exit 1
fi
echo "the same bytes on Linux and Windows: $files files (KS files and 결과.LOG) from $(find in -type f | wc -l) inputs"
