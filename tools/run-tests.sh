#!/usr/bin/env bash
# Builds everything and runs every test: the release build with the window,
# then the core and command-line tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the Windows build of the core, command
# line and tools with their tests under Wine and its output compared with
# the Linux build's, where the Qt for Windows is built the window's tests
# under Wine and the installer tried there (tools/test-msi.sh), then a
# bounded fuzz run of the conversion.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# Runs ctest on a build folder, keeping its output for the closing count;
# ctest_args picks tests.
ctest_args=()
run_ctest() {
  local build=$1
  shift
  "$@" ctest --test-dir "$build" --output-on-failure -j"${ctest_jobs:-$jobs}" "${ctest_args[@]}" | tee "$logs/$build.log"
}

echo "== release build and tests"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"
run_ctest build env

echo "== sanitizer build and tests (core and command line)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORN_SANITIZE=ON -DVORN_BUILD_GUI=OFF
cmake --build build-asan -j"$jobs"
run_ctest build-asan env ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

echo "== windows build and tests (under Wine)"
started=$SECONDS
bash tools/build-windows.sh
echo "windows build: $((SECONDS - started)) s"
# The test programs run directly (ctest through Wine would start Wine
# once per test); their gtest summaries go into the closing count.
# A program that hangs is ended after ten minutes and counted as a failure.
started=$SECONDS
wine_run=$PWD/tools/wine-run.sh
for program in tests/core_tests tests/cli/cli_tests tests/cli/cli_text_tests tests/cli/cli_shared_folder_tests \
    tests/tools/tools_tests; do
  log="$logs/windows-$(basename "$program").gtest"
  (cd "build-windows/$(dirname "$program")" &&
     timeout 600 bash "$wine_run" "./$(basename "$program").exe" --gtest_brief=1) 2>&1 | tee "$log" || true
  grep -q -E '^\[  PASSED  \]|^\[  FAILED  \]' "$log" || echo "[  FAILED  ] 1 test: $program did not finish" >>"$log"
done
echo "windows tests: $((SECONDS - started)) s"
started=$SECONDS
compare="$logs/windows-output.gtest"
if bash tools/compare-windows-output.sh build build-windows; then
  echo "[  PASSED  ] 1 test." >"$compare"
else
  echo "[  FAILED  ] 1 test: the Windows output differs" >"$compare"
fi
echo "windows output comparison: $((SECONDS - started)) s"

echo "== the window for Windows under Wine (window, grid and report tests)"
if tools/build-qt-windows.sh --check 2>/dev/null; then
  tools/build-windows-window.sh vorn tests/app/all tests/grids/all tests/report/all
  # Wine is started first, on its own: the service processes the first Wine
  # program starts would otherwise hold that test's output open, and ctest
  # would wait for them to end.
  # One at a time: the tests' windows share one Wine desktop, and run side
  # by side there a test has hung waiting on its window.
  ctest_args=(-L window)
  ctest_jobs=1
  run_ctest build-windows-window xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" \
    bash -c 'tools/wine-run.sh wineboot </dev/null >/dev/null 2>&1; exec "$@"' wine
  ctest_args=()
  ctest_jobs=

  echo "== the installer under Wine (install, double-clicked recording, upgrade, uninstall)"
  started=$SECONDS
  installer="$logs/windows-installer.gtest"
  if tools/package-windows.sh && tools/test-msi.sh "" build; then
    echo "[  PASSED  ] 1 test." >"$installer"
  else
    echo "[  FAILED  ] 1 test: the installer" >"$installer"
  fi
  echo "installer: $((SECONDS - started)) s"
else
  echo "window for Windows and its installer: skipped, no Qt for Windows is built (tools/build-qt-windows.sh builds it, an hour or two)"
fi

fuzz=skipped
if [ "${SKIP_FUZZ:-0}" != 1 ]; then
  echo "== bounded fuzz run"
  bash tools/fuzz.sh
  fuzz="no finding"
fi

# ctest's closing lines read "N% tests passed, F tests failed out of T".
total=0 failed=0 skipped=0
for log in "$logs"/*.log; do
  skipped=$((skipped + $(grep -c -E '^\s+[0-9]+ - .*\(Skipped\)$' "$log" || true)))
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1)
  failed=$((failed + $(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$line")))
  total=$((total + $(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")))
done
# gtest's summaries read "[==========] N tests from M test suites ran.",
# "[  PASSED  ] N tests." and "[  SKIPPED ] N tests"; passed ones do not
# count the skipped. Brief output (--gtest_brief) names each failed test but
# gives no count of them: the tests that ran and neither passed nor were
# skipped failed. "[  FAILED  ] N test: ..." lines written here (a program
# that did not finish, the output comparison) count as they say.
for log in "$logs"/*.gtest; do
  count() { { grep -E "^\[  $1 +\] [0-9]+ tests?[,.: ]" "$log" || true; } | tail -1 | sed -E 's/^\[[A-Z ]+\] ([0-9]+).*/\1/'; }
  ran=$({ grep -E '^\[=+\] [0-9]+ tests? from .* ran' "$log" || true; } | tail -1 | sed -E 's/^\[=+\] ([0-9]+).*/\1/')
  p=$(count PASSED) f=$(count FAILED) s=$(count SKIPPED)
  p=${p:-0} f=${f:-0} s=${s:-0}
  if [ -n "$ran" ] && ((ran - p - s > f)); then f=$((ran - p - s)); fi
  total=$((total + p + f + s))
  failed=$((failed + f))
  skipped=$((skipped + s))
done
echo "fuzz: $fuzz"
echo "tests: $((total - failed - skipped)) passed, $failed failed, $skipped skipped"
# A failure anywhere (also in the programs run under Wine, whose exit
# statuses are not waited on above) fails the run.
((failed == 0))
