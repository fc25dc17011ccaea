# What both Windows toolchain files share: the MinGW-w64 compilers of one
# target triple (_lanthor_triple), the target's own libraries and headers,
# and Wine as CTest's emulator (one of _lanthor_wine_names) when installed.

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
find_program(LANTHOR_WINE NAMES ${_lanthor_wine_names})
if(LANTHOR_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${LANTHOR_WINE})
endif()
