/*
 * Checks the basket recap, the checkout and the deduction from a customer's pot through the text
 * they print and the pot they leave. Each test fills a fresh Magasin, then makes one call inside
 * dialoguer, which feeds it the typed input and gives back the output and the input left unread.
 * Many figures sit on a float rounding edge, so a change in the precision or order of the
 * arithmetic shows up as a missing or extra message.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "atelier.h"
#include "interface/interface_client/interface_client.h"

namespace boutique {
namespace {

using essai::dialoguer;
using essai::Magasin;

constexpr std::int32_t SESSION = 42;
// Far above the totals reached here (about 4885 at most), so a field given this limit brings no
// warning.
constexpr float LOIN = 1e9f;

// 39.58 x 2 then 800.93 x 6: added by fused multiply-adds the total is 0x1.314bd6p+12;
// a plain sum of the products would be one float higher.
constexpr float TOTAL_FUSIONNE = 0x1.314bd6p+12f;
// The float just below TOTAL_FUSIONNE: between 4096 and 8192 floats lie 2^-11 apart, so the gap of
// about 0.0005 prints as 0.00.
constexpr float JUSTE_EN_DESSOUS = 0x1.314bd4p+12f;

// Picks the one field that carries the figures and the tested limit; the two others stay at 0 and
// LOIN.
enum class Champ : std::uint8_t { Poids, Volume, Prix };

struct CasLimite {
    const char* nom;
    Champ champ;
    float limite;
    const char* avertissements;  // what follows the four total lines
};

// GoogleTest finds this overload through the namespace of its argument and names the case in a
// failure instead of dumping its bytes.
void PrintTo(const CasLimite& cas, std::ostream* os) { *os << cas.nom; }

class RecapLimite : public ::testing::TestWithParam<CasLimite> {};

// The running totals are compared strictly with each limit, in single precision.
TEST_P(RecapLimite, TotalFusionneCompareStrictement) {
    const CasLimite& cas = GetParam();
    Magasin m;
    auto figure = [&](float v, Champ c) { return cas.champ == c ? v : 0.0f; };
    m.article(1, figure(39.58f, Champ::Poids), figure(39.58f, Champ::Volume),
              figure(39.58f, Champ::Prix));
    m.article(2, figure(800.93f, Champ::Poids), figure(800.93f, Champ::Volume),
              figure(800.93f, Champ::Prix));
    m.client(SESSION, 2.5f);
    // The first line brings the chosen total to 79.16, the second to TOTAL_FUSIONNE; another order
    // may round differently.
    m.ligne(1, 2);
    m.ligne(2, 6);
    const float charge_max = cas.champ == Champ::Poids ? cas.limite : LOIN;
    const float volume_max = cas.champ == Champ::Volume ? cas.limite : LOIN;
    const float budget = cas.champ == Champ::Prix ? cas.limite : LOIN;
    // volume_max goes before charge_max in the call: both are float, so a swap would compile and
    // test the wrong limit.
    auto d = dialoguer("", [&](Console&) {
        affiche_recap_panier(m.p.panier_ref, m.p.nb_panier, m.a.ref, m.a.poids, m.a.volume,
                             m.a.prix, m.p.panier_qte, m.c.cagnotte, volume_max, charge_max, budget,
                             SESSION, m.c.num_client, m.c.nb_clients);
    });
    // The load is the last total line, so only warnings follow its line end. Without the label
    // both finds give npos, and the ASSERT stops there: npos + 1 would wrap to 0 and compare the
    // whole output.
    const std::string charge = "Charge Actuelle: ";
    const auto fin_totaux = d.sortie.find('\n', d.sortie.find(charge));
    ASSERT_NE(fin_totaux, std::string::npos);
    EXPECT_EQ(d.sortie.substr(fin_totaux + 1), cas.avertissements);
}

// For each field, a limit equal to the total brings no warning and the float below it brings one.
// The names end up in the test names, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cas, RecapLimite,
    ::testing::Values(CasLimite{"charge_egale", Champ::Poids, TOTAL_FUSIONNE, ""},
                      CasLimite{"charge_depassee", Champ::Poids, JUSTE_EN_DESSOUS,
                                "Attention : Dépassement de la charge autorisée de 0.00 kg.\n"},
                      CasLimite{"volume_egal", Champ::Volume, TOTAL_FUSIONNE, ""},
                      CasLimite{"volume_depasse", Champ::Volume, JUSTE_EN_DESSOUS,
                                "Attention : Dépassement du volume autorisé de 0.00 litres.\n"},
                      CasLimite{"budget_egal", Champ::Prix, TOTAL_FUSIONNE, ""},
                      CasLimite{"budget_depasse", Champ::Prix, JUSTE_EN_DESSOUS,
                                "Attention : Dépassement du budget autorisé de 0.00 euros.\n"}),
    [](const auto& info) { return std::string(info.param.nom); });

// Rows follow the basket's order and a repeated reference is not merged: 1002 is printed twice,
// with quantities 3 and 1.
TEST(Recap, LignesProduitsEtTotaux) {
    Magasin m;
    m.article(1001, 10.0f, 5.0f, 12.34f);
    m.article(1002, 2.5f, 1.25f, 3.999f);
    // Another customer holds row 0, so the pot must be found by number: 4.25, not 99.00.
    m.client(7, 99.0f);
    m.client(SESSION, 4.25f);
    m.ligne(1002, 3);
    m.ligne(1001, 1);
    m.ligne(1002, 1);
    // A budget of -1 brings no warning although the total is 28.34.
    auto d = dialoguer("", [&](Console&) {
        affiche_recap_panier(m.p.panier_ref, m.p.nb_panier, m.a.ref, m.a.poids, m.a.volume,
                             m.a.prix, m.p.panier_qte, m.c.cagnotte, 100.0f, 100.0f, -1.0f, SESSION,
                             m.c.num_client, m.c.nb_clients);
    });
    // Rounding happens only on display: 3 x 3.999 = 11.997 prints as 12.00, and 11.997 + 12.34 +
    // 3.999 = 28.336 as 28.34.
    EXPECT_EQ(d.sortie,
              "Contenu du panier : 1002 1001 1002 \n"
              "Récap :\n"
              "Réf   Qté   Poids   Vol     PrixU   PoidsTot   VolTot   PrixTot\n"
              "1002\t 3\t 2.50\t 1.25\t 4.00\t 7.50\t 3.75\t 12.00\n"
              "1001\t 1\t 10.00\t 5.00\t 12.34\t 10.00\t 5.00\t 12.34\n"
              "1002\t 1\t 2.50\t 1.25\t 4.00\t 2.50\t 1.25\t 4.00\n"
              "Prix total à payer: 28.34 euros\n"
              "Cagnotte totale : 4.25 euros\n"
              "Volume utilise : 10.00 litres\n"
              "Charge Actuelle: 20.00 kg\n");
}

struct Ligne {
    float prix;
    std::int32_t qte;
};

// One checkout: the basket, budget, pot and typed answers going in, then the output, pot and
// unread input expected after it.
struct CasCaisse {
    std::string nom;
    std::vector<Ligne> panier;
    float budget;
    float pot;
    std::string entree;
    std::string sortie;
    float pot_apres;
    // The marker stays whole when nothing is asked and after an accepted amount; after the answer
    // 0, the line end before it is unread too.
    std::string reste = "FIN\n";  // an answer's line is left in the input
};

void PrintTo(const CasCaisse& cas, std::ostream* os) { *os << cas.nom; }

// Budget 100, one line of 110 and a pot of 11: what comes before the amount prompt.
const std::string OFFRE_110_100_11 =
    "Prix total à payer: 110.00 euros\n"
    "Budget : 100.00 euros\n"
    "Attention : Dépassement du budget autorisé de 10.00 euros.\n"
    "Vous ne pourrez pas payer, mais vous avez suffisamment dans votre cagnotte pour payer.\n"
    "Montant de votre cagnotte 11.00\n"
    "Voulez-vous déduire de votre cagnotte avant de quitter ? (1 pour Oui, 0 pour Non) : ";
// Stops just before the remaining pot, so that each case appends its own figure.
const std::string DEDUIT_ET_RESTE =
    "Montant déduit de la cagnotte avec succès.\n"
    "Le montant a été déduit de votre cagnotte.\n"
    "Il vous reste ";

class Caisse : public ::testing::TestWithParam<CasCaisse> {};

// Each test of the checkout is made on single-precision figures: the overshoot, and
// the sum of budget and pot, are rounded to float before they are compared.
TEST_P(Caisse, TestsEnSimplePrecision) {
    const CasCaisse& cas = GetParam();
    Magasin m;
    m.client(SESSION, cas.pot);
    for (std::size_t i = 0; i < cas.panier.size(); ++i) {
        // References run 1, 2, ... by position, so each basket line has its own article and price.
        const auto ref = static_cast<std::int32_t>(i + 1);
        m.article(ref, 1.0f, 1.0f, cas.panier[i].prix);
        m.ligne(ref, cas.panier[i].qte);
    }
    // The FIN marker follows the answers: what is left of it shows whether the checkout read too
    // far.
    auto d = dialoguer(cas.entree + "FIN\n", [&](Console& c) {
        quitter_application(c, m.p.panier_ref, m.p.nb_panier, m.a.ref, m.a.prix, m.p.panier_qte,
                            m.c.cagnotte, cas.budget, SESSION, m.c.num_client, m.c.nb_clients,
                            m.c.etat);
    });
    EXPECT_EQ(d.sortie, cas.sortie);
    // Compared with no tolerance, so pot_apres must come from the same float operation: 25.0f -
    // 19.8f is not the float nearest to 5.2.
    EXPECT_EQ(m.c.cagnotte[0], cas.pot_apres);
    EXPECT_EQ(d.reste, cas.reste);
}

// In the first case the pot is one float above the overshoot of 10, yet nothing is offered, as
// budget plus pot does not exceed the total. In the second, floats near 1e8 lie 8 apart, so
// 100000003 becomes 100000000. With the fused total, an equal budget stays silent and the float
// below it brings the offer. In the 119.8 case the typed amount is what leaves the pot, not the
// slightly larger overshoot.
INSTANTIATE_TEST_SUITE_P(
    Cas, Caisse,
    ::testing::Values(
        // 100 + 10.000001 rounds to 110 in float: the total is not below it.
        CasCaisse{"budget_plus_cagnotte_arrondi",
                  {{110.0f, 1}},
                  100.0f,
                  10.000001f,
                  "",
                  "Prix total à payer: 110.00 euros\nBudget : 100.00 euros\n",
                  10.000001f},
        // 100000008 - 5 rounds to 100000000 in float, which the pot equals.
        CasCaisse{"depassement_arrondi",
                  {{100000008.0f, 1}},
                  5.0f,
                  1e8f,
                  "",
                  "Prix total à payer: 100000008.00 euros\nBudget : 5.00 euros\n",
                  1e8f},
        CasCaisse{"total_fusionne_egal_au_budget",
                  {{39.58f, 2}, {800.93f, 6}},
                  TOTAL_FUSIONNE,
                  1.0f,
                  "",
                  "Prix total à payer: 4884.74 euros\nBudget : 4884.74 euros\n",
                  1.0f},
        CasCaisse{"total_fusionne_au_dessus",
                  {{39.58f, 2}, {800.93f, 6}},
                  JUSTE_EN_DESSOUS,
                  1.0f,
                  "0\n",
                  "Prix total à payer: 4884.74 euros\n"
                  "Budget : 4884.74 euros\n"
                  "Attention : Dépassement du budget autorisé de 0.00 euros.\n"
                  "Vous ne pourrez pas payer, mais vous avez suffisamment dans votre cagnotte "
                  "pour payer.\n"
                  "Montant de votre cagnotte 1.00\n"
                  "Voulez-vous déduire de votre cagnotte avant de quitter ? (1 pour Oui, 0 pour "
                  "Non) : ",
                  1.0f,
                  "\nFIN\n"},
        // A pot equal to the overshoot: neither branch holds, nothing is offered.
        CasCaisse{"cagnotte_egale_au_depassement",
                  {{110.0f, 1}},
                  100.0f,
                  10.0f,
                  "",
                  "Prix total à payer: 110.00 euros\nBudget : 100.00 euros\n",
                  10.0f},
        // The overshoot itself is enough: 9.99 is refused, 10 then taken.
        CasCaisse{"montant_egal_au_depassement",
                  {{110.0f, 1}},
                  100.0f,
                  11.0f,
                  "1\n9.99\n10\n",
                  OFFRE_110_100_11 + "Entrez le montant à déduire de votre cagnotte : "
                                     "ERREUR : Vous devez déduire suffisamment pour payer "
                                     "l'intégralité du montant dû.\n"
                                     "Montant minimum à déduire pour payer : 10.00\n"
                                     "Entrez le montant à déduire de votre cagnotte : " +
                      DEDUIT_ET_RESTE + "1.00 euros dans votre cagnotte.\n",
                  1.0f},
        // 119.8 - 100 in float lies just above 19.80: the shown 19.80 pays, 19.79 does not.
        CasCaisse{"minimum_affiche_tape_tel_quel",
                  {{119.8f, 1}},
                  100.0f,
                  25.0f,
                  "1\n19.79\n19.80\n",
                  "Prix total à payer: 119.80 euros\n"
                  "Budget : 100.00 euros\n"
                  "Attention : Dépassement du budget autorisé de 19.80 euros.\n"
                  "Vous ne pourrez pas payer, mais vous avez suffisamment dans votre cagnotte "
                  "pour payer.\n"
                  "Montant de votre cagnotte 25.00\n"
                  "Voulez-vous déduire de votre cagnotte avant de quitter ? (1 pour Oui, 0 pour "
                  "Non) : Entrez le montant à déduire de votre cagnotte : "
                  "ERREUR : Vous devez déduire suffisamment pour payer l'intégralité du montant "
                  "dû.\n"
                  "Montant minimum à déduire pour payer : 19.80\n"
                  "Entrez le montant à déduire de votre cagnotte : " +
                      DEDUIT_ET_RESTE + "5.20 euros dans votre cagnotte.\n",
                  25.0f - 19.8f},
        CasCaisse{"toute_la_cagnotte",
                  {{110.0f, 1}},
                  100.0f,
                  11.0f,
                  "1\n11\n",
                  OFFRE_110_100_11 + "Entrez le montant à déduire de votre cagnotte : " +
                      DEDUIT_ET_RESTE + "0.00 euros dans votre cagnotte.\n",
                  0.0f}),
    [](const auto& info) { return info.param.nom; });

// One deduction: resultat is 0 when it is made and -1 when it is refused, which must leave the pot
// unchanged.
struct CasDeduction {
    const char* nom;
    std::int32_t num;
    float montant;
    std::int32_t resultat;
    const char* sortie;
    float pot_apres;  // of the first row numbered 5
};

void PrintTo(const CasDeduction& cas, std::ostream* os) { *os << cas.nom; }

class Deduction : public ::testing::TestWithParam<CasDeduction> {};

TEST_P(Deduction, PrendSeulementCeQueLaCagnotteContient) {
    const CasDeduction& cas = GetParam();
    Magasin m;
    // Customer 5 is on rows 1 and 2: the search must pass row 0, stop at the first 5 and leave the
    // second one's 99.00 alone.
    m.client(6, 2.0f);
    m.client(5, 11.0f);
    m.client(5, 99.0f);
    // Starts at a value no case expects, so a result left unassigned fails the test.
    std::int32_t resultat = 1;
    auto d = dialoguer("", [&](Console&) {
        resultat =
            deduire_cagnotte(cas.num, m.c.num_client, m.c.cagnotte, m.c.nb_clients, cas.montant);
    });
    EXPECT_EQ(resultat, cas.resultat);
    EXPECT_EQ(d.sortie, cas.sortie);
    EXPECT_EQ(m.c.cagnotte[1], cas.pot_apres);
    EXPECT_EQ(m.c.cagnotte[2], 99.0f);
}

constexpr const char* DEDUIT = "Montant déduit de la cagnotte avec succès.\n";
constexpr const char* INSUFFISANT = "Cagnotte insuffisante. Impossible de déduire la cagnotte.\n";

// The whole pot may go: 11 - 11 leaves 0 and succeeds, while 11.01 is refused. The checkout is
// stricter, since it offers nothing when the pot equals the overshoot.
INSTANTIATE_TEST_SUITE_P(
    Cas, Deduction,
    ::testing::Values(CasDeduction{"partielle", 5, 10.0f, 0, DEDUIT, 1.0f},
                      CasDeduction{"toute_la_cagnotte", 5, 11.0f, 0, DEDUIT, 0.0f},
                      CasDeduction{"au_dela", 5, 11.01f, -1, INSUFFISANT, 11.0f},
                      CasDeduction{"client_inconnu", 9, 1.0f, -1,
                                   "Client non trouvé. Impossible de déduire la cagnotte.\n",
                                   11.0f}),
    [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
}  // namespace boutique
