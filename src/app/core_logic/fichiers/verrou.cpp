#include "core_logic/fichiers/verrou.h"

#include <cstring>

#include "core_logic/fichiers/messages.h"

namespace boutique {

VerrouDossier::VerrouDossier(const Emplacement& lieu) {
    // The folder part of the path the save was given, as the user knows it.
    const char* barre = std::strrchr(lieu.chemin, '/');
    const std::string_view dossier(lieu.chemin, barre == nullptr ? 0 : barre - lieu.chemin);
    if (int numero = prendre(lieu, dossier); numero != 0) {
        signaler_sans_verrou(dossier, numero);
        dossier_.fermer();
    }
}

}  // namespace boutique
