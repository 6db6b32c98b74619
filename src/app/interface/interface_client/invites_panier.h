// The prompt rows that several cart screens share.
#pragma once

#include "interface/saisie/saisie.h"

namespace boutique {

// The article reference of the add and quantity screens: the first line is discarded
// before the lookup, a line read after a miss is kept.
inline constexpr Invite INVITE_REFERENCE{
    .texte = "Entrez la référence de l'article : ",
    .format = Format::Entier,
    .regle = regles::toute,
    .erreur = "ERREUR : Veuillez entrer une référence valide (nombre) : ",
    .repetee = false,
    .videe = true,
    .repetee_apres_controle = false,
    .videe_apres_controle = false,
};

// The same read with the removal screen's own prompt.
inline constexpr Invite INVITE_REFERENCE_SUPPRESSION = [] {
    Invite invite = INVITE_REFERENCE;
    invite.texte = "Entrez la référence de l'article à supprimer : ";
    return invite;
}();

// The quantity of the add and quantity screens. Only a positive quantity, also when a line
// is added: a negative line would lower the price to pay and the pot. A quantity refused
// after the read (money out of range) reads again like one refused by the rule.
inline constexpr Invite INVITE_QUANTITE{
    .texte = "Entrez la quantité : ",
    .format = Format::Entier,
    .regle = regles::positive,
    .erreur = "ERREUR : Veuillez entrer une quantité valide (nombre) : ",
    .repetee = false,
    .videe = true,
    .repetee_apres_controle = false,
    .videe_apres_controle = true,
};

}  // namespace boutique
