#!/usr/bin/env bash
# Renders the main window in each layout and the report window of a batch
# of the samples under a virtual X server into docs/window-*.png and
# docs/report-window.png, and its period view of a generated fleet into
# docs/report-periods.png (used by the README).
#
#   tools/render-window.sh            the Linux build
#   tools/render-window.sh windows    the Windows build under Wine, as Windows
#                                     draws it, into docs/windows/
#                                     (needs tools/build-qt-windows.sh first)
#   tools/render-window.sh installer  Windows' list of installed programs and
#                                     the window a double-clicked recording
#                                     opens, as tools/test-msi.sh tries the
#                                     installer in dist/, into docs/windows/
#                                     (needs tools/package-windows.sh first)
set -euo pipefail
cd "$(dirname "$0")/.."
screen=(-s "-screen 0 1280x1024x24 -dpi 96")
if [ "${1:-}" = installer ]; then
  VORN_INSTALLER_SHOTS=docs/windows exec tools/test-msi.sh
fi
if [ "${1:-}" = windows ]; then
  tools/build-windows-window.sh vorn-render-window
  mkdir -p docs/windows
  xvfb-run -a "${screen[@]}" tools/wine-run.sh \
    "${VORN_WINDOWS_WINDOW_BUILD:-build-windows-window}/app/vorn-render-window.exe" samples docs/windows
  exit
fi
build=${BUILD_DIR:-build}
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target vorn-render-window
QT_QPA_PLATFORM=xcb xvfb-run -a "${screen[@]}" "$build/app/vorn-render-window" samples docs
# The PDF's first page (the tables) and its trip page as pictures (poppler-utils).
pdftoppm -png -r 72 -singlefile -f 1 -l 1 docs/report.pdf docs/report-pdf-tables
pdftoppm -png -r 72 -singlefile -f 3 -l 3 docs/report.pdf docs/report-pdf-trip
rm docs/report.pdf docs/report-periods.pdf
