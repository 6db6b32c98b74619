// Reading a key (customer number, reference) until a table row carries it.
#pragma once

#include <cstdint>
#include <string_view>

#include "core_logic/tables/tables.h"
#include "interface/saisie/saisie.h"

namespace boutique {

using Recherche = std::int32_t (*)(std::int32_t valeur, Vue<const std::int32_t> colonne,
                                   std::int32_t n);

// Reads with invite, then looks the value up in the n leading rows of colonne; each miss
// prints introuvable and reads again straight away, keeping the rest of the line.
// Returns the row found. Needs at least one row, or it only ends with the input.
std::int32_t lire_cle_connue(Console& console, const Invite& invite, std::string_view introuvable,
                             Recherche trouver, Vue<const std::int32_t> colonne, std::int32_t n);

}  // namespace boutique
