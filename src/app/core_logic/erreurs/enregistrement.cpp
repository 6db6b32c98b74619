/*
 * Words the outcome of a save for the user on standard error. The template in the header decides
 * which of these functions run and in what order; each one turns an errno into a message through
 * description_erreur. A replaced folder is the one failure that carries no errno, so it is
 * translated before being described.
 */
#include "core_logic/erreurs/enregistrement.h"

#include "core_logic/erreurs/description.h"
#include "core_logic/erreurs/erreurs.h"

namespace boutique {

namespace {

// The errno a failure is told with: the folder held is stale when another bears its name.
int raison_echec(int echec) { return echec == DOSSIER_REMPLACE ? echec_perime() : echec; }

}  // namespace

std::int32_t signaler_sauvegarde(const char* chemin, const BilanSauvegarde& bilan,
                                 LigneEchec ligne) {
    // With no lines of its own to add, the callback returns true, so the result depends on bilan
    // alone.
    return signaler_sauvegarde(chemin, bilan, ligne, [] { return true; });
}

void signaler_echec_enregistrement(const char* chemin, int echec, LigneEchec ligne) {
    switch (ligne) {
    case LigneEchec::Fopen: signaler_fopen(raison_echec(echec)); break;
    case LigneEchec::ProblemeOuverture: ecrire_erreur("\n Problème ouverture ficher\n"); break;
    case LigneEchec::ErreurOuverture: ecrire_erreur("Erreur lors de l'ouverture du fichier.\n"); break;
    }
    // raison_echec turns DOSSIER_REMPLACE, which is -2 and no errno, into the stale handle value,
    // so the reason reads as a system error.
    ecrire_erreur("Échec de l'enregistrement de %s (%s) : les modifications de cette session "
                  "n'y sont pas enregistrées.\n",
                  chemin, description_erreur(raison_echec(echec)));
    // The stale handle wording alone would not tell the user that donnee/ itself was replaced,
    // hence this extra line.
    if (echec == DOSSIER_REMPLACE)
        ecrire_erreur("donnee/ a été remplacé pendant la séance : les modifications de cette "
                      "session n'y sont pas enregistrées.\n");
}

void signaler_secours_non_remplace(const char* chemin, int echec) {
    ecrire_erreur("%s est enregistré, mais %s.bak n'a pas pu être remplacé (%s) : il garde une "
                  "version plus ancienne.\n",
                  chemin, chemin, description_erreur(echec));
}

void signaler_disque_non_confirme(const char* chemin, int echec) {
    ecrire_erreur("%s est enregistré, mais son écriture sur le disque n'a pas pu être "
                  "confirmée (%s).\n",
                  chemin, description_erreur(echec));
}

}  // namespace boutique
