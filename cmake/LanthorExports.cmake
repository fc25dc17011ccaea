# The one list of the library's exported functions, src/boundary/exports.txt,
# and what is made from it. Included by the build and by the export checks
# of tests/abi and tests/windows (in script mode).

set(LANTHOR_EXPORTS_FILE ${CMAKE_CURRENT_LIST_DIR}/../src/boundary/exports.txt)
cmake_path(NORMAL_PATH LANTHOR_EXPORTS_FILE)

# The names of `file` (one a line; blank lines and # comments skipped), in
# their order, into `out`. Fails on a line that is no C identifier and on a
# name given twice.
function(lanthor_read_exports file out)
    file(STRINGS ${file} _lines)
    set(_names)
    foreach(_line IN LISTS _lines)
        string(STRIP "${_line}" _line)
        if(_line STREQUAL "" OR _line MATCHES "^#")
            continue()
        endif()
        if(NOT _line MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
            message(FATAL_ERROR "${file}: '${_line}' is not a function name")
        endif()
        list(FIND _names "${_line}" _seen) # not IN_LIST: script mode runs without policies
        if(_seen GREATER_EQUAL 0)
            message(FATAL_ERROR "${file}: ${_line} is listed twice")
        endif()
        list(APPEND _names ${_line})
    endforeach()
    if(NOT _names)
        message(FATAL_ERROR "${file}: no names")
    endif()
    set(${out} ${_names} PARENT_SCOPE)
endfunction()

# Fails unless the headers declare, with the export macro, exactly the
# functions of `names`: a function added to a header and not to the list (or
# the other way round) stops the build at configure time.
function(lanthor_check_exports_declared names)
    set(_declared)
    foreach(_header IN LISTS ARGN)
        file(STRINGS ${_header} _lines
             REGEX "^LANTHOR_API .*LANTHOR_CALL [A-Za-z_][A-Za-z0-9_]*\\(")
        foreach(_line IN LISTS _lines)
            string(REGEX MATCH "LANTHOR_CALL ([A-Za-z_][A-Za-z0-9_]*)\\(" _ "${_line}")
            list(APPEND _declared ${CMAKE_MATCH_1})
        endforeach()
    endforeach()
    set(_unlisted ${_declared})
    list(REMOVE_ITEM _unlisted ${names})
    set(_undeclared ${names})
    if(_declared)
        list(REMOVE_ITEM _undeclared ${_declared})
    endif()
    if(_unlisted OR _undeclared)
        message(FATAL_ERROR "the public headers and ${LANTHOR_EXPORTS_FILE} disagree:\n"
                            "  declared, not listed: ${_unlisted}\n"
                            "  listed, not declared: ${_undeclared}")
    endif()
endfunction()

# The linker's version script (Linux) and module-definition file (Windows)
# for `names`, written into `dir` (only when their text changes, so a
# configure run does not relink the library).
function(lanthor_write_export_files names dir)
    set(_map "/* Made by cmake/LanthorExports.cmake from src/boundary/exports.txt:\n")
    string(APPEND _map "   the library's whole dynamic interface; every other symbol stays local. */\n")
    string(APPEND _map "{\n  global:\n")
    set(_def "; Made by cmake/LanthorExports.cmake from src/boundary/exports.txt.\n")
    string(APPEND _def "LIBRARY lanthor_f32.dll\nEXPORTS\n")
    foreach(_name IN LISTS names)
        string(APPEND _map "    ${_name};\n")
        string(APPEND _def "    ${_name}\n")
    endforeach()
    string(APPEND _map "  local:\n    *;\n};\n")
    file(CONFIGURE OUTPUT ${dir}/lanthor_f32.map CONTENT "${_map}" @ONLY)
    file(CONFIGURE OUTPUT ${dir}/lanthor_f32.def CONTENT "${_def}" @ONLY)
endfunction()
