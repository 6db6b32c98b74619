// Removing one row from parallel columns, the same way for every table.
#pragma once

#include <cassert>
#include <cstdint>

#include "core_logic/tables/tables.h"

namespace boutique {

// Removes row index from the nb leading rows of every column given: the rows after it move
// up by one, keeping their order, and nb goes down by one. index must be one of those rows.
template <class... T>
void retirer_ligne(std::int32_t index, std::int32_t& nb, Vue<T>... colonnes) {
    assert(index >= 0 && index < nb && nb <= CAPACITE);
    for (std::int32_t i = index; i + 1 < nb; ++i)
        ((colonnes[static_cast<std::size_t>(i)] = colonnes[static_cast<std::size_t>(i) + 1]), ...);
    --nb;
}

}  // namespace boutique
