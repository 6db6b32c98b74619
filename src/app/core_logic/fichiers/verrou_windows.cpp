#include "core_logic/fichiers/verrou.h"

#include <cstdio>
#include <fcntl.h>

#include "core_logic/erreurs/fichiers.h"
#include "core_logic/fichiers/attente_windows.h"
#include "core_logic/systeme/systeme_windows.h"

namespace boutique {

namespace sw = systeme_windows;

namespace {

// A folder cannot be locked on Windows: a file in it, opened by one run at a time and
// deleted by the system when it is closed, whichever way the run ends.
constexpr const char* NOM_VERROU = "boutique.verrou";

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
    return !sw::est_dossier(entree.dwFileAttributes);
}

}  // namespace

// Another run's save holds the lock file: the wait is told as on POSIX. Another program
// keeps it from being opened: the wait names the file. Either way the save waits.
int VerrouDossier::prendre(const Emplacement& lieu, std::string_view dossier) {
    sw::CheminLarge chemin;
    if (!sw::chemin_dans(lieu.dossier.fd(), NOM_VERROU, chemin))
        return ENAMETOOLONG;
    char occupe[LONGUEUR_CHEMIN_MAX + LONGUEUR_NOM_MAX];
    std::snprintf(occupe, sizeof occupe, "%.*s%s%s", static_cast<int>(dossier.size()),
                  dossier.data(), dossier.empty() ? "" : "/", NOM_VERROU);
    Attente attente;
    for (;;) {
        sw::Poignee h(::CreateFileW(chemin, GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE,
                                    nullptr));
        if (h.ouverte())
            return h.confier(_O_RDWR, dossier_);
        const DWORD erreur = ::GetLastError();
        if (erreur == ERROR_SHARING_VIOLATION)
            attente.patienter(Attendu::AutreSauvegarde, dossier);
        else if ((erreur == ERROR_ACCESS_DENIED || erreur == ERROR_DELETE_PENDING) &&
                 verrou_present(chemin))
            attente.patienter(Attendu::FichierOccupe, occupe);
        else
            return sw::numero_de(erreur);
    }
}

}  // namespace boutique
