# Plants one file in a scratch copy of the engine's sources and runs the
# layer check there (cmake/check_layers.cmake), or with BUILD=ON configures
# and builds the copy's first layer, and fails unless the outcome is the
# expected one. The real tree is never touched.
#
#   cmake -DSOURCE_DIR=<project> -DWORK_DIR=<scratch> -DFILE=src/<layer>/<name>
#         -DINCLUDE=<what it includes> [-DEXPECT=<text>] [-DBUILD=ON
#         -DGENERATOR=<generator> -DCXX=<compiler> -DCC=<compiler>] -P check_planted.cmake
#
# With EXPECT the check must fail, naming FILE and saying EXPECT (which
# names the include and what the layer may see); without it the check must
# pass.
foreach(_var IN ITEMS SOURCE_DIR WORK_DIR FILE INCLUDE)
    if(NOT DEFINED ${_var})
        message(FATAL_ERROR "FAIL: ${_var} not given")
    endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${SOURCE_DIR}/src ${SOURCE_DIR}/include ${SOURCE_DIR}/cmake DESTINATION ${WORK_DIR})
file(WRITE ${WORK_DIR}/${FILE} "// planted by the layer test\n#include \"${INCLUDE}\"\n")

if(BUILD)
    file(COPY ${SOURCE_DIR}/CMakeLists.txt ${SOURCE_DIR}/LICENSE ${SOURCE_DIR}/cli
         DESTINATION ${WORK_DIR})
    execute_process(
        COMMAND ${CMAKE_COMMAND} -S ${WORK_DIR} -B ${WORK_DIR}/build -G ${GENERATOR}
                -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_C_COMPILER=${CC} -DCMAKE_BUILD_TYPE=Release
                -DLANTHOR_BUILD_TESTS=OFF -DLANTHOR_BUILD_APPS=OFF
        OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
        message(FATAL_ERROR "FAIL: the scratch copy did not configure:\n${_out}${_err}")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/build --target lanthor_analysis
        OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc)
else()
    execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK_DIR}
                            -P ${WORK_DIR}/cmake/check_layers.cmake
        OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc)
endif()
set(_said "${_out}${_err}")

if(NOT DEFINED EXPECT)
    if(NOT _rc EQUAL 0)
        message(FATAL_ERROR "FAIL: ${FILE} including \"${INCLUDE}\" was refused:\n${_said}")
    endif()
    message(STATUS "PASS: ${FILE} may include \"${INCLUDE}\"")
    return()
endif()
if(_rc EQUAL 0)
    message(FATAL_ERROR "FAIL: ${FILE} including \"${INCLUDE}\" went through:\n${_said}")
endif()
string(FIND "${_said}" "${FILE}:" _named)
string(FIND "${_said}" "${EXPECT}" _explained)
if(_named LESS 0 OR _explained LESS 0)
    message(FATAL_ERROR "FAIL: refused, but without naming ${FILE} and saying '${EXPECT}':\n"
                        "${_said}")
endif()
message(STATUS "PASS: ${FILE} including \"${INCLUDE}\" was refused")
