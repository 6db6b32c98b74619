# How every test family declares its tests, so that the time limit, the skip status and the
# way GoogleTest programs are listed are written once (tests/README.md maps the families).
#
# A GoogleTest program, each of its tests listed by ctest:
#   boutique_essais(GTEST <program> [PREFIXE <prefix>] [PROGRAMME <macro>] [LIENS <lib>...]
#                   [DELAI <seconds>] [RELISTER])
#     PREFIXE   put before every test name ("pty." gives "pty.Terminal.…")
#     PROGRAMME the macro that names the program under test; it is then built first
#     LIENS     libraries linked besides GoogleTest and its main
#     RELISTER  the tests are listed again at every ctest run, never kept from the last
#               build (a case that is only a new folder)
# One command:
#   boutique_essais(NOM <test> COMMANDE <command>... [DELAI <seconds>] [SAUT_77])
#     SAUT_77   exit status 77 means skipped: a tool the test needs is missing
# DELAI: the time limit of each test, 60 s unless said; 0 for none.
function(boutique_essais)
  cmake_parse_arguments(PARSE_ARGV 0 E "RELISTER;SAUT_77" "GTEST;NOM;PREFIXE;PROGRAMME;DELAI"
                        "COMMANDE;LIENS")
  if(E_UNPARSED_ARGUMENTS OR (DEFINED E_GTEST AND DEFINED E_NOM)
     OR (NOT DEFINED E_GTEST AND NOT DEFINED E_NOM) OR (DEFINED E_NOM AND NOT E_COMMANDE))
    message(FATAL_ERROR "boutique_essais: GTEST <program> or NOM <test> COMMANDE <command>, "
                        "not: ${ARGV}")
  endif()
  if(NOT DEFINED E_DELAI)
    set(E_DELAI 60)
  endif()
  set(proprietes)
  if(NOT E_DELAI EQUAL 0)
    list(APPEND proprietes TIMEOUT ${E_DELAI})
  endif()

  if(DEFINED E_NOM)
    add_test(NAME ${E_NOM} COMMAND ${E_COMMANDE})
    if(E_SAUT_77)
      list(APPEND proprietes SKIP_RETURN_CODE 77)
    endif()
    if(proprietes)
      set_tests_properties(${E_NOM} PROPERTIES ${proprietes})
    endif()
    return()
  endif()

  target_link_libraries(${E_GTEST} PRIVATE ${E_LIENS} GTest::gtest GTest::gtest_main)
  if(DEFINED E_PROGRAMME)
    target_compile_definitions(${E_GTEST} PRIVATE ${E_PROGRAMME}="$<TARGET_FILE:boutique>")
    add_dependencies(${E_GTEST} boutique)
  endif()
  set(options DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
  if(DEFINED E_PREFIXE)
    list(APPEND options TEST_PREFIX "${E_PREFIXE}")
  endif()
  if(E_RELISTER)
    # gtest_discover_tests keeps its list until the program changes; dropping it first
    # makes every ctest run list what is there at that moment.
    set(liste "${CMAKE_CURRENT_BINARY_DIR}/${E_GTEST}[1]_tests.cmake")
    set(relister "${CMAKE_CURRENT_BINARY_DIR}/${E_GTEST}_relister.cmake")
    file(WRITE "${relister}" "file(REMOVE \"${liste}\")\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${relister}")
    list(APPEND options DISCOVERY_MODE PRE_TEST)
  endif()
  if(proprietes)
    list(APPEND options PROPERTIES ${proprietes})
  endif()
  # NO_PRETTY_VALUES: the names stay the gtest ones, never a dump of the parameter.
  gtest_discover_tests(${E_GTEST} ${options})
endfunction()
