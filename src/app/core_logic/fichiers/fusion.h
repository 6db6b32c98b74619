// The three-way merge of a table by key: the rows as loaded (base), the session's rows
// (nous) and the rows of the file as another run left it (eux). Pure functions.
//
// Keys may repeat: the k-th row of a key in one table matches the k-th row of that key
// in another. A row only in eux is kept; a base row missing from nous or from eux is
// dropped; a row in all three takes each field from the side that changed it (both:
// nous, but the pot adds both changes up); a row only in nous comes after eux's rows, in
// nous's order, or takes the place of the row eux added under that key. A pot that both
// changes would carry past the largest float keeps eux's.
#pragma once

#include <array>
#include <cstdint>

#include "core_logic/tables/tables.h"

namespace boutique {

// Every row of both sides may survive, so a merge can hold twice a table.
inline constexpr std::int32_t CAPACITE_FUSION = 2 * CAPACITE;

using FusionArticles = LignesArticles<CAPACITE_FUSION>;
using FusionClients = LignesClients<CAPACITE_FUSION>;

// The rows of a merge whose pot kept eux's: eux + (nous - base) would not be finite.
struct CagnottesGardees {
    std::array<std::int32_t, CAPACITE_FUSION> ligne;
    std::int32_t nb;
};

// A count below 0 (a failed load) counts as no row.
void fusionner_articles(const TableArticles& base, const TableArticles& nous,
                        const TableArticles& eux, FusionArticles& fusion);
void fusionner_clients(const TableClients& base, const TableClients& nous,
                       const TableClients& eux, FusionClients& fusion,
                       CagnottesGardees& gardees);

// The base of a later merge: the rows of a table right after its load.
void garder_base(const TableArticles& chargee, TableArticles& base);
void garder_base(const TableClients& chargee, TableClients& base);

}  // namespace boutique
