# Run by cpack after it has installed the tree into its staging folder and
# before it packs that folder (CPACK_PRE_BUILD_SCRIPTS):
# - an archive (tar.gz, zip) gets LICENSE and its own README.txt at the top,
#   beside bin/, lib/ and include/, where someone who unpacks it looks first;
# - a .deb has its licence where Debian wants it, as
#   /usr/share/doc/<package>/copyright.
# Source packages are copies of the source tree and get nothing.
if(CPACK_SOURCE_INSTALLED_DIRECTORIES OR NOT CPACK_TEMPORARY_INSTALL_DIRECTORY)
    return()
endif()
set(_stage "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
if(CPACK_GENERATOR STREQUAL "DEB")
    # Debian keeps a package's documents under the package's name (no
    # underscore allowed there) and its licence in a file named copyright.
    set(_installed "${_stage}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_LANTHOR_DOCDIR}")
    set(_docs "${_stage}${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/${CPACK_DEBIAN_PACKAGE_NAME}")
    file(MAKE_DIRECTORY "${_docs}")
    file(RENAME "${_installed}/LICENSE" "${_docs}/copyright")
    file(GLOB _left "${_installed}/*")
    if(NOT _left)
        file(REMOVE_RECURSE "${_installed}")
    endif()
elseif(CPACK_GENERATOR MATCHES "^(TGZ|TXZ|TBZ2|ZIP|7Z)$")
    file(COPY_FILE "${CPACK_RESOURCE_FILE_LICENSE}" "${_stage}/LICENSE")
    file(COPY_FILE "${CPACK_LANTHOR_ARCHIVE_README}" "${_stage}/README.txt")
endif()
