#include <gtest/gtest.h>

#include "terminal.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <poll.h>
#include <pty.h>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto DELAI = boutique::essai::DELAI_TERMINAL;
constexpr std::string_view INVITE_INTERFACE = "Vous choisissez l'interface n°: ";
constexpr std::string_view INVITE_MDP = "Entrer le mot de passe responsable : ";
constexpr std::string_view BIENVENUE = "|| Mot de passe correct, bienvenue patron ! ||";
constexpr std::string_view INVITE_MENU = "Vous choisissez: ";

// The program on the slave side of a pseudo-terminal, in a fresh folder whose donnee/
// holds the password "secret" shifted by 1. The test keeps the slave open too, so it can
// read the terminal's settings at any time, also after the program has ended.
class Terminal : public ::testing::Test {
protected:
    void SetUp() override {
        char modele[] = "/tmp/boutique-pty-XXXXXX";
        ASSERT_NE(::mkdtemp(modele), nullptr);
        dossier_ = modele;
        fs::create_directory(dossier_ / "donnee");
        std::ofstream(dossier_ / "donnee/mdp.txt", std::ios::binary) << "tfdsfu 1";
        ASSERT_EQ(::openpty(&maitre_, &esclave_, nullptr, nullptr, nullptr), 0);
        pid_ = ::fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0)
            lancer_enfant();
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

    [[noreturn]] void lancer_enfant() {
        ::setsid();
        ::ioctl(esclave_, TIOCSCTTY, 0);
        boutique::essai::executer_sur_terminal(dossier_, maitre_, esclave_);
    }

    // Reads the terminal until texte appears after the cursor; returns where it starts
    // and moves the cursor past it.
    std::size_t attendre(std::string_view texte) {
        return boutique::essai::attendre_texte(maitre_, sortie_, curseur_, texte);
    }

    void taper(std::string_view touches) { boutique::essai::taper_touches(maitre_, touches); }

    bool echo_actif() const { return boutique::essai::echo_actif_sur(esclave_); }

    // Waits for the program's end and returns its wait status.
    int fin() {
        auto limite = std::chrono::steady_clock::now() + DELAI;
        int statut = 0;
        while (::waitpid(pid_, &statut, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > limite) {
                ADD_FAILURE() << "the program did not end";
                return -1;
            }
            ::usleep(10000);
        }
        termine_ = true;
        return statut;
    }

    // Whatever the program wrote before it ended; the test's own slave keeps the terminal
    // open, so the end shows only as silence.
    void lire_la_fin() {
        pollfd p{maitre_, POLLIN, 0};
        char tampon[4096];
        while (::poll(&p, 1, 200) > 0) {
            ssize_t n = ::read(maitre_, tampon, sizeof tampon);
            if (n <= 0)
                return;
            sortie_.append(tampon, static_cast<std::size_t>(n));
        }
    }

    // Up to the password prompt, with the echo seen on while the interface is chosen.
    void jusqu_au_mot_de_passe() {
        attendre(INVITE_INTERFACE);
        EXPECT_TRUE(echo_actif());
        taper("1\n");
        attendre("1\r\n");
        attendre(INVITE_MDP);
    }

    fs::path dossier_;
    int maitre_ = -1;
    int esclave_ = -1;
    pid_t pid_ = -1;
    bool termine_ = false;
    std::string sortie_;
    std::size_t curseur_ = 0;
};

TEST_F(Terminal, MotDePasseInvisiblePuisEchoRetabli) {
    jusqu_au_mot_de_passe();
    EXPECT_FALSE(echo_actif());
    std::size_t apres_invite = curseur_;
    taper("secret\n");
    std::size_t banniere = attendre(BIENVENUE);
    // Only the line feed comes back, so the banner starts on a fresh line.
    EXPECT_EQ(sortie_.substr(apres_invite, banniere - apres_invite),
              "\r\n+--------------------------------------------+\r\n");
    attendre(INVITE_MENU);
    EXPECT_TRUE(echo_actif());
    std::size_t apres_menu = curseur_;
    taper("12\n");
    attendre("Au revoir !");
    EXPECT_EQ(sortie_.substr(apres_menu, 4), "12\r\n");
    int statut = fin();
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << statut;
    EXPECT_EQ(sortie_.find("secret"), std::string::npos);
    EXPECT_TRUE(echo_actif());
}

TEST_F(Terminal, NouveauMotEtConfirmationInvisibles) {
    jusqu_au_mot_de_passe();
    taper("secret\n");
    attendre(INVITE_MENU);
    taper("11\n");
    attendre("Si oui, entrez 0 et sinon entrez 1\r\n");
    taper("0\n");
    attendre("0\r\n");
    attendre("SEULEMENT DES LETTRES\r\n\t");
    EXPECT_FALSE(echo_actif());
    taper("Neuf\n");
    attendre("\r\nVeuillez entrer à nouveau le mot de passe.\r\n\t");
    EXPECT_FALSE(echo_actif());
    taper("Neuf\n");
    attendre("\r\n\t Veuillez entrer le nouveau décalage\r\n");
    EXPECT_TRUE(echo_actif());
    taper("2\n");
    attendre("2\r\n\t Mot de passe modifié !\r\n");
    attendre(INVITE_MENU);
    EXPECT_TRUE(echo_actif());
    taper("12\n");
    attendre("Au revoir !");
    int statut = fin();
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << statut;
    EXPECT_EQ(sortie_.find("Neuf"), std::string::npos);
    std::ifstream f(dossier_ / "donnee/mdp.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "Pgwh 2");
}

// Ctrl-D at the start of a line ends the input while the echo is off.
TEST_F(Terminal, FinDEntreePendantLaSaisieCachee) {
    jusqu_au_mot_de_passe();
    EXPECT_FALSE(echo_actif());
    taper("\x04");
    int statut = fin();
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << statut;
    EXPECT_TRUE(echo_actif());
}

TEST_F(Terminal, FinDEntreePendantLeNouveauMot) {
    jusqu_au_mot_de_passe();
    taper("secret\n");
    attendre(INVITE_MENU);
    taper("11 0\n");
    attendre("SEULEMENT DES LETTRES\r\n\t");
    EXPECT_FALSE(echo_actif());
    taper("\x04");
    int statut = fin();
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << statut;
    EXPECT_TRUE(echo_actif());
    std::ifstream f(dossier_ / "donnee/mdp.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "tfdsfu 1");
}

struct CasFin {
    const char* nom;
    const char* avant;          // typed before the prompt that gets Ctrl-D
    std::string_view derniere;  // the prompt then on screen
};

void PrintTo(const CasFin& cas, std::ostream* os) { *os << cas.nom; }

class FinSurTerminal : public Terminal, public ::testing::WithParamInterface<CasFin> {};

// On a terminal the last line is ended, so the shell's prompt does not follow the
// program's on the same line.
TEST_P(FinSurTerminal, CtrlDTermineLaLigne) {
    const CasFin& cas = GetParam();
    attendre(INVITE_INTERFACE);
    taper(cas.avant);
    if (cas.derniere != INVITE_INTERFACE)
        attendre(cas.derniere);
    const std::size_t apres_invite = curseur_;
    taper("\x04");
    int statut = fin();
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << statut;
    lire_la_fin();
    EXPECT_EQ(sortie_.substr(apres_invite), "\r\n");
    EXPECT_TRUE(echo_actif());
}

INSTANTIATE_TEST_SUITE_P(Cas, FinSurTerminal,
                         ::testing::Values(CasFin{"ChoixDeLInterface", "", INVITE_INTERFACE},
                                           CasFin{"MotDePasseCache", "1\n", INVITE_MDP},
                                           CasFin{"MenuResponsable", "1\nsecret\n",
                                                  INVITE_MENU}),
                         [](const auto& essai) { return std::string(essai.param.nom); });

struct CasSignal {
    const char* nom;
    int numero;
    const char* touche;  // sent through the terminal, else by kill
};

class SignalPendantLaSaisie : public Terminal, public ::testing::WithParamInterface<CasSignal> {};

// The program dies of the signal, as without the hidden read, but the echo is back.
TEST_P(SignalPendantLaSaisie, TerminalRestaureEtMortDuSignal) {
    const CasSignal& cas = GetParam();
    jusqu_au_mot_de_passe();
    EXPECT_FALSE(echo_actif());
    taper("sec");
    if (cas.touche != nullptr)
        taper(cas.touche);
    else
        ::kill(pid_, cas.numero);
    int statut = fin();
    EXPECT_TRUE(WIFSIGNALED(statut)) << statut;
    if (WIFSIGNALED(statut)) {
        EXPECT_EQ(WTERMSIG(statut), cas.numero);
    }
    EXPECT_TRUE(echo_actif());
}

INSTANTIATE_TEST_SUITE_P(Cas, SignalPendantLaSaisie,
                         ::testing::Values(CasSignal{"CtrlC", SIGINT, "\x03"},
                                           CasSignal{"Terminaison", SIGTERM, nullptr},
                                           CasSignal{"Raccrochage", SIGHUP, nullptr}),
                         [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
