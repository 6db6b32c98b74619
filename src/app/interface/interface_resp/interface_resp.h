// The manager interface: login, menu loop and administration screens (with the catalogue
// listing, whose own header the customer session uses).
#pragma once

#include <cstdint>

#include "core_logic/responsable/mot_de_passe.h"
#include "core_logic/tables/tables.h"
#include "interface/interface_resp/affichage_articles.h"
#include "interface/saisie/console.h"

namespace boutique {

// Asks for the manager password once; MDP_CORRECT admits the manager.
std::int32_t affichageConnexion(Console& console, const DossierDonnee& donnee);

// Runs the whole manager session, from loading the tables to choice 12.
void global_resp(Console& console, const DossierDonnee& donnee);

// Shows the menu until a choice from 0 to 12 is stored in choix.
void menu_resp(Console& console, std::int32_t& choix);

// Prints the manager menu.
void affiche_resp();

// Replaces the password and its shift in donnee/mdp.txt after a confirmation.
void affichModifMDP(Console& console, const DossierDonnee& donnee);

}  // namespace boutique
