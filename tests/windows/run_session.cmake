# Feeds INPUT to [EMULATOR] PROGRAM and compares what it prints, line by line
# with CR LF read as LF, with EXPECTED.
execute_process(COMMAND ${EMULATOR} ${PROGRAM}
    INPUT_FILE ${INPUT} OUTPUT_VARIABLE actual RESULT_VARIABLE rc TIMEOUT 120)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} exited with ${rc}")
endif()
string(REPLACE "\r\n" "\n" actual "${actual}")
file(READ ${EXPECTED} expected)
if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${PROGRAM} printed\n${actual}\ninstead of\n${expected}")
endif()
message(STATUS "session as expected")
