/*
 * Reduces a data path to its part below the held folder for the per-platform check.
 */
#include "core_logic/fichiers/emplacement.h"

#include <cerrno>
#include <cstring>

namespace boutique {

bool lecture_refusee(const DossierDonnee& donnee, const char* chemin) {
    if (!donnee.ouvert())
        return donnee.echec() == EACCES;
    const std::size_t longueur = std::strlen(donnee.chemin());
    // With folder "donnee", "donnee/a" becomes "a", but "donnee2/a" stays whole.
    if (std::strncmp(chemin, donnee.chemin(), longueur) == 0 && chemin[longueur] == '/')
        chemin += longueur + 1;
    return lecture_refusee_dans(donnee.fd(), chemin);
}

}  // namespace boutique
