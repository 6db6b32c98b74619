// The Windows side of the file layer: the system's replace and its backup, a read-only
// file, the lock file, files other programs hold open, the temporaries of runs that are
// gone, links, "\r\n" files, two runs of boutique.exe saving at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <windows.h>
#include <winioctl.h>

#include "core_logic/client/client.h"
#include "support/donnees.h"

namespace boutique {
namespace {

using namespace std::chrono_literals;

// A file named beside this test program, or in a folder above it (boutique.exe).
std::wstring programme_voisin(const wchar_t* nom) {
    wchar_t chemin[MAX_PATH];
    DWORD n = ::GetModuleFileNameW(nullptr, chemin, MAX_PATH);
    std::wstring dossier(chemin, n);
    for (int niveau = 0; niveau < 4; ++niveau) {
        dossier.resize(dossier.find_last_of(L'\\') == std::wstring::npos
                           ? 0
                           : dossier.find_last_of(L'\\'));
        std::wstring candidat = dossier + L"\\" + nom;
        if (::GetFileAttributesW(candidat.c_str()) != INVALID_FILE_ATTRIBUTES)
            return candidat;
    }
    return nom;
}

// Another process, its standard input a pipe that this side closes to end it.
class Processus {
public:
    // sortie and erreur: inheritable handles, or null for none.
    bool lancer(std::wstring ligne, HANDLE sortie, HANDLE erreur,
                SECURITY_ATTRIBUTES* securite = nullptr) {
        SECURITY_ATTRIBUTES heritable{sizeof heritable, nullptr, TRUE};
        HANDLE lecture = nullptr;
        if (::CreatePipe(&lecture, &entree_, &heritable, 0) == 0)
            return false;
        ::SetHandleInformation(entree_, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = lecture;
        si.hStdOutput = sortie;
        si.hStdError = erreur;
        const bool lance = ::CreateProcessW(nullptr, ligne.data(), securite, nullptr, TRUE,
                                            CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi_) != 0;
        ::CloseHandle(lecture);
        return lance;
    }
    // Gives it these bytes, then the end of its input.
    void donner(const std::string& octets) {
        DWORD ecrits = 0;
        ::WriteFile(entree_, octets.data(), static_cast<DWORD>(octets.size()), &ecrits, nullptr);
        ::CloseHandle(entree_);
        entree_ = nullptr;
    }
    // Ends its input and waits for it to exit; its exit code, or -1.
    int finir() {
        if (entree_ != nullptr)
            ::CloseHandle(entree_), entree_ = nullptr;
        if (pi_.hProcess == nullptr)
            return -1;
        if (::WaitForSingleObject(pi_.hProcess, 20000) != WAIT_OBJECT_0)
            ::TerminateProcess(pi_.hProcess, 99);
        DWORD code = 0;
        ::GetExitCodeProcess(pi_.hProcess, &code);
        ::CloseHandle(pi_.hProcess);
        ::CloseHandle(pi_.hThread);
        pi_ = {};
        return static_cast<int>(code);
    }
    DWORD pid() const { return pi_.dwProcessId; }
    ~Processus() { finir(); }

private:
    HANDLE entree_ = nullptr;
    PROCESS_INFORMATION pi_{};
};

// essai_tenir.exe holding a file (or nothing) until libere; tient() once it said so.
class AutreProgramme {
public:
    AutreProgramme(const std::string& mode, const std::string& fichier,
                   SECURITY_ATTRIBUTES* securite = nullptr) {
        SECURITY_ATTRIBUTES heritable{sizeof heritable, nullptr, TRUE};
        HANDLE lecture = nullptr, ecriture = nullptr;
        if (::CreatePipe(&lecture, &ecriture, &heritable, 0) == 0)
            return;
        ::SetHandleInformation(lecture, HANDLE_FLAG_INHERIT, 0);
        std::wstring ligne = L"\"" + programme_voisin(L"essai_tenir.exe") + L"\" " +
                             std::wstring(mode.begin(), mode.end()) + L" " +
                             std::wstring(fichier.begin(), fichier.end());
        const bool lance = processus_.lancer(ligne, ecriture, ::GetStdHandle(STD_ERROR_HANDLE),
                                             securite);
        ::CloseHandle(ecriture);
        char pret[5] = {};
        DWORD lus = 0;
        tient_ = lance && ::ReadFile(lecture, pret, 5, &lus, nullptr) != 0 && lus == 5 &&
                 std::string(pret, 5) == "pret\n";
        ::CloseHandle(lecture);
    }
    bool tient() const { return tient_; }
    DWORD pid() const { return processus_.pid(); }
    void liberer() { processus_.finir(); }

private:
    Processus processus_;
    bool tient_ = false;
};

// A run of boutique.exe in the current folder: its input given at once, its standard
// error kept in a file that can be read while it runs.
class Course {
public:
    Course(const std::string& entree, const wchar_t* journal) : journal_(journal) {
        SECURITY_ATTRIBUTES heritable{sizeof heritable, nullptr, TRUE};
        HANDLE nul = ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &heritable, OPEN_EXISTING, 0, nullptr);
        HANDLE erreur = ::CreateFileW(journal, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      &heritable, CREATE_ALWAYS, 0, nullptr);
        lance_ = processus_.lancer(L"\"" + programme_voisin(L"boutique.exe") + L"\"", nul, erreur);
        ::CloseHandle(nul);
        ::CloseHandle(erreur);
        if (lance_)
            processus_.donner(entree);
    }
    bool lance() const { return lance_; }
    std::string erreur() const {
        std::ifstream f(std::filesystem::path(journal_), std::ios::binary);
        return {std::istreambuf_iterator<char>(f), {}};
    }
    // Whether its standard error shows texte within ten seconds.
    bool attendre(const std::string& texte) const {
        for (int essai = 0; essai < 500; ++essai, std::this_thread::sleep_for(20ms))
            if (erreur().find(texte) != std::string::npos)
                return true;
        return false;
    }
    int finir() { return processus_.finir(); }

private:
    std::wstring journal_;
    Processus processus_;
    bool lance_ = false;
};

class FichiersWindows : public essai::AvecTables {
protected:
    // Loads donnee/client.txt as a session does, then makes the table two known rows.
    void remplir_deux_clients() {
        c_.nb_clients = charger_clients(c_.num_client, c_.cagnotte, c_.etat, CAPACITE, releve_);
        base_ = c_;
        c_.num_client[0] = 1, c_.cagnotte[0] = 12.5f, c_.etat[0] = 0;
        c_.num_client[1] = 2, c_.cagnotte[1] = 0, c_.etat[1] = 1;
        c_.nb_clients = 2;
    }
    std::int32_t sauver_clients() const {
        return sauvegarde_clients(c_.num_client, c_.cagnotte, c_.etat, c_.nb_clients, base_,
                                  releve_);
    }
    static std::wstring large(const std::string& chemin) {
        return std::wstring(chemin.begin(), chemin.end());
    }
    // The save of remplir_deux_clients's rows, started in a thread that join() waits for.
    void demarrer_sauvegarde() {
        fini_ = false;
        sauvegarde_ = std::thread([this] {
            resultat_ = sauver_clients();
            fini_ = true;
        });
    }
    std::int32_t attendre_sauvegarde() {
        sauvegarde_.join();
        return resultat_;
    }

    std::thread sauvegarde_;
    std::atomic<bool> fini_ = false;
    std::atomic<std::int32_t> resultat_ = -1;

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

// Refused at once, never after the retries meant for a file someone holds for a moment.
TEST_F(FichiersWindows, UnFichierEnLectureSeuleNEstPasRemplace) {
    ecrire("donnee/client.txt", "7 1.00 0\n");
    ASSERT_NE(::SetFileAttributesW(L"donnee\\client.txt", FILE_ATTRIBUTE_READONLY), 0);
    remplir_deux_clients();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const auto debut = std::chrono::steady_clock::now();
    EXPECT_NE(sauver_clients(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - debut, 300ms);
    ::testing::internal::GetCapturedStdout();
    const std::string erreur = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(erreur.substr(0, erreur.find('\n') + 1), "fopen: Permission denied\n");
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
    EXPECT_FALSE(fini_);
    EXPECT_EQ(lire("donnee/client.txt"), "7 1.00 0\n");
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

// A process this user may not open (a system process, another user's) is alive: its
// temporary stays. Here, one whose security lets nobody open it.
TEST_F(FichiersWindows, LeTemporaireDUnProcessusQuOnNePeutOuvrirReste) {
    SECURITY_DESCRIPTOR personne{};
    ACL vide{};
    ASSERT_NE(::InitializeSecurityDescriptor(&personne, SECURITY_DESCRIPTOR_REVISION), 0);
    ASSERT_NE(::InitializeAcl(&vide, sizeof vide, ACL_REVISION), 0);
    ASSERT_NE(::SetSecurityDescriptorDacl(&personne, TRUE, &vide, FALSE), 0);
    SECURITY_ATTRIBUTES securite{sizeof securite, &personne, FALSE};
    AutreProgramme ferme("attendre", "", &securite);
    ASSERT_TRUE(ferme.tient());
    HANDLE h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, ferme.pid());
    if (h != nullptr) {
        ::CloseHandle(h);
        GTEST_SKIP() << "this user may open every process (a privilege overrides its security)";
    }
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
    if (::CreateSymbolicLinkW(L"donnee\\client.txt", L"..\\cible.txt", 0) == 0)
        GTEST_SKIP() << "no symbolic link here (error " << ::GetLastError()
                     << "): kept for a real Windows machine";
    // Wine says yes and makes nothing; it also shows a POSIX link to a file as the file.
    const DWORD attributs = ::GetFileAttributesW(L"donnee\\client.txt");
    if (attributs == INVALID_FILE_ATTRIBUTES || (attributs & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        GTEST_SKIP() << "no link the system tells apart from a file here (wine says it made "
                        "one): kept for a real Windows machine";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(charger_clients(c_.num_client, c_.cagnotte, c_.etat, CAPACITE), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Lien symbolique refusé : donnee/client.txt (les liens ne sont pas suivis sous "
              "Windows).\nfopen: Permission denied\n");
}

// Makes the empty folder lien a junction to the folder cible (an absolute path).
bool faire_jonction(const wchar_t* lien, const std::wstring& cible) {
    HANDLE h = ::CreateFileW(lien, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const std::wstring nt = L"\\??\\" + cible;
    const WORD octets_nt = static_cast<WORD>(nt.size() * sizeof(wchar_t));
    const WORD octets_vu = static_cast<WORD>(cible.size() * sizeof(wchar_t));
    struct {
        DWORD etiquette;
        WORD longueur, reserve, debut_nt, longueur_nt, debut_vu, longueur_vu;
        wchar_t chemins[2 * MAX_PATH + 8];
    } donnees{};
    donnees.etiquette = IO_REPARSE_TAG_MOUNT_POINT;
    std::memcpy(donnees.chemins, nt.data(), octets_nt);
    std::memcpy(reinterpret_cast<char*>(donnees.chemins) + octets_nt + 2, cible.data(), octets_vu);
    donnees.longueur_nt = octets_nt;
    donnees.debut_vu = static_cast<WORD>(octets_nt + 2);
    donnees.longueur_vu = octets_vu;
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
    std::filesystem::remove("donnee");
    std::filesystem::create_directory("donnee");
    if (!faire_jonction(L"donnee", std::filesystem::absolute("ailleurs").wstring()))
        GTEST_SKIP() << "no junction can be made here (error " << ::GetLastError()
                     << "; wine makes none): kept for a real Windows machine";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(charger_clients(c_.num_client, c_.cagnotte, c_.etat, CAPACITE), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Lien symbolique refusé : donnee (les liens ne sont pas suivis sous Windows).\n"
              "fopen: Permission denied\n");
    ::RemoveDirectoryW(L"donnee");  // the junction only, never what it leads to
}

TEST_F(FichiersWindows, LesFinsDeLigneDeWindowsSeLisentCommeDesBlancs) {
    ecrire("donnee/client.txt", "1 12.50 0\r\n2 0.00 1\r\n");
    ASSERT_EQ(charger_clients(c_.num_client, c_.cagnotte, c_.etat, CAPACITE), 2);
    EXPECT_EQ(c_.num_client[1], 2);
    EXPECT_EQ(c_.etat[1], 1);
}

}  // namespace
}  // namespace boutique
