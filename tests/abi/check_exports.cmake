# Fails unless the library's dynamic symbol table defines exactly the
# functions of the export list, src/boundary/exports.txt (which the build
# holds to the public headers), each as a text symbol. Version-node markers
# (absolute symbols the linker adds for a named version) are the only other
# entries allowed.
#
#   cmake -DNM=<nm> -DLIBRARY=<liblanthor_f32.so> -DEXPORTS_FILE=<exports.txt>
#         -P check_exports.cmake
if(NOT NM OR NOT LIBRARY OR NOT EXPORTS_FILE)
    message(FATAL_ERROR "usage: cmake -DNM=<nm> -DLIBRARY=<library> -DEXPORTS_FILE=<exports.txt> "
                        "-P check_exports.cmake")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/LanthorExports.cmake)
lanthor_read_exports(${EXPORTS_FILE} expected)

execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${LIBRARY}: ${errors}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(found "")
set(unexpected "")
foreach(line IN LISTS lines)
    if(line STREQUAL "")
        continue()
    endif()
    # "<address> <type> <name>[@version]"
    if(NOT line MATCHES "^[0-9a-fA-F]* *([A-Za-z]) ([^ @]+)")
        list(APPEND unexpected "unreadable line: ${line}")
        continue()
    endif()
    set(type "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    if(type STREQUAL "A")
        continue() # a version node
    endif()
    list(FIND expected "${name}" where)
    if(where LESS 0 OR NOT type STREQUAL "T")
        list(APPEND unexpected "${type} ${name}")
    else()
        list(APPEND found "${name}")
    endif()
endforeach()

set(missing "")
foreach(name IN LISTS expected)
    list(FIND found "${name}" where)
    if(where LESS 0)
        list(APPEND missing "${name}")
    endif()
endforeach()

if(unexpected OR missing)
    list(JOIN unexpected "\n  " unexpected_text)
    list(JOIN missing "\n  " missing_text)
    message(FATAL_ERROR "export table of ${LIBRARY} differs from the exported functions\n"
        "unexpected:\n  ${unexpected_text}\nmissing:\n  ${missing_text}")
endif()
list(LENGTH found count)
message(STATUS "${LIBRARY}: ${count} exported functions, as expected")
