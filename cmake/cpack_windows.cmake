# Read by cpack for each generator: the zip takes the shop folder, the installer the
# programs folder (cmake/installateur_windows.cmake).
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_COMPONENTS_ALL installateur)
else()
  set(CPACK_COMPONENTS_ALL windows)
endif()

# The members' times: SOURCE_DATE_EPOCH when the packager gives it, or the last commit's,
# so that two builds of one commit give the same zip and installer. The zip takes it from
# the environment; the installer keeps each file's own time, set by the script below.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_BOUTIQUE_SOURCES}" log -1 --format=%ct
                  OUTPUT_VARIABLE boutique_date OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE boutique_git ERROR_QUIET)
  if(boutique_git EQUAL 0 AND boutique_date MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} "${boutique_date}")
  endif()
endif()
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/dates_windows.cmake)
