# The Windows build (cross-built with cmake/mingw-w64-x86_64.cmake): a statically linked
# boutique.exe, GoogleTest built from Debian's sources, tests run under wine.
if(NOT WIN32)
  return()
endif()

# Nothing to install beside the program: the C++ runtime and the thread library go in it.
target_link_options(boutique PRIVATE -static)

# The shop's package (cpack): one folder, boutique\, to unpack, holding boutique.exe (with
# no debug data), the sample donnee/, the README, the licence and the manual as plain UTF-8
# text: the "windows" component, the only one in the zip (cmake/paquets.cmake).
find_program(BOUTIQUE_GROFF groff REQUIRED)
set(BOUTIQUE_MANUEL_TEXTE ${CMAKE_BINARY_DIR}/boutique.txt)
add_custom_command(OUTPUT ${BOUTIQUE_MANUEL_TEXTE}
  COMMAND ${BOUTIQUE_GROFF} -k -man -Tutf8 -P-cbou ${CMAKE_SOURCE_DIR}/man/boutique.1
          > ${BOUTIQUE_MANUEL_TEXTE}
  DEPENDS ${CMAKE_SOURCE_DIR}/man/boutique.1
  VERBATIM)
add_custom_target(manuel_texte ALL DEPENDS ${BOUTIQUE_MANUEL_TEXTE})
install(TARGETS boutique RUNTIME DESTINATION boutique COMPONENT windows)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/exemple/donnee DESTINATION boutique COMPONENT windows)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE ${BOUTIQUE_MANUEL_TEXTE}
        DESTINATION boutique COMPONENT windows)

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
