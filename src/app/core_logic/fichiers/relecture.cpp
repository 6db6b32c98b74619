#include "core_logic/fichiers/relecture.h"

#include <string_view>

namespace boutique {

PlanEcriture planifier_ecriture(const ReleveChargement& chargement, const Relecture& relue) {
    if (relue.etat() != EtatRelu::Lu)
        return {false, -1};
    // Equal digests mean "unchanged" only when present is set; otherwise the plan is a merge.
    if (chargement.present && chargement.empreinte == relue.releve().empreinte)
        return {false, chargement.reste};
    return {true, relue.releve().reste};
}

// Streams in blocks: the tail may be far larger than any table.
int copier_reste(const Relecture& relue, std::int64_t depuis, EcritureSure& fichier) {
    const FichierOuvert* lu = relue.remplace();
    if (depuis < 0 || lu == nullptr)
        return 0;
    // A file cut shorter since: what is left is all there is.
    return transmettre<16384>(lu->fichier.fd(), depuis, lu->taille, 0,
                              [&](const char* bloc, std::size_t n) {
                                  return fichier.ecrire(std::string_view(bloc, n))
                                             ? 0
                                             : fichier.erreur();
                              });
}

}  // namespace boutique
