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
set(CPACK_PACKAGE_DESCRIPTION
    "Programme en console, en français : catalogue, clients et cartes de fidélité pour le
responsable, panier et passage en caisse pour le client. Plusieurs terminaux partagent un
même dossier de données.")
set(CPACK_PACKAGE_VENDOR boutique)
set(CPACK_PACKAGE_CONTACT "boutique")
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

# Windows: a zip of the shop folder boutique\, ready to unpack, and an installer.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/installateur_windows.cmake)
endif()

# Unpacked anywhere: bin/, share/man/, share/boutique/exemple/, share/doc/.
set(CPACK_ARCHIVE_TGZ_FILE_NAME ${CPACK_PACKAGE_FILE_NAME})

include(CPack)
