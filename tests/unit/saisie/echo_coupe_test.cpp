#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "interface/saisie/console.h"
#include "interface/saisie/echo_coupe.h"

namespace boutique {
namespace {

// A pseudo-terminal whose slave side is the console's input; never the controlling one.
class EchoSurTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        maitre_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(maitre_, 0);
        ASSERT_EQ(::grantpt(maitre_), 0);
        ASSERT_EQ(::unlockpt(maitre_), 0);
        esclave_ = ::open(::ptsname(maitre_), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(esclave_, 0);
    }
    void TearDown() override {
        if (esclave_ >= 0)
            ::close(esclave_);
        if (maitre_ >= 0)
            ::close(maitre_);
    }

    tcflag_t modes() const {
        termios t{};
        EXPECT_EQ(::tcgetattr(esclave_, &t), 0);
        return t.c_lflag;
    }

    static bool interruption_bloquee() {
        sigset_t masque;
        sigemptyset(&masque);
        ::sigprocmask(SIG_BLOCK, nullptr, &masque);
        return sigismember(&masque, SIGINT) == 1;
    }

    int maitre_ = -1;
    int esclave_ = -1;
};

TEST_F(EchoSurTerminal, CoupeLEchoPuisRendLeTerminalEtLesSignauxTelsQuIlsEtaient) {
    tcflag_t avant = modes();
    ASSERT_NE(avant & ECHO, 0u);
    ASSERT_FALSE(interruption_bloquee());
    Console console(esclave_);
    {
        EchoCoupe echo(console, "mot : ");
        EXPECT_EQ(modes() & ECHO, 0u);
        EXPECT_NE(modes() & ECHONL, 0u);
        EXPECT_TRUE(interruption_bloquee());
    }
    EXPECT_EQ(modes(), avant);
    EXPECT_FALSE(interruption_bloquee());
}

// A second guard while the echo is off changes nothing: when it ends first, the echo
// stays off, and the end of the input still gives the terminal back.
TEST_F(EchoSurTerminal, UnGardeImbriqueLaisseLaMainALExterieur) {
    tcflag_t avant = modes();
    Console console(esclave_);
    EchoCoupe exterieur(console, "mot : ");
    {
        EchoCoupe interieur(console, "encore : ");
    }
    EXPECT_EQ(modes() & ECHO, 0u);
    EXPECT_TRUE(interruption_bloquee());
    // terminer() ends the process: run it in a child, which shares the terminal.
    std::fflush(stdout);
    pid_t enfant = ::fork();
    ASSERT_GE(enfant, 0);
    if (enfant == 0)
        console.terminer();
    int statut = 0;
    ASSERT_EQ(::waitpid(enfant, &statut, 0), enfant);
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0);
    EXPECT_EQ(modes(), avant);
}

// The word typed while the echo is off is read whole, and the terminal echoes only the
// line feed.
TEST_F(EchoSurTerminal, LeMotSeLitSansEcho) {
    Console console(esclave_);
    EchoCoupe echo(console, "mot : ");
    ASSERT_EQ(::write(maitre_, "secret\n", 7), 7);
    std::string lu;
    for (int c; (c = console.flux().lire()) != '\n' && c != Flux::FIN;)
        lu.push_back(static_cast<char>(c));
    EXPECT_EQ(lu, "secret");
    char renvoi[16] = {};
    ssize_t n = ::read(maitre_, renvoi, sizeof renvoi);
    EXPECT_EQ(std::string(renvoi, n > 0 ? static_cast<std::size_t>(n) : 0), "\r\n");
}

}  // namespace
}  // namespace boutique
