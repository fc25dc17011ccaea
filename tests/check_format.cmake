# Fails when a tracked C or C++ file differs from what .clang-format makes of it.
execute_process(COMMAND git ls-files -- *.c *.cpp *.h
    WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_VARIABLE files RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(STATUS "not a git checkout: nothing to check")
    return()
endif()
string(REPLACE "\n" ";" files "${files}")
list(FILTER files EXCLUDE REGEX "^$")
execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${files}
    WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "files above are not formatted: run clang-format -i on them")
endif()
list(LENGTH files count)
message(STATUS "${count} files formatted as .clang-format says")
