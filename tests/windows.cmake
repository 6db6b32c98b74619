# The Windows build's tests: the unit tests of the logic, run under wine. Left out here:
# what tests POSIX by nature. The transcripts and the side-by-side runs drive boutique.exe
# from the Linux build's harnesses instead (tests/windows/sous_wine.sh).
# No file size limit to set on Windows: the cap's helpers without it.
set_property(TARGET essai_plafond PROPERTY SOURCES
             ${CMAKE_CURRENT_SOURCE_DIR}/commun/plafond_windows.cpp)
# A pseudo-terminal's termios modes and the signals of a POSIX terminal.
list(FILTER BOUTIQUE_UNIT_TESTS EXCLUDE REGEX "/unit/saisie/echo_coupe_test\\.cpp$")
# Descriptors told open by fcntl; owners, groups and modes passed on; links judged by their
# owner; dead runs made by fork; the user database. fichiers_windows_test.cpp and
# attente_windows_test.cpp have the Windows side.
list(FILTER BOUTIQUE_UNIT_TESTS EXCLUDE REGEX
     "/unit/(systeme/descripteur|fichiers/(ecriture_sure|emplacement|identite_comptes))_test\\.cpp$")
# The other families need POSIX to run at all: fork and pseudo-terminals (pty, concurrence,
# e2e, stress), other users, links and inotify (securite), strace (fautes, ecritures_sortie,
# ordre_appels), install trees and man (installation); montants compares with the GNU C
# library's printf. Only tests/windows is built here; new families stay POSIX until added.
list(FILTER BOUTIQUE_FAMILLES_TESTS INCLUDE REGEX "/windows/CMakeLists\\.txt$")
