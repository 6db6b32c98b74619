// Windows saves that wait: for another run's lock, for a file another program holds open
// (the data file, its backup, the lock file itself), and two runs of boutique.exe saving
// at once; never an endless wait for what is nobody's save.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>
#include <windows.h>

#include "support/fichiers_windows.h"

namespace boutique {
namespace {

using namespace std::chrono_literals;
using essai::AutreProgramme;
using essai::FichiersWindows;
using essai::Course;

// Another run's save holds the lock file: this one waits, says so once, then reads the file
// again and keeps what that save wrote meanwhile.
TEST_F(FichiersWindows, LaSauvegardeAttendLeFichierDeVerrou) {
    ecrire("donnee/client.txt", "7 1.00 0\n");
    HANDLE verrou = ::CreateFileW(L"donnee\\boutique.verrou", GENERIC_READ | GENERIC_WRITE | DELETE,
                                  0, nullptr, OPEN_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(verrou, INVALID_HANDLE_VALUE);
    remplir_deux_clients();
    std::atomic<bool> fini = false;
    ::testing::internal::CaptureStderr();
    std::thread sauvegarde([&] {
        EXPECT_EQ(sauver_clients(), 0);
        fini = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_FALSE(fini);
    EXPECT_EQ(lire("donnee/client.txt"), "7 1.00 0\n");
    // The folder stays where the save found it while the save waits.
    EXPECT_EQ(::MoveFileW(L"donnee", L"ailleurs"), 0);
    EXPECT_EQ(::GetFileAttributesW(L"ailleurs"), INVALID_FILE_ATTRIBUTES);
    ecrire("donnee/client.txt", "7 1.00 0\n104 1.00 0\n");
    ::CloseHandle(verrou);
    sauvegarde.join();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Une sauvegarde d'un autre terminal est en cours dans donnee : attente de sa fin.\n");
    // 7 was deleted here, 104 added there: the file keeps its own order, then our rows.
    EXPECT_EQ(lire("donnee/client.txt"), "104 1.00 0\n1 12.50 0\n2 0.00 1\n");
}

struct FichierTenu {
    const char* nom;
    const char* tenu;        // the file the other program holds open
    int duree_ms;            // how long it holds it while the save runs
    const char* annonce;     // what the save then says on standard error
};

class FichierTenuParUnAutre : public FichiersWindows,
                              public ::testing::WithParamInterface<FichierTenu> {};

// A spreadsheet showing the file (or its backup) keeps it from being replaced: the save
// waits for it, silent for a moment, saying so after a second, and completes once it
// is let go.
TEST_P(FichierTenuParUnAutre, LaSauvegardeAttendPuisSeFait) {
    const FichierTenu& cas = GetParam();
    ecrire("donnee/client.txt", "7 1.00 0\n");
    ecrire("donnee/client.txt.bak", "plus ancien\n");
    remplir_deux_clients();
    AutreProgramme tableur("ouvert", cas.tenu);
    ASSERT_TRUE(tableur.tient());
    ::testing::internal::CaptureStderr();
    demarrer_sauvegarde();
    std::this_thread::sleep_for(std::chrono::milliseconds(cas.duree_ms));
    // Not read meanwhile: each retried replace holds the file for an instant.
    EXPECT_FALSE(fini_);
    tableur.liberer();
    EXPECT_EQ(attendre_sauvegarde(), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), cas.annonce);
    EXPECT_EQ(lire("donnee/client.txt"), "1 12.50 0\n2 0.00 1\n");
    EXPECT_EQ(lire("donnee/client.txt.bak"), "7 1.00 0\n");
    EXPECT_EQ(contenu_donnee(), (std::vector<std::string>{"client.txt", "client.txt.bak"}));
}

INSTANTIATE_TEST_SUITE_P(
    , FichierTenuParUnAutre,
    ::testing::Values(
        FichierTenu{"un_instant", "donnee\\client.txt", 100, ""},
        FichierTenu{"longtemps", "donnee\\client.txt", 1500,
                    "donnee/client.txt est ouvert par un autre programme : attente de sa "
                    "fermeture.\n"},
        FichierTenu{"sa_sauvegarde", "donnee\\client.txt.bak", 1500,
                    "donnee/client.txt.bak est ouvert par un autre programme : attente de sa "
                    "fermeture.\n"}),
    [](const auto& info) { return std::string(info.param.nom); });

// A lock file that cannot be opened, although it is there, is another program's doing: the
// save waits for it and never goes on without the lock. Marked for deletion while an
// indexer still holds it, Windows refuses it as denied; wine shows it as shared.
TEST_F(FichiersWindows, UnVerrouEnAttenteDEffacementEstAttendu) {
    ecrire("donnee/client.txt", "7 1.00 0\n");
    remplir_deux_clients();
    AutreProgramme indexeur("effacement", "donnee\\boutique.verrou");
    ASSERT_TRUE(indexeur.tient());
    ::testing::internal::CaptureStderr();
    demarrer_sauvegarde();
    std::this_thread::sleep_for(1500ms);
    EXPECT_FALSE(fini_);
    EXPECT_EQ(lire("donnee/client.txt"), "7 1.00 0\n");
    indexeur.liberer();
    EXPECT_EQ(attendre_sauvegarde(), 0);
    const std::string erreur = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(erreur ==
                    "donnee/boutique.verrou est ouvert par un autre programme : attente de sa "
                    "fermeture.\n" ||
                erreur ==
                    "Une sauvegarde d'un autre terminal est en cours dans donnee : attente de "
                    "sa fin.\n")
        << erreur;
    EXPECT_EQ(lire("donnee/client.txt"), "1 12.50 0\n2 0.00 1\n");
    EXPECT_EQ(contenu_donnee(), (std::vector<std::string>{"client.txt", "client.txt.bak"}));
}

// The refusal Windows gives a lock file on its way out (deleted by the last run, still held
// by an indexer), made here by the read-only bit: the save waits, naming the file, and
// never goes on without the lock. Before, it gave up after 200 ms and saved unguarded.
TEST_F(FichiersWindows, UnVerrouQuiNePeutSOuvrirEstAttendu) {
    ecrire("donnee/client.txt", "7 1.00 0\n");
    ecrire("donnee/boutique.verrou", "");
    ASSERT_NE(::SetFileAttributesW(L"donnee\\boutique.verrou", FILE_ATTRIBUTE_READONLY), 0);
    HANDLE essai = ::CreateFileW(L"donnee\\boutique.verrou", GENERIC_WRITE, 0, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    if (essai != INVALID_HANDLE_VALUE) {
        ::CloseHandle(essai);
        ::SetFileAttributesW(L"donnee\\boutique.verrou", FILE_ATTRIBUTE_NORMAL);
        GTEST_SKIP() << "the read-only bit refuses nothing to this user (root under wine): "
                        "sous_wine.sh runs this again as an ordinary user";
    }
    remplir_deux_clients();
    ::testing::internal::CaptureStderr();
    demarrer_sauvegarde();
    std::this_thread::sleep_for(1500ms);
    EXPECT_FALSE(fini_);
    EXPECT_EQ(lire("donnee/client.txt"), "7 1.00 0\n");
    ::SetFileAttributesW(L"donnee\\boutique.verrou", FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(attendre_sauvegarde(), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "donnee/boutique.verrou est ouvert par un autre programme : attente de sa "
              "fermeture.\n");
    EXPECT_EQ(lire("donnee/client.txt"), "1 12.50 0\n2 0.00 1\n");
    EXPECT_EQ(contenu_donnee(), (std::vector<std::string>{"client.txt", "client.txt.bak"}));
}

// A folder named as the lock file is nobody's save: the folder cannot be locked, which the
// save says, and it goes on rather than wait for ever.
TEST_F(FichiersWindows, UnDossierAuNomDuVerrouNeFaitPasAttendre) {
    ecrire("donnee/client.txt", "7 1.00 0\n");
    std::filesystem::create_directory("donnee/boutique.verrou");
    remplir_deux_clients();
    ::testing::internal::CaptureStderr();
    demarrer_sauvegarde();
    EXPECT_EQ(attendre_sauvegarde(), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Impossible de verrouiller donnee (Permission denied) : la sauvegarde se fait sans "
              "verrou.\n");
    EXPECT_EQ(lire("donnee/client.txt"), "1 12.50 0\n2 0.00 1\n");
}

TEST_F(FichiersWindows, UnBakEnLectureSeuleEstRemplaceQuandMeme) {
    ecrire("donnee/client.txt", "7 1.00 0\n");
    ecrire("donnee/client.txt.bak", "plus ancien\n");
    ASSERT_NE(::SetFileAttributesW(L"donnee\\client.txt.bak", FILE_ATTRIBUTE_READONLY), 0);
    remplir_deux_clients();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(sauver_clients(), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(lire("donnee/client.txt"), "1 12.50 0\n2 0.00 1\n");
    EXPECT_EQ(lire("donnee/client.txt.bak"), "7 1.00 0\n");
}

// Two tills checking out at once on one donnee\: the first saves while a spreadsheet
// holds client.txt, and holds the lock meanwhile; the second waits for that lock, then
// reads the file again and keeps the first one's pot.
TEST_F(FichiersWindows, DeuxCoursesSauventLUneApresLAutre) {
    ecrire("donnee/articles.txt", essai::ARTICLES_CANONIQUES);
    ecrire("donnee/client.txt", "101 0.00 0\n102 0.00 0\n");
    AutreProgramme tableur("ouvert", "donnee\\client.txt");
    ASSERT_TRUE(tableur.tient());
    Course premiere("2\n101 1 1000 100 100\n3 1001\n1\n9\n", L"erreur-1.txt");
    ASSERT_TRUE(premiere.lance());
    ASSERT_TRUE(premiere.attendre("donnee/client.txt est ouvert par un autre programme"))
        << premiere.erreur();
    Course seconde("2\n102 1 1000 100 100\n3 1002\n2\n9\n", L"erreur-2.txt");
    ASSERT_TRUE(seconde.lance());
    EXPECT_TRUE(seconde.attendre(
        "Une sauvegarde d'un autre terminal est en cours dans donnee : attente de sa fin.\n"))
        << seconde.erreur();
    tableur.liberer();
    EXPECT_EQ(premiere.finir(), 0);
    EXPECT_EQ(seconde.finir(), 0);
    EXPECT_EQ(lire("donnee/client.txt"), "101 0.40 0\n102 0.10 0\n");
    EXPECT_EQ(premiere.erreur(),
              "donnee/client.txt est ouvert par un autre programme : attente de sa fermeture.\n");
    EXPECT_EQ(seconde.erreur(),
              "Une sauvegarde d'un autre terminal est en cours dans donnee : attente de sa fin.\n");
}

}  // namespace
}  // namespace boutique
