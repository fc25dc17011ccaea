# `make demo` on a machine with only cmake and a C++ compiler: configures the
# tree in a scratch folder with GoogleTest and Google Benchmark hidden from
# find_package, builds the host programs, and plays one game.
#
#   cmake -DSOURCE_DIR=<tree> -DWORK_DIR=<scratch> -P check_demo.cmake
foreach(_var IN ITEMS SOURCE_DIR WORK_DIR)
    if(NOT DEFINED ${_var})
        message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<tree> -DWORK_DIR=<scratch> -P check_demo.cmake")
    endif()
endforeach()

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
        string(REPLACE ";" " " command "${ARGN}")
        message(FATAL_ERROR "${command} failed (${rc}):\n${out}")
    endif()
    set(output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -DCMAKE_BUILD_TYPE=Release
    -DLANTHOR_BUILD_TESTS=OFF -DLANTHOR_BUILD_BENCH=OFF
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)
run(${CMAKE_COMMAND} --build ${WORK_DIR} --parallel 4 --target lanthor-play pbrain-lanthor)
run(${WORK_DIR}/apps/lanthor-play --auto --quiet --size 9)
if(NOT output MATCHES "Game over after [0-9]+ moves")
    message(FATAL_ERROR "the demo game did not finish:\n${output}")
endif()
message(STATUS "the demo builds without the test libraries and plays a game")
