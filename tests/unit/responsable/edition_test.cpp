/*
 * Drives the dialogues that add, change and delete articles and clients, with the typed answers
 * given as a string. The tests set up an in-memory table, run one edit through executer, then look
 * at the rows, the messages and the input left unread. A table is a set of parallel columns with a
 * row count, so an edit has to keep the columns in step, and the checks read several columns of
 * the same row to prove it.
 */
#include <gtest/gtest.h>

#include "support/ecran.h"

#include <cstdio>
#include <string>
#include <unistd.h>

#include "core_logic/responsable/edition_articles.h"
#include "core_logic/responsable/edition_clients.h"
#include "interface/interface_resp/ecrans_clients.h"

namespace boutique {
namespace {

// Runs one edit with the given input; keeps both output streams and what stays unread.
class Edition : public ::testing::Test {
protected:
    // Each call replaces the three saved texts, so the checks on them must come before the next
    // edit.
    template <class F>
    void executer(const std::string& entree, F&& edition) {
        essai::Dialogue d = essai::dialoguer(entree, edition);
        sortie_ = d.sortie;
        erreur_ = d.erreur;
        reste_ = d.reste;
    }

    // Row i gets reference 10 + i and weight 1 + i, so a weight is its reference minus 9; the
    // deletion test relies on this to see that columns moved together. Rows from n on keep what
    // they held.
    void remplir_articles(std::int32_t n) {
        for (std::int32_t i = 0; i < n; ++i) {
            auto r = static_cast<std::size_t>(i);
            a_.ref[r] = 10 + i, a_.poids[r] = 1.0F + static_cast<float>(i);
            a_.volume[r] = 2.0F, a_.prix[r] = 3.0F;
        }
        a_.nb_articles = n;
    }
    // Client i + 1 gets 0.5 * i in cagnotte and a state that alternates 0, 1, 0, so neighbouring
    // rows differ in every column.
    void remplir_clients(std::int32_t n) {
        for (std::int32_t i = 0; i < n; ++i) {
            auto r = static_cast<std::size_t>(i);
            c_.num_client[r] = 1 + i, c_.cagnotte[r] = 0.5F * static_cast<float>(i);
            c_.etat[r] = i % 2;
        }
        c_.nb_clients = n;
    }
    std::int32_t ajouter(const std::string& entree) {
        std::int32_t r = 99;
        executer(entree, [&](Console& c) {
            r = ajouterArticle(c, a_.ref, a_.poids, a_.volume, a_.prix, a_.nb_articles, CAPACITE);
        });
        return r;
    }

    // gtest builds a new fixture for each test, so the tables start afresh there. The cases of one
    // loop share them, which is why the loops refill the table first.
    TableArticles a_{};
    TableClients c_{};
    std::string sortie_, erreur_, reste_;
};

TEST_F(Edition, AjoutArticleEnFinDeTable) {
    remplir_articles(2);
    // The dialogue takes exactly four values and leaves the rest of the line alone.
    EXPECT_EQ(ajouter("7 1.5 2.25 3.99 suite\n"), AJOUT_OK);
    EXPECT_EQ(a_.nb_articles, 3);
    EXPECT_EQ(a_.ref[2], 7);
    EXPECT_EQ(a_.poids[2], 1.5F);
    EXPECT_EQ(a_.volume[2], 2.25F);
    EXPECT_EQ(a_.prix[2], 3.99F);
    EXPECT_EQ(a_.ref[1], 11);
    EXPECT_EQ(erreur_, "");
    EXPECT_EQ(reste_, " suite\n");
}

// In a full table, a new reference is refused only after its three values are read, while a taken
// one stops at once, yet both return AJOUT_TABLEAU_PLEIN.
TEST_F(Edition, AjoutArticleRefuse) {
    struct Cas {
        std::int32_t lignes;
        const char* entree;
        std::int32_t attendu;
        const char* erreur;
        const char* reste;
    };
    // A taken reference stops the dialogue: the values stay unread.
    const Cas cas[] = {
        {3, "11 5 5 5\n", AJOUT_DEJA_EXISTANT, "\t /!/ Article déjà existant. /!/ \n", " 5 5 5\n"},
        // The first and the last row: the ends of the search.
        {3, "10 5 5 5\n", AJOUT_DEJA_EXISTANT, "\t /!/ Article déjà existant. /!/ \n", " 5 5 5\n"},
        {3, "12 5 5 5\n", AJOUT_DEJA_EXISTANT, "\t /!/ Article déjà existant. /!/ \n", " 5 5 5\n"},
        {CAPACITE, "500 5 5 5\n", AJOUT_TABLEAU_PLEIN, "Tableau plein !", "\n"},
        {CAPACITE, "11 5 5 5\n", AJOUT_TABLEAU_PLEIN, "Tableau plein !", " 5 5 5\n"},
    };
    for (const Cas& c : cas) {
        remplir_articles(c.lignes);
        // With 3 rows this marks row 3, the first free one, to catch a write made despite the
        // refusal. In a full table the remainder is 0 and the mark lands on the first row, which
        // is harmless there: the references typed are 500 and 11, not 10.
        a_.ref[static_cast<std::size_t>(c.lignes) % CAPACITE] = -77;
        EXPECT_EQ(ajouter(c.entree), c.attendu) << c.entree;
        EXPECT_EQ(a_.nb_articles, c.lignes);
        EXPECT_EQ(erreur_, c.erreur);
        EXPECT_EQ(reste_, c.reste);
        // A full table has no row after the last, so there is no mark to read back.
        if (c.lignes < CAPACITE) {
            EXPECT_EQ(a_.ref[static_cast<std::size_t>(c.lignes)], -77);
        }
    }
}

TEST_F(Edition, AjoutApresChargementEchoueCommenceALaLigneZero) {
    // A count of -1 is taken as an empty table: the new row is row 0 and the count becomes 1. Used
    // as it stands, -1 would index before the columns.
    a_.nb_articles = -1;
    EXPECT_EQ(ajouter("5 1 1 1\n"), AJOUT_OK);
    EXPECT_EQ(a_.nb_articles, 1);
    EXPECT_EQ(a_.ref[0], 5);

    c_.nb_clients = -1;
    executer("8\n", [&](Console& c) {
        ajouterClient(c, c_.num_client, c_.cagnotte, c_.etat, c_.nb_clients, CAPACITE);
    });
    EXPECT_EQ(c_.nb_clients, 1);
    EXPECT_EQ(c_.num_client[0], 8);
}

TEST_F(Edition, SuppressionArticleGardeLOrdre) {
    struct Cas {
        const char* entree;
        std::int32_t nb_apres;
        std::int32_t premieres[3];
        const char* erreur;
    };
    const Cas cas[] = {
        {"10\n", 2, {11, 12, 0}, ""},
        {"12\n", 2, {10, 11, 0}, ""},
        {"11\n", 2, {10, 12, 0}, ""},
        {"99\n", 3, {10, 11, 12}, "\t Article non trouvé.\n"},
    };
    for (const Cas& c : cas) {
        remplir_articles(3);
        executer(c.entree, [&](Console& k) {
            supprimerArticle(k, a_.ref, a_.poids, a_.volume, a_.prix, a_.nb_articles);
        });
        ASSERT_EQ(a_.nb_articles, c.nb_apres) << c.entree;
        // Only the rows that remain are compared; the 0 closing a two-row list is filler. After
        // deleting 10, row 0 must hold reference 11 with weight 2, which is 11 - 9.
        for (std::int32_t i = 0; i < c.nb_apres; ++i) {
            auto r = static_cast<std::size_t>(i);
            EXPECT_EQ(a_.ref[r], c.premieres[i]);
            // The other columns move with their reference.
            EXPECT_EQ(a_.poids[r], static_cast<float>(c.premieres[i] - 9));
        }
        EXPECT_EQ(erreur_, c.erreur);
        EXPECT_EQ(sortie_,
                  "\t Quelle est la référence de l'article que vous voulez supprimer ?\n");
    }
}

// The reference stays and the three other columns are replaced: row 0 goes from 1, 2, 3 to 4, 5,
// 6, while row 2, with the same reference, keeps its weight of 3.
TEST_F(Edition, ModificationArticle) {
    remplir_articles(3);
    a_.ref[2] = 10;  // the first of two equal references is changed
    executer("10 4 5 6\n", [&](Console& k) {
        modifierArticle(k, a_.ref, a_.poids, a_.volume, a_.prix, a_.nb_articles);
    });
    EXPECT_EQ(a_.ref[0], 10);
    EXPECT_EQ(a_.poids[0], 4.0F);
    EXPECT_EQ(a_.volume[0], 5.0F);
    EXPECT_EQ(a_.prix[0], 6.0F);
    EXPECT_EQ(a_.poids[2], 3.0F);

    executer("99 4 5 6\n", [&](Console& k) {
        modifierArticle(k, a_.ref, a_.poids, a_.volume, a_.prix, a_.nb_articles);
    });
    EXPECT_EQ(erreur_, "\t Article non trouvé.\n");
    EXPECT_EQ(a_.poids[1], 2.0F);
    EXPECT_EQ(reste_, "\n");  // all four values were asked first
}

TEST_F(Edition, AjoutClient) {
    struct Cas {
        std::int32_t lignes;
        const char* entree;
        std::int32_t nb_apres;
        const char* erreur;
    };
    // Unlike the articles, a number already taken in a full table gives both messages, in this
    // order.
    const Cas cas[] = {
        {2, "40\n", 3, ""},
        {2, "2\n", 2, "\t /!/ Client déjà existant. /!/\n"},
        {CAPACITE, "400\n", CAPACITE, "Tableau plein !"},
        {CAPACITE, "2\n", CAPACITE, "\t /!/ Client déjà existant. /!/\nTableau plein !"},
    };
    for (const Cas& c : cas) {
        remplir_clients(c.lignes);
        executer(c.entree, [&](Console& k) {
            ajouterClient(k, c_.num_client, c_.cagnotte, c_.etat, c_.nb_clients, CAPACITE);
        });
        EXPECT_EQ(c_.nb_clients, c.nb_apres) << c.entree;
        EXPECT_EQ(erreur_, c.erreur) << c.entree;
    }
    remplir_clients(2);
    // Leftovers are placed in the free row, so the test fails if adding a client counts on that
    // row being zero already.
    c_.cagnotte[2] = 9.0F, c_.etat[2] = 7;
    executer("40\n", [&](Console& k) {
        ajouterClient(k, c_.num_client, c_.cagnotte, c_.etat, c_.nb_clients, CAPACITE);
    });
    EXPECT_EQ(c_.num_client[2], 40);
    EXPECT_EQ(c_.cagnotte[2], 0.0F);
    EXPECT_EQ(c_.etat[2], ETAT_ACTIF);
}

// Answer 0 confirms. The rows (2, 0.5, 1) and (3, 1.0, 0) each move up one place; a column left
// behind would pair a client with another one's cagnotte or state.
TEST_F(Edition, SuppressionClientEmporteSaCagnotte) {
    remplir_clients(3);
    executer("1 0\n", [&](Console& k) {
        suppressionClient(k, c_.num_client, c_.cagnotte, c_.etat, c_.nb_clients);
    });
    ASSERT_EQ(c_.nb_clients, 2);
    EXPECT_EQ(c_.num_client[0], 2);
    EXPECT_EQ(c_.cagnotte[0], 0.5F);
    EXPECT_EQ(c_.etat[0], 1);
    EXPECT_EQ(c_.num_client[1], 3);
    EXPECT_EQ(c_.cagnotte[1], 1.0F);
    EXPECT_EQ(c_.etat[1], 0);
    EXPECT_EQ(sortie_,
              "\tEntrez le numéro du client : "
              "\tÊtes-vous sur de vouloir supprimer ce client ? ( Oui = 0 / Non = 1 )\n"
              "Le client 1 a été supprimé.\n");
}

TEST_F(Edition, EtatDeCarte) {
    struct Cas {
        std::int32_t etat;
        const char* entree;
        std::int32_t apres;
    };
    // Only 0 counts as active: any other stored state is offered reactivation.
    const Cas cas[] = {{0, "1 0\n", 1}, {0, "1 1\n", 0}, {1, "1 0\n", 0},
                       {1, "1 1\n", 1}, {2, "1 0\n", 0}, {-3, "1 1\n", -3}};
    // The input is the client number, then the answer, where 0 accepts the change and 1 declines
    // it. Accepting turns 0 into 1 and any other state into 0, so 2 becomes 0; declining keeps the
    // stored value as it is, even -3.
    for (const Cas& c : cas) {
        remplir_clients(2);
        c_.etat[0] = c.etat;
        executer(c.entree, [&](Console& k) {
            affichModifClient(k, c_.num_client, c_.etat, c_.nb_clients);
        });
        EXPECT_EQ(c_.etat[0], c.apres) << c.etat << " " << c.entree;
        // The second client started at 1 and must not follow the change made to the first.
        EXPECT_EQ(c_.etat[1], 1);
    }
}

}  // namespace
}  // namespace boutique
