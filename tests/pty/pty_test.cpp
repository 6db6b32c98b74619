/*
 * Drives the real program through a pseudo-terminal as a user would, and checks that passwords
 * stay off the screen and that the echo is back however the run ends: normal exit, end of input or
 * signal. The tests share one path to the password prompt, then type keys and wait for the
 * replies. Waiting moves a cursor through the screen text, so expected texts must be awaited in
 * the order they appear. Exit status, final echo and the password file are looked at once the
 * program has ended.
 */
#include <gtest/gtest.h>

#include "terminal.h"

#include <csignal>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <sys/wait.h>

namespace {

using namespace boutique::essai;

class Terminal : public ProgrammeSurTerminal {
protected:
    // Up to the password prompt, with the echo seen on while the interface is chosen.
    void jusqu_au_mot_de_passe() {
        attendre(INVITE_INTERFACE);
        EXPECT_TRUE(echo_actif());
        taper("1\n");
        // The terminal echoes the typed line feed as "\r\n", so this text proves the key was
        // shown. It also moves the cursor past the echo before the next prompt is sought.
        attendre("1\r\n");
        attendre(INVITE_MDP);
    }
};

TEST_F(Terminal, MotDePasseInvisiblePuisEchoRetabli) {
    jusqu_au_mot_de_passe();
    // Read as soon as the prompt is seen, so the echo has to go off before the prompt is printed,
    // not after.
    EXPECT_FALSE(echo_actif());
    std::size_t apres_invite = ecran_.curseur;
    taper("secret\n");
    std::size_t banniere = attendre(BIENVENUE);
    // Only the line feed comes back, so the banner starts on a fresh line.
    EXPECT_EQ(ecran_.texte.substr(apres_invite, banniere - apres_invite),
              "\r\n+--------------------------------------------+\r\n");
    attendre(INVITE_MENU);
    EXPECT_TRUE(echo_actif());
    std::size_t apres_menu = ecran_.curseur;
    taper("12\n");
    attendre("Au revoir !");
    // Four characters: "12" and the echoed line end. Compared after the farewell, when the echo
    // has surely arrived.
    EXPECT_EQ(ecran_.texte.substr(apres_menu, 4), "12\r\n");
    int statut = fin();
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << statut;
    EXPECT_EQ(ecran_.texte.find("secret"), std::string::npos);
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
    EXPECT_EQ(ecran_.texte.find("Neuf"), std::string::npos);
    // Each letter of "Neuf" is moved on by the new shift of 2 (N to P, e to g, u to w, f to h),
    // and the shift follows the word.
    std::ifstream f(dossier_.chemin() / "donnee/mdp.txt", std::ios::binary);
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
    // Both answers go on one line: the test types nothing more before the new password's prompt,
    // so the confirmation must take the 0 left over from the menu choice.
    taper("11 0\n");
    attendre("SEULEMENT DES LETTRES\r\n\t");
    EXPECT_FALSE(echo_actif());
    taper("\x04");
    int statut = fin();
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << statut;
    EXPECT_TRUE(echo_actif());
    std::ifstream f(dossier_.chemin() / "donnee/mdp.txt", std::ios::binary);
    // Still the content written by SetUp: giving up halfway must leave the old password in place.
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
    // The first case types nothing and its prompt is already behind the cursor, so waiting for it
    // again would time out.
    if (cas.derniere != INVITE_INTERFACE)
        attendre(cas.derniere);
    const std::size_t apres_invite = ecran_.curseur;
    taper("\x04");
    int statut = fin();
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << statut;
    // The program's end doesn't mean its output has been read. Without this, the exact comparison
    // below could miss the line end, or extra text after it.
    ecran_.lire_la_fin();
    EXPECT_EQ(ecran_.texte.substr(apres_invite), "\r\n");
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

void PrintTo(const CasSignal& cas, std::ostream* os) { *os << cas.nom; }

class SignalPendantLaSaisie : public Terminal, public ::testing::WithParamInterface<CasSignal> {};

// The program dies of the signal, as without the hidden read, but the echo is back.
TEST_P(SignalPendantLaSaisie, TerminalRestaureEtMortDuSignal) {
    const CasSignal& cas = GetParam();
    jusqu_au_mot_de_passe();
    EXPECT_FALSE(echo_actif());
    taper("sec");
    // The key becomes SIGINT only if the terminal still handles signal keys during the hidden
    // read, which a direct kill would not show.
    if (cas.touche != nullptr)
        taper(cas.touche);
    else
        ::kill(enfant_.pid, cas.numero);
    int statut = fin();
    EXPECT_TRUE(WIFSIGNALED(statut)) << statut;
    // WTERMSIG means something only for a process killed by a signal; one that caught it and
    // called exit has already failed above.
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
