#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "core_logic/tables/fusion.h"

namespace boutique {
namespace {

struct Client {
    std::int32_t num;
    float cagnotte;
    std::int32_t etat;
    bool operator==(const Client&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Client& c) {
    return os << "{" << c.num << ", " << c.cagnotte << ", " << c.etat << "}";
}

using Lignes = std::vector<Client>;

// A count of -1 stands for a load that found no file.
struct Table {
    Lignes lignes;
    std::int32_t nb = -2;  // -2: as many as lignes

    TableClients construire() const {
        TableClients t{};
        for (std::size_t i = 0; i < lignes.size(); ++i) {
            t.num_client[i] = lignes[i].num;
            t.cagnotte[i] = lignes[i].cagnotte;
            t.etat[i] = lignes[i].etat;
        }
        t.nb_clients = nb == -2 ? static_cast<std::int32_t>(lignes.size()) : nb;
        return t;
    }
};

// gardees, when given, gets the rows whose pot kept theirs.
Lignes fusionner(const Table& base, const Table& nous, const Table& eux,
                 std::vector<std::int32_t>* gardees = nullptr) {
    FusionClients f{};
    CagnottesGardees g{};
    fusionner(base.construire(), nous.construire(), eux.construire(), f, g);
    if (gardees != nullptr)
        gardees->assign(g.ligne.begin(), g.ligne.begin() + g.nb);
    else
        EXPECT_EQ(g.nb, 0);
    Lignes sortie;
    for (std::int32_t i = 0; i < f.nb_clients; ++i) {
        auto k = static_cast<std::size_t>(i);
        sortie.push_back({f.num_client[k], f.cagnotte[k], f.etat[k]});
    }
    return sortie;
}

struct CasFusion {
    const char* nom;
    Table base, nous, eux;
    Lignes attendu;
};

void PrintTo(const CasFusion& cas, std::ostream* os) { *os << cas.nom; }

class FusionDesClients : public ::testing::TestWithParam<CasFusion> {};

TEST_P(FusionDesClients, Regle) {
    const CasFusion& c = GetParam();
    EXPECT_EQ(fusionner(c.base, c.nous, c.eux), c.attendu);
}

// A table rather than arguments of Values(): g++ 12 at -O2 takes the many vector
// temporaries of that one call for uninitialised (-Wmaybe-uninitialized).
const CasFusion CAS_FUSION[] = {
        CasFusion{"rien_ne_change", {{{1, 5, 0}, {2, 0, 1}}}, {{{1, 5, 0}, {2, 0, 1}}},
                  {{{1, 5, 0}, {2, 0, 1}}}, {{1, 5, 0}, {2, 0, 1}}},
        // Registered by the other run meanwhile: kept where that run put it.
        CasFusion{"ajout_de_l_autre_garde_a_sa_place", {{{1, 5, 0}, {3, 0, 0}}},
                  {{{1, 6, 0}, {3, 0, 0}}}, {{{1, 5, 0}, {2, 0, 0}, {3, 0, 0}}},
                  {{1, 6, 0}, {2, 0, 0}, {3, 0, 0}}},
        CasFusion{"supprime_ici", {{{1, 5, 0}, {2, 0, 0}}}, {{{1, 5, 0}}},
                  {{{1, 5, 0}, {2, 0, 0}}}, {{1, 5, 0}}},
        // Deleted by the other run: gone even though this session changed its pot.
        CasFusion{"supprime_par_l_autre", {{{1, 5, 0}, {2, 0, 0}}},
                  {{{1, 5, 0}, {2, 3, 0}}}, {{{1, 5, 0}}}, {{1, 5, 0}}},
        CasFusion{"suspendu_par_l_autre", {{{1, 5, 0}}}, {{{1, 7.5f, 0}}}, {{{1, 5, 1}}},
                  {{1, 7.5f, 1}}},
        CasFusion{"etat_change_des_deux_cotes_le_notre", {{{1, 5, 0}}}, {{{1, 5, 0}}},
                  {{{1, 5, 1}}}, {{1, 5, 1}}},
        CasFusion{"etat_change_ici_seulement", {{{1, 5, 1}}}, {{{1, 5, 0}}}, {{{1, 5, 1}}},
                  {{1, 5, 0}}},
        CasFusion{"etat_change_des_deux_cotes", {{{1, 5, 0}}}, {{{1, 5, 1}}}, {{{1, 5, 2}}},
                  {{1, 5, 1}}},
        CasFusion{"cagnotte_changee_ici_seulement", {{{1, 5, 0}}}, {{{1, 0.1f, 0}}},
                  {{{1, 5, 0}}}, {{1, 0.1f, 0}}},
        CasFusion{"cagnotte_changee_par_l_autre_seulement", {{{1, 5, 0}}}, {{{1, 5, 0}}},
                  {{{1, 0.1f, 0}}}, {{1, 0.1f, 0}}},
        // Two credits on one card: both count.
        CasFusion{"deux_credits_s_ajoutent", {{{1, 10, 0}}}, {{{1, 12, 0}}}, {{{1, 15, 0}}},
                  {{1, 17, 0}}},
        // Each step rounds to single precision: 1 - 1e-8 is 1, and 16777218 + 1 goes to
        // the even 16777220 (in double it would stay 16777218).
        CasFusion{"cagnotte_en_simple_precision", {{{1, 1e-8f, 0}}}, {{{1, 1, 0}}},
                  {{{1, 16777218.0f, 0}}}, {{1, 16777220.0f, 0}}},
        CasFusion{"nos_ajouts_apres_les_siens_dans_notre_ordre", {{{1, 5, 0}}},
                  {{{1, 5, 0}, {9, 0, 0}, {4, 0, 0}}}, {{{1, 5, 0}, {2, 0, 0}}},
                  {{1, 5, 0}, {2, 0, 0}, {9, 0, 0}, {4, 0, 0}}},
        // Both added number 7: ours takes the place of theirs.
        CasFusion{"meme_ajout_des_deux_cotes", {{{1, 5, 0}}}, {{{1, 5, 0}, {7, 3, 0}}},
                  {{{7, 9, 1}, {1, 5, 0}, {8, 0, 0}}}, {{7, 3, 0}, {1, 5, 0}, {8, 0, 0}}},
        CasFusion{"meme_ajout_deux_fois_chez_l_autre", {{}}, {{{7, 3, 0}}},
                  {{{7, 9, 0}, {7, 8, 0}}}, {{7, 3, 0}, {7, 8, 0}}},
        // The k-th row of a number matches the k-th row of that number on each side.
        CasFusion{"cle_en_double_par_rang", {{{3, 1, 0}, {3, 2, 0}}}, {{{3, 1, 0}, {3, 2, 1}}},
                  {{{3, 1, 1}, {3, 2, 0}}}, {{3, 1, 1}, {3, 2, 1}}},
        CasFusion{"cle_en_double_premiere_supprimee_ici", {{{3, 1, 0}, {3, 2, 0}}},
                  {{{3, 2, 0}}}, {{{3, 1, 0}, {3, 2, 0}}}, {{3, 2, 0}}},
        CasFusion{"cle_en_double_seconde_ajoutee_par_l_autre", {{{3, 1, 0}}}, {{{3, 4, 0}}},
                  {{{3, 1, 0}, {3, 2, 0}}}, {{3, 4, 0}, {3, 2, 0}}},
        // A load that found no file: every row of the file now was added meanwhile.
        CasFusion{"base_sans_fichier", {{}, -1}, {{{1, 0, 0}}}, {{{2, 0, 0}}},
                  {{2, 0, 0}, {1, 0, 0}}},
        CasFusion{"notre_table_non_chargee", {{}, -1}, {{}, -1}, {{{2, 4, 0}}}, {{2, 4, 0}}},
        CasFusion{"fichier_vide_maintenant", {{{1, 5, 0}, {2, 0, 0}}},
                  {{{1, 5, 0}, {2, 0, 0}, {3, 0, 0}}}, {{}}, {{3, 0, 0}}},
        CasFusion{"tout_vide", {{}}, {{}}, {{}}, {}},
};

INSTANTIATE_TEST_SUITE_P(Cas, FusionDesClients, ::testing::ValuesIn(CAS_FUSION),
                         [](const auto& cas) { return std::string(cas.param.nom); });

// A pot that both runs changed and that would pass the largest float (or stop being a
// number) keeps theirs, and the row is named; the other rows merge as ever.
struct CasHorsLimite {
    const char* nom;
    float base, nous, eux;
};

void PrintTo(const CasHorsLimite& cas, std::ostream* os) { *os << cas.nom; }

class CagnotteHorsLimite : public ::testing::TestWithParam<CasHorsLimite> {};

TEST_P(CagnotteHorsLimite, GardeLaSienne) {
    const CasHorsLimite& c = GetParam();
    std::vector<std::int32_t> gardees;
    Lignes f = fusionner({{{1, 5, 0}, {2, c.base, 0}, {3, 1, 0}}},
                         {{{1, 6, 0}, {2, c.nous, 0}, {3, 1, 0}}},
                         {{{1, 7, 0}, {2, c.eux, 1}, {3, 1, 0}}}, &gardees);
    EXPECT_EQ(f, (Lignes{{1, 8, 0}, {2, c.eux, 1}, {3, 1, 0}}));
    EXPECT_EQ(gardees, std::vector<std::int32_t>{1});
}

constexpr float PLUS_GRAND = std::numeric_limits<float>::max();

INSTANTIATE_TEST_SUITE_P(
    Cas, CagnotteHorsLimite,
    ::testing::Values(
        // Two credits near the top: 3.21e38 + 0.21e38 is past 3.40e38.
        CasHorsLimite{"deux_credits_au_dela_du_plus_grand", 3e38f, 3.21e38f, 3.21e38f},
        CasHorsLimite{"deux_debits_en_dessous_du_plus_petit", -3e38f, -3.21e38f, -3.21e38f},
        // The change itself is not finite: 3.4e38 - (-3.4e38).
        CasHorsLimite{"ecart_infini", -PLUS_GRAND, PLUS_GRAND, 0}),
    [](const auto& cas) { return std::string(cas.param.nom); });

// Right at the top the sum stays finite: nothing is kept.
TEST(Fusion, CagnotteJusquAuPlusGrandFusionnee) {
    std::vector<std::int32_t> gardees;
    Lignes f = fusionner({{{1, 0, 0}}}, {{{1, PLUS_GRAND / 2, 0}}}, {{{1, PLUS_GRAND / 2, 0}}},
                         &gardees);
    EXPECT_EQ(f, (Lignes{{1, PLUS_GRAND, 0}}));
    EXPECT_TRUE(gardees.empty());
}

// Both sides full of different rows: the merge holds all of them, theirs first.
TEST(Fusion, DeuxTablesPleinesTiennentEnEntier) {
    Table base{{}}, nous, eux;
    for (std::int32_t i = 0; i < CAPACITE; ++i) {
        nous.lignes.push_back({i, 0, 0});
        eux.lignes.push_back({1000 + i, 0, 0});
    }
    Lignes f = fusionner(base, nous, eux);
    ASSERT_EQ(f.size(), static_cast<std::size_t>(2 * CAPACITE));
    EXPECT_EQ(f.front().num, 1000);
    EXPECT_EQ(f[CAPACITE - 1].num, 1000 + CAPACITE - 1);
    EXPECT_EQ(f[CAPACITE].num, 0);
    EXPECT_EQ(f.back().num, CAPACITE - 1);
}

// The catalogue: each field on its own, and both changes of a price do not add up.
TEST(Fusion, ArticlesChampParChamp) {
    TableArticles base{}, nous{}, eux{};
    auto ligne = [](TableArticles& t, std::size_t i, std::int32_t r, float p, float v, float x) {
        t.ref[i] = r, t.poids[i] = p, t.volume[i] = v, t.prix[i] = x;
    };
    ligne(base, 0, 10, 1, 2, 3);
    ligne(base, 1, 11, 1, 1, 1);
    ligne(base, 2, 12, 5, 5, 5);
    base.nb_articles = 3;
    ligne(nous, 0, 10, 1, 2, 4);  // price changed here
    ligne(nous, 1, 11, 1, 1, 7);  // price changed on both sides
    ligne(nous, 2, 13, 1, 1, 1);  // 12 deleted here, 13 added
    nous.nb_articles = 3;
    ligne(eux, 0, 10, 9, 2, 3);   // weight changed there
    ligne(eux, 1, 11, 1, 1, 8);
    ligne(eux, 2, 12, 5, 5, 5);
    ligne(eux, 3, 14, 2, 2, 2);   // added there
    eux.nb_articles = 4;
    FusionArticles f{};
    CagnottesGardees gardees{};
    fusionner(base, nous, eux, f, gardees);
    ASSERT_EQ(f.nb_articles, 4);
    EXPECT_EQ((std::vector<std::int32_t>{f.ref[0], f.ref[1], f.ref[2], f.ref[3]}),
              (std::vector<std::int32_t>{10, 11, 14, 13}));
    EXPECT_EQ(f.poids[0], 9);
    EXPECT_EQ(f.prix[0], 4);
    EXPECT_EQ(f.prix[1], 7);
    EXPECT_EQ(f.poids[2], 2);
    EXPECT_EQ(f.prix[3], 1);
}

// Each field of an article changed by one side only: that change holds, whichever side
// made it.
TEST(Fusion, ArticlesUnChampChangeDUnSeulCote) {
    enum Champ : std::uint8_t { Poids, Volume, Prix };
    for (Champ champ : {Poids, Volume, Prix}) {
        for (bool chez_l_autre : {true, false}) {
            TableArticles base{}, nous{}, eux{};
            for (TableArticles* t : {&base, &nous, &eux}) {
                t->ref[0] = 10, t->poids[0] = 1, t->volume[0] = 2, t->prix[0] = 3;
                t->nb_articles = 1;
            }
            TableArticles& change = chez_l_autre ? eux : nous;
            (champ == Poids ? change.poids : champ == Volume ? change.volume : change.prix)[0] = 9;
            FusionArticles f{};
            CagnottesGardees gardees{};
            fusionner(base, nous, eux, f, gardees);
            ASSERT_EQ(f.nb_articles, 1);
            const float attendu[] = {champ == Poids ? 9.0f : 1.0f, champ == Volume ? 9.0f : 2.0f,
                                     champ == Prix ? 9.0f : 3.0f};
            EXPECT_EQ((std::vector<float>{f.poids[0], f.volume[0], f.prix[0]}),
                      (std::vector<float>(std::begin(attendu), std::end(attendu))))
                << "champ " << int{champ} << (chez_l_autre ? " changé par l'autre" : " changé ici");
        }
    }
}

}  // namespace
}  // namespace boutique
