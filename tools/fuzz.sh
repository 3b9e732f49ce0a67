#!/usr/bin/env bash
# Builds the conversion fuzz target with clang's libFuzzer and runs it for a
# bounded time (FUZZ_SECONDS, default 120) over the committed corpus plus
# seeds from the sample-data generator. Any finding fails the run and leaves
# the crashing input in build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-120}
# Every input is written out and converted into files: keep that in memory where possible.
if [ -z "${TMPDIR:-}" ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORN_FUZZ=ON -DVORN_BUILD_GUI=OFF >/dev/null
cmake --build "$build" --target conversion_fuzz dtg-gen -j"$(nproc)"
seeds="$build/seeds"
rm -rf "$seeds" && mkdir -p "$seeds" "$build/findings" "$build/work-corpus"
cp tests/fuzz/corpus/* "$seeds"/ 2>/dev/null || true
cp samples/*.dtg "$seeds"/ 2>/dev/null || true
# Small generated recordings, some with the damage options, as seeds.
"$build/tools/dtg-gen" file --seed 1 --trips 2 --min-minutes 10 --max-minutes 11 "$seeds/gen-1.dtg"
"$build/tools/dtg-gen" file --seed 2 --trips 3 --short-share 1 --junk --filler "$seeds/gen-2.dtg"
"$build/tools/dtg-gen" file --seed 3 --trips 2 --short-share 1 --no-trailer --end-of-data "$seeds/gen-3.dtg"
"$build/tools/dtg-gen" file --seed 4 --trips 4 --short-share 1 --filler --no-trailer "$seeds/gen-4.dtg"
"$build/tests/fuzz/conversion_fuzz" "$build/work-corpus" "$seeds" \
  -max_total_time="$seconds" -max_len=262144 -timeout=30 -rss_limit_mb=4096 \
  -artifact_prefix="$build/findings/" -print_final_stats=1
