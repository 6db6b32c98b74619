/*
 * Turns the outcome of taking the folder owner's identity into a yes or no, wording any refusal on
 * standard error. Both public functions hand the platform's PriseIdentite straight to dire: the
 * platform code decides and changes the ids, this shared part only reports.
 */
#include "core_logic/processus/identite.h"

#include "core_logic/erreurs/description.h"
#include "core_logic/erreurs/erreurs.h"

namespace boutique {

namespace {

// Says why the owner's identity could not be taken; true when nothing stood in the way.
bool dire(const PriseIdentite& prise) {
    using Refus = PriseIdentite::Refus;
    switch (prise.refus) {
    case Refus::Aucun:
        return true;
    case Refus::SansCompteGroupeZero:
        ecrire_erreur("Impossible de prendre l'identité du propriétaire de donnee : "
                      "l'utilisateur %lld n'a pas d'entrée dans la base des utilisateurs "
                      "et le groupe du dossier est le groupe 0.\n",
                      static_cast<long long>(prise.proprietaire));
        break;
    case Refus::Echec:
        ecrire_erreur("Impossible de prendre l'identité du propriétaire de donnee : %s\n",
                      description_erreur(prise.echec));
        break;
    case Refus::AutreProprietaire:
        ecrire_erreur("Impossible de prendre l'identité du propriétaire de donnee : le dossier "
                      "mis à sa place appartient à l'utilisateur %lld, et cette séance a déjà "
                      "pris l'identité de l'utilisateur %lld.\n",
                      static_cast<long long>(prise.proprietaire),
                      static_cast<long long>(prise.pris));
        break;
    }
    // Each refusal breaks to here after its message, so false means the cause was already told.
    return false;
}

}  // namespace

bool travailler_comme_proprietaire(const DossierDonnee& donnee) {
    return dire(prendre_identite(donnee));
}

// Started as root and now running as user 1000, a new folder of user 1001 gives AutreProprietaire:
// the message names 1001, then 1000, and the result is false.
bool travailler_comme_proprietaire_du_nouveau(const DossierDonnee& donnee, bool root_au_depart) {
    return dire(prendre_identite_du_nouveau(donnee, root_au_depart));
}

}  // namespace boutique
