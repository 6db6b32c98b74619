# The Windows build (cross-built with cmake/mingw-w64-x86_64.cmake): a statically linked
# boutique.exe, GoogleTest built from Debian's sources, tests run under wine.
if(NOT WIN32)
  return()
endif()

# Nothing to install beside the program: the C++ runtime and the thread library go in it.
# No link time in its header, so that the same sources give the same bytes (the paths are
# mapped away by boutique_durcir, cmake/durcissement.cmake).
target_link_options(boutique PRIVATE -static -Wl,--no-insert-timestamp)

# The shop's package (cpack): one folder, boutique\, to unpack, holding boutique.exe (with
# no debug data), the sample donnee/ and the text files of cmake/installateur_windows.cmake
# (the Windows guide, which is its manual, the README, the licence, the counter loop): the
# "windows" component, the only one in the zip (cmake/cpack_windows.cmake).
install(TARGETS boutique RUNTIME DESTINATION boutique COMPONENT windows)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/exemple/donnee DESTINATION boutique COMPONENT windows)

if(BOUTIQUE_TESTS)
  set(BOUTIQUE_GTEST_SOURCES /usr/src/googletest
      CACHE PATH "GoogleTest sources for the Windows tests")
  if(EXISTS ${BOUTIQUE_GTEST_SOURCES}/CMakeLists.txt)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
    add_subdirectory(${BOUTIQUE_GTEST_SOURCES} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    foreach(cible gtest gtest_main gmock gmock_main)
      target_link_options(${cible} INTERFACE -static)
      if(NOT TARGET GTest::${cible})
        add_library(GTest::${cible} ALIAS ${cible})
      endif()
    endforeach()
    # find_package(GTest) then finds these targets instead of a system installation.
    set(BOUTIQUE_GTEST_CONFIG ${CMAKE_BINARY_DIR}/gtest-config)
    file(WRITE ${BOUTIQUE_GTEST_CONFIG}/GTestConfig.cmake "set(GTest_FOUND TRUE)\n")
    set(GTest_DIR ${BOUTIQUE_GTEST_CONFIG} CACHE PATH "" FORCE)
  endif()
  # Listing the tests needs wine: done when ctest runs them, not at build time.
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()
