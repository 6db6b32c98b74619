// Ctrl-D in the middle of a line on a terminal: it hands over what is typed so far, which
// is not the end of the input; a second Ctrl-D on the emptied line is.
#include <gtest/gtest.h>

#include "terminal.h"

#include <string>
#include <string_view>
#include <sys/wait.h>

namespace {

using namespace boutique::essai;

constexpr std::string_view CTRL_D = "\x04";

// The program on a pseudo-terminal, at its first prompt.
class LignePartielle : public ProgrammeSurTerminal {
protected:
    void SetUp() override {
        ProgrammeSurTerminal::SetUp();
        if (!HasFatalFailure())
            attendre(INVITE_INTERFACE);
    }

    // The program ends by itself, with status 0 and the echo on, without more keys.
    void fin_sans_attente() {
        int statut = fin();
        EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << statut;
        EXPECT_TRUE(echo_actif());
    }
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
    EXPECT_EQ(ecran_.texte.find("sec"), std::string::npos);
}

}  // namespace
