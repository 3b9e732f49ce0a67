#!/usr/bin/env bash
# Builds everything and runs every test: the release build with the window,
# then the core and command-line tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then a bounded fuzz run of the conversion.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

echo "== release build and tests"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== sanitizer build and tests (core and command line)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORN_SANITIZE=ON -DVORN_BUILD_GUI=OFF
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

echo "== bounded fuzz run"
if [ "${SKIP_FUZZ:-0}" != 1 ]; then
  bash tools/fuzz.sh
fi
