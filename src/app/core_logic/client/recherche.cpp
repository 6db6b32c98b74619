/*
 * Finds keys by scanning a column from row 0; both public lookups share one loop, so the lowest
 * row wins among duplicates.
 */
#include "core_logic/client/client.h"

namespace boutique {

namespace {

std::int32_t premier_egal(std::int32_t valeur, Vue<const std::int32_t> colonne, std::int32_t n) {
    // CAPACITE bounds the scan even if n is larger, and an n of 0 or less finds nothing.
    for (std::int32_t i = 0; i < n && i < CAPACITE; ++i)
        if (colonne[i] == valeur)
            return i;
    return -1;
}

}  // namespace

std::int32_t trouver_index_article(std::int32_t valeur, Vue<const std::int32_t> colonne,
                                   std::int32_t n) {
    return premier_egal(valeur, colonne, n);
}

std::int32_t trouver_index_client(std::int32_t valeur, Vue<const std::int32_t> colonne,
                                  std::int32_t n) {
    return premier_egal(valeur, colonne, n);
}

}  // namespace boutique
