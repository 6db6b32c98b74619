// The Windows side of the file layer: the system's replace and its backup, a read-only
// file, the lock file, the temporaries of runs that are gone, links, "\r\n" files.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <windows.h>

#include "core_logic/client/client.h"
#include "support/donnees.h"

namespace boutique {
namespace {

class FichiersWindows : public essai::AvecTables {
protected:
    // Loads donnee/client.txt as a session does, then makes the table two known rows.
    void remplir_deux_clients() {
        c_.nb_clients = charger_clients(DossierDonnee("donnee"), c_.num_client, c_.cagnotte,
                                        c_.etat, CAPACITE, releve_);
        base_ = c_;
        c_.num_client[0] = 1, c_.cagnotte[0] = 12.5f, c_.etat[0] = 0;
        c_.num_client[1] = 2, c_.cagnotte[1] = 0, c_.etat[1] = 1;
        c_.nb_clients = 2;
    }
    std::int32_t sauver_clients() const {
        return sauvegarde_clients(DossierDonnee("donnee"), c_.num_client, c_.cagnotte, c_.etat,
                                  c_.nb_clients, base_, releve_);
    }
    static std::wstring large(const std::string& chemin) {
        return std::wstring(chemin.begin(), chemin.end());
    }

    TableClients base_{};
    ReleveChargement releve_{};
};

TEST_F(FichiersWindows, LeRemplacementGardeLAncienneVersionEnBakEtNeLaisseRien) {
    ecrire("donnee/client.txt", "7 1.00 0\n");
    ecrire("donnee/client.txt.bak", "plus ancien\n");
    remplir_deux_clients();
    ASSERT_EQ(sauver_clients(), 0);
    EXPECT_EQ(lire("donnee/client.txt"), "1 12.50 0\n2 0.00 1\n");
    EXPECT_EQ(lire("donnee/client.txt.bak"), "7 1.00 0\n");
    // Neither a temporary nor the lock file stays behind.
    EXPECT_EQ(contenu_donnee(), (std::vector<std::string>{"client.txt", "client.txt.bak"}));
}

TEST_F(FichiersWindows, UnFichierEnLectureSeuleNEstPasRemplace) {
    ecrire("donnee/client.txt", "7 1.00 0\n");
    ASSERT_NE(::SetFileAttributesW(L"donnee\\client.txt", FILE_ATTRIBUTE_READONLY), 0);
    remplir_deux_clients();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_NE(sauver_clients(), 0);
    ::testing::internal::GetCapturedStdout();
    ::testing::internal::GetCapturedStderr();
    ::SetFileAttributesW(L"donnee\\client.txt", FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(lire("donnee/client.txt"), "7 1.00 0\n");
    EXPECT_EQ(contenu_donnee(), (std::vector<std::string>{"client.txt"}));
}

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
    ecrire("donnee/client.txt", "7 1.00 0\n104 1.00 0\n");
    ::CloseHandle(verrou);
    sauvegarde.join();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Une sauvegarde d'un autre terminal est en cours dans donnee : attente de sa fin.\n");
    // 7 was deleted here, 104 added there: the file keeps its own order, then our rows.
    EXPECT_EQ(lire("donnee/client.txt"), "104 1.00 0\n1 12.50 0\n2 0.00 1\n");
}

TEST_F(FichiersWindows, SeulsLesTemporairesDesProcessusDisparusSontSupprimes) {
    ecrire("donnee/client.txt", "7 1.00 0\n");
    // Process ids are multiples of 4 well below this one.
    const std::string mort = "donnee/client.txt.tmp-2147483643-0123456789abcdef";
    const std::string vivant =
        "donnee/client.txt.tmp-" + std::to_string(::GetCurrentProcessId()) + "-0123456789abcdef";
    const std::string autre = "donnee/articles.txt.tmp-2147483643-0123456789abcdef";
    const std::string dossier = "donnee/client.txt.bak.tmp-2147483643-0123456789abcdef";
    for (const std::string& nom : {mort, vivant, autre})
        ecrire(nom, "x");
    ASSERT_NE(::CreateDirectoryW(large(dossier).c_str(), nullptr), 0);
    remplir_deux_clients();
    ASSERT_EQ(sauver_clients(), 0);
    EXPECT_EQ(contenu_donnee(),
              (std::vector<std::string>{"articles.txt.tmp-2147483643-0123456789abcdef",
                                        "client.txt", "client.txt.bak",
                                        "client.txt.bak.tmp-2147483643-0123456789abcdef",
                                        vivant.substr(7)}));
}

TEST_F(FichiersWindows, UnLienNEstPasSuivi) {
    ecrire("cible.txt", "1 5.00 0\n");
    if (::CreateSymbolicLinkW(L"donnee\\client.txt", L"..\\cible.txt", 0) == 0)
        GTEST_SKIP() << "no symbolic link here (error " << ::GetLastError() << ")";
    // Wine says yes and makes nothing; it also shows a POSIX link to a file as the file.
    const DWORD attributs = ::GetFileAttributesW(L"donnee\\client.txt");
    if (attributs == INVALID_FILE_ATTRIBUTES || (attributs & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        GTEST_SKIP() << "no link the system tells apart from a file here";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(
        charger_clients(DossierDonnee("donnee"), c_.num_client, c_.cagnotte, c_.etat, CAPACITE),
        -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Lien symbolique refusé : donnee/client.txt (les liens ne sont pas suivis sous "
              "Windows).\nfopen: Permission denied\n");
}

TEST_F(FichiersWindows, LesFinsDeLigneDeWindowsSeLisentCommeDesBlancs) {
    ecrire("donnee/client.txt", "1 12.50 0\r\n2 0.00 1\r\n");
    ASSERT_EQ(
        charger_clients(DossierDonnee("donnee"), c_.num_client, c_.cagnotte, c_.etat, CAPACITE), 2);
    EXPECT_EQ(c_.num_client[1], 2);
    EXPECT_EQ(c_.etat[1], 1);
}

}  // namespace
}  // namespace boutique
