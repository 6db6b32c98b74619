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
#include <tuple>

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

// How a row found in all three tables takes each column: the key as eux has it, the
// field from the side that changed it, or (the pot) both changes added up.
enum class Regle : std::uint8_t { Cle, Champ, Somme };

// Each table's columns in file order, its row count, and the rule of each column.
template <std::int32_t N>
auto colonnes(LignesArticles<N>& t) { return std::tie(t.ref, t.poids, t.volume, t.prix); }
template <std::int32_t N>
auto colonnes(const LignesArticles<N>& t) { return std::tie(t.ref, t.poids, t.volume, t.prix); }
template <std::int32_t N>
std::int32_t& nombre(LignesArticles<N>& t) { return t.nb_articles; }
template <std::int32_t N>
std::int32_t nombre(const LignesArticles<N>& t) { return t.nb_articles; }
template <std::int32_t N>
constexpr std::array<Regle, 4> regles(const LignesArticles<N>&) {
    return {Regle::Cle, Regle::Champ, Regle::Champ, Regle::Champ};
}

template <std::int32_t N>
auto colonnes(LignesClients<N>& t) { return std::tie(t.num_client, t.cagnotte, t.etat); }
template <std::int32_t N>
auto colonnes(const LignesClients<N>& t) { return std::tie(t.num_client, t.cagnotte, t.etat); }
template <std::int32_t N>
std::int32_t& nombre(LignesClients<N>& t) { return t.nb_clients; }
template <std::int32_t N>
std::int32_t nombre(const LignesClients<N>& t) { return t.nb_clients; }
template <std::int32_t N>
constexpr std::array<Regle, 3> regles(const LignesClients<N>&) {
    return {Regle::Cle, Regle::Somme, Regle::Champ};
}

// Merges one table (TableArticles or TableClients) into fusion, its merge-sized twin.
// A count below 0 (a failed load) counts as no row. gardees gets the rows whose pot kept
// eux's.
void fusionner(const TableArticles& base, const TableArticles& nous, const TableArticles& eux,
               FusionArticles& fusion, CagnottesGardees& gardees);
void fusionner(const TableClients& base, const TableClients& nous, const TableClients& eux,
               FusionClients& fusion, CagnottesGardees& gardees);

}  // namespace boutique
