# Cross build for 64-bit Windows: the same DLL and programs as the 32-bit
# form, for hosts that run as 64-bit processes (which cannot load a 32-bit
# DLL). Built with the MinGW-w64 compilers and, when Wine is installed,
# tested under 64-bit Wine.
#
#   cmake -S . -B build/mingw64 --toolchain cmake/toolchain-x86_64-w64-mingw32.cmake
set(CMAKE_SYSTEM_NAME Windows)
# x86-64 does floating point on SSE2 already: single-precision steps round
# to single precision without extra flags.
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_lanthor_triple x86_64-w64-mingw32)

# Debian's wine runs 64-bit programs through its wine64 loader; `wine`
# picks it from the program's header.
set(_lanthor_wine_names wine wine64)
include(${CMAKE_CURRENT_LIST_DIR}/LanthorMingw.cmake)
