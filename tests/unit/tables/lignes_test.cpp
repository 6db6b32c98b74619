/*
 * Removes one row by index from two parallel columns that share a count, then checks the new count
 * and that surviving keys and values still pair up.
 */
#include "core_logic/tables/retrait.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace boutique {
namespace {

// Every column moves together and the order of the other rows stays.
TEST(RetirerLigne, LesLignesSuivantesRemontentDansChaqueColonne) {
    struct {
        std::int32_t index, nb;
        std::vector<std::int32_t> cles;
    } const cas[] = {
        {0, 4, {20, 30, 40}},
        {2, 4, {10, 20, 40}},
        {3, 4, {10, 20, 30}},
        {0, 1, {}},
    };
    for (const auto& c : cas) {
        Colonne<std::int32_t> cle{};
        Colonne<float> valeur{};
        for (std::int32_t i = 0; i < 4; ++i) {
            cle[i] = 10 * (i + 1);
            valeur[i] = static_cast<float>(i + 1) / 2;
        }
        cle[4] = 99;  // past the count: never read
        std::int32_t nb = c.nb;
        retirer_ligne(c.index, nb, Vue<std::int32_t>(cle), Vue<float>(valeur));
        // Must stop the test on a wrong count: nb bounds the reads of c.cles below.
        ASSERT_EQ(nb, c.nb - 1) << c.index;
        for (std::int32_t i = 0; i < nb; ++i) {
            EXPECT_EQ(cle[i], c.cles[i]) << c.index << " " << i;
            // Values were filled as key / 20, exact in float: with row 2 removed, key 40 must
            // bring 2.0 to where 1.5 stood.
            EXPECT_EQ(valeur[i], static_cast<float>(c.cles[i]) / 20) << c.index << " " << i;
        }
    }
}

}  // namespace
}  // namespace boutique
