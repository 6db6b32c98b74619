#include "core_logic/fichiers/relecture.h"

#include <cerrno>
#include <string_view>
#include <unistd.h>

namespace boutique {

PlanEcriture planifier_ecriture(const ReleveChargement& chargement, const Relecture& relue) {
    if (relue.etat() != EtatRelu::Lu)
        return {false, -1};
    if (chargement.present && chargement.empreinte == relue.releve().empreinte)
        return {false, chargement.reste};
    return {true, relue.releve().reste};
}

// Streams in blocks: the tail may be far larger than any table.
bool copier_reste(const Relecture& relue, std::int64_t depuis, EcritureSure& fichier,
                  int& numero) {
    if (depuis < 0)
        return true;
    char bloc[16384];
    off_t position = static_cast<off_t>(depuis);
    for (;;) {
        ssize_t n = ::pread(relue.fd(), bloc, sizeof bloc, position);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            numero = errno;
            return false;
        }
        if (n == 0)
            return true;
        if (!fichier.ecrire(std::string_view(bloc, static_cast<std::size_t>(n)))) {
            numero = fichier.erreur();
            return false;
        }
        position += n;
    }
}

}  // namespace boutique
