/*
 * Checks the questions that open a customer's session: customer number, optional budget, then
 * vehicle volume and load. The answers are typed ahead in one string, so a refused answer shifts
 * every later one, and the values stored show which answer went to which question.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>
#include <string>

#include "atelier.h"
#include "interface/interface_client/interface_client.h"

namespace boutique {
namespace {

using essai::dialoguer;
using essai::Magasin;

constexpr std::string_view DEBUT =
    "Veuillez saisir votre numéro de client : "
    "Voulez-vous définir un budget à ne pas dépasser ? (1 pour Oui, 0 pour Non) : "
    "Entrez le budget à ne pas dépasser : ";
// Expected once per refusal; it asks again by itself, without the first budget prompt.
constexpr std::string_view REFUS = "ERREUR : Veuillez entrer un budget valide (nombre positif) : ";
constexpr std::string_view FIN =
    "Veuillez saisir la taille disponible du véhicule (en litres) : "
    "Veuillez saisir la charge maximale autorisée (en kg) : ";

// budget is typed as it stands, and accepte tells whether it must pass at the first try.
struct CasBudget {
    const char* nom;
    const char* budget;
    bool accepte;
};

void PrintTo(const CasBudget& cas, std::ostream* os) { *os << cas.nom; }

class Budget : public ::testing::TestWithParam<CasBudget> {};

// The budget is read in double but used in single precision: it must stay finite and
// above 0 once rounded to float.
TEST_P(Budget, AccepteSeulementUnFlottantFiniPositif) {
    const CasBudget& cas = GetParam();
    Magasin m;
    m.client(8, 0.0f);
    m.client(3, 0.0f);
    double budget = -1;
    float volume_max = 0;
    float charge_max = 0;
    std::int32_t num = 0;
    // If the budget is accepted, 77 is the volume and 20 the load; if refused, 77 becomes the
    // budget, 20 the volume and 25 the load.
    auto d = dialoguer("3 1 " + std::string(cas.budget) + "\n77\n20 25\nFIN\n", [&](Console& c) {
        configurer_session_client(c, m.c.num_client, m.c.nb_clients, budget, volume_max, charge_max,
                                  num);
    });
    EXPECT_EQ(d.sortie,
              std::string(DEBUT) + (cas.accepte ? "" : std::string(REFUS)) + std::string(FIN));
    // The double is kept as typed, not rounded to float: only the check is made in single
    // precision.
    EXPECT_EQ(budget, cas.accepte ? std::strtod(cas.budget, nullptr) : 77.0);
    EXPECT_EQ(num, 3);
    EXPECT_EQ(volume_max, cas.accepte ? 77.0f : 20.0f);
    EXPECT_EQ(charge_max, cas.accepte ? 20.0f : 25.0f);
}

// The edges are halfway points of float rounding: just under 3.4028235678e38 still gives the
// largest float, and just over 7.006e-46 the smallest one above 0.
INSTANTIATE_TEST_SUITE_P(
    Cas, Budget,
    ::testing::Values(CasBudget{"ordinaire", "60.5", true},
                      CasBudget{"arrondi_au_plus_grand_flottant", "3.402823567e38", true},
                      CasBudget{"arrondi_a_l_infini", "3.402823568e38", false},
                      CasBudget{"tres_grand", "1e300", false},
                      CasBudget{"plus_petit_flottant", "7.1e-46", true},
                      CasBudget{"arrondi_a_zero", "7e-46", false},
                      CasBudget{"tres_petit", "1e-50", false}, CasBudget{"zero", "0", false},
                      CasBudget{"negatif", "-5", false}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(Configuration, SansBudgetLeBudgetResteAMoinsUn) {
    Magasin m;
    m.client(3, 0.0f);
    double budget = -1;
    float volume_max = 0;
    float charge_max = 0;
    std::int32_t num = 0;
    // No customer is numbered 4, so it is refused and 3 answers the repeated question; 0 then
    // skips the budget prompt.
    auto d = dialoguer("4 3 0 12.5 7\nFIN\n", [&](Console& c) {
        configurer_session_client(c, m.c.num_client, m.c.nb_clients, budget, volume_max, charge_max,
                                  num);
    });
    EXPECT_EQ(d.sortie,
              "Veuillez saisir votre numéro de client : "
              "ERREUR : Veuillez entrer un numéro de client valide : "
              "Voulez-vous définir un budget à ne pas dépasser ? (1 pour Oui, 0 pour "
              "Non) : " +
                  std::string(FIN));
    // The recap test passes this same -1 as a budget and expects no warning.
    EXPECT_EQ(budget, -1.0);
    EXPECT_EQ(num, 3);
    EXPECT_EQ(volume_max, 12.5f);
    EXPECT_EQ(charge_max, 7.0f);
    // Reading stops right after the last number, leaving its line end in the input.
    EXPECT_EQ(d.reste, "\nFIN\n");
}

}  // namespace
}  // namespace boutique
