# Runs [EMULATOR] PROGRAM (the signature tool) and compares its output with
# the signature stored in EXPECTED_FILE.
execute_process(COMMAND ${EMULATOR} ${PROGRAM}
    OUTPUT_VARIABLE actual OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} failed: ${rc}")
endif()
file(STRINGS ${EXPECTED_FILE} expected REGEX "^[0-9a-f]+$" LIMIT_COUNT 1)
if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "engine signature ${actual}, expected ${expected}: the engine's answers "
        "on the fixed positions changed. If that is intended, store the new value in "
        "${EXPECTED_FILE} in the same commit and say why in its message.")
endif()
message(STATUS "engine signature ${actual}")
