// Who a run works as. Root in a shop folder that belongs to another user works as that
// user, with that user's own groups: whatever someone who may write into the folder puts
// there, root's run can then do no more than the folder's owner could.
#pragma once

#include <cstdint>

#include "core_logic/fichiers/emplacement.h"

namespace boutique {

// True when the real and effective user ids, or group ids, differ: installed set-user-ID
// or set-group-ID, any user would run the shop with rights not their own.
bool lance_en_set_id();

// True when the system started this run with more than its caller had, whatever the
// means: set-id bits, file capabilities, a security module's transition.
bool lance_avec_privileges();

// When the effective user is root and donnee (opened at the start) belongs to another
// user, gives up root for good: the owner's user id, primary group and supplementary
// groups as the user database gives them at a login; for an owner with no entry there,
// the folder's group, unless it is group 0. Returns true (also when there is nothing to
// give up), or false after saying why on standard error: the run must then end before
// the interface choice.
bool travailler_comme_proprietaire(const DossierDonnee& donnee);

// Whether the run started as root: only such a run takes a folder owner's identity.
bool lance_en_root();

// For donnee opened anew during the run. A run still root works as its owner, as above;
// one that already gave up root for the first folder's owner goes on only when this
// folder has that same owner (also when it could not be opened), else says so on
// standard error and returns false: the run must then end.
bool travailler_comme_proprietaire_du_nouveau(const DossierDonnee& donnee, bool root_au_depart);

// What taking the owner's identity came to, per platform; the shared code words it.
struct PriseIdentite {
    enum class Refus : std::uint8_t {
        Aucun,
        SansCompteGroupeZero,  // an owner with no account, a folder of group 0
        Echec,                 // echec says why
        AutreProprietaire,     // a folder put in place, not owned by the identity taken
    };
    Refus refus = Refus::Aucun;
    int echec = 0;
    std::int64_t proprietaire = 0;  // the folder's owner
    std::int64_t pris = 0;          // the identity already taken
};
PriseIdentite prendre_identite(const DossierDonnee& donnee);
PriseIdentite prendre_identite_du_nouveau(const DossierDonnee& donnee, bool root_au_depart);

}  // namespace boutique
