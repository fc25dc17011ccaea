# Install rules: the shared library with its two public headers, a CMake
# package (find_package(lanthor_f32) gives lanthor::lanthor_f32) and a
# pkg-config file. The layer libraries are linked into lanthor_f32 and are not
# installed: a consumer sees only the C surface.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(LANTHOR_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/lanthor_f32)

install(TARGETS lanthor_f32
    EXPORT lanthor_f32-targets
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        COMPONENT runtime NAMELINK_COMPONENT development
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
    PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)

install(EXPORT lanthor_f32-targets
    NAMESPACE lanthor::
    DESTINATION ${LANTHOR_INSTALL_CMAKEDIR}
    COMPONENT development)

configure_package_config_file(
    ${CMAKE_CURRENT_LIST_DIR}/lanthor_f32-config.cmake.in
    ${PROJECT_BINARY_DIR}/lanthor_f32-config.cmake
    INSTALL_DESTINATION ${LANTHOR_INSTALL_CMAKEDIR})
# Same major version: the nine exports and their meaning are fixed within a
# major version, and the SONAME carries the major number alone.
write_basic_package_version_file(
    ${PROJECT_BINARY_DIR}/lanthor_f32-config-version.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES
    ${PROJECT_BINARY_DIR}/lanthor_f32-config.cmake
    ${PROJECT_BINARY_DIR}/lanthor_f32-config-version.cmake
    DESTINATION ${LANTHOR_INSTALL_CMAKEDIR}
    COMPONENT development)

# pkg-config: the paths are written relative to the .pc file itself, so the
# installed tree still works after it is moved or installed with --prefix.
# An absolute library directory pins everything to the configured prefix.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
    set(LANTHOR_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
    set(LANTHOR_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
    file(RELATIVE_PATH _lanthor_pc_up
        "/lanthor-prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/lanthor-prefix")
    string(REGEX REPLACE "/$" "" _lanthor_pc_up "${_lanthor_pc_up}")
    set(LANTHOR_PC_PREFIX "\${pcfiledir}/${_lanthor_pc_up}")
    set(LANTHOR_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
    set(LANTHOR_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
else()
    set(LANTHOR_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/lanthor_f32.pc.in
    ${PROJECT_BINARY_DIR}/lanthor_f32.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/lanthor_f32.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
    COMPONENT development)

# The host programs, when this build has them. Outside the system library
# directories they find the library through a run path relative to their
# own location.
if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
    set(_lanthor_app_rpath "${CMAKE_INSTALL_FULL_LIBDIR}")
else()
    file(RELATIVE_PATH _lanthor_bin_to_lib
        "/lanthor-prefix/${CMAKE_INSTALL_BINDIR}" "/lanthor-prefix/${CMAKE_INSTALL_LIBDIR}")
    set(_lanthor_app_rpath "\$ORIGIN/${_lanthor_bin_to_lib}")
endif()
foreach(_lanthor_app IN ITEMS pbrain-lanthor lanthor-play)
    if(TARGET ${_lanthor_app})
        if(NOT WIN32 AND NOT APPLE)
            get_target_property(_lanthor_rpath ${_lanthor_app} INSTALL_RPATH)
            if(NOT _lanthor_rpath)
                set_target_properties(${_lanthor_app} PROPERTIES
                    INSTALL_RPATH "${_lanthor_app_rpath}")
            endif()
        endif()
        install(TARGETS ${_lanthor_app}
            RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
        # The manual page, in section 6 (games), with this version filled in.
        configure_file(${PROJECT_SOURCE_DIR}/apps/man/${_lanthor_app}.6.in
            ${PROJECT_BINARY_DIR}/man/${_lanthor_app}.6 @ONLY)
        if(NOT WIN32)
            install(FILES ${PROJECT_BINARY_DIR}/man/${_lanthor_app}.6
                DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT tools)
        endif()
    endif()
endforeach()

# The licence goes with every install (Debian's packages carry it as their
# copyright file instead: see debian/).
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
    DESTINATION ${CMAKE_INSTALL_DOCDIR}
    COMPONENT runtime)

# Packages, made by `cpack` in a build directory, all from the installed tree:
#   cpack            lanthor_f32-<version>-Linux.tar.gz (-Linux-aarch64 for
#                    the arm64 cross build), or for the Windows builds
#                    lanthor_f32-<version>-win32.zip or -win64.zip, whose
#                    bin/ holds lanthor_f32.dll beside pbrain-lanthor.exe
#   cpack --config CPackSourceConfig.cmake
#                    lanthor_f32-<version>-Source.tar.gz, the sources alone
# The archives also carry LICENSE and a README of their own at the top;
# cmake/LanthorCPackOptions.cmake adds them. Debian's packages are built by
# dpkg-buildpackage from debian/, not by cpack.
set(CPACK_PACKAGE_NAME lanthor_f32)
set(CPACK_PACKAGE_VENDOR "The lanthor developers")
set(CPACK_PACKAGE_CONTACT "lanthor developers <lanthor-dev@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_SYSTEM_NAME win64)
    set(_lanthor_archive_readme ${CMAKE_CURRENT_LIST_DIR}/archive-README-win64.txt)
elseif(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_SYSTEM_NAME win32)
    set(_lanthor_archive_readme ${CMAKE_CURRENT_LIST_DIR}/archive-README-win32.txt)
else()
    set(CPACK_GENERATOR TGZ)
    # A cross build names its processor, so that it differs from the host's.
    if(CMAKE_CROSSCOMPILING)
        set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
    endif()
    set(_lanthor_archive_readme ${CMAKE_CURRENT_LIST_DIR}/archive-README-Linux.txt)
endif()
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_LANTHOR_ARCHIVE_README ${_lanthor_archive_readme})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/LanthorCPackOptions.cmake)

# The source package: what the source tree holds, less builds (CMake's, and
# what dpkg-buildpackage leaves in the tree), version control, a virtual
# environment, the browser test's npm install (the lockfile stays) and what
# Python's packaging leaves behind. The patterns
# are anchored at the source folder, which may itself lie under a "build".
string(REGEX REPLACE "([][+.*?()^$|\\\\])" "\\\\\\1" _lanthor_src_re "${PROJECT_SOURCE_DIR}")
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES
    "^${_lanthor_src_re}/\\.git(/|$)"
    "^${_lanthor_src_re}/build(-[^/]*)?/"
    "^${_lanthor_src_re}/out/"
    "^${_lanthor_src_re}/\\.venv/"
    "^${_lanthor_src_re}/bindings/python/build/"
    "^${_lanthor_src_re}/obj-[^/]*/"
    "^${_lanthor_src_re}/debian/(\\.debhelper|tmp|liblanthor-f32-1|liblanthor-f32-dev|lanthor-f32-tools|python3-lanthor-f32)/"
    "^${_lanthor_src_re}/debian/(files|[^/]*\\.(substvars|debhelper|debhelper\\.log)|debhelper-build-stamp)$"
    "/node_modules/"
    "\\.egg-info/"
    "/__pycache__/"
    "\\.pyc$")
include(CPack)
