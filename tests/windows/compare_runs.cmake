# Runs a program twice as two processes and fails if both print the same.
#   cmake -DPROGRAM=<exe> [-DEMULATOR=<wine>] -P compare_runs.cmake
# Used on tie_draws: two processes seeded alike would print the same picks.
if(NOT DEFINED PROGRAM)
    message(FATAL_ERROR "FAIL: PROGRAM not given")
endif()
set(_outputs)
foreach(_run IN ITEMS 1 2)
    execute_process(COMMAND ${EMULATOR} ${PROGRAM}
        OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc
        OUTPUT_STRIP_TRAILING_WHITESPACE)
    message(STATUS "run ${_run}: ${_out}")
    if(NOT _rc EQUAL 0)
        message(FATAL_ERROR "FAIL: run ${_run} exited with ${_rc}: ${_err}")
    endif()
    if(_out STREQUAL "")
        message(FATAL_ERROR "FAIL: run ${_run} printed nothing")
    endif()
    list(APPEND _outputs "${_out}")
endforeach()
list(GET _outputs 0 _first)
list(GET _outputs 1 _second)
if(_first STREQUAL _second)
    message(FATAL_ERROR "FAIL: two processes picked the same sequence: ${_first}")
endif()
message(STATUS "PASS: the two processes picked different sequences")
