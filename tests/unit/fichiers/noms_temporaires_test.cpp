// A temporary's name must be one the sweep recognises whatever the random value: a
// value with leading zero digits written one digit short would never be swept again.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "core_logic/fichiers/temporaires.h"

namespace boutique {
namespace {

struct CasAleatoire {
    std::uint64_t valeur;
    const char* chiffres;  // the random part as the name must show it
};

TEST(NomsTemporaires, ToujoursSeizeChiffresReconnusParLeBalayage) {
    const CasAleatoire cas[] = {
        {0, "0000000000000000"},
        {1, "0000000000000001"},
        {0x0123456789abcdefull, "0123456789abcdef"},
        {0x00000000ffffffffull, "00000000ffffffff"},
        {0xfedcba9876543210ull, "fedcba9876543210"},
        {0xffffffffffffffffull, "ffffffffffffffff"},
    };
    for (const char* fichier : {"client.txt", "client.txt.bak"}) {
        for (const CasAleatoire& c : cas) {
            char nom[64];
            ASSERT_TRUE(nommer_temporaire(nom, fichier, 31337, c.valeur)) << c.chiffres;
            EXPECT_EQ(std::string(nom), std::string(fichier) + ".tmp-31337-" + c.chiffres);
            std::int64_t pid = 0;
            EXPECT_TRUE(est_temporaire_de(nom, "client.txt", pid)) << nom;
            EXPECT_EQ(pid, 31337) << nom;
        }
    }
}

}  // namespace
}  // namespace boutique
