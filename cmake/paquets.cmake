# Packages made by cpack from the install rules: on Linux a Debian package and a tarball
# of the same tree. Another platform's generator is one more branch here and its own block
# below, like the Debian one.
if(WIN32)
  set(CPACK_GENERATOR ZIP NSIS)
else()
  set(CPACK_GENERATOR DEB TGZ)
endif()
set(CPACK_PACKAGE_NAME boutique)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# The extended description as Debian shows it: lines of at most 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "Programme en console, en français : catalogue, clients et cartes de fidélité
pour le responsable, panier et passage en caisse pour le client. Plusieurs
terminaux partagent un même dossier de données.")
set(CPACK_PACKAGE_VENDOR boutique)
# Whoever builds the package for their shop signs it with their own address.
set(BOUTIQUE_MAINTENEUR "Boutique <boutique@example.org>"
    CACHE STRING "Maintainer of the packages, as \"Name <address>\"")
set(CPACK_PACKAGE_CONTACT "${BOUTIQUE_MAINTENEUR}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-${CMAKE_SYSTEM_NAME})
set(CPACK_STRIP_FILES ON)
set(CPACK_THREADS 1)

# Debian: the system's own layout, its section and the libraries the binary needs, which
# dpkg-shlibdeps reads from the binary itself (nothing for the static build). Read only by
# the DEB generator.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEB_COMPONENT_INSTALL OFF)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BOUTIQUE_MAINTENEUR}")
# The counter loop may be a login shell: /etc/shells lists it from install to removal.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/paquet/postinst ${PROJECT_SOURCE_DIR}/paquet/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

if(NOT WIN32)
  # What Debian asks of every package beside the program: a machine-readable copyright
  # file, a changelog, the manual page compressed; gzip -n keeps no name nor time in them.
  find_program(BOUTIQUE_GZIP gzip REQUIRED)
  set(boutique_comprimes)
  foreach(paire "man/boutique.1;boutique.1.gz" "paquet/changelog;changelog.gz")
    list(GET paire 0 source)
    list(GET paire 1 sortie)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${sortie}
      COMMAND ${BOUTIQUE_GZIP} -9nc ${CMAKE_SOURCE_DIR}/${source} > ${CMAKE_BINARY_DIR}/${sortie}
      DEPENDS ${CMAKE_SOURCE_DIR}/${source}
      VERBATIM)
    list(APPEND boutique_comprimes ${CMAKE_BINARY_DIR}/${sortie})
  endforeach()
  add_custom_target(fichiers_comprimes ALL DEPENDS ${boutique_comprimes})
  install(FILES ${CMAKE_BINARY_DIR}/boutique.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # boutique-comptoir is described in the same page.
  file(CREATE_LINK boutique.1.gz ${CMAKE_BINARY_DIR}/boutique-comptoir.1.gz SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/boutique-comptoir.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_SOURCE_DIR}/paquet/copyright ${CMAKE_BINARY_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/paquet/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME boutique)
  # The packages' strip leaves the compiler's notes, which Debian's own strip removes.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/boutique\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()")
  # Member times: SOURCE_DATE_EPOCH when the packager gives it, or the last commit's, so
  # that two builds of one commit give the same packages.
  configure_file(${CMAKE_SOURCE_DIR}/paquet/cpack_projet.cmake.in
                 ${CMAKE_BINARY_DIR}/cpack_projet.cmake @ONLY)
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/cpack_projet.cmake)
endif()

# Windows: a zip of the shop folder boutique\, ready to unpack, and an installer.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/installateur_windows.cmake)
endif()

# Unpacked anywhere: bin/, share/man/, share/boutique/exemple/, share/doc/.
set(CPACK_ARCHIVE_TGZ_FILE_NAME ${CPACK_PACKAGE_FILE_NAME})

include(CPack)
