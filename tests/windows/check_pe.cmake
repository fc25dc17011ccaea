# Reads the PE tables of lanthor_f32.dll with objdump and checks them.
#   cmake -DOBJDUMP=<objdump> -DDLL=<lanthor_f32.dll> -DMODE=exports|imports -P check_pe.cmake
# exports: the export names are exactly the nine entry points and the
#          lanthor_* extensions, undecorated
#          (a leading underscore or an @N suffix would break hosts that look
#          them up by their plain names).
# imports: every imported DLL is part of Windows itself, so the DLL runs on
#          a machine without the compiler's runtime DLLs.
foreach(_var IN ITEMS OBJDUMP DLL MODE)
    if(NOT DEFINED ${_var})
        message(FATAL_ERROR "FAIL: ${_var} not given")
    endif()
endforeach()

execute_process(COMMAND ${OBJDUMP} -p ${DLL}
    OUTPUT_VARIABLE _dump ERROR_VARIABLE _err RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "FAIL: ${OBJDUMP} -p ${DLL} exited with ${_rc}: ${_err}")
endif()
string(REPLACE ";" "\\;" _dump "${_dump}")
string(REPLACE "\n" ";" _lines "${_dump}")

if(MODE STREQUAL "exports")
    set(_want
        __lanthor_ai_MOD_check_line
        __lanthor_ai_MOD_evaluate_board
        __lanthor_ai_MOD_evaluate_point
        __lanthor_ai_MOD_get_line_five
        __lanthor_ai_MOD_get_line_info
        __lanthor_ai_MOD_is_candidate
        __lanthor_ai_MOD_search
        check_game_end
        get_best_move
        lanthor_root_scores)
    # The name table follows "[Ordinal/Name Pointer] Table", one
    # "\t[   n] name" line per export, up to the next blank line.
    set(_in_table OFF)
    set(_got)
    foreach(_line IN LISTS _lines)
        if(_line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
            set(_in_table ON)
        elseif(_in_table AND _line MATCHES "^[ \t]*\\[ *[0-9]+\\] (.+)$")
            string(STRIP "${CMAKE_MATCH_1}" _name)
            list(APPEND _got "${_name}")
            message(STATUS "export: ${_name}")
        elseif(_in_table AND _line MATCHES "^[ \t]*$")
            set(_in_table OFF)
        endif()
    endforeach()
    list(SORT _got)
    set(_extra ${_got})
    list(REMOVE_ITEM _extra ${_want})
    set(_missing ${_want})
    if(_got)
        list(REMOVE_ITEM _missing ${_got})
    endif()
    list(LENGTH _got _count)
    if(_extra OR _missing OR NOT _count EQUAL 10)
        message(FATAL_ERROR "FAIL: export table of ${DLL}\n"
            "  unexpected: ${_extra}\n  missing: ${_missing}\n  names seen: ${_count}")
    endif()
    message(STATUS "PASS: exactly the ten undecorated exports")
elseif(MODE STREQUAL "imports")
    set(_got)
    foreach(_line IN LISTS _lines)
        if(_line MATCHES "^[ \t]*DLL Name: (.+)$")
            string(STRIP "${CMAKE_MATCH_1}" _name)
            list(APPEND _got "${_name}")
        endif()
    endforeach()
    if(NOT _got)
        message(FATAL_ERROR "FAIL: no import table found in ${DLL}")
    endif()
    set(_bad)
    foreach(_name IN LISTS _got)
        string(TOLOWER "${_name}" _lower)
        if(_lower MATCHES "^(kernel32|ntdll|msvcrt|ucrtbase|bcrypt|advapi32|user32)\\.dll$"
           OR _lower MATCHES "^api-ms-win-[a-z0-9-]+\\.dll$")
            message(STATUS "import: ${_name} (system)")
        else()
            message(STATUS "import: ${_name} (NOT a system DLL)")
            list(APPEND _bad "${_name}")
        endif()
    endforeach()
    if(_bad)
        message(FATAL_ERROR "FAIL: ${DLL} needs DLLs that Windows does not ship: ${_bad}")
    endif()
    message(STATUS "PASS: only system DLLs imported")
else()
    message(FATAL_ERROR "FAIL: MODE must be exports or imports, not '${MODE}'")
endif()
