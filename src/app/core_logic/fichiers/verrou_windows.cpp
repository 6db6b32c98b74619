#include "core_logic/fichiers/verrou.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>

#include "core_logic/erreurs/description.h"
#include "core_logic/erreurs/erreurs.h"
#include "core_logic/fichiers/systeme_windows.h"

namespace boutique {

namespace sw = systeme_windows;

namespace {

// A folder cannot be locked on Windows: a file in it, opened by one run at a time and
// deleted by the system when it is closed, whichever way the run ends.
constexpr const char* NOM_VERROU = "boutique.verrou";

// The folder part of the path a save was given, as the user knows it.
int longueur_dossier(const char* chemin) {
    const char* barre = std::strrchr(chemin, '/');
    return barre == nullptr ? 0 : static_cast<int>(barre - chemin);
}

HANDLE ouvrir_verrou(const wchar_t* chemin) {
    return ::CreateFileW(chemin, GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

// A refused open of a lock file that is there: the last run's file still held by a
// program that opened it after that run (an indexer, a scanner: deleted once they let it
// go), or one that cannot be opened at all. A refusal with no file (or a folder of that
// name) means the folder cannot be locked.
bool verrou_present(const wchar_t* chemin) {
    WIN32_FIND_DATAW entree{};
    HANDLE liste = ::FindFirstFileW(chemin, &entree);
    if (liste == INVALID_HANDLE_VALUE)
        return false;
    ::FindClose(liste);
    return (entree.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

// Another run's save holds the lock file: the wait is told as on POSIX. Another program
// keeps it from being opened: the wait names the file. Either way the save waits.
VerrouDossier::VerrouDossier(const Emplacement& lieu) {
    const int n = longueur_dossier(lieu.chemin);
    const char* nom = n == 0 ? "." : lieu.chemin;
    const int longueur = n == 0 ? 1 : n;
    sw::CheminLarge chemin;
    int numero = ENAMETOOLONG;
    HANDLE h = INVALID_HANDLE_VALUE;
    if (sw::chemin_dans(lieu, NOM_VERROU, chemin)) {
        char occupe[LONGUEUR_CHEMIN_MAX + LONGUEUR_NOM_MAX];
        std::snprintf(occupe, sizeof occupe, "%.*s%s%s", n, lieu.chemin, n == 0 ? "" : "/",
                      NOM_VERROU);
        char en_cours[LONGUEUR_CHEMIN_MAX + 100];
        std::snprintf(en_cours, sizeof en_cours,
                      "Une sauvegarde d'un autre terminal est en cours dans %.*s : "
                      "attente de sa fin.\n",
                      longueur, nom);
        sw::Attente attente;
        DWORD erreur = ERROR_SUCCESS;
        for (;;) {
            h = ouvrir_verrou(chemin);
            if (h != INVALID_HANDLE_VALUE)
                break;
            erreur = ::GetLastError();
            if (erreur == ERROR_SHARING_VIOLATION)
                attente.patienter("%s", en_cours);
            else if ((erreur == ERROR_ACCESS_DENIED || erreur == ERROR_DELETE_PENDING) &&
                     verrou_present(chemin))
                attente.patienter(sw::MESSAGE_FICHIER_OCCUPE, occupe);
            else
                break;
        }
        numero = sw::numero_de(erreur);
    }
    if (h != INVALID_HANDLE_VALUE) {
        dossier_.reprendre(sw::descripteur_de(h, _O_RDWR));
        if (dossier_.ouvert())
            return;
        numero = EMFILE;
    }
    ecrire_erreur("Impossible de verrouiller %.*s (%s) : la sauvegarde se fait sans verrou.\n",
                  longueur, nom, description_erreur(numero));
}

}  // namespace boutique
