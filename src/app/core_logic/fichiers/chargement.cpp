#include "core_logic/fichiers/chargement.h"

#include <cerrno>

#include "core_logic/erreurs/description.h"
#include "core_logic/erreurs/erreurs.h"

namespace boutique {

FichierLu::FichierLu(const DossierDonnee& donnee, const char* chemin, bool silencieux)
    : echec(localiser(donnee, chemin, lieu)) {
    if (echec == 0)
        echec = ouvrir_en_lecture(lieu, fichier);
    if (echec != 0 && !silencieux)
        signaler_fopen(echec);
}

void signaler_arret(const char* chemin, const Flux& flux, std::int64_t ligne, bool lisible) {
    if (chemin == nullptr)
        return;
    if (lisible)
        ecrire_erreur("Tableau plein");
    else if (!flux.en_erreur())  // a read that failed is told at the end, as what it is
        ecrire_erreur("Attention : %s ligne %lld illisible, la suite du fichier est ignorée.\n",
                      chemin, static_cast<long long>(ligne));
}

int terminer_releve(Flux& flux, ReleveChargement& releve, const char* chemin) {
    auto echec = [&] { return flux.numero_erreur() != 0 ? flux.numero_erreur() : EIO; };
    // A failing read must not pass for the end: what it hid is not loaded either.
    if (flux.en_erreur()) {
        if (chemin != nullptr)
            ecrire_erreur("Attention : lecture de %s interrompue ligne %lld (%s), la suite du "
                          "fichier est ignorée.\n",
                          chemin, static_cast<long long>(flux.ligne()),
                          description_erreur(echec()));
        if (releve.reste < 0)
            releve.reste = flux.position();
    }
    flux.epuiser();
    releve.present = true;
    return flux.en_erreur() ? echec() : 0;
}

}  // namespace boutique
