#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "core_logic/systeme/descripteur.h"

namespace boutique {
namespace {

int ouvrir() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

bool est_ouvert(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(Descripteur, FermeEnSortantDeSaPortee) {
    int fd = ouvrir();
    ASSERT_GE(fd, 0);
    {
        Descripteur d(fd);
        EXPECT_TRUE(d.ouvert());
        EXPECT_EQ(d.fd(), fd);
    }
    EXPECT_FALSE(est_ouvert(fd));
}

// Once closed, the number may be given to another file at once: it must not be closed again.
TEST(Descripteur, FermeUneSeuleFois) {
    int autre = -1;
    {
        Descripteur d(ouvrir());
        ASSERT_TRUE(d.ouvert());
        EXPECT_EQ(d.fermer(), 0);
        EXPECT_FALSE(d.ouvert());
        EXPECT_EQ(d.fermer(), 0);
        autre = ouvrir();
        ASSERT_GE(autre, 0);
    }
    EXPECT_TRUE(est_ouvert(autre));
    ::close(autre);
}

TEST(Descripteur, ReprendreFermeLAncien) {
    int premier = ouvrir();
    int second = ouvrir();
    ASSERT_GE(premier, 0);
    ASSERT_GE(second, 0);
    {
        Descripteur d(premier);
        d.reprendre(second);
        EXPECT_FALSE(est_ouvert(premier));
        EXPECT_TRUE(est_ouvert(second));
        EXPECT_EQ(d.fd(), second);
    }
    EXPECT_FALSE(est_ouvert(second));
}

// A save must learn that close(2) failed; the failed descriptor is let go all the same.
TEST(Descripteur, FermerRapporteLEchec) {
    int fd = ouvrir();
    ASSERT_GE(fd, 0);
    ::close(fd);
    Descripteur d(fd);
    errno = 0;
    EXPECT_EQ(d.fermer(), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_FALSE(d.ouvert());
}

TEST(Descripteur, VideParDefautOuSurEchecDOuverture) {
    Descripteur vide;
    EXPECT_FALSE(vide.ouvert());
    Descripteur echec(::open("/chemin/qui/n/existe/pas", O_RDONLY | O_CLOEXEC));
    EXPECT_FALSE(echec.ouvert());
    EXPECT_EQ(echec.fermer(), 0);
}

}  // namespace
}  // namespace boutique
