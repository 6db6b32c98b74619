// The catalogue edits: each calls its screen for the values, then changes the table.
#pragma once

#include <cstdint>

#include "core_logic/tables/tables.h"
#include "interface/saisie/console.h"

namespace boutique {

inline constexpr std::int32_t AJOUT_OK = 0;
inline constexpr std::int32_t AJOUT_DEJA_EXISTANT = -1;
inline constexpr std::int32_t AJOUT_TABLEAU_PLEIN = -2;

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
