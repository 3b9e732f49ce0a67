#!/usr/bin/env bash
# Makes, once, what the Windows builds need and Debian has only for Linux,
# into a cache folder outside the tree that both tools/build-windows.sh and
# tools/build-windows-window.sh build against. Every library is built from
# Debian's source of the version the Linux build uses and linked statically:
#
#   GoogleTest     Debian's googletest (/usr/src/googletest), for the tests
#   CLI11          Debian's headers and CMake files (header-only; pointing the
#                  cross compiler at /usr/include would mix in the host's C
#                  library headers)
#   SQLite         the sqlite3 source made into its one-file amalgamation
#                  (with tclsh), compiled with the options of Debian's build
#   xxHash         xxhash.h of the xxhash source (used header-only)
#   zlib           the zlib source, libz.a
#   libxlsxwriter  its source with its bundled minizip, against that zlib
#
# Licence texts of what goes into the programs: licenses/<name>.txt.
#
# The folder's name carries a key made from the compiler, those versions and
# this script's commands, so a change to any of them makes a new folder; a complete
# folder (its stamp file is written last) is left as it is. The last line
# printed is the folder.
#
#   tools/build-windows-deps.sh                 build if needed, print the folder
#   tools/build-windows-deps.sh --print-prefix  print the folder, build nothing
#
#   VORN_WINDOWS_DEPS  the folder itself (default: keyed, under
#                      ${XDG_CACHE_HOME:-$HOME/.cache}/vorn)
set -euo pipefail
# Functions run in $(...) stop at their first failure too.
shopt -s inherit_errexit
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
toolchain=$root/cmake/toolchain-mingw-w64.cmake
patches=$root/tools/windows-deps-patches
target=x86_64-w64-mingw32
cc=$target-gcc-posix
jobs=${VORN_JOBS:-2}

fail() {
  echo "build-windows-deps: $*" >&2
  exit 1
}

# The Linux build's packages; the Windows build takes the same source versions.
source_version() {
  dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null ||
    fail "$1 is not installed (run tools/install-deps.sh)"
}
gtest_version=$(source_version googletest)
cli11_version=$(source_version libcli11-dev)
sqlite_version=$(source_version libsqlite3-dev)
xxhash_version=$(source_version libxxhash-dev)
zlib_version=$(source_version zlib1g-dev)
xlsxwriter_version=$(source_version libxlsxwriter-dev)
command -v $cc >/dev/null || fail "$cc is missing (run tools/install-deps.sh)"

key=$( {
  $cc -dumpfullversion
  echo "$gtest_version $cli11_version $sqlite_version $xxhash_version $zlib_version $xlsxwriter_version"
  grep -v '^[[:space:]]*#' "${BASH_SOURCE[0]}"
  if [ -d "$patches" ]; then cat "$patches"/*.patch; fi
} | sha256sum | cut -c1-12)
deps=${VORN_WINDOWS_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/vorn/mingw-deps-$key}
stamp=$deps/.complete

case "${1:-}" in
  --print-prefix) echo "$deps"; exit 0 ;;
  "") ;;
  *) echo "usage: $0 [--print-prefix]" >&2; exit 2 ;;
esac

mkdir -p "$(dirname "$deps")"
# One build of a folder at a time; a second caller waits and then finds it.
exec 9>"$deps.lock"
flock 9
if [ -f "$stamp" ]; then
  echo "$deps"
  exit 0
fi

echo "windows: building GoogleTest, SQLite, zlib and libxlsxwriter, staging CLI11 and xxHash into $deps" >&2
rm -rf "$deps"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$deps/include" "$deps/lib" "$deps/licenses"
cmake_cross=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DVORN_WINDOWS_DEPS="$deps"
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps")

fetch() {
  "$root/tools/debian-source.sh" "$1=$2" "$scratch/$1" | tail -1
}

# Our patches to a source, tools/windows-deps-patches/<source>-*.patch.
apply_patches() {
  local name=$1 src=$2 patch
  for patch in "$patches/$name"-*.patch; do
    [ -e "$patch" ] || continue
    echo "applying $(basename "$patch")" >&2
    patch -d "$src" -p1 --forward --batch --quiet <"$patch" >&2
  done
}

# GoogleTest
cmake -S /usr/src/googletest -B "$scratch/gtest" "${cmake_cross[@]}" \
  -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF >/dev/null
cmake --build "$scratch/gtest" -j"$jobs" >/dev/null
cmake --install "$scratch/gtest" >/dev/null

# CLI11
mkdir -p "$deps/share/cmake"
cp -r /usr/include/CLI "$deps/include/"
cp -r /usr/share/cmake/CLI11 "$deps/share/cmake/"
cp /usr/share/doc/libcli11-dev/copyright "$deps/licenses/CLI11.txt"

# xxHash
src=$(fetch xxhash "$xxhash_version")
cp "$src/xxhash.h" "$deps/include/"
cp "$src/debian/copyright" "$deps/licenses/xxHash.txt"

# zlib: its few C files into one static library. (Debian's source has no
# win32/ makefiles, and zlib's CMake build installs a DLL's import library
# that find_package(ZLIB) would pick before the static one.)
src=$(fetch zlib "$zlib_version")
mkdir -p "$scratch/zlib-objects"
for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
  inftrees trees uncompr zutil; do
  $cc -O2 -D_LARGEFILE64_SOURCE=1 -c "$src/$c.c" -o "$scratch/zlib-objects/$c.o"
done
$target-ar rcs "$deps/lib/libz.a" "$scratch/zlib-objects"/*.o
cp "$src/zlib.h" "$src/zconf.h" "$deps/include/"
cp "$src/debian/copyright" "$deps/licenses/zlib.txt"

# SQLite: the amalgamation is made by the source's own makefile, run on the
# host (tclsh generates it), then compiled once for Windows with the options
# Debian's build gives the Linux library, so both behave alike.
src=$(fetch sqlite3 "$sqlite_version")
command -v tclsh >/dev/null || fail "tclsh is missing (run tools/install-deps.sh)"
mkdir -p "$scratch/sqlite-host"
(cd "$scratch/sqlite-host" && "$src/configure" --disable-tcl >/dev/null && make -s sqlite3.c >/dev/null) ||
  fail "making SQLite's amalgamation failed in $scratch/sqlite-host"
sqlite_options=(-DSQLITE_SECURE_DELETE -DSQLITE_ENABLE_COLUMN_METADATA
  -DSQLITE_ENABLE_FTS3 -DSQLITE_ENABLE_FTS3_PARENTHESIS -DSQLITE_ENABLE_RTREE=1 -DSQLITE_SOUNDEX=1
  -DSQLITE_ENABLE_UNLOCK_NOTIFY -DSQLITE_OMIT_LOOKASIDE=1 -DSQLITE_ENABLE_DBSTAT_VTAB
  -DSQLITE_ALLOW_ROWID_IN_VIEW -DSQLITE_ENABLE_UPDATE_DELETE_LIMIT=1 -DSQLITE_ENABLE_LOAD_EXTENSION
  -DSQLITE_ENABLE_JSON1 -DSQLITE_LIKE_DOESNT_MATCH_BLOBS -DSQLITE_THREADSAFE=1
  -DSQLITE_ENABLE_FTS3_TOKENIZER=1 -DSQLITE_USE_URI=1 -DSQLITE_MAX_SCHEMA_RETRY=25
  -DSQLITE_ENABLE_PREUPDATE_HOOK -DSQLITE_ENABLE_SESSION -DSQLITE_ENABLE_STMTVTAB
  -DSQLITE_MAX_VARIABLE_NUMBER=250000 -DSQLITE_ENABLE_FTS4 -DSQLITE_ENABLE_FTS5)
$cc -O2 -fno-strict-aliasing "${sqlite_options[@]}" -c "$scratch/sqlite-host/sqlite3.c" \
  -o "$scratch/sqlite3.o"
$target-ar rcs "$deps/lib/libsqlite3.a" "$scratch/sqlite3.o"
cp "$scratch/sqlite-host/sqlite3.h" "$src/src/sqlite3ext.h" "$deps/include/"
cp "$src/debian/copyright" "$deps/licenses/SQLite.txt"

# libxlsxwriter, with the minizip, MD5 and temporary-file code it bundles.
src=$(fetch libxlsxwriter "$xlsxwriter_version")
apply_patches libxlsxwriter "$src"
cmake -S "$src" -B "$scratch/xlsxwriter" "${cmake_cross[@]}" -DBUILD_SHARED_LIBS=OFF \
  -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF -DUSE_SYSTEM_MINIZIP=OFF >/dev/null
cmake --build "$scratch/xlsxwriter" -j"$jobs" >/dev/null
cmake --install "$scratch/xlsxwriter" >/dev/null
cp "$src/debian/copyright" "$deps/licenses/libxlsxwriter.txt"

{
  echo "built $(date -u +%FT%TZ) with $($cc -dumpfullversion)"
  echo "googletest $gtest_version, CLI11 $cli11_version, sqlite3 $sqlite_version, xxhash $xxhash_version"
  echo "zlib $zlib_version, libxlsxwriter $xlsxwriter_version"
} >"$stamp"
echo "$deps"
