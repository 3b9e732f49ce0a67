#!/usr/bin/env bash
# Cross-builds the programs and their test programs for 64-bit Windows
# (no window: that needs Qt for Windows) into build-windows/, with the
# mingw-w64 toolchain of cmake/toolchain-mingw-w64.cmake.
#
# What the build needs for Windows and Debian has only for Linux (GoogleTest,
# CLI11, SQLite, xxHash, zlib, libxlsxwriter) is made once, from Debian's
# sources, into a cache folder outside the tree by tools/build-windows-deps.sh.
#
#   tools/build-windows.sh [TARGET...]    default: every target
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VORN_WINDOWS_BUILD:-$root/build-windows}
toolchain=$root/cmake/toolchain-mingw-w64.cmake

deps=$("$root/tools/build-windows-deps.sh" | tail -1)

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DVORN_WINDOWS_DEPS="$deps" \
  -DCMAKE_BUILD_TYPE=Release -DVORN_BUILD_GUI=OFF "${launcher[@]}" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" -j"${VORN_JOBS:-2}" "${targets[@]}"
