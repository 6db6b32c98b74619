# Read by cpack for each generator: the zip takes the shop folder, the installer the
# programs folder (cmake/installateur_windows.cmake).
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_COMPONENTS_ALL installateur)
else()
  set(CPACK_COMPONENTS_ALL windows)
endif()
