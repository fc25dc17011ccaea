# Cross build of the shipped form: a 32-bit x86 Windows DLL, built with the
# MinGW-w64 compilers and, when Wine is installed, tested under Wine.
#
#   cmake -S . -B build/mingw --toolchain cmake/toolchain-i686-w64-mingw32.cmake
set(CMAKE_SYSTEM_NAME Windows)
# "i686" is what cmake/LanthorWarnings.cmake looks for to put floating point
# on SSE2: the single-precision rounding of the evaluation depends on it.
set(CMAKE_SYSTEM_PROCESSOR i686)

set(_lanthor_triple i686-w64-mingw32)

# The posix thread model gives the full <mutex>/<thread> library. Its thread
# runtime (winpthread) is linked statically into the DLL, so the DLL still
# imports nothing but system DLLs. Plain names are the fallback for
# toolchains that ship one thread model only.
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

# CTest runs the Windows programs through Wine; without it they still build.
find_program(LANTHOR_WINE NAMES wine)
if(LANTHOR_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${LANTHOR_WINE})
endif()
