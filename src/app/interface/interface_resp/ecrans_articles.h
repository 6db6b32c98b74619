// The manager's catalogue screens: they conduct the dialogue and hand the typed values back.
#pragma once

#include <cstdint>

#include "core_logic/tables/tables.h"
#include "interface/saisie/console.h"

namespace boutique {

// Asks for a reference and prints that article, or says there is none.
void affichUnArticle(Console& console, Vue<const std::int32_t> ref, Vue<const float> poids,
                     Vue<const float> volume, Vue<const float> prix, std::int32_t nb_articles);

// Reads a new article; weight, volume and price are asked only for a reference not yet taken.
void affichAjoutArticle(Console& console, std::int32_t& nouvelle_ref, float& nouveau_poids,
                        float& nouveau_volume, float& nouveau_prix, Vue<const std::int32_t> ref,
                        std::int32_t nb_articles);

// Reads the reference of the article to delete.
void affichSupprimerArticle(Console& console, std::int32_t& reference);

// Reads the reference of the article to change and its new weight, volume and price.
void affichModifierArticle(Console& console, std::int32_t& reference, float& nouveau_poids,
                           float& nouveau_volume, float& nouveau_prix);

}  // namespace boutique
