# Cross build for arm64 Linux: the same library and programs, built with
# Debian's aarch64-linux-gnu compilers and, when qemu-user is installed, the
# engine's tests run under qemu-aarch64 with the target's libraries from
# /usr/aarch64-linux-gnu (Debian's libc6-arm64-cross and friends).
#
#   cmake -S . -B build/arm64 --toolchain cmake/toolchain-aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(_lanthor_triple aarch64-linux-gnu)
find_program(LANTHOR_CROSS_CC NAMES ${_lanthor_triple}-gcc REQUIRED)
find_program(LANTHOR_CROSS_CXX NAMES ${_lanthor_triple}-g++ REQUIRED)
set(CMAKE_C_COMPILER ${LANTHOR_CROSS_CC})
set(CMAKE_CXX_COMPILER ${LANTHOR_CROSS_CXX})

set(CMAKE_FIND_ROOT_PATH /usr/${_lanthor_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CTest (and GoogleTest's test discovery) run the target's programs through
# qemu; without it they still build. The loader comes from the cross tree
# (-L), and so must the C library: on a machine with the target's libc6
# through dpkg's multiarch (as building Debian's arm64 packages needs) the
# host's ld.so.cache names /lib/aarch64-linux-gnu, whose libc of another
# build with the cross tree's loader hangs in pthread_create. The search
# path goes first.
find_program(LANTHOR_QEMU NAMES qemu-${CMAKE_SYSTEM_PROCESSOR} qemu-${CMAKE_SYSTEM_PROCESSOR}-static)
if(LANTHOR_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${LANTHOR_QEMU} -L /usr/${_lanthor_triple}
        -E LD_LIBRARY_PATH=/usr/${_lanthor_triple}/lib)
endif()
