#include "core_logic/client/panier.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "atelier.h"

namespace boutique {
namespace {

using essai::Magasin;

struct CasCagnotte {
    const char* nom;
    float cagnotte;
    float montant;
    double taux;
    float attendu;
};

void PrintTo(const CasCagnotte& cas, std::ostream* os) { *os << cas.nom; }

class CagnotteAjustee : public ::testing::TestWithParam<CasCagnotte> {};

// Bit for bit: the product and the sum take one rounding in double, then one to float.
TEST_P(CagnotteAjustee, UnSeulArrondiPuisSimplePrecision) {
    const CasCagnotte& cas = GetParam();
    EXPECT_EQ(cagnotte_ajustee(cas.cagnotte, cas.montant, cas.taux), cas.attendu)
        << std::hexfloat << cagnotte_ajustee(cas.cagnotte, cas.montant, cas.taux);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, CagnotteAjustee,
    ::testing::Values(
        // 1.2339999675750732: a float product 0.1f * 12.34f would give another value.
        CasCagnotte{"credit_depuis_zero", 0.0f, 12.34f, TAUX_CAGNOTTE, 0x1.3be76cp+0f},
        // Taking the same line back leaves about -0.0000000477, not 0.
        CasCagnotte{"reprise_du_meme_montant", 0x1.3be76cp+0f, 12.34f, -TAUX_CAGNOTTE,
                    -0x1.99999ap-25f},
        // Summing in single precision would round to the next float up.
        CasCagnotte{"somme_non_simple_precision", 75.21f, 935.11f, TAUX_CAGNOTTE, 0x1.517126p+7f},
        CasCagnotte{"montant_nul", 3.5f, 0.0f, TAUX_CAGNOTTE, 3.5f}),
    [](const auto& info) { return std::string(info.param.nom); });

// Two customers, and a cart holding reference 1001 twice.
class SupprimerArticle : public ::testing::Test {
protected:
    void SetUp() override {
        m.article(1001, 1.0f, 1.0f, 12.34f);
        m.article(1002, 2.0f, 2.0f, 3.99f);
        m.article(1003, 3.0f, 3.0f, 7.5f);
        m.client(7, 100.0f);
        m.client(42, 10.0f);
        m.ligne(1001, 2);
        m.ligne(1002, 1);
        m.ligne(1001, 5);
    }
    void supprimer(std::int32_t reference) {
        supprimer_article(m.p.panier_ref, m.p.panier_qte, m.p.nb_panier, reference, 42,
                          m.c.num_client, m.c.nb_clients, m.a.ref, m.a.prix, m.c.cagnotte);
    }
    Magasin m;
};

TEST_F(SupprimerArticle, RetireLaPremiereLigneEtReprendSonCredit) {
    supprimer(1001);
    ASSERT_EQ(m.p.nb_panier, 2);
    EXPECT_EQ(m.p.panier_ref[0], 1002);
    EXPECT_EQ(m.p.panier_qte[0], 1);
    EXPECT_EQ(m.p.panier_ref[1], 1001);
    EXPECT_EQ(m.p.panier_qte[1], 5);
    // The first line's quantity (2) is taken back, from the session's customer only.
    EXPECT_EQ(m.c.cagnotte[1], 0x1.e20c4ap+2f);  // 7.532
    EXPECT_EQ(m.c.cagnotte[0], 100.0f);
}

TEST_F(SupprimerArticle, LaDerniereLigneSansDecalage) {
    supprimer(1002);
    supprimer(1001);
    supprimer(1001);
    EXPECT_EQ(m.p.nb_panier, 0);
    supprimer(1001);
    EXPECT_EQ(m.p.nb_panier, 0);
}

TEST_F(SupprimerArticle, ReferenceSurAucuneLigneNeChangeRien) {
    supprimer(1003);
    EXPECT_EQ(m.p.nb_panier, 3);
    EXPECT_EQ(m.p.panier_ref[0], 1001);
    EXPECT_EQ(m.p.panier_ref[2], 1001);
    EXPECT_EQ(m.c.cagnotte[1], 10.0f);
}

using Attendus = std::vector<std::pair<Limite, float>>;

Attendus lire(const Depassements& d) {
    Attendus liste;
    for (std::int32_t i = 0; i < d.nb; ++i)
        liste.emplace_back(d.limite[i], d.montant[i]);
    return liste;
}

constexpr float AUCUN = -1.0f;  // the budget of a customer who set none
constexpr float LOIN = 1e9f;

// 39.58 x 2 then 800.93 x 6: added by fused multiply-adds the total is 0x1.314bd6p+12;
// a plain sum of the two rounded line products would be one float higher.
constexpr float TOTAL_FUSIONNE = 0x1.314bd6p+12f;
constexpr float JUSTE_EN_DESSOUS = 0x1.314bd4p+12f;

// One catalogue for every cart below; reference 99 is in none.
void remplir_catalogue(Magasin& m) {
    m.article(1, 6.0f, 1.0f, 10.0f);
    m.article(2, 39.58f, 39.58f, 39.58f);
    m.article(3, 800.93f, 800.93f, 800.93f);
    m.article(4, 0.5f, 4.0f, 25.0f);
}

struct CasBilan {
    const char* nom;
    std::vector<std::pair<std::int32_t, std::int32_t>> lignes;  // reference, quantity
    Limites limites;                                             // volume, load, budget
    FiguresLigne totaux;
    Attendus depassements;
};

void PrintTo(const CasBilan& cas, std::ostream* os) { *os << cas.nom; }

class BilanDuPanier : public ::testing::TestWithParam<CasBilan> {};

// The totals and every warning, in the order the growing totals drew them.
TEST_P(BilanDuPanier, TotauxEtAvertissementsDansLOrdre) {
    const CasBilan& cas = GetParam();
    Magasin m;
    remplir_catalogue(m);
    for (const auto& [reference, quantite] : cas.lignes)
        m.ligne(reference, quantite);
    const BilanPanier bilan = bilan_panier(m.p.panier_ref, m.p.panier_qte, m.p.nb_panier, m.a.ref,
                                           m.a.poids, m.a.volume, m.a.prix, cas.limites);
    EXPECT_EQ(bilan.totaux.poids, cas.totaux.poids) << std::hexfloat << bilan.totaux.poids;
    EXPECT_EQ(bilan.totaux.volume, cas.totaux.volume) << std::hexfloat << bilan.totaux.volume;
    EXPECT_EQ(bilan.totaux.prix, cas.totaux.prix) << std::hexfloat << bilan.totaux.prix;
    EXPECT_EQ(lire(bilan.depassements), cas.depassements);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, BilanDuPanier,
    ::testing::Values(
        CasBilan{"panier_vide", {}, {1.0f, 1.0f, 1.0f}, {0, 0, 0}, {}},
        // Once past the limit every later line warns again, with the overshoot it reached.
        CasBilan{"charge_qui_monte",
                 {{1, 1}, {1, 1}, {1, 1}},
                 {LOIN, 10.0f, AUCUN},
                 {18.0f, 3.0f, 30.0f},
                 {{Limite::Charge, 2.0f}, {Limite::Charge, 8.0f}}},
        // Load, volume, budget after each line; a total equal to its limit draws nothing.
        CasBilan{"ordre_et_egalite",
                 {{1, 2}, {4, 1}},
                 {3.0f, 12.0f, 20.0f},
                 {12.5f, 6.0f, 45.0f},
                 {{Limite::Charge, 0.5f}, {Limite::Volume, 3.0f}, {Limite::Budget, 25.0f}}},
        CasBilan{"sans_budget", {{3, 6}}, {LOIN, LOIN, AUCUN}, {4805.58f, 4805.58f, 4805.58f}, {}},
        CasBilan{"budget_nul", {{3, 6}}, {LOIN, LOIN, 0.0f}, {4805.58f, 4805.58f, 4805.58f}, {}},
        // The limits sit on or just below the fused totals, one float apart from a plain sum.
        CasBilan{"totaux_fusionnes",
                 {{2, 2}, {3, 6}},
                 {TOTAL_FUSIONNE, JUSTE_EN_DESSOUS, JUSTE_EN_DESSOUS},
                 {TOTAL_FUSIONNE, TOTAL_FUSIONNE, TOTAL_FUSIONNE},
                 {{Limite::Charge, 0x1p-11f}, {Limite::Budget, 0x1p-11f}}},
        // A line whose reference left the catalogue adds nothing and draws no warning.
        CasBilan{"reference_hors_catalogue",
                 {{1, 1}, {99, 5}, {1, 1}},
                 {LOIN, 5.0f, AUCUN},
                 {12.0f, 2.0f, 20.0f},
                 {{Limite::Charge, 1.0f}, {Limite::Charge, 7.0f}}}),
    [](const auto& info) { return std::string(info.param.nom); });

// Each line keeps its catalogue row and its own rounded products, while the totals are fused.
TEST(BilanPanier, LignesRangsEtProduitsArrondis) {
    Magasin m;
    remplir_catalogue(m);
    m.ligne(2, 2);
    m.ligne(99, 1);
    m.ligne(3, 6);
    const BilanPanier bilan = bilan_panier(m.p.panier_ref, m.p.panier_qte, m.p.nb_panier, m.a.ref,
                                           m.a.poids, m.a.volume, m.a.prix, {LOIN, LOIN, AUCUN});
    EXPECT_EQ(bilan.ligne_catalogue[0], 1);
    EXPECT_EQ(bilan.ligne_catalogue[1], -1);
    EXPECT_EQ(bilan.ligne_catalogue[2], 2);
    for (std::int32_t i : {0, 2}) {
        const float attendu = i == 0 ? 0x1.3ca3d8p+6f : 0x1.2c5948p+12f;
        EXPECT_EQ(bilan.lignes[i].poids, attendu) << i;
        EXPECT_EQ(bilan.lignes[i].volume, attendu) << i;
        EXPECT_EQ(bilan.lignes[i].prix, attendu) << i;
    }
    EXPECT_NE(bilan.totaux.prix, bilan.lignes[0].prix + bilan.lignes[2].prix);
}

struct CasBudget {
    const char* nom;
    std::vector<std::pair<std::int32_t, std::int32_t>> lignes;
    float budget;
    float total;
    Attendus depassements;
};

void PrintTo(const CasBudget& cas, std::ostream* os) { *os << cas.nom; }

class BilanBudget : public ::testing::TestWithParam<CasBudget> {};

// The checkout follows the price alone: weights and volumes neither add up nor warn.
TEST_P(BilanBudget, SeulLePrixEstSuivi) {
    const CasBudget& cas = GetParam();
    Magasin m;
    remplir_catalogue(m);
    for (const auto& [reference, quantite] : cas.lignes)
        m.ligne(reference, quantite);
    const BilanPanier bilan =
        bilan_budget(m.p.panier_ref, m.p.panier_qte, m.p.nb_panier, m.a.ref, m.a.prix, cas.budget);
    EXPECT_EQ(bilan.totaux.prix, cas.total) << std::hexfloat << bilan.totaux.prix;
    EXPECT_EQ(bilan.totaux.poids, 0.0f);
    EXPECT_EQ(bilan.totaux.volume, 0.0f);
    EXPECT_EQ(lire(bilan.depassements), cas.depassements);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, BilanBudget,
    ::testing::Values(
        CasBudget{"au_dessus_a_chaque_ligne",
                  {{4, 3}, {4, 2}, {1, 1}},
                  100.0f,
                  135.0f,
                  {{Limite::Budget, 25.0f}, {Limite::Budget, 35.0f}}},
        CasBudget{"egal_au_budget", {{4, 3}, {1, 2}}, 95.0f, 95.0f, {}},
        CasBudget{"sans_budget", {{3, 6}, {1, 1000}}, AUCUN, 0x1.ceaca4p+13f, {}},
        CasBudget{"reference_hors_catalogue",
                  {{1, 2}, {99, 10}, {1, 1}},
                  15.0f,
                  30.0f,
                  {{Limite::Budget, 5.0f}, {Limite::Budget, 15.0f}}},
        CasBudget{"totaux_fusionnes",
                  {{2, 2}, {3, 6}},
                  JUSTE_EN_DESSOUS,
                  TOTAL_FUSIONNE,
                  {{Limite::Budget, 0x1p-11f}}}),
    [](const auto& info) { return std::string(info.param.nom); });

struct CasLigne {
    const char* nom;
    FiguresLigne ligne;
    Limites limites;  // volume, load, budget
    Attendus depassements;
};

void PrintTo(const CasLigne& cas, std::ostream* os) { *os << cas.nom; }

class DepassementsLigne : public ::testing::TestWithParam<CasLigne> {};

// One line alone against each limit, strictly, in the order load, volume, budget.
TEST_P(DepassementsLigne, CetteLigneSeule) {
    const CasLigne& cas = GetParam();
    EXPECT_EQ(lire(depassements_ligne(cas.ligne, cas.limites)), cas.depassements);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, DepassementsLigne,
    ::testing::Values(
        CasLigne{"dans_les_limites", {5.0f, 2.0f, 19.0f}, {3.0f, 11.0f, 20.0f}, {}},
        CasLigne{"les_trois",
                 {12.0f, 6.0f, 45.0f},
                 {3.0f, 11.0f, 20.0f},
                 {{Limite::Charge, 1.0f}, {Limite::Volume, 3.0f}, {Limite::Budget, 25.0f}}},
        CasLigne{"egales_aux_limites", {11.0f, 3.0f, 20.0f}, {3.0f, 11.0f, 20.0f}, {}},
        CasLigne{"volume_seul", {1.0f, 7.5f, 1.0f}, {3.0f, 11.0f, 20.0f}, {{Limite::Volume, 4.5f}}},
        CasLigne{"sans_budget", {0.0f, 0.0f, 1e9f}, {3.0f, 11.0f, AUCUN}, {}},
        // A negative quantity makes negative figures: below every limit.
        CasLigne{"ligne_negative", {-60.0f, -10.0f, -100.0f}, {3.0f, 11.0f, 20.0f}, {}}),
    [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
}  // namespace boutique
