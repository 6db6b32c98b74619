// The Windows side of the file layer: the system's replace and its backup, a read-only
// file, the temporaries of runs that are gone, links, "\r\n" files.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <windows.h>
#include <winioctl.h>

#include "core_logic/erreurs/description.h"
#include "core_logic/systeme/systeme_windows.h"
#include "support/fichiers_windows.h"

namespace boutique {
namespace {

using namespace std::chrono_literals;
using essai::AutreProgramme;
using essai::FichiersWindows;

// The save replaces an older .bak instead of piling up backups: "plus ancien" is lost, and the
// version that was current until the save takes its place.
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

// Only the backup refused (a folder of its name): the file still gets the session's rows,
// the folder stays, and the user learns that the backup keeps an older version.
TEST_F(FichiersWindows, UnBakQuiNePeutEtreRemplaceNEmpechePasLaSauvegarde) {
    ecrire("donnee/client.txt", "7 1.00 0\n");
    ASSERT_TRUE(std::filesystem::create_directory("donnee/client.txt.bak"));
    ecrire("donnee/client.txt.bak/dedans", "garde\n");
    remplir_deux_clients();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const std::int32_t sauve = sauver_clients();
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "donnee/client.txt est enregistré, mais donnee/client.txt.bak n'a pas pu être "
              "remplacé (Permission denied) : il garde une version plus ancienne.\n");
    EXPECT_EQ(sauve, SAUVEGARDE_PARTIELLE);
    EXPECT_EQ(lire("donnee/client.txt"), "1 12.50 0\n2 0.00 1\n");
    EXPECT_EQ(lire("donnee/client.txt.bak/dedans"), "garde\n");
    EXPECT_EQ(contenu_donnee(), (std::vector<std::string>{"client.txt", "client.txt.bak"}));
}

// Refused at once, never after the retries meant for a file someone holds for a moment.
TEST_F(FichiersWindows, UnFichierEnLectureSeuleNEstPasRemplace) {
    ecrire("donnee/client.txt", "7 1.00 0\n");
    // Only the attribute blocks the save. It has to be cleared again once the error is checked.
    ASSERT_NE(::SetFileAttributesW(L"donnee\\client.txt", FILE_ATTRIBUTE_READONLY), 0);
    remplir_deux_clients();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const auto debut = std::chrono::steady_clock::now();
    EXPECT_NE(sauver_clients(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - debut, 300ms);
    ::testing::internal::GetCapturedStdout();
    const std::string erreur = ::testing::internal::GetCapturedStderr();
    // Only the first line of the error output is compared, newline included. If there is no
    // newline, find gives npos, npos + 1 wraps to 0, and the empty string fails the comparison.
    EXPECT_EQ(erreur.substr(0, erreur.find('\n') + 1), "fopen: Permission denied\n");
    ::SetFileAttributesW(L"donnee\\client.txt", FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(lire("donnee/client.txt"), "7 1.00 0\n");
    // The refusal comes without side effects: no backup made, no temporary left.
    EXPECT_EQ(contenu_donnee(), (std::vector<std::string>{"client.txt"}));
}

// Windows refuses to replace a read-only backup (wine does it all the same): the save lifts
// the bit first, and puts it back only when it lifted it and the replace then failed. Not
// among the cases run again as an ordinary user: wine lets no such user open a read-only
// file to change its attributes, where Windows does.
class BakEnLectureSeule : public FichiersWindows {};

TEST_F(BakEnLectureSeule, NEmpechePasLaSauvegarde) {
    struct Cas {
        const char* nom;
        DWORD avant;
        bool lecture_seule;
        bool change;
        DWORD apres;
    };
    constexpr Cas cas[] = {
        {"mis en lecture seule à la main : levé", FILE_ATTRIBUTE_READONLY, false, true, 0},
        {"ordinaire : rien à remettre", FILE_ATTRIBUTE_NORMAL, false, false, 0},
        {"remis après un remplacement échoué", FILE_ATTRIBUTE_NORMAL, true, true,
         FILE_ATTRIBUTE_READONLY},
        {"déjà en lecture seule", FILE_ATTRIBUTE_READONLY, true, false, FILE_ATTRIBUTE_READONLY},
    };
    const wchar_t* bak = L"donnee\\client.txt.bak";
    for (const Cas& c : cas) {
        ecrire("donnee/client.txt.bak", "plus ancien\n");
        ASSERT_NE(::SetFileAttributesW(bak, c.avant), 0) << c.nom;
        EXPECT_EQ(systeme_windows::changer_lecture_seule(bak, c.lecture_seule), c.change) << c.nom;
        EXPECT_EQ(::GetFileAttributesW(bak) & FILE_ATTRIBUTE_READONLY, c.apres) << c.nom;
        ::SetFileAttributesW(bak, FILE_ATTRIBUTE_NORMAL);
    }
    EXPECT_FALSE(systeme_windows::changer_lecture_seule(L"donnee\\absent.bak", false));

    // The whole save, which only a real Windows machine would refuse without the step.
    ecrire("donnee/client.txt", "7 1.00 0\n");
    ASSERT_NE(::SetFileAttributesW(bak, FILE_ATTRIBUTE_READONLY), 0);
    remplir_deux_clients();
    EXPECT_EQ(sauver_clients(), 0);
    ::SetFileAttributesW(bak, FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(lire("donnee/client.txt"), "1 12.50 0\n2 0.00 1\n");
    EXPECT_EQ(lire("donnee/client.txt.bak"), "7 1.00 0\n");
}

// Both codes the system gives for a full disk read as on Linux (the "fopen" line and the
// failure line word the same number), never as an input/output error.
TEST(ErreursWindows, UnDisquePleinSeDitCommeSurLinux) {
    for (DWORD code : {ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL})
        EXPECT_STREQ(description_erreur(systeme_windows::numero_de(code)),
                     "No space left on device")
            << code;
}

TEST_F(FichiersWindows, SeulsLesTemporairesDesProcessusDisparusSontSupprimes) {
    ecrire("donnee/client.txt", "7 1.00 0\n");
    // Process ids are multiples of 4 well below this one.
    const std::string mort = "donnee/client.txt.tmp-2147483643-0123456789abcdef";
    // This test's own process id is certain to belong to a running process, so this temporary must
    // survive the save.
    const std::string vivant =
        "donnee/client.txt.tmp-" + std::to_string(::GetCurrentProcessId()) + "-0123456789abcdef";
    // The number belongs to no process, but the temporary is that of another table: saving the
    // clients must leave it alone.
    const std::string autre = "donnee/articles.txt.tmp-2147483643-0123456789abcdef";
    // Named like a temporary of a vanished run, but created below as a folder, which the save must
    // not remove.
    const std::string dossier = "donnee/client.txt.bak.tmp-2147483643-0123456789abcdef";
    for (const std::string& nom : {mort, vivant, autre})
        ecrire(nom, "x");
    ASSERT_NE(::CreateDirectoryW(large(dossier).c_str(), nullptr), 0);
    remplir_deux_clients();
    ASSERT_EQ(sauver_clients(), 0);
    // Only mort is gone. The comparison depends on order, and substr(7) drops the seven characters
    // of "donnee/" because the listing holds bare names.
    EXPECT_EQ(contenu_donnee(),
              (std::vector<std::string>{"articles.txt.tmp-2147483643-0123456789abcdef",
                                        "client.txt", "client.txt.bak",
                                        "client.txt.bak.tmp-2147483643-0123456789abcdef",
                                        vivant.substr(7)}));
}

// A process this user may not open (a system process, another user's) is alive: its
// temporary stays. Here, one whose security lets nobody open it.
TEST_F(FichiersWindows, LeTemporaireDUnProcessusQuOnNePeutOuvrirReste) {
    SECURITY_DESCRIPTOR personne{};
    // A list with no entries grants nothing to anyone, whereas a null list would grant everything
    // to everyone. With no entry to hold, the size of the header is enough.
    ACL vide{};
    ASSERT_NE(::InitializeSecurityDescriptor(&personne, SECURITY_DESCRIPTOR_REVISION), 0);
    ASSERT_NE(::InitializeAcl(&vide, sizeof vide, ACL_REVISION), 0);
    ASSERT_NE(::SetSecurityDescriptorDacl(&personne, TRUE, &vide, FALSE), 0);
    SECURITY_ATTRIBUTES securite{sizeof securite, &personne, FALSE};
    AutreProgramme ferme("attendre", "", &securite);
    ASSERT_TRUE(ferme.tient());
    // Asks for very limited access, to find out whether the refusal really holds for this user
    // before testing what the save does with it.
    HANDLE h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, ferme.pid());
    if (h != nullptr) {
        ::CloseHandle(h);
        GTEST_SKIP() << "this user may open every process (a privilege overrides its security)";
    }
    // Read straight after OpenProcess, before another call can change it. Access denied proves
    // that the process exists; an id that matches no process gives a different error.
    ASSERT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    ecrire("donnee/client.txt", "7 1.00 0\n");
    const std::string temporaire =
        "client.txt.tmp-" + std::to_string(ferme.pid()) + "-0123456789abcdef";
    ecrire("donnee/" + temporaire, "x");
    remplir_deux_clients();
    ASSERT_EQ(sauver_clients(), 0);
    EXPECT_EQ(contenu_donnee(),
              (std::vector<std::string>{"client.txt", "client.txt.bak", temporaire}));
}

TEST_F(FichiersWindows, UnLienNEstPasSuivi) {
    ecrire("cible.txt", "1 5.00 0\n");
    // A relative target is resolved from the link's own folder, hence the "..\\" to reach
    // cible.txt beside donnee.
    if (::CreateSymbolicLinkW(L"donnee\\client.txt", L"..\\cible.txt", 0) == 0)
        GTEST_SKIP() << "no symbolic link here (error " << ::GetLastError()
                     << "): kept for a real Windows machine";
    // Wine says yes and makes nothing; it also shows a POSIX link to a file as the file.
    const DWORD attributs = ::GetFileAttributesW(L"donnee\\client.txt");
    if (attributs == INVALID_FILE_ATTRIBUTES || (attributs & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        GTEST_SKIP() << "no link the system tells apart from a file here (wine says it made "
                        "one): kept for a real Windows machine";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(
        charger_clients(DossierDonnee("donnee"), c_.num_client, c_.cagnotte, c_.etat, CAPACITE),
        -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Lien symbolique refusé : donnee/client.txt (les liens ne sont pas suivis sous "
              "Windows).\nfopen: Permission denied\n");
}

// Makes the empty folder lien a junction to the folder cible (an absolute path).
bool faire_jonction(const wchar_t* lien, const std::wstring& cible) {
    // Backup semantics are required to open a folder at all, and the reparse flag opens the folder
    // itself rather than anything it may lead to.
    HANDLE h = ::CreateFileW(lien, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const std::wstring nt = L"\\??\\" + cible;
    const WORD octets_nt = static_cast<WORD>(nt.size() * sizeof(wchar_t));
    const WORD octets_vu = static_cast<WORD>(cible.size() * sizeof(wchar_t));
    // Laid out as the system expects for a mount point: 8 bytes of header, four WORDs, then both
    // paths. Offsets and lengths count bytes, not characters. The paths and their terminators fit
    // as long as cible has at most 261 characters.
    struct {
        DWORD etiquette;
        WORD longueur, reserve, debut_nt, longueur_nt, debut_vu, longueur_vu;
        wchar_t chemins[2 * MAX_PATH + 8];
    } donnees{};
    donnees.etiquette = IO_REPARSE_TAG_MOUNT_POINT;
    std::memcpy(donnees.chemins, nt.data(), octets_nt);
    // The 2 bytes skipped stay zero from the initialisation and terminate the first path.
    std::memcpy(reinterpret_cast<char*>(donnees.chemins) + octets_nt + 2, cible.data(), octets_vu);
    donnees.longueur_nt = octets_nt;
    donnees.debut_vu = static_cast<WORD>(octets_nt + 2);
    donnees.longueur_vu = octets_vu;
    // Counts what follows the header: the four WORDs (8 bytes), then each path with its
    // terminator. For "C:\a", 8 + 16 + 2 + 8 + 2 = 36, and the call is given 44 with the header.
    donnees.longueur = static_cast<WORD>(8 + octets_nt + 2 + octets_vu + 2);
    DWORD rendu = 0;
    const bool fait = ::DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, &donnees,
                                        8 + donnees.longueur, nullptr, 0, &rendu, nullptr) != 0;
    ::CloseHandle(h);
    return fait;
}

// donnee itself a junction to a folder elsewhere: refused as any link, nothing read there.
TEST_F(FichiersWindows, UneJonctionNEstPasSuivie) {
    std::filesystem::create_directory("ailleurs");
    ecrire("ailleurs/client.txt", "1 5.00 0\n");
    // A folder can become a junction only while empty; remove throws if donnee still holds
    // something.
    std::filesystem::remove("donnee");
    std::filesystem::create_directory("donnee");
    // A junction stores a full path, so the relative name is made absolute first.
    if (!faire_jonction(L"donnee", std::filesystem::absolute("ailleurs").wstring()))
        GTEST_SKIP() << "no junction can be made here (error " << ::GetLastError()
                     << "; wine makes none): kept for a real Windows machine";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(
        charger_clients(DossierDonnee("donnee"), c_.num_client, c_.cagnotte, c_.etat, CAPACITE),
        -1);
    // The message names donnee, not donnee/client.txt: the link is found in the folder part of the
    // path.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Lien symbolique refusé : donnee (les liens ne sont pas suivis sous Windows).\n"
              "fopen: Permission denied\n");
    ::RemoveDirectoryW(L"donnee");  // the junction only, never what it leads to
}

TEST_F(FichiersWindows, LesFinsDeLigneDeWindowsSeLisentCommeDesBlancs) {
    ecrire("donnee/client.txt", "1 12.50 0\r\n2 0.00 1\r\n");
    ASSERT_EQ(
        charger_clients(DossierDonnee("donnee"), c_.num_client, c_.cagnotte, c_.etat, CAPACITE), 2);
    // The second row shows that the "\r" ending the first did not disturb what follows, and its
    // etat is itself followed by one.
    EXPECT_EQ(c_.num_client[1], 2);
    EXPECT_EQ(c_.etat[1], 1);
}

}  // namespace
}  // namespace boutique
