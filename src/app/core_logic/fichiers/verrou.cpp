#include "core_logic/fichiers/verrou.h"

#include <cstring>

#include "core_logic/erreurs/fichiers.h"

namespace boutique {

VerrouDossier::VerrouDossier(const Emplacement& lieu) {
    // The folder part of the path the save was given, as the user knows it.
    const char* barre = std::strrchr(lieu.chemin, '/');
    const std::string_view dossier(lieu.chemin, barre == nullptr ? 0 : barre - lieu.chemin);
    if (int echec = prendre(lieu, dossier); echec != 0) {
        signaler_sans_verrou(dossier, echec);
        dossier_.fermer();
    }
}

}  // namespace boutique
