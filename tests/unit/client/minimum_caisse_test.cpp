#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>

#include "interface/interface_client/interface_client.h"

namespace boutique {
namespace {

constexpr float PLUS = std::numeric_limits<float>::infinity();

float juste_au_dessus(float v) { return std::nextafter(v, PLUS); }
float juste_au_dessous(float v) { return std::nextafter(v, -PLUS); }

struct CasMinimum {
    const char* nom;
    float depassement;
    float montant;
    bool refuse;
};

void PrintTo(const CasMinimum& cas, std::ostream* os) { *os << cas.nom; }

class MinimumCaisse : public ::testing::TestWithParam<CasMinimum> {};

// The figure printed as the minimum always pays; below both it and the overshoot, refused.
TEST_P(MinimumCaisse, ChiffreAfficheSuffit) {
    const CasMinimum& cas = GetParam();
    EXPECT_EQ(montant_sous_minimum(cas.montant, cas.depassement), cas.refuse)
        << "overshoot " << cas.depassement << ", amount " << cas.montant;
}

INSTANTIATE_TEST_SUITE_P(
    Cas, MinimumCaisse,
    ::testing::Values(
        // Shown as 19.80 but above the float nearest to 19.80.
        CasMinimum{"dessus_19_80_tape_tel_quel", juste_au_dessus(19.8f), 19.8f, false},
        CasMinimum{"dessus_19_80_un_centime_de_moins", juste_au_dessus(19.8f), 19.79f, true},
        CasMinimum{"dessus_19_80_le_depassement_exact", juste_au_dessus(19.8f),
                   juste_au_dessus(19.8f), false},
        CasMinimum{"dessous_19_80_tape_tel_quel", juste_au_dessous(19.8f), 19.8f, false},
        CasMinimum{"dessous_19_80_un_centime_de_moins", juste_au_dessous(19.8f), 19.79f, true},
        // Below what is shown is refused even when the overshoot is the shown figure.
        CasMinimum{"exact_19_80_un_cran_dessous", 19.8f, juste_au_dessous(19.8f), true},
        CasMinimum{"dessus_0_01_tape_tel_quel", juste_au_dessus(0.01f), 0.01f, false},
        CasMinimum{"dessus_0_01_rien", juste_au_dessus(0.01f), 0.0f, true},
        CasMinimum{"dessus_1234_56_tape_tel_quel", juste_au_dessus(1234.56f), 1234.56f, false},
        CasMinimum{"dessus_1234_56_un_centime_de_moins", juste_au_dessus(1234.56f), 1234.55f,
                   true},
        // Shown rounded up: the shown figure and the overshoot itself both pay.
        CasMinimum{"arrondi_vers_10_01_tape_tel_quel", 10.005f, 10.01f, false},
        CasMinimum{"arrondi_vers_10_01_depassement", 10.005f, 10.005f, false},
        CasMinimum{"arrondi_vers_10_01_dix", 10.005f, 10.0f, true},
        // Shown rounded down: the figure shown is what the customer is asked for.
        CasMinimum{"arrondi_vers_10_00_tape_tel_quel", 10.004f, 10.0f, false},
        CasMinimum{"arrondi_vers_10_00_un_centime_de_moins", 10.004f, 9.99f, true},
        CasMinimum{"au_dela_du_depassement", juste_au_dessus(19.8f), 500.0f, false}),
    [](const auto& essai) { return std::string(essai.param.nom); });

}  // namespace
}  // namespace boutique
