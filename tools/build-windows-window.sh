#!/usr/bin/env bash
# Cross-builds the window for 64-bit Windows, with everything else of the
# tree, against the static Qt of tools/build-qt-windows.sh (which must have
# been built: this script never starts that hour-long build itself).
#
#   tools/build-windows-window.sh [TARGET...]    default: vorn and vorn-convert
#
#   VORN_WINDOWS_WINDOW_BUILD  build folder (default build-windows-window/)
#
# Qt's own toolchain file of that build wraps ours: it adds the Qt folder
# to the places searched for target packages. The libraries the programs and
# tests need besides Qt come from the cache folder of tools/build-windows-deps.sh,
# the one tools/build-windows.sh builds against, searched the same way.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VORN_WINDOWS_WINDOW_BUILD:-$root/build-windows-window}
toolchain=$root/cmake/toolchain-mingw-w64.cmake

if ! qt=$("$root/tools/build-qt-windows.sh" --print-prefix) || ! "$root/tools/build-qt-windows.sh" --check; then
  echo "the Qt for Windows is not built: run tools/build-qt-windows.sh first" >&2
  exit 1
fi

deps=$("$root/tools/build-windows-deps.sh" | tail -1)

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$toolchain" \
  -DQT_ADDITIONAL_PACKAGES_PREFIX_PATH="$deps" -DVORN_WINDOWS_DEPS="$deps" \
  -DVORN_BUILD_GUI=ON "${launcher[@]}" >/dev/null
targets=("$@")
((${#targets[@]})) || targets=(vorn vorn-convert)
cmake --build "$build" -j"${VORN_JOBS:-2}" --target "${targets[@]}"
