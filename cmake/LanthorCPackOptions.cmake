# Read by cpack once per generator (CPACK_PROJECT_CONFIG_FILE), before it
# stages the installed tree: files that belong to one kind of package only.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/LanthorCPackStage.cmake)
