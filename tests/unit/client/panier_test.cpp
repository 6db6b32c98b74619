#include "core_logic/client/panier.h"

#include <gtest/gtest.h>

#include <cstdint>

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

}  // namespace
}  // namespace boutique
