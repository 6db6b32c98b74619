// Sessions side by side on one donnee/: whatever order they load and save in, each save
// keeps what the other saved meanwhile.
#include <gtest/gtest.h>

#include "terminal.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view MENU = "Vous choisissez: ";
constexpr std::string_view FIN = "Au revoir !\n";

// One run of the program in dossier: standard input from a pipe the test writes to,
// standard output and error merged into a pipe it reads.
class Course {
public:
    explicit Course(const fs::path& dossier) {
        int entree[2], sortie[2];
        if (::pipe2(entree, O_CLOEXEC) != 0 || ::pipe2(sortie, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe2";
            return;
        }
        // The sanitizers' settings must reach the program in the sanitized build.
        std::vector<std::string> env{"PATH=/usr/bin:/bin"};
        for (const char* nom : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char* valeur = std::getenv(nom))
                env.push_back(std::string(nom) + "=" + valeur);
        std::vector<char*> envp;
        for (auto& v : env)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        char programme[] = BOUTIQUE_PTY_PROGRAMME;
        char* argv[] = {programme, nullptr};
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(entree[0], 0);
            ::dup2(sortie[1], 1);
            ::dup2(sortie[1], 2);
            if (::chdir(dossier.c_str()) == 0)
                ::execve(programme, argv, envp.data());
            ::_exit(127);
        }
        ::close(entree[0]);
        ::close(sortie[1]);
        entree_ = entree[1];
        sortie_ = sortie[0];
        EXPECT_GT(pid_, 0);
    }

    ~Course() {
        if (entree_ >= 0)
            ::close(entree_);
        if (pid_ > 0 && !termine_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(sortie_);
    }
    Course(const Course&) = delete;
    Course& operator=(const Course&) = delete;

    // Types touches, then waits until texte shows after what was seen so far.
    void dire(std::string_view touches, std::string_view texte = MENU) {
        boutique::essai::taper_touches(entree_, touches);
        boutique::essai::attendre_texte(sortie_, ecran_, curseur_, texte);
    }

    // Ends the input and checks that the run ended well.
    void terminer() {
        ::close(entree_);
        entree_ = -1;
        int statut = 0;
        ASSERT_EQ(::waitpid(pid_, &statut, 0), pid_);
        termine_ = true;
        EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << ecran_;
        char tampon[4096];
        ssize_t n;
        while ((n = ::read(sortie_, tampon, sizeof tampon)) > 0)
            ecran_.append(tampon, static_cast<std::size_t>(n));
        for (const char* motif : {"Sanitizer", "runtime error:", "fopen", "Problème"})
            EXPECT_EQ(ecran_.find(motif), std::string::npos) << motif << " in:\n" << ecran_;
    }

private:
    pid_t pid_ = -1;
    int entree_ = -1;
    int sortie_ = -1;
    bool termine_ = false;
    std::string ecran_;
    std::size_t curseur_ = 0;
};

constexpr const char* CLIENTS = "101 12.50 0\n102 0.00 0\n103 4.75 1\n";
constexpr const char* ARTICLES =
    "\t 1007\t  4.60\t 5.50\t 12.45\n"
    "\t 1011\t  12.00\t 22.00\t 34.90\n";

class Concurrence : public ::testing::Test {
protected:
    void SetUp() override {
        // A run that ends early must fail the test, not kill it on the next write.
        std::signal(SIGPIPE, SIG_IGN);
        char modele[] = "/tmp/boutique-concurrence-XXXXXX";
        ASSERT_NE(::mkdtemp(modele), nullptr);
        dossier_ = modele;
        fs::create_directory(dossier_ / "donnee");
        ecrire("client.txt", CLIENTS);
        ecrire("articles.txt", ARTICLES);
        ecrire("mdp.txt", "erxwltxh 3");  // "boutique"
    }
    void TearDown() override { fs::remove_all(dossier_); }

    void ecrire(const char* nom, const std::string& contenu) {
        std::ofstream(dossier_ / "donnee" / nom, std::ios::binary) << contenu;
    }
    std::string lire(const char* nom) {
        std::ifstream f(dossier_ / "donnee" / nom, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), {}};
    }

    // A customer of card 101 at the menu, tables loaded.
    void client_au_menu(Course& c) { c.dire("2\n101\n0\n100\n50\n"); }
    // The manager at the menu, tables loaded.
    void responsable_au_menu(Course& r) { r.dire("1\nboutique\n"); }
    // Registers 106, deletes 102, suspends the card of 101, then quits.
    void responsable_travaille(Course& r) {
        r.dire("8\n106\n");
        r.dire("10\n102\n0\n");
        r.dire("9\n101\n0\n");
        r.dire("12\n", FIN);
    }

    fs::path dossier_;
};

// What both sessions did: 101 credited 2.49 (two of 1007) and suspended, 102 deleted,
// 106 registered.
constexpr const char* APRES_LES_DEUX = "101 14.99 1\n103 4.75 1\n106 0.00 0\n";

TEST_F(Concurrence, ClientPuisResponsable) {
    Course client(dossier_);
    client_au_menu(client);
    Course responsable(dossier_);
    responsable_au_menu(responsable);
    responsable_travaille(responsable);
    responsable.terminer();
    client.dire("3\n1007\n2\n");
    client.dire("9\n", FIN);
    client.terminer();
    EXPECT_EQ(lire("client.txt"), APRES_LES_DEUX);
    EXPECT_EQ(lire("articles.txt"), ARTICLES);
}

TEST_F(Concurrence, ResponsablePuisClient) {
    Course responsable(dossier_);
    responsable_au_menu(responsable);
    Course client(dossier_);
    client_au_menu(client);
    client.dire("3\n1007\n2\n");
    client.dire("9\n", FIN);
    client.terminer();
    EXPECT_EQ(lire("client.txt"), "101 14.99 0\n102 0.00 0\n103 4.75 1\n");
    responsable_travaille(responsable);
    responsable.terminer();
    EXPECT_EQ(lire("client.txt"), APRES_LES_DEUX);
    // The .bak is the version this save replaced: the customer's.
    EXPECT_EQ(lire("client.txt.bak"), "101 14.99 0\n102 0.00 0\n103 4.75 1\n");
}

// Two customers on one card: both credits stay (2.49 and 3.49 on 12.50).
TEST_F(Concurrence, DeuxClientsSurUneCarte) {
    Course premier(dossier_);
    client_au_menu(premier);
    Course second(dossier_);
    client_au_menu(second);
    premier.dire("3\n1007\n2\n");
    second.dire("3\n1011\n1\n");
    premier.dire("9\n", FIN);
    premier.terminer();
    second.dire("9\n", FIN);
    second.terminer();
    EXPECT_EQ(lire("client.txt"), "101 18.48 0\n102 0.00 0\n103 4.75 1\n");
}

// One manager deletes an article and the other adds one: both changes hold.
TEST_F(Concurrence, DeuxResponsables) {
    Course premier(dossier_);
    responsable_au_menu(premier);
    Course second(dossier_);
    responsable_au_menu(second);
    premier.dire("6\n1007\n");
    second.dire("5\n2001\n1.5\n2.25\n3.999\n");
    premier.dire("12\n", FIN);
    premier.terminer();
    second.dire("12\n", FIN);
    second.terminer();
    EXPECT_EQ(lire("articles.txt"),
              "\t 1011\t  12.00\t 22.00\t 34.90\n"
              "\t 2001\t  1.50\t 2.25\t 4.00\n");
    EXPECT_EQ(lire("client.txt"), CLIENTS);
}

}  // namespace
