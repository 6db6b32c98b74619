#include "core_logic/fichiers/verrou.h"

#include <cstring>
#include <fcntl.h>

#include "core_logic/erreurs/description.h"
#include "core_logic/erreurs/erreurs.h"
#include "core_logic/fichiers/systeme_windows.h"

namespace boutique {

namespace sw = systeme_windows;

namespace {

constexpr int PAS_MS = 20;
// A lock file just closed by the other run may still be on its way out for a moment.
constexpr int ESSAIS_SUPPRESSION_EN_COURS = 10;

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

}  // namespace

VerrouDossier::VerrouDossier(const Emplacement& lieu) {
    const int n = longueur_dossier(lieu.chemin);
    const char* nom = n == 0 ? "." : lieu.chemin;
    const int longueur = n == 0 ? 1 : n;
    sw::CheminLarge chemin;
    int numero = ENAMETOOLONG;
    HANDLE h = INVALID_HANDLE_VALUE;
    if (sw::chemin_dans(lieu, NOM_VERROU, chemin)) {
        DWORD erreur = ERROR_SUCCESS;
        bool annonce = false;
        for (int attendu = 0, refus = 0;; attendu += PAS_MS) {
            h = ouvrir_verrou(chemin);
            if (h != INVALID_HANDLE_VALUE)
                break;
            erreur = ::GetLastError();
            if (erreur == ERROR_ACCESS_DENIED && ++refus < ESSAIS_SUPPRESSION_EN_COURS) {
                ::Sleep(PAS_MS);
                continue;
            }
            if (erreur != ERROR_SHARING_VIOLATION)
                break;
            // Giving up would lose the session's work: the wait goes on, told once.
            if (attendu >= ATTENTE_SILENCIEUSE_MS && !annonce) {
                ecrire_erreur("Une sauvegarde d'un autre terminal est en cours dans %.*s : "
                              "attente de sa fin.\n",
                              longueur, nom);
                annonce = true;
            }
            ::Sleep(PAS_MS);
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
