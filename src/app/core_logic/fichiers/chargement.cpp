#include "core_logic/fichiers/chargement.h"

#include "core_logic/erreurs/description.h"
#include "core_logic/erreurs/erreurs.h"

namespace boutique {

FichierLu::FichierLu(const DossierDonnee& donnee, const char* chemin, bool silencieux) {
    echec_ = localiser(donnee, chemin, lieu_);
    if (echec_ == 0)
        echec_ = ouvrir_en_lecture(lieu_, fichier_);
    if (echec_ != 0 && !silencieux)
        signaler_fopen(echec_);
}

void signaler_ligne_illisible(const char* chemin, std::int64_t ligne) {
    ecrire_erreur("Attention : %s ligne %lld illisible, la suite du fichier est ignorée.\n",
                  chemin, static_cast<long long>(ligne));
}

void signaler_lecture_interrompue(const char* chemin, std::int64_t ligne, int numero) {
    ecrire_erreur("Attention : lecture de %s interrompue ligne %lld (%s), la suite du fichier est "
                  "ignorée.\n",
                  chemin, static_cast<long long>(ligne), description_erreur(numero));
}

}  // namespace boutique
