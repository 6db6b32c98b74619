// The manager interface: login, menu loop, catalogue listing and administration screens.
#pragma once

#include <cstdint>

#include "core_logic/responsable/mot_de_passe.h"
#include "core_logic/tables/tables.h"
#include "interface/saisie/console.h"

namespace boutique {

// Asks for the manager password once; MDP_CORRECT admits the manager.
std::int32_t affichageConnexion(Console& console);

// Runs the whole manager session, from loading the tables to choice 12.
void global_resp(Console& console);

// Prints the whole catalogue as a table.
void affichArticles(Vue<const std::int32_t> ref, Vue<const float> poids, Vue<const float> volume,
                    Vue<const float> prix, std::int32_t nb_articles);

// Shows the menu until a choice from 0 to 12 is stored in choix.
void menu_resp(Console& console, std::int32_t& choix);

// Prints the manager menu.
void affiche_resp();

// Replaces the password and its shift in donnee/mdp.txt after a confirmation.
void affichModifMDP(Console& console);

}  // namespace boutique
