#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "core_logic/calcul/fma.h"
#include "atelier.h"
#include "interface/interface_client/interface_client.h"

namespace boutique {
namespace {

using essai::dialoguer;
using essai::Magasin;

constexpr std::int32_t SESSION = 7;
constexpr float VOLUME_MAX = 20.0f;
constexpr float CHARGE_MAX = 25.0f;
constexpr float BUDGET = 50.0f;

const std::string REF = "Entrez la référence de l'article : ";
const std::string QTE = "Entrez la quantité : ";
const std::string QTE_INVALIDE = "ERREUR : Veuillez entrer une quantité valide (nombre) : ";

// The pot after moving it by taux x montant, as any credit is computed (fma_unique: the C
// library's fma, except on Windows, whose runtime rounds twice).
float pot_apres(float pot, float montant, double taux) {
    return static_cast<float>(fma_unique(static_cast<double>(montant), taux,
                                         static_cast<double>(pot)));
}

struct CasMontant {
    const char* nom;
    float prix;       // unit price of article 1
    float pot;        // the customer's pot before
    std::string entree;
    std::string dialogue;  // what the screen prints before it goes on
    std::int32_t qte;      // the quantity finally taken
};

void PrintTo(const CasMontant& cas, std::ostream* os) { *os << cas.nom; }

// A quantity whose money would not be a finite number is refused like a non-number, before
// any limit is compared (the article weighs 1 kg, so a huge quantity would draw warnings).
class AjoutMontantFini : public ::testing::TestWithParam<CasMontant> {};

TEST_P(AjoutMontantFini, QuantiteRefuseePuisQuantiteSaine) {
    const CasMontant& cas = GetParam();
    Magasin m;
    m.article(1, 1.0f, 1.0f, cas.prix);
    m.client(SESSION, cas.pot);
    auto d = dialoguer(cas.entree + "FIN\n", [&](Console& c) {
        ajouter_article_au_panier(c, SESSION, m.a.ref, m.a.poids, m.a.volume, m.a.prix,
                                  m.c.num_client, m.c.cagnotte, VOLUME_MAX, CHARGE_MAX, BUDGET,
                                  m.a.nb_articles, m.c.nb_clients, m.p.panier_ref,
                                  m.p.panier_qte, m.p.nb_panier);
    });
    EXPECT_EQ(d.sortie.substr(0, d.sortie.find("Contenu du panier : ")), cas.dialogue);
    EXPECT_EQ(d.reste, "FIN\n");
    ASSERT_EQ(m.p.nb_panier, 1);
    EXPECT_EQ(m.p.panier_qte[0], cas.qte);
    const float attendu = pot_apres(cas.pot, cas.prix * static_cast<float>(cas.qte), 0.1);
    EXPECT_TRUE(std::isfinite(m.c.cagnotte[0]));
    EXPECT_EQ(m.c.cagnotte[0], attendu);
}

const std::string BUDGET_DEPASSE = "Attention : \n\tDépassement du budget autorisé de ";

INSTANTIATE_TEST_SUITE_P(
    Cas, AjoutMontantFini,
    ::testing::Values(
        // 3.4e38 x 2147483647 overflows the line price; the rest of that line goes with it.
        CasMontant{"prix_de_ligne_infini", 3.4e38f, 0.0f, "1\n2147483647 2\n1\n",
                   REF + QTE + QTE_INVALIDE + BUDGET_DEPASSE +
                       "339999995214436424907732413799364296704.00 euros \n\n",
                   1},
        // A finite line price whose 10 % would carry the pot past the largest float.
        CasMontant{"cagnotte_infinie", 1e38f, 3.3e38f, "1\n2\n1\n",
                   REF + QTE + QTE_INVALIDE + BUDGET_DEPASSE +
                       "99999996802856924650656260769173209088.00 euros \n\n",
                   1},
        // Refusals of either kind follow each other, each reading the next line.
        CasMontant{"apres_un_non_nombre", 3.4e38f, 0.0f, "1\nabc\n2147483647\n-1\n1 x\n",
                   REF + QTE + QTE_INVALIDE + QTE_INVALIDE + QTE_INVALIDE + BUDGET_DEPASSE +
                       "339999995214436424907732413799364296704.00 euros \n\n",
                   1},
        // Large but finite figures pass: only overflow is refused.
        CasMontant{"grand_mais_fini", 1.5e38f, 0.0f, "1\n2\n",
                   REF + QTE + BUDGET_DEPASSE +
                       "300000000549775575777803994281145270272.00 euros \n\n",
                   2}),
    [](const auto& essai) { return std::string(essai.param.nom); });

// The same refusal at the quantity screen, on a cart line of quantity 1 whose credit the
// pot already holds.
class QuantiteMontantFini : public ::testing::TestWithParam<CasMontant> {};

TEST_P(QuantiteMontantFini, QuantiteRefuseePuisQuantiteSaine) {
    const CasMontant& cas = GetParam();
    Magasin m;
    m.article(1, 1.0f, 1.0f, cas.prix);
    m.client(SESSION, cas.pot);
    m.ligne(1, 1);
    auto d = dialoguer(cas.entree + "FIN\n", [&](Console& c) {
        modifier_quantite_article_panier(c, m.p.panier_ref, m.p.panier_qte, m.p.nb_panier,
                                         m.c.cagnotte, SESSION, m.a.prix, m.a.ref,
                                         m.c.nb_clients, m.c.num_client);
    });
    EXPECT_EQ(d.sortie, cas.dialogue + "Quantité modifiée avec succès.\n");
    EXPECT_EQ(d.reste, "FIN\n");
    EXPECT_EQ(m.p.panier_qte[0], cas.qte);
    const float d_prix = (1.0f - static_cast<float>(cas.qte)) * cas.prix;
    EXPECT_TRUE(std::isfinite(m.c.cagnotte[0]));
    EXPECT_EQ(m.c.cagnotte[0], pot_apres(cas.pot, -d_prix, 0.1));
}

INSTANTIATE_TEST_SUITE_P(
    Cas, QuantiteMontantFini,
    ::testing::Values(
        CasMontant{"prix_de_ligne_infini", 1e38f, 1e37f, "1\n2147483647 5\n3\n",
                   REF + QTE + QTE_INVALIDE, 3},
        // 3 would lift the pot by 2e37 past the largest float; 2 lifts it by 1e37 only.
        CasMontant{"cagnotte_infinie", 1e38f, 3.3e38f, "1\n3\n2\n", REF + QTE + QTE_INVALIDE,
                   2},
        CasMontant{"apres_un_non_nombre", 3.4e38f, 3.4e37f, "1\nx\n2147483647\n0\n1\n",
                   REF + QTE + QTE_INVALIDE + QTE_INVALIDE + QTE_INVALIDE, 1}),
    [](const auto& essai) { return std::string(essai.param.nom); });

}  // namespace
}  // namespace boutique
