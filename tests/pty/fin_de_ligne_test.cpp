// Ctrl-D in the middle of a line on a terminal: it hands over what is typed so far, which
// is not the end of the input; a second Ctrl-D on the emptied line is.
#include <gtest/gtest.h>

#include "terminal.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <pty.h>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view INVITE_INTERFACE = "Vous choisissez l'interface n°: ";
constexpr std::string_view INVITE_MDP = "Entrer le mot de passe responsable : ";
constexpr std::string_view BIENVENUE = "|| Mot de passe correct, bienvenue patron ! ||";
constexpr std::string_view INVITE_MENU = "Vous choisissez: ";
constexpr std::string_view CTRL_D = "\x04";

// The program on a pseudo-terminal, in a fresh folder whose donnee/ holds the password
// "secret" shifted by 1; the test keeps the slave open to read the echo setting.
class LignePartielle : public ::testing::Test {
protected:
    void SetUp() override {
        char modele[] = "/tmp/boutique-ligne-XXXXXX";
        ASSERT_NE(::mkdtemp(modele), nullptr);
        dossier_ = modele;
        fs::create_directory(dossier_ / "donnee");
        std::ofstream(dossier_ / "donnee/mdp.txt", std::ios::binary) << "tfdsfu 1";
        ASSERT_EQ(::openpty(&maitre_, &esclave_, nullptr, nullptr, nullptr), 0);
        pid_ = ::fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            ::setsid();
            ::ioctl(esclave_, TIOCSCTTY, 0);
            boutique::essai::executer_sur_terminal(dossier_, maitre_, esclave_);
        }
        attendre(INVITE_INTERFACE);
    }

    void TearDown() override {
        if (pid_ > 0 && !termine_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(maitre_);
        ::close(esclave_);
        fs::remove_all(dossier_);
    }

    void attendre(std::string_view texte) {
        boutique::essai::attendre_texte(maitre_, sortie_, curseur_, texte);
    }

    void taper(std::string_view touches) { boutique::essai::taper_touches(maitre_, touches); }

    // The program ends by itself, with status 0 and the echo on, without more keys.
    void fin_sans_attente() {
        auto limite = std::chrono::steady_clock::now() + boutique::essai::DELAI_TERMINAL;
        int statut = 0;
        while (::waitpid(pid_, &statut, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > limite) {
                ADD_FAILURE() << "the program is still waiting\nscreen:\n" << sortie_;
                return;
            }
            ::usleep(10000);
        }
        termine_ = true;
        EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << statut;
        EXPECT_TRUE(boutique::essai::echo_actif_sur(esclave_));
    }

    fs::path dossier_;
    int maitre_ = -1;
    int esclave_ = -1;
    pid_t pid_ = -1;
    bool termine_ = false;
    std::string sortie_;
    std::size_t curseur_ = 0;
};

// The digits before Ctrl-D and those typed after it make one number.
TEST_F(LignePartielle, LaLigneContinueApresCtrlD) {
    taper("1");
    taper(CTRL_D);
    taper("2\n");
    attendre("ERREUR : Veuillez entrer un choix valide (1 ou 2) : ");
    attendre(INVITE_INTERFACE);
    taper(CTRL_D);
    fin_sans_attente();
}

// The second Ctrl-D ends the input: the answer typed before it still counts, and the next
// question ends the run instead of waiting.
TEST_F(LignePartielle, DeuxiemeCtrlDFinitLEntreeApresLaReponse) {
    taper("1");
    taper(CTRL_D);
    taper(CTRL_D);
    attendre("Vous avez choisi l'interface responsable.");
    attendre(INVITE_MDP);
    fin_sans_attente();
}

// A hidden word is not cut by Ctrl-D; a menu answer ended by the input's end is taken.
TEST_F(LignePartielle, MotCacheEtChoixDuMenuEntiers) {
    taper("1\n");
    attendre(INVITE_MDP);
    taper("sec");
    taper(CTRL_D);
    taper("ret\n");
    attendre(BIENVENUE);
    attendre(INVITE_MENU);
    taper("12");
    taper(CTRL_D);
    taper(CTRL_D);
    attendre("Au revoir !");
    fin_sans_attente();
    EXPECT_EQ(sortie_.find("sec"), std::string::npos);
}

}  // namespace
