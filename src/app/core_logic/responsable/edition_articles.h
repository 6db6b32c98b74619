// The catalogue edits: each calls its screen for the values, then changes the table.
#pragma once

#include <cstdint>

#include "core_logic/responsable/lignes.h"
#include "core_logic/tables/tables.h"

namespace boutique {

// Only declared: core headers stay free of the interface, which the screen calls alone reach.
class Console;

// Appends the article read by its screen; AJOUT_OK, AJOUT_DEJA_EXISTANT or
// AJOUT_TABLEAU_PLEIN. A count of -1 (file not loaded) is taken as 0 first.
std::int32_t ajouterArticle(Console& console, Vue<std::int32_t> ref, Vue<float> poids,
                            Vue<float> volume, Vue<float> prix, std::int32_t& nb_articles,
                            std::int32_t capacite);

// Removes the article whose reference its screen reads, keeping the other rows' order.
void supprimerArticle(Console& console, Vue<std::int32_t> ref, Vue<float> poids,
                      Vue<float> volume, Vue<float> prix, std::int32_t& nb_articles);

// Overwrites weight, volume and price of the article its screen names; the reference stays.
void modifierArticle(Console& console, Vue<std::int32_t> ref, Vue<float> poids,
                     Vue<float> volume, Vue<float> prix, std::int32_t nb_articles);

}  // namespace boutique
