#include "core_logic/fichiers/sauvegarde.h"

#include <cerrno>
#include <string_view>

namespace boutique {

Relecture::Relecture(const Emplacement& lieu) : echec_(ouvrir_en_lecture(lieu, fichier_)) {
    etat_ = echec_ == 0        ? EtatRelu::Lu
            : echec_ == ENOENT ? EtatRelu::Absent
            : echec_ == ELOOP  ? EtatRelu::Change
                               : EtatRelu::Illisible;
}

bool Relecture::autre_que(const ReleveChargement& chargement) const {
    return etat_ == EtatRelu::Lu &&
           !(chargement.present && chargement.empreinte == releve_.empreinte);
}

// Streams in blocks: the tail may be far larger than any table.
int Relecture::copier_reste(const ReleveChargement& chargement, EcritureSure& fichier) const {
    const std::int64_t depuis = autre_que(chargement) ? releve_.reste : chargement.reste;
    if (etat_ != EtatRelu::Lu || depuis < 0)
        return 0;
    auto ecrire = [&](const char* bloc, std::size_t n) {
        return fichier.ecrire(std::string_view(bloc, n)) ? 0 : fichier.erreur();
    };
    // A file cut shorter since: what is left is all there is.
    return transmettre<16384>(fichier_.fichier.fd(), depuis, fichier_.taille, 0, ecrire);
}

}  // namespace boutique
