# Run by cpack once the files are staged: every staged file and folder takes the time
# SOURCE_DATE_EPOCH gives (cmake/cpack_windows.cmake), which makensis stores in the installer.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  return()
endif()
file(GLOB_RECURSE boutique_fichiers LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
if(boutique_fichiers)
  execute_process(COMMAND touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" ${boutique_fichiers}
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
