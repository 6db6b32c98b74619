/*
 * Checks the order in which the manager's screens write to standard output and standard error, by
 * sending both to one file. Scripted answers go in through executer, which returns the merged
 * text; text left in the standard output buffer when an error is written would show up after that
 * error and break the comparison. Failures are provoked by putting a folder where a data file
 * should be, for the saves made on quitting and for the password change.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "support/dossier.h"

#include "support/ecran.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "interface/interface_resp/interface_resp.h"

namespace boutique {
namespace {

namespace fs = std::filesystem;

// Both output streams into one file, as on a terminal, so their relative order shows.
// Each test runs in a fresh folder holding donnee/.
class SortiesMelangees : public essai::AvecDossierDonnee {
protected:

    template <class F>
    std::string executer(const std::string& entree, F&& ecran) {
        return essai::dialoguer(entree, ecran, essai::Flots::Melanges).sortie;
    }

    // The size test comes first because the subtraction is unsigned: a 3-byte text against a
    // 5-byte ending would wrap to a huge position, and compare would throw.
    static bool finit_par(const std::string& texte, const std::string& fin) {
        return texte.size() >= fin.size() &&
               texte.compare(texte.size() - fin.size(), fin.size(), fin) == 0;
    }

};

struct CasQuitter {
    const char* nom;
    const char* dossier_a_la_place;  // the data file replaced by a folder, so its save fails
    const char* fin;
};

void PrintTo(const CasQuitter& cas, std::ostream* os) { *os << cas.nom; }

class Quitter : public SortiesMelangees, public ::testing::WithParamInterface<CasQuitter> {};

// A saver's failure message comes before every closing line, not between them.
TEST_P(Quitter, LesDeuxSauvegardesAvantLesLignesDeFin) {
    const CasQuitter& cas = GetParam();
    std::ofstream("donnee/articles.txt") << "\t 7\t  1.00\t 2.00\t 3.00\n";
    std::ofstream("donnee/client.txt") << "5 0.00 0\n";
    // The file has to go first: create_directory does not replace a regular file.
    fs::remove(fs::path("donnee") / cas.dossier_a_la_place);
    fs::create_directory(fs::path("donnee") / cas.dossier_a_la_place);
    std::string texte =
        executer("12\n", [](Console& c) { global_resp(c, DossierDonnee("donnee")); });
    // Just the ending is compared, which leaves the menu and any loading messages out of the test.
    EXPECT_TRUE(finit_par(texte, cas.fin)) << texte;
}

// Both cases also show that one failed save does not stop the other: its success line and the
// goodbye still follow.
INSTANTIATE_TEST_SUITE_P(
    Cas, Quitter,
    ::testing::Values(
        CasQuitter{"ClientsImpossibles", "client.txt",
                   "Vous choisissez: fopen: Is a directory\n"
                   "Sauvegarde des articles effectuée.\n"
                   "Au revoir !\n"},
        CasQuitter{"ArticlesImpossibles", "articles.txt",
                   "Vous choisissez: \n Problème ouverture ficher\n"
                   "Sauvegarde des clients effectuée.\n"
                   "Au revoir !\n"}),
    [](const auto& info) { return std::string(info.param.nom); });

constexpr const char* ECRAN_MDP_JUSQU_AU_DECALAGE =
    "\t /!/ Vous entrez dans le menu de modification du mot de passe /!/\n"
    "\t Êtes-vous sur de vouloir changer le mot de passe ?\n"
    " Si oui, entrez 0 et sinon entrez 1\n"
    "Veuillez entrer le nouveau mot de passe.\n\n"
    "\tMAXIXMUM 20 CARACTERES ET SEULEMENT DES LETTRES\n\t"
    "Veuillez entrer à nouveau le mot de passe.\n\t"
    "\t Veuillez entrer le nouveau décalage\n";

// The reason goes to standard error before the screen's own error line.
TEST_F(SortiesMelangees, ChangementRefuseRaisonPuisLigneDeLEcran) {
    std::ofstream("donnee/mdp.txt") << "tfdsfu 1";
    // The answers are 0 to go ahead, the word, its confirmation and the offset 2. Neuf and neuf
    // differ by case, yet the refusal comes after the offset has been asked for.
    EXPECT_EQ(
        executer("0 Neuf neuf 2\n", [](Console& c) { affichModifMDP(c, DossierDonnee("donnee")); }),
        std::string(ECRAN_MDP_JUSQU_AU_DECALAGE) +
            "\tLes mot de passe ne sont pas identiques !\n"
            "\t/!/ Erreur lors du changement de mot de passe. /!/\n");

    fs::remove("donnee/mdp.txt");
    fs::create_directory("donnee/mdp.txt");
    EXPECT_EQ(
        executer("0 Neuf Neuf 2\n", [](Console& c) { affichModifMDP(c, DossierDonnee("donnee")); }),
        std::string(ECRAN_MDP_JUSQU_AU_DECALAGE) +
            "Erreur lors de l'ouverture du fichier.\n"
            "\t/!/ Erreur lors du changement de mot de passe. /!/\n");
    EXPECT_TRUE(fs::is_empty("donnee/mdp.txt"));
}

}  // namespace
}  // namespace boutique
