// The catalogue listing, shown by both sessions.
#pragma once

#include <cstdint>

#include "core_logic/tables/tables.h"

namespace boutique {

// Prints the whole catalogue as a table.
void affichArticles(Vue<const std::int32_t> ref, Vue<const float> poids, Vue<const float> volume,
                    Vue<const float> prix, std::int32_t nb_articles);

}  // namespace boutique
