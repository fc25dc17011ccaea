# Run by cpack after it has installed the tree into its staging folder and
# before it packs that folder (CPACK_PRE_BUILD_SCRIPTS): an archive (tar.gz,
# zip) gets LICENSE and its own README.txt at the top, beside bin/, lib/ and
# include/, where someone who unpacks it looks first. Source packages are
# copies of the source tree and get nothing.
if(CPACK_SOURCE_INSTALLED_DIRECTORIES OR NOT CPACK_TEMPORARY_INSTALL_DIRECTORY)
    return()
endif()
set(_stage "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
if(CPACK_GENERATOR MATCHES "^(TGZ|TXZ|TBZ2|ZIP|7Z)$")
    file(COPY_FILE "${CPACK_RESOURCE_FILE_LICENSE}" "${_stage}/LICENSE")
    file(COPY_FILE "${CPACK_LANTHOR_ARCHIVE_README}" "${_stage}/README.txt")
endif()
