# Cross-builds for 64-bit Windows with Debian's mingw-w64 compilers (the
# posix-threads variants, which have std::thread and std::jthread).
# Programs are linked statically: no DLLs of the compiler go beside them.
# Programs built for tests run under Wine through tools/wine-run.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VORN_MINGW_PREFIX x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${VORN_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VORN_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VORN_MINGW_PREFIX}-windres)

# Headers and libraries for the target only (never the host's /usr/include):
# the compiler's own and a prefix of cross-built dependencies, VORN_WINDOWS_DEPS
# (GoogleTest, CLI11, SQLite, xxHash, zlib, libxlsxwriter, all static;
# tools/build-windows-deps.sh makes it). find_package, find_path and
# find_library look in its include/ and lib/.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VORN_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${VORN_MINGW_PREFIX} ${VORN_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run.sh)
