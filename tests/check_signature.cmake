# Runs [EMULATOR] PROGRAM (the signature tool) and compares each line of its
# output with the signature stored on the same line of EXPECTED_FILE: the
# fixed position table first, then the scaling table.
execute_process(COMMAND ${EMULATOR} ${PROGRAM}
    OUTPUT_VARIABLE actual OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} failed: ${rc}")
endif()
string(REGEX MATCHALL "[^\r\n]+" actual "${actual}")
file(STRINGS ${EXPECTED_FILE} expected REGEX "^[0-9a-f]+$")
set(tables "the fixed positions" "the scaling positions")
list(LENGTH expected count)
list(LENGTH actual actual_count)
list(LENGTH tables table_count)
if(NOT count EQUAL table_count OR NOT actual_count EQUAL table_count)
    message(FATAL_ERROR "expected ${table_count} signatures, ${EXPECTED_FILE} holds ${count} "
                        "and ${PROGRAM} printed ${actual_count}: '${actual}'")
endif()
set(moved "")
math(EXPR last "${table_count} - 1")
foreach(i RANGE ${last})
    list(GET expected ${i} want)
    list(GET actual ${i} got)
    list(GET tables ${i} table)
    if(got STREQUAL want)
        message(STATUS "engine signature on ${table}: ${got}")
    else()
        string(APPEND moved "\n  on ${table}: ${got}, expected ${want}")
    endif()
endforeach()
if(moved)
    message(FATAL_ERROR "the engine's answers changed:${moved}\nIf that is intended, store the new "
        "value in ${EXPECTED_FILE} in the same commit and say why in its message.")
endif()
