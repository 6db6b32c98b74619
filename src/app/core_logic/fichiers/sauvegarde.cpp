#include "core_logic/fichiers/sauvegarde.h"

#include <string_view>

namespace boutique {

// Streams in blocks: the tail may be far larger than any table.
int copier_reste(const FichierOuvert* remplace, std::int64_t depuis, EcritureSure& fichier) {
    if (remplace == nullptr || depuis < 0)
        return 0;
    auto ecrire = [&](const char* bloc, std::size_t n) {
        return fichier.ecrire(std::string_view(bloc, n)) ? 0 : fichier.erreur();
    };
    // A file cut shorter since: what is left is all there is.
    return transmettre<16384>(remplace->fichier.fd(), depuis, remplace->taille, 0, ecrire);
}

}  // namespace boutique
