/*
 * Checks that both lookups give the first matching row among the first n, or -1.
 */
#include <gtest/gtest.h>

#include "core_logic/client/client.h"

namespace boutique {
namespace {

TEST(Recherche, PremiereLigneEgaleParmiLesNPremieres) {
    Colonne<std::int32_t> cles{};
    // Rows from 8 on keep -99, so it is missed with n = 8 and found at row 8 with n = 9.
    cles.fill(-99);
    const std::int32_t valeurs[] = {10, 0, -5, 42, 7, 8, 9, 42};  // 42 at rows 3 and 7
    for (int i = 0; i < 8; ++i)
        cles[i] = valeurs[i];
    // An n of 0 or -1 searches no row.
    struct {
        std::int32_t valeur, n, attendu;
    } const cas[] = {
        {42, 8, 3}, {0, 8, 1},  {-5, 8, 2}, {10, 8, 0}, {9, 8, 6},   {11, 8, -1},
        {42, 3, -1}, {42, 0, -1}, {42, -1, -1}, {-99, 8, -1}, {-99, 9, 8},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(trouver_index_article(c.valeur, cles, c.n), c.attendu) << c.valeur << " " << c.n;
        EXPECT_EQ(trouver_index_client(c.valeur, cles, c.n), c.attendu) << c.valeur << " " << c.n;
    }
}

}  // namespace
}  // namespace boutique
