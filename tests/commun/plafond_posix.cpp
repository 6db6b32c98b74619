// Linked into every test program: before main, it caps the size of any file the program or
// the processes it starts write (limits pass to children and survive exec), turns the
// test program's own overrun into a clear failure instead of a silent death, and sets a
// known umask.
#include "plafond.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace boutique::essai {

namespace {

extern "C" void plafond_atteint(int) {
    [[maybe_unused]] auto n =
        ::write(2, PLAFOND_ATTEINT_PAR_LE_TEST.data(), PLAFOND_ATTEINT_PAR_LE_TEST.size());
    ::_exit(1);
}

bool poser_le_plafond() {
    // The soft limit only, the hard one left as it is: a test that must write one large file
    // (a copy of a sanitized program) lifts it for that file, which root itself could not
    // do above a hard limit without CAP_SYS_RESOURCE.
    rlimit taille{};
    ::getrlimit(RLIMIT_FSIZE, &taille);
    if (taille.rlim_max == RLIM_INFINITY || taille.rlim_max > PLAFOND_SORTIE)
        taille.rlim_cur = PLAFOND_SORTIE;
    else
        taille.rlim_cur = taille.rlim_max;
    rlimit coeur{0, 0};  // a killed child's core would be one more large file
    ::setrlimit(RLIMIT_FSIZE, &taille);
    ::setrlimit(RLIMIT_CORE, &coeur);
    ::signal(SIGXFSZ, plafond_atteint);
    // The same bits on every machine for the files the tests write: a password file its
    // group may write, as a umask of 002 would leave it, is refused by the login.
    ::umask(022);
    return true;
}

[[maybe_unused]] const bool plafond_pose = poser_le_plafond();

}  // namespace

std::string dossier_des_temporaires() {
    const char* tmpdir = std::getenv("TMPDIR");
    return tmpdir != nullptr && *tmpdir == '/' ? tmpdir : "/tmp";
}

void sortie_vers_un_fichier() {
    std::string modele = dossier_des_temporaires() + "/boutique-sortie-XXXXXX";
    int fd = ::mkstemp(modele.data());
    if (fd < 0)
        return;
    ::unlink(modele.c_str());
    ::dup2(fd, 1);
    ::close(fd);
}

bool rogner_si_plafond(const std::string& chemin) {
    struct stat info {};
    if (::stat(chemin.c_str(), &info) != 0 || static_cast<std::size_t>(info.st_size) < PLAFOND_SORTIE)
        return false;
    [[maybe_unused]] int r = ::truncate(chemin.c_str(), static_cast<off_t>(DEBUT_GARDE));
    return true;
}

}  // namespace boutique::essai
