# Cross build of the shipped form: a 32-bit x86 Windows DLL, built with the
# MinGW-w64 compilers and, when Wine is installed, tested under Wine.
#
#   cmake -S . -B build/mingw --toolchain cmake/toolchain-i686-w64-mingw32.cmake
set(CMAKE_SYSTEM_NAME Windows)
# "i686" is what cmake/LanthorWarnings.cmake looks for to put floating point
# on SSE2: the single-precision rounding of the evaluation depends on it.
set(CMAKE_SYSTEM_PROCESSOR i686)

set(_lanthor_triple i686-w64-mingw32)

set(_lanthor_wine_names wine)
include(${CMAKE_CURRENT_LIST_DIR}/LanthorMingw.cmake)
