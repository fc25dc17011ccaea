# The numbers hosts need (cell values, the largest size, the scopes, the
# score bound, ...) live in include/lanthor_f32.h alone; the bindings get
# theirs from it when they are built, never as copies.
#
#   lanthor_header_constants(<names_var> <values_var>)
#
# sets <names_var> to the names of every `#define LANTHOR_<NAME> <integer>`
# of the header, without the prefix and in the header's order, and
# <values_var> to their values in the same order (INT32_MIN spelled out as
# a number). A change to the header makes CMake configure again.
function(lanthor_header_constants names_var values_var)
    set(_header ${PROJECT_SOURCE_DIR}/include/lanthor_f32.h)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_header})
    set(_define "^#define LANTHOR_([A-Z][A-Z0-9_]*)[ \t]+(-?[0-9]+|INT32_MIN)([ \t/].*)?$")
    file(STRINGS ${_header} _lines REGEX "${_define}")
    set(_names "")
    set(_values "")
    foreach(_line IN LISTS _lines)
        string(REGEX MATCH "${_define}" _ "${_line}")
        set(_value "${CMAKE_MATCH_2}")
        if(_value STREQUAL "INT32_MIN")
            set(_value -2147483648)
        endif()
        list(APPEND _names "${CMAKE_MATCH_1}")
        list(APPEND _values "${_value}")
    endforeach()
    foreach(_needed IN ITEMS MAX_SIZE SCORE_BOUND EMPTY_CELL FIRST_PLAYER SECOND_PLAYER)
        if(NOT _needed IN_LIST _names)
            message(FATAL_ERROR "no #define LANTHOR_${_needed} <integer> in ${_header}")
        endif()
    endforeach()
    set(${names_var} "${_names}" PARENT_SCOPE)
    set(${values_var} "${_values}" PARENT_SCOPE)
endfunction()
