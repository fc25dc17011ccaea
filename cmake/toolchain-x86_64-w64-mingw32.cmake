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

# As for 32-bit: the posix thread model, its runtime linked statically.
find_program(LANTHOR_MINGW_CC NAMES ${_lanthor_triple}-gcc-posix ${_lanthor_triple}-gcc REQUIRED)
find_program(LANTHOR_MINGW_CXX NAMES ${_lanthor_triple}-g++-posix ${_lanthor_triple}-g++ REQUIRED)
find_program(LANTHOR_MINGW_RC NAMES ${_lanthor_triple}-windres REQUIRED)
set(CMAKE_C_COMPILER ${LANTHOR_MINGW_CC})
set(CMAKE_CXX_COMPILER ${LANTHOR_MINGW_CXX})
set(CMAKE_RC_COMPILER ${LANTHOR_MINGW_RC})

set(CMAKE_FIND_ROOT_PATH /usr/${_lanthor_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's wine runs 64-bit programs through its wine64 loader; `wine`
# picks it from the program's header.
find_program(LANTHOR_WINE NAMES wine wine64)
if(LANTHOR_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${LANTHOR_WINE})
endif()
