// Manager-side logic: the catalogue file and the catalogue lookup.
#pragma once

#include <cstdint>

#include "core_logic/tables/tables.h"

namespace boutique {

// Loads donnee/articles.txt; returns the number of rows, or -1 when it cannot be opened.
std::int32_t chargementArticles(Vue<std::int32_t> ref, Vue<float> poids, Vue<float> volume,
                                Vue<float> prix, std::int32_t capacite);

// Rewrites donnee/articles.txt safely (old version kept as donnee/articles.txt.bak);
// 0 on success, -1 after printing the failure.
std::int32_t sauvegardArticles(Vue<const std::int32_t> ref, Vue<const float> poids,
                               Vue<const float> volume, Vue<const float> prix,
                               std::int32_t nb_articles);

// Stores the index of the first of the n leading rows holding reference, or prints
// "\t Article non trouvé.\n" on standard error and stores -1.
void rechercheRefArticle(Vue<const std::int32_t> ref, std::int32_t reference, std::int32_t& index,
                         std::int32_t n);

}  // namespace boutique
