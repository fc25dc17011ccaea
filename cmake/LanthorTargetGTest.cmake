# GoogleTest for a cross build's target, compiled in the build tree from the
# sources Debian's googletest package installs (/usr/src/googletest): the
# host's libgtest cannot link into target programs, and nothing is
# downloaded. Defines GTest::gtest and GTest::gtest_main as find_package
# would; LANTHOR_TARGET_GTEST is false when the sources are not there.
set(LANTHOR_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
    "GoogleTest's sources, built for the target of a cross build")
set(LANTHOR_TARGET_GTEST OFF)
if(NOT EXISTS ${LANTHOR_GTEST_SOURCE_DIR}/googletest/CMakeLists.txt)
    message(STATUS "no GoogleTest sources at ${LANTHOR_GTEST_SOURCE_DIR} "
                   "(Debian's googletest package): the target's tests are not built")
    return()
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
# Its own flags, not the project's warnings; built only for the tests.
add_subdirectory(${LANTHOR_GTEST_SOURCE_DIR}/googletest ${CMAKE_BINARY_DIR}/googletest
                 EXCLUDE_FROM_ALL SYSTEM)
if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
endif()
set(LANTHOR_TARGET_GTEST ON)
