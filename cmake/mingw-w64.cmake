# Cross build for 64-bit Windows with Debian's mingw-w64 compilers, tests run
# under Wine. Used by scripts/test-windows and scripts/setup-mingw:
#
#   cmake -S . -B build-windows -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DQUILL_MINGW_PREFIX=DIR
#
# DIR is where scripts/setup-mingw installed RE2, utf8proc and GoogleTest
# built for Windows (it prints it); they are found there and nowhere else.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The -posix compilers: the win32-thread variant has no std::mutex or
# std::thread, which RE2 and GoogleTest need.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Fully static executables: a program that needs the mingw runtime DLLs exits
# without a word under Wine when they are not beside it. The main thread gets
# the 8 MiB stack it has on Linux (Windows' default is 1 MiB), which the
# recursive parsers' depth limits are measured against.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--stack,8388608")

# localtime_r and gmtime_r, which mingw-w64 declares only on request.
add_compile_definitions(_POSIX_THREAD_SAFE_FUNCTIONS=200112L)

set(QUILL_MINGW_PREFIX "" CACHE PATH "Libraries built for Windows by scripts/setup-mingw")
# try_compile projects re-read this file; hand the prefix on to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUILL_MINGW_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${QUILL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config answers for the Windows libraries only, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} "${QUILL_MINGW_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Test programs (and GoogleTest's test discovery) run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
