// The harness must report faults readably and never hang or let a case leak into the
// next: its diff, its tree comparison and its way of running a program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "arbre.h"
#include "difference.h"
#include "dossier_temporaire.h"
#include "execution.h"
#include "plafond.h"

namespace harnais {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// One row of the table below: two texts and what their report must show. The name also becomes
// part of the test's name, so it may hold only letters, digits and underscores and must be unique.
struct CasDifference {
    const char* nom;
    std::string attendu;
    std::string obtenu;
    std::vector<std::string> montre;  // every piece the report must hold
};

// GoogleTest finds this overload by argument lookup and prints the case by its name instead of
// dumping the bytes of the struct.
void PrintTo(const CasDifference& c, std::ostream* flux) { *flux << c.nom; }

class HarnaisDifference : public ::testing::TestWithParam<CasDifference> {};

TEST_P(HarnaisDifference, MontreLaPremiereLigneDifferenteEtLesInvisibles) {
    const auto& c = GetParam();
    std::string rapport = difference_texte(c.attendu, c.obtenu);
    // Each piece is searched for on its own, so the layout around the pieces can change without
    // breaking the cases.
    for (const auto& morceau : c.montre)
        EXPECT_THAT(rapport, HasSubstr(morceau)) << rapport;
}

// Positions count bytes from 1, not characters. In longue_ligne, 100 z and the four bytes of "fin
// " are equal, so the first difference is byte 105. In accent_coupe, é takes two bytes in UTF-8,
// which puts the digit at byte 3.
INSTANTIATE_TEST_SUITE_P(
    , HarnaisDifference,
    ::testing::Values(
        CasDifference{"tabulation", "a\tb\n", "a b\n", {"ligne 1, octet 2", "«a\\tb»", "«a b»"}},
        CasDifference{"saut_final_manquant", "x\n", "x", {"ligne 1", "«x»  [pas de saut de ligne final]"}},
        CasDifference{"blanc_final", "x \n", "x\n", {"«x␣»", "«x»"}},
        CasDifference{"retour_chariot", "x\r\n", "x\n", {"«x\\r»", "octet 2"}},
        CasDifference{"troisieme_ligne", "a\nb\nc\nd\n", "a\nb\nC\nd\n",
                      {"ligne 3", "    1 | «a»", "«c»", "«C»", "suite attendue", "    4 | «d»"}},
        CasDifference{"texte_plus_court", "a\nb\n", "a\n", {"ligne 2", "obtenu      2 | (fin du texte)"}},
        CasDifference{"longue_ligne", std::string(100, 'z') + "fin attendue", std::string(100, 'z') + "fin obtenue",
                      {"octet 105", "«attendue»", "«obtenue»"}},
        CasDifference{"octet_de_controle", "a\x01\n", "a\n", {"«a\\x01»"}},
        CasDifference{"accent_coupe", "é1\n", "é2\n", {"octet 3", "«1»", "«2»"}}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(HarnaisTextesEgaux, RienAMontrer) {
    EXPECT_EQ(difference_texte("a\tb\n\nc", "a\tb\n\nc"), "");
    EXPECT_EQ(difference_texte("", ""), "");
}

// One pair of trees holds each kind of finding once, plus an equal file that must stay out of the
// report.
TEST(HarnaisArbres, SignaleManquantEnTropContenuEtGenre) {
    Arbre attendu{{"a.txt", {Genre::Fichier, "1\n"}},
                  {"b.txt", {Genre::Fichier, "2\n"}},
                  {"sous", {Genre::Dossier, ""}},
                  {"d", {Genre::Fichier, ""}}};
    Arbre obtenu{{"a.txt", {Genre::Fichier, "1\n"}},
                 {"b.txt", {Genre::Fichier, "3\n"}},
                 {"d", {Genre::Dossier, ""}},
                 {"a.txt.bak", {Genre::Fichier, ""}}};
    std::string rapport = comparer_arbres(attendu, obtenu);
    EXPECT_THAT(rapport, HasSubstr("manquant : sous")) << rapport;
    EXPECT_THAT(rapport, HasSubstr("en trop : a.txt.bak (fichier)")) << rapport;
    EXPECT_THAT(rapport, HasSubstr("contenu différent : b.txt")) << rapport;
    EXPECT_THAT(rapport, HasSubstr("«3»")) << rapport;
    EXPECT_THAT(rapport, HasSubstr("d : attendu fichier, obtenu dossier")) << rapport;
    // A path reported as missing or as having other contents ends its line, so "a.txt\n" would
    // show up if a.txt were listed. The line for a.txt.bak does not match it.
    EXPECT_EQ(rapport.find("a.txt\n"), std::string::npos) << "a.txt is equal: " << rapport;
    EXPECT_EQ(comparer_arbres(attendu, attendu), "");
}

TEST(HarnaisArbres, AllerRetourSurDisqueSansLesMarquesDeDossierVide) {
    boutique::essai::DossierTemporaire temporaire("harnais-arbre");
    ASSERT_TRUE(temporaire.cree());
    const fs::path& racine = temporaire.chemin();
    // The explicit length of 12 keeps the null byte and the x after it; built from the bare
    // literal, the string would stop at the null and the test would not prove that binary contents
    // survive.
    Arbre arbre{{"donnee", {Genre::Dossier, ""}},
                {"donnee/articles.txt", {Genre::Fichier, std::string("\t 1\t  2.00\0x", 12)}},
                {"vide", {Genre::Dossier, ""}}};
    std::string probleme;
    ASSERT_TRUE(ecrire_arbre(arbre, racine / "copie", probleme)) << probleme;
    // Put on disk after the tree is written, so the comparison below fails with an extra entry if
    // reading does not skip the marker.
    std::ofstream(racine / "copie" / "vide" / MARQUE_DOSSIER_VIDE) << "";
    Arbre relu;
    ASSERT_TRUE(lire_arbre(racine / "copie", relu, probleme)) << probleme;
    EXPECT_EQ(comparer_arbres(arbre, relu), "");
}

TEST(HarnaisArbres, UnCasNeGardeQueLesFichiersQuIlChangeParDessusLeCommun) {
    Arbre depart{{"a.txt", {Genre::Fichier, "1\n"}}, {"b.txt", {Genre::Fichier, "2\n"}}};
    std::string probleme;
    ASSERT_TRUE(superposer(depart, {{"b.txt", {Genre::Fichier, "3\n"}}, {"c.txt", {Genre::Fichier, ""}}},
                           probleme))
        << probleme;
    // a.txt is untouched, b.txt is replaced and c.txt is added.
    EXPECT_EQ(comparer_arbres(Arbre{{"a.txt", {Genre::Fichier, "1\n"}},
                                    {"b.txt", {Genre::Fichier, "3\n"}},
                                    {"c.txt", {Genre::Fichier, ""}}},
                              depart),
              "");
    EXPECT_FALSE(superposer(depart, {{"a.txt", {Genre::Dossier, ""}}}, probleme));
    EXPECT_THAT(probleme, HasSubstr("a.txt est fichier dessous et dossier dessus"));
}

TEST(HarnaisArbres, CommeAuDepartSousSonNomOuUnAutre) {
    const Arbre depart{{"a.txt", {Genre::Fichier, "1\n"}}, {"b.txt", {Genre::Fichier, "2\n"}}};
    Arbre voulu{{"b.txt", {Genre::Fichier, "3\n"}}};
    std::string probleme;
    // The blank line must be ignored. b.txt.bak must receive "2\n", the contents in depart, and
    // not the "3\n" that voulu already holds for b.txt.
    ASSERT_TRUE(ajouter_comme_au_depart("a.txt\n\nb.txt.bak = b.txt\n", depart, voulu, probleme))
        << probleme;
    EXPECT_EQ(comparer_arbres(Arbre{{"a.txt", {Genre::Fichier, "1\n"}},
                                    {"b.txt", {Genre::Fichier, "3\n"}},
                                    {"b.txt.bak", {Genre::Fichier, "2\n"}}},
                              voulu),
              "");
}

TEST(HarnaisArbres, CommeAuDepartRefuseCeQueLeDepartNAPasEtCeQuiEstDejaAttendu) {
    const Arbre depart{{"a.txt", {Genre::Fichier, "1\n"}}};
    struct Refus {
        const char* liste;
        const char* raison;
    };
    // The first three lists fail on the lookup in depart or on an empty name, the last two on the
    // insertion into voulu. In the last one, the first a.txt is accepted and only its repetition
    // is refused.
    for (const Refus& r : {Refus{"z.txt\n", "« z.txt » ne nomme rien du départ"},
                           Refus{"a.txt.bak = z.txt\n", "ne nomme rien du départ"},
                           Refus{" = a.txt\n", "ne nomme rien du départ"},
                           Refus{"b.txt = a.txt\n", "b.txt est déjà attendu"},
                           Refus{"a.txt\na.txt\n", "a.txt est déjà attendu"}}) {
        // Rebuilt for each list, because a refused list may already have added entries.
        Arbre voulu{{"b.txt", {Genre::Fichier, "3\n"}}};
        std::string probleme;
        EXPECT_FALSE(ajouter_comme_au_depart(r.liste, depart, voulu, probleme)) << r.liste;
        EXPECT_THAT(probleme, HasSubstr(r.raison)) << r.liste;
    }
}

// A scratch folder with one shell script to run as the program under test.
class HarnaisExecution : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no test sees another's files. The captures
    // go to the parent of the working folder, which keeps them out of what the program sees there.
    void SetUp() override {
        ASSERT_TRUE(temporaire_.cree());
        racine_ = temporaire_.chemin();
        fs::create_directory(racine_ / "travail");
        lancement_.dossier = racine_ / "travail";
        lancement_.captures = racine_;
    }

    void script(const std::string& corps) {
        lancement_.programme = racine_ / "programme";
        // The temporary stream closes the file at the end of this statement. That has to come
        // before the run, since Linux refuses to execute a file still open for writing.
        std::ofstream(lancement_.programme) << "#!/bin/sh\n" << corps << "\n";
        // A newly created file has no execute permission, so it could not be started without this.
        fs::permissions(lancement_.programme, fs::perms::owner_all);
    }

    boutique::essai::DossierTemporaire temporaire_{"harnais-exec"};
    fs::path racine_;
    Lancement lancement_;
};

TEST_F(HarnaisExecution, EntreeDossierEtFluxSepares) {
    script("pwd; cat; echo pas bien >&2; exit 3");
    lancement_.entree = racine_ / "entree";
    std::ofstream(lancement_.entree) << "bonjour\n";
    Resultat r = executer(lancement_);
    ASSERT_TRUE(r.demarre) << r.probleme;
    // The folder is made canonical because pwd prints the resolved path, which differs if the
    // temporary folder is reached through a link.
    EXPECT_EQ(r.sortie, fs::canonical(lancement_.dossier).string() + "\nbonjour\n");
    EXPECT_EQ(r.erreur, "pas bien\n");
    EXPECT_EQ(fin_en_texte(r), "3");
}

// entree stays empty here. If cat were left waiting for input, the run would last until the time
// limit, which the check on delai_depasse would show.
TEST_F(HarnaisExecution, SansEntreeLaLectureVoitLaFinAussitot) {
    script("cat; echo fini");
    Resultat r = executer(lancement_);
    ASSERT_TRUE(r.demarre) << r.probleme;
    EXPECT_FALSE(r.delai_depasse);
    EXPECT_EQ(r.sortie, "fini\n");
}

TEST_F(HarnaisExecution, UnProgrammeQuiNeFinitPasEstTue) {
    // exec replaces the shell with sleep, so the process killed is the one that sleeps, and no
    // child outlives the shell.
    script("exec sleep 60");
    lancement_.delai = std::chrono::milliseconds(200);
    Resultat r = executer(lancement_);
    ASSERT_TRUE(r.demarre) << r.probleme;
    EXPECT_TRUE(r.delai_depasse);
    EXPECT_EQ(r.signal, SIGKILL);
}

// A program that prints without end stops at the cap, at once, and leaves only the start of
// its output on the disk.
TEST_F(HarnaisExecution, UneSortieSansFinEstPlafonnee) {
    // The first round floods standard output, the second sends the same flood to standard error,
    // so the cap is checked on both streams.
    for (const char* flux : {"", " >&2"}) {
        script(std::string("exec yes ERREUR") + flux);
        auto debut = std::chrono::steady_clock::now();
        Resultat r = executer(lancement_);
        ASSERT_TRUE(r.demarre) << r.probleme;
        EXPECT_TRUE(r.plafond_atteint) << flux;
        EXPECT_FALSE(r.delai_depasse) << flux;
        // Half the default limit is 5 seconds: a run that ends sooner was stopped by the cap and
        // not by the clock.
        EXPECT_LT(std::chrono::steady_clock::now() - debut, lancement_.delai / 2) << flux;
        // The two capture files are measured together, so the bound holds for their sum and not
        // for each one apart.
        EXPECT_LE(fs::file_size(racine_ / "sortie") + fs::file_size(racine_ / "erreur"),
                  boutique::essai::DEBUT_GARDE);
        // "ERREUR\n" is 7 bytes, so 14 bytes are two whole lines: the capture must keep the
        // beginning of the output, not its end.
        EXPECT_EQ((flux[0] == 0 ? r.sortie : r.erreur).substr(0, 14), "ERREUR\nERREUR\n") << flux;
    }
}

TEST_F(HarnaisExecution, UneMortParSignalNEstPasUnCode) {
    // $$ is the shell's own process id, so the program itself dies from the signal. The ending
    // must read as the signal, not as the 139 (128 + 11) a shell would report.
    script("kill -SEGV $$");
    Resultat r = executer(lancement_);
    ASSERT_TRUE(r.demarre) << r.probleme;
    EXPECT_EQ(fin_en_texte(r), "signal 11");
}

TEST_F(HarnaisExecution, EnvironnementReduitAuCheminDeRecherche) {
    // env prints the environment it receives, so its output is exactly what the harness hands to a
    // program.
    lancement_.programme = "/usr/bin/env";
    Resultat r = executer(lancement_);
    ASSERT_TRUE(r.demarre) << r.probleme;
    EXPECT_THAT(r.sortie, HasSubstr("PATH="));
    std::istringstream lignes(r.sortie);
    for (std::string ligne; std::getline(lignes, ligne);) {
        // rfind from position 0 can match only at the start of the line, so this tests for a
        // prefix. The sanitizer settings are tolerated but not required, unlike PATH.
        bool permise = ligne.rfind("PATH=", 0) == 0 || ligne.rfind("ASAN_OPTIONS=", 0) == 0 ||
                       ligne.rfind("UBSAN_OPTIONS=", 0) == 0 || ligne.rfind("LSAN_OPTIONS=", 0) == 0;
        EXPECT_TRUE(permise) << ligne;
    }
}

// A launcher (wine for boutique.exe) gets the program as its argument, and only then do its
// own settings go through.
TEST_F(HarnaisExecution, UnLanceurRecoitLeProgrammeEtSesReglages) {
    // $0 shows which path was run, and ${WINEPREFIX-aucun} prints "aucun" only if the variable is
    // unset, so one line of output proves both points.
    script("echo \"$0 ${WINEPREFIX-aucun}\"");
    const char* avant = std::getenv("WINEPREFIX");
    // Copied because a later setenv may invalidate the pointer that getenv returned.
    const std::string ancien = avant != nullptr ? avant : "";
    ::setenv("WINEPREFIX", "/prefixe/essai", 1);
    Resultat direct = executer(lancement_);
    lancement_.lanceur = "/bin/sh";
    Resultat lance = executer(lancement_);
    // The variable is restored before any check: a failing ASSERT leaves the test at once and
    // would let the changed value reach the tests that follow.
    if (avant != nullptr)
        ::setenv("WINEPREFIX", ancien.c_str(), 1);
    else
        ::unsetenv("WINEPREFIX");
    ASSERT_TRUE(direct.demarre && lance.demarre) << direct.probleme << lance.probleme;
    EXPECT_EQ(direct.sortie, lancement_.programme.string() + " aucun\n");
    // With /bin/sh as launcher, $0 is still the script's path, which shows it was passed as the
    // argument.
    EXPECT_EQ(lance.sortie, lancement_.programme.string() + " /prefixe/essai\n");
}

// A program that cannot be started must be told apart from one that ran and failed: demarre stays
// false and probleme carries the system's own message.
TEST_F(HarnaisExecution, ProgrammeIntrouvable) {
    lancement_.programme = racine_ / "absent";
    Resultat r = executer(lancement_);
    EXPECT_FALSE(r.demarre);
    EXPECT_THAT(r.probleme, HasSubstr("No such file"));
}

}  // namespace
}  // namespace harnais
