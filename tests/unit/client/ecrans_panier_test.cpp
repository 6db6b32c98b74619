/*
 * Feeds typed text to the cart screens for adding, removing and changing a quantity, then compares
 * the printed dialogue, the unread input, the cart rows and the customer's pot with exact
 * expectations. Each test fills its own Magasin, whose tables the screens update in place, and
 * runs a screen through dialoguer, which hands back the output as sortie and the leftover input as
 * reste. The cart reset takes no console, so its test calls it directly. Pots are mostly compared
 * bit for bit, because the order and number of float roundings are part of what is checked.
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

// Tests have to register a client with this number, since the wrappers below pass it as the
// session and the screens find the pot to move by it.
constexpr std::int32_t SESSION = 42;
constexpr float VOLUME_MAX = 20.0f;
constexpr float CHARGE_MAX = 25.0f;
// A negative budget stands for a customer who set none, so no budget warning can slip into the
// expected dialogue.
constexpr float SANS_BUDGET = -1.0f;

// The three wrappers share one signature so that CasRefus can point at any of them. The screens
// take parallel tables in differing orders (references before prices when removing, prices before
// references when changing a quantity), so match each call to its own parameter list.
void ajouter(Console& console, Magasin& m) {
    ajouter_article_au_panier(console, SESSION, m.a.ref, m.a.poids, m.a.volume, m.a.prix,
                              m.c.num_client, m.c.cagnotte, VOLUME_MAX, CHARGE_MAX, SANS_BUDGET,
                              m.a.nb_articles, m.c.nb_clients, m.p.panier_ref, m.p.panier_qte,
                              m.p.nb_panier);
}

void supprimer(Console& console, Magasin& m) {
    supprimer_article_du_panier(console, m.p.panier_ref, m.p.panier_qte, m.p.nb_panier,
                                m.c.cagnotte, SESSION, m.c.num_client, m.c.nb_clients, m.a.ref,
                                m.a.prix);
}

void modifier(Console& console, Magasin& m) {
    modifier_quantite_article_panier(console, m.p.panier_ref, m.p.panier_qte, m.p.nb_panier,
                                     m.c.cagnotte, SESSION, m.a.prix, m.a.ref, m.c.nb_clients,
                                     m.c.num_client);
}

constexpr std::string_view REF = "Entrez la référence de l'article : ";
constexpr std::string_view REF_NON_NOMBRE =
    "ERREUR : Veuillez entrer une référence valide (nombre) : ";
constexpr std::string_view REF_INCONNUE =
    "ERREUR : Article non trouvé. Veuillez entrer une référence valide : ";
constexpr std::string_view QTE = "Entrez la quantité : ";
constexpr std::string_view QTE_INVALIDE =
    "ERREUR : Veuillez entrer une quantité valide (nombre) : ";

// One scripted visit to the add screen: entree is typed as is, and ref and qte are what the single
// resulting cart row must hold.
struct CasAjout {
    const char* nom;
    const char* entree;
    std::string dialogue;  // what is printed before the recap
    std::int32_t ref;
    std::int32_t qte;
};

// GoogleTest finds this overload through the type's namespace and prints the case name in failures
// instead of the raw bytes of the struct.
void PrintTo(const CasAjout& cas, std::ostream* os) { *os << cas.nom; }

class Ajout : public ::testing::TestWithParam<CasAjout> {};

// What the reference and quantity prompts take from the input, and what they leave.
TEST_P(Ajout, LitReferenceEtQuantite) {
    const CasAjout& cas = GetParam();
    Magasin m;
    // Quantities in the cases stay within the limits, so no warning joins the prompts: 2 of
    // article 1001 load 20 out of 25 and fill 10 out of 20.
    m.article(1001, 10.0f, 5.0f, 12.34f);
    m.article(1002, 2.5f, 1.0f, 3.99f);
    m.client(SESSION, 0.0f);
    // FIN marks where reading must stop: if the screen consumed a line too many, or left the tail
    // of the quantity line, reste would differ.
    auto d = dialoguer(std::string(cas.entree) + "FIN\n", [&](Console& c) { ajouter(c, m); });
    // If the recap heading is absent, find returns npos and substr keeps the whole output, so the
    // comparison then covers everything printed.
    EXPECT_EQ(d.sortie.substr(0, d.sortie.find("Contenu du panier : ")), cas.dialogue);
    // Fatal on purpose: the next checks read row 0, which means nothing unless a row was added.
    ASSERT_EQ(m.p.nb_panier, 1);
    EXPECT_EQ(m.p.panier_ref[0], cas.ref);
    EXPECT_EQ(m.p.panier_qte[0], cas.qte);
    EXPECT_EQ(d.reste, "FIN\n");
}

// In the case "5 1001", 5 is unknown and 1001 goes with its line; 77 then fails too, but 1002 is
// read from that same line, and 3 after it becomes the quantity.
INSTANTIATE_TEST_SUITE_P(
    Cas, Ajout,
    ::testing::Values(CasAjout{"simple", "1001\n2\n", std::string(REF) + std::string(QTE), 1001, 2},
                      // The first reference's line is discarded whatever the lookup says.
                      CasAjout{"reste_jete_apres_la_reference", "1001 9\n2 x\n",
                               std::string(REF) + std::string(QTE), 1001, 2},
                      // After a failed lookup the next number on the same line is the next attempt.
                      CasAjout{"recherche_echouee_garde_la_ligne", "5 1001\n77 1002 3\n",
                               std::string(REF) + std::string(REF_INCONNUE) +
                                   std::string(REF_INCONNUE) + std::string(QTE),
                               1002, 3},
                      CasAjout{"non_nombre_apres_recherche_echouee", "5\nabc 1001\n1001\n2\n",
                               std::string(REF) + std::string(REF_INCONNUE) +
                                   std::string(REF_NON_NOMBRE) + std::string(QTE),
                               1001, 2},
                      CasAjout{"reference_non_nombre", "x 1001\n1002\n1\n",
                               std::string(REF) + std::string(REF_NON_NOMBRE) + std::string(QTE),
                               1002, 1},
                      // Zero, negative and non-numbers are refused, each losing its line.
                      CasAjout{"quantite_strictement_positive", "1001\n0 4\n-3\nabc\n2 reste\n",
                               std::string(REF) + std::string(QTE) + std::string(QTE_INVALIDE) +
                                   std::string(QTE_INVALIDE) + std::string(QTE_INVALIDE),
                               1001, 2}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(AjoutCagnotte, DouzeTrenteQuatreDepuisZeroBitPourBit) {
    Magasin m;
    m.article(1001, 10.0f, 5.0f, 12.34f);
    // Another client comes first, so the session's pot sits in row 1: crediting by position
    // instead of by client number would change the 50.
    m.client(7, 50.0f);
    m.client(SESSION, 0.0f);
    auto d = dialoguer("1001\n1\n", [&](Console& c) { ajouter(c, m); });
    // A tenth of 12.34 is credited. The exact comparison catches a change of rounding that the two
    // decimals printed on screen would hide.
    EXPECT_EQ(m.c.cagnotte[1], 0x1.3be76cp+0f);  // 1.2339999675750732
    EXPECT_EQ(static_cast<double>(m.c.cagnotte[1]), 1.2339999675750732);
    EXPECT_EQ(m.c.cagnotte[0], 50.0f);
    EXPECT_NE(d.sortie.find("Cagnotte totale : 1.23 euros\n"), std::string::npos);
}

// Screens that cannot accept anything say so and read nothing.
struct CasRefus {
    const char* nom;
    std::int32_t nb_articles;
    std::int32_t nb_panier;
    // Screen under test, called through a plain function pointer so that one test body serves all
    // three.
    void (*ecran)(Console&, Magasin&);
    const char* sortie;
};

void PrintTo(const CasRefus& cas, std::ostream* os) { *os << cas.nom; }

class Refus : public ::testing::TestWithParam<CasRefus> {};

TEST_P(Refus, SansRienLire) {
    const CasRefus& cas = GetParam();
    Magasin m;
    m.article(1001, 1.0f, 1.0f, 1.0f);
    // Overwrites the count after a row was filled: the article's data is still there, so the
    // refusal has to come from the count. A count of -1 must be treated like 0.
    m.a.nb_articles = cas.nb_articles;
    m.client(SESSION, 3.0f);
    for (std::int32_t i = 0; i < cas.nb_panier; ++i)
        m.ligne(1001, 1);
    auto d = dialoguer("1001\n1\n", [&](Console& c) { cas.ecran(c, m); });
    EXPECT_EQ(d.sortie, cas.sortie);
    // The typed text would be a valid entry, so finding it intact shows that the refusal came
    // before any read.
    EXPECT_EQ(d.reste, "1001\n1\n");
    EXPECT_EQ(m.p.nb_panier, cas.nb_panier);
    EXPECT_EQ(m.c.cagnotte[0], 3.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, Refus,
    ::testing::Values(
        CasRefus{"panier_plein", 1, CAPACITE, ajouter, "ERREUR : Le panier est plein.\n"},
        CasRefus{"catalogue_vide", 0, 0, ajouter, "ERREUR : Aucun article disponible.\n"},
        CasRefus{"catalogue_illisible", -1, 0, ajouter, "ERREUR : Aucun article disponible.\n"},
        CasRefus{"suppression_panier_vide", 1, 0, supprimer, "ERREUR : Le panier est vide.\n"},
        CasRefus{"quantite_panier_vide", 1, 0, modifier, "ERREUR : Le panier est vide.\n"}),
    [](const auto& info) { return std::string(info.param.nom); });

// Counterpart of the full cart refusal: with CAPACITE - 1 rows filled, one more must still fit and
// bring the count to exactly CAPACITE.
TEST(AjoutPanier, AvantDernierePlaceAcceptee) {
    Magasin m;
    m.article(1001, 1.0f, 1.0f, 1.0f);
    m.client(SESSION, 0.0f);
    for (std::int32_t i = 0; i < CAPACITE - 1; ++i)
        m.ligne(1001, 1);
    dialoguer("1001\n1\n", [&](Console& c) { ajouter(c, m); });
    EXPECT_EQ(m.p.nb_panier, CAPACITE);
}

// The expected pot is an exact float. For "baisse", going from 8 to 5 at 978.42 gives d = 2935.26,
// and a tenth of it leaves 78.73 - 293.526 = -214.796: the pot may go below zero.
struct CasQuantite {
    const char* nom;
    float prix;
    float pot;
    std::int32_t ancienne;
    std::int32_t nouvelle;
    float attendu;
};

void PrintTo(const CasQuantite& cas, std::ostream* os) { *os << cas.nom; }

class Quantite : public ::testing::TestWithParam<CasQuantite> {};

// The pot moves by d = (old - new) x price in float, one fused multiply-subtract in
// double; the first line of a repeated reference changes, the others do not.
TEST_P(Quantite, DeplaceLaCagnotteDeLaDifference) {
    const CasQuantite& cas = GetParam();
    Magasin m;
    // The other article comes first at a price of 1, so taking the price from the wrong catalogue
    // row would give another pot.
    m.article(1002, 1.0f, 1.0f, 1.0f);
    m.article(1001, 1.0f, 1.0f, cas.prix);
    m.client(SESSION, cas.pot);
    m.ligne(1002, 1);
    m.ligne(1001, cas.ancienne);
    m.ligne(1001, 9);
    auto d = dialoguer("1001\n" + std::to_string(cas.nouvelle) + "\nFIN\n",
                       [&](Console& c) { modifier(c, m); });
    EXPECT_EQ(d.sortie, std::string(REF) + std::string(QTE) + "Quantité modifiée avec succès.\n");
    // Hexfloat shows the exact bits on failure, where the default decimal form could print two
    // neighbouring floats alike.
    EXPECT_EQ(m.c.cagnotte[0], cas.attendu) << std::hexfloat << m.c.cagnotte[0];
    EXPECT_EQ(m.p.panier_qte[1], cas.nouvelle);
    EXPECT_EQ(m.p.panier_qte[2], 9);
    EXPECT_EQ(m.p.nb_panier, 3);
    EXPECT_EQ(d.reste, "FIN\n");
}

INSTANTIATE_TEST_SUITE_P(Cas, Quantite,
                         ::testing::Values(
                             // Unfused double arithmetic, or taking the old line back and crediting
                             // the new one, each gives another float.
                             CasQuantite{"baisse", 978.42f, 78.73f, 8, 5, -0x1.ad978ep+7f},
                             // Crediting the new line after taking the old one back would round up.
                             CasQuantite{"hausse", 57.21f, 0x1.c3df3ap+4f, 2, 7, 0x1.c6c6a6p+5f},
                             CasQuantite{"meme_quantite", 12.34f, 1.5f, 3, 3, 1.5f}),
                         [](const auto& info) { return std::string(info.param.nom); });

// 1003 is in the catalogue but not in the cart, so it is refused. The first failure drops the rest
// of its line; the second keeps it, so 1001 is accepted from there and 0 becomes the first
// quantity tried. That refusal discards the 5, -1 is refused as well, and 4 is taken.
TEST(QuantiteSaisie, NulleOuNegativeRefuseeEtReferenceHorsPanier) {
    Magasin m;
    m.article(1001, 1.0f, 1.0f, 2.0f);
    m.article(1003, 1.0f, 1.0f, 2.0f);
    m.client(SESSION, 1.0f);
    m.ligne(1001, 1);
    auto d =
        dialoguer("1003 1001\n1003 1001 0 5\n-1\n4\nFIN\n", [&](Console& c) { modifier(c, m); });
    EXPECT_EQ(d.sortie,
              std::string(REF) +
                  "Article non trouvé dans le panier. Veuillez entrer une référence valide : "
                  "Article non trouvé dans le panier. Veuillez entrer une référence valide : " +
                  std::string(QTE) + std::string(QTE_INVALIDE) + std::string(QTE_INVALIDE) +
                  "Quantité modifiée avec succès.\n");
    EXPECT_EQ(m.p.panier_qte[0], 4);
    // Going from 1 to 4 at 2.0 gives d = -6, so the pot gains 0.6 on top of 1.0.
    EXPECT_FLOAT_EQ(m.c.cagnotte[0], 1.6f);
    EXPECT_EQ(d.reste, "FIN\n");
}

TEST(Suppression, PremiereLigneDeLaReferenceEtMessage) {
    Magasin m;
    m.article(1001, 1.0f, 1.0f, 12.34f);
    m.article(1002, 1.0f, 1.0f, 5.0f);
    // The pot as it stands after crediting one unit at 12.34 from zero, which matches the row of
    // quantity 1 removed below.
    m.client(SESSION, 0x1.3be76cp+0f);
    m.ligne(1002, 2);
    m.ligne(1001, 1);
    m.ligne(1001, 4);
    auto d = dialoguer("1003\n1001 1002\nFIN\n", [&](Console& c) { supprimer(c, m); });
    EXPECT_EQ(d.sortie,
              "Entrez la référence de l'article à supprimer : "
              "Article non trouvé dans le panier. Veuillez entrer une référence valide : "
              "Article supprimé du panier avec succès.\n");
    // Row 1 goes and the row of quantity 4 moves up into its place, keeping the cart order and
    // leaving no gap.
    ASSERT_EQ(m.p.nb_panier, 2);
    EXPECT_EQ(m.p.panier_ref[0], 1002);
    EXPECT_EQ(m.p.panier_ref[1], 1001);
    EXPECT_EQ(m.p.panier_qte[1], 4);
    // Not zero: the pot was rounded to float at 1.23399997, while the amount taken back is about
    // 1.23400002 in double, which leaves roughly -0.0000000477.
    EXPECT_EQ(m.c.cagnotte[0], -0x1.99999ap-25f);
    // After a failed lookup nothing is discarded.
    EXPECT_EQ(d.reste, " 1002\nFIN\n");
}

// Every line taken back on its own, first to last: one reversal of the whole cart, or
// another order, gives other floats.
TEST(Reinitialisation, ChaqueLigneRepriseSeparementDansLOrdre) {
    Magasin m;
    m.article(1001, 1.0f, 1.0f, 16.15f);
    m.article(1002, 1.0f, 1.0f, 38.92f);
    // The rows are worth 32.30, 116.76 and 64.60, or 213.66 in all, and a tenth of that is about
    // 21.366.
    m.client(SESSION, 0x1.55db22p+4f);  // 0 credited with the three lines below
    m.ligne(1001, 2);
    m.ligne(1002, 3);
    m.ligne(1001, 4);
    reinitialiser_panier(m.p.panier_ref, m.p.panier_qte, m.p.nb_panier, m.c.cagnotte, SESSION,
                         m.c.num_client, m.c.nb_clients, m.a.ref, m.a.prix);
    EXPECT_EQ(m.p.nb_panier, 0);
    // The residue of about 0.00000019 comes from rounding to float after each row, so it depends
    // on the row order.
    EXPECT_EQ(m.c.cagnotte[0], 0x1.99999ap-23f) << std::hexfloat << m.c.cagnotte[0];
    // A second reset finds no rows, so it must take nothing more from the pot and leave the
    // residue as it is.
    reinitialiser_panier(m.p.panier_ref, m.p.panier_qte, m.p.nb_panier, m.c.cagnotte, SESSION,
                         m.c.num_client, m.c.nb_clients, m.a.ref, m.a.prix);
    EXPECT_EQ(m.p.nb_panier, 0);
    EXPECT_EQ(m.c.cagnotte[0], 0x1.99999ap-23f);
}

}  // namespace
}  // namespace boutique
