# Windows packages: the zip of a ready shop folder (component "windows", cmake/windows.cmake)
# and an NSIS installer (component "installateur"). The installer puts the program and its
# documents in the programs folder, which a shop's user may not write, and the shop folder
# in the machine's shared data folder (C:\ProgramData\boutique), filled once from the sample
# and never touched again, by a reinstall or by the uninstaller.

# The text files as Windows reads them, made from the repository's: CRLF (cmd.exe misreads
# labels without), and for those a person reads in Notepad a byte order mark, without which
# it may show the accents in another code page. The guide gets the packages' real names.
set(BOUTIQUE_TEXTES_WINDOWS)
foreach(texte windows/guide_windows.txt:ON windows/comptoir.cmd:OFF README.md:ON LICENSE:ON)
  string(REPLACE ":" ";" texte ${texte})
  list(GET texte 0 source)
  list(GET texte 1 bom)
  get_filename_component(nom ${source} NAME)
  set(sortie ${CMAKE_BINARY_DIR}/${nom})
  add_custom_command(OUTPUT ${sortie}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/${source} -DDEST=${sortie}
            -DBOM=${bom} -DPAQUET=${CPACK_PACKAGE_FILE_NAME}
            -P ${CMAKE_SOURCE_DIR}/cmake/texte_windows.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/${source} ${CMAKE_SOURCE_DIR}/cmake/texte_windows.cmake
    VERBATIM)
  list(APPEND BOUTIQUE_TEXTES_WINDOWS ${sortie})
endforeach()
add_custom_target(textes_windows ALL DEPENDS ${BOUTIQUE_TEXTES_WINDOWS})

install(FILES ${BOUTIQUE_TEXTES_WINDOWS} DESTINATION boutique COMPONENT windows)
# The programs folder: the program, the loop, the documents, and the sample that a new
# shop folder starts from.
install(TARGETS boutique RUNTIME DESTINATION . COMPONENT installateur)
install(FILES ${BOUTIQUE_TEXTES_WINDOWS} DESTINATION . COMPONENT installateur)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/exemple/donnee DESTINATION exemple COMPONENT installateur)

# Each generator takes its own component (cpack reads this file once per generator), and
# the members' times come from the last commit (cmake/cpack_windows.cmake).
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/cpack_windows.cmake)
set(CPACK_BOUTIQUE_SOURCES ${CMAKE_SOURCE_DIR})
# The installer in French alone, without the default template's components and path pages:
# the project's own template, cmake/NSIS.template.in.
set(CPACK_MODULE_PATH ${CMAKE_SOURCE_DIR}/cmake)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENT_INSTALLATEUR_HIDDEN ON)
set(CPACK_COMPONENT_INSTALLATEUR_REQUIRED ON)
# The NSIS lines below go to the script as written, backslashes and quotes included.
set(CPACK_VERBATIM_VARIABLES ON)

set(CPACK_PACKAGE_INSTALL_DIRECTORY boutique)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY boutique)
set(CPACK_NSIS_PACKAGE_NAME boutique)
set(CPACK_NSIS_DISPLAY_NAME "boutique ${PROJECT_VERSION}")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_INSTALLED_ICON_NAME boutique.exe)
set(CPACK_NSIS_COMPRESSOR lzma)
# A 64-bit installer for a 64-bit program: it runs wherever boutique.exe runs, wine64 alone
# included. cpack passes no argument with a blank in it, so makensis gets its target from a
# small launcher.
find_program(BOUTIQUE_MAKENSIS makensis)
if(BOUTIQUE_MAKENSIS)
  set(BOUTIQUE_MAKENSIS_64 ${CMAKE_BINARY_DIR}/makensis-amd64)
  file(WRITE ${BOUTIQUE_MAKENSIS_64}
       "#!/bin/sh\nexec '${BOUTIQUE_MAKENSIS}' '-XTarget amd64-unicode' \"$@\"\n")
  file(CHMOD ${BOUTIQUE_MAKENSIS_64} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
       GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CPACK_NSIS_EXECUTABLE ${BOUTIQUE_MAKENSIS_64})
endif()
# The shortcuts start in the shop folder: NSIS gives a shortcut the current output folder
# as its working folder.
set(CPACK_NSIS_CREATE_ICONS_EXTRA [=[
  SetShellVarContext all
  CreateDirectory "$APPDATA\boutique"
  SetOutPath "$APPDATA\boutique"
  CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\Boutique.lnk" "$INSTDIR\boutique.exe"
  CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\Comptoir.lnk" "$INSTDIR\comptoir.cmd"
  CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\Dossier du magasin.lnk" "$APPDATA\boutique"
  CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\Guide Windows.lnk" "$INSTDIR\guide_windows.txt"
  CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\Désinstaller.lnk" "$INSTDIR\Uninstall.exe"
  ; The English name an earlier installer gave it.
  Delete "$SMPROGRAMS\$STARTMENU_FOLDER\Uninstall.lnk"
  SetOutPath "$INSTDIR"
]=])
set(CPACK_NSIS_DELETE_ICONS_EXTRA [=[
  Delete "$SMPROGRAMS\$MUI_TEMP\Boutique.lnk"
  Delete "$SMPROGRAMS\$MUI_TEMP\Comptoir.lnk"
  Delete "$SMPROGRAMS\$MUI_TEMP\Dossier du magasin.lnk"
  Delete "$SMPROGRAMS\$MUI_TEMP\Guide Windows.lnk"
  Delete "$SMPROGRAMS\$MUI_TEMP\Désinstaller.lnk"
  Delete "$SMPROGRAMS\$MUI_TEMP\Uninstall.lnk"
]=])
# A shop folder that has a donnee\ is the shop's own: kept whole. A new one gets the sample
# and lets the machine's users (S-1-5-32-545, whatever the system's language) change it.
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS [=[
  SetShellVarContext all
  IfFileExists "$APPDATA\boutique\donnee\*.*" boutique_donnee_gardee
    CreateDirectory "$APPDATA\boutique\donnee"
    CopyFiles /SILENT "$INSTDIR\exemple\donnee\*.*" "$APPDATA\boutique\donnee"
    nsExec::Exec '"$SYSDIR\icacls.exe" "$APPDATA\boutique\donnee" /grant *S-1-5-32-545:(OI)(CI)M'
    Pop $0
    DetailPrint "Dossier du magasin créé : $APPDATA\boutique (icacls : $0)"
    StrCpy $BOUTIQUE_FIN "Dossier du magasin : $APPDATA\boutique\donnee, créé avec les données d'exemple.$\r$\n$\r$\nMot de passe du responsable : boutique. Le changer tout de suite : raccourci « Boutique », choix 1, puis choix 11 du menu responsable."
    Goto boutique_donnee_faite
  boutique_donnee_gardee:
    DetailPrint "Dossier du magasin gardé tel quel : $APPDATA\boutique"
    StrCpy $BOUTIQUE_FIN "Dossier du magasin : $APPDATA\boutique\donnee, gardé tel quel.$\r$\n$\r$\nSi le mot de passe du responsable est encore boutique (démonstration), le changer : raccourci « Boutique », choix 1, puis choix 11 du menu responsable."
  boutique_donnee_faite:
]=])
