/*
 * Decides what a save writes and carries over the tail of the file it replaces. The reste of a
 * plan is an offset in the form copier_reste takes: it reads from there at explicit positions and
 * appends to the new file. A negative offset copies nothing.
 */
#include "core_logic/fichiers/relecture.h"

#include <cerrno>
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
    char bloc[16384];
    for (std::int64_t position = depuis; position < lu->taille;) {
        // With 20000 bytes left, the reads ask for 16384, then 3616; bytes added past taille stay
        // out.
        std::int64_t voulu = lu->taille - position;
        std::size_t taille = voulu < static_cast<std::int64_t>(sizeof bloc)
                                 ? static_cast<std::size_t>(voulu)
                                 : sizeof bloc;
        long n = lire_bloc(lu->fichier.fd(), bloc, taille, position);
        if (n < 0)
            return errno;
        if (n == 0)
            break;  // cut shorter since: what is left is all there is
        if (!fichier.ecrire(std::string_view(bloc, static_cast<std::size_t>(n))))
            return fichier.erreur();
        position += n;
    }
    return 0;
}

}  // namespace boutique
