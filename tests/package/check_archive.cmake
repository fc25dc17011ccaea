# Makes this build's archive with cpack and checks what it holds: one top
# folder with LICENSE and README.txt at its top, plus the files named.
#   cmake -DCPACK=<cpack> -DBUILD_DIR=<build> -DWORK_DIR=<dir>
#         -DEXPECT=<path|...> -P check_archive.cmake
# EXPECT paths are relative to the archive's top folder.
cmake_minimum_required(VERSION 3.25)
foreach(_var IN ITEMS CPACK BUILD_DIR WORK_DIR)
    if(NOT DEFINED ${_var})
        message(FATAL_ERROR "FAIL: ${_var} not given")
    endif()
endforeach()

string(REPLACE "|" ";" EXPECT "${EXPECT}")

file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(COMMAND "${CPACK}" -B "${WORK_DIR}"
    WORKING_DIRECTORY "${BUILD_DIR}" RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "FAIL: cpack exited with ${_rc}:\n${_out}")
endif()
file(GLOB _archives "${WORK_DIR}/*.tar.gz" "${WORK_DIR}/*.zip")
list(LENGTH _archives _count)
if(NOT _count EQUAL 1)
    message(FATAL_ERROR "FAIL: expected one archive in ${WORK_DIR}, found: ${_archives}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" -E tar tf "${_archives}"
    OUTPUT_VARIABLE _listing RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "FAIL: cannot list ${_archives}")
endif()
string(REPLACE "\n" ";" _entries "${_listing}")
list(FILTER _entries EXCLUDE REGEX "^$")
get_filename_component(_name "${_archives}" NAME)
string(REGEX REPLACE "\\.(tar\\.gz|zip)$" "" _top "${_name}")

set(_paths "")
foreach(_entry IN LISTS _entries)
    if(NOT _entry MATCHES "^${_top}/(.*)$")
        message(FATAL_ERROR "FAIL: ${_entry} lies outside the top folder ${_top}/")
    endif()
    list(APPEND _paths "${CMAKE_MATCH_1}")
endforeach()
foreach(_want IN ITEMS LICENSE README.txt share/doc/lanthor_f32/LICENSE LISTS EXPECT)
    if(NOT _want IN_LIST _paths)
        message(FATAL_ERROR "FAIL: ${_want} missing from ${_name}")
    endif()
endforeach()
list(LENGTH _paths _files)
message(STATUS "${_name}: ${_files} entries, LICENSE and README.txt at the top")
