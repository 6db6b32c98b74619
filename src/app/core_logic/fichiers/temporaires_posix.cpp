#include "core_logic/fichiers/temporaires.h"

#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core_logic/systeme/descripteur.h"

namespace boutique {

namespace {

// Removes nom from the folder if its process is gone and it is a private folder of this
// user. Anything else of that name is not a save's.
void supprimer_si_abandonne(int dossier, const char* nom, std::int64_t pid) {
    // A process of another user answers EPERM: still alive.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
        return;
    struct stat info {};
    Descripteur prive(::openat(dossier, nom, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (prive.ouvert() && ::fstat(prive.fd(), &info) == 0 && info.st_uid == ::geteuid())
        retirer_dossier_prive(dossier, nom, prive.fd(), identite_de(info));
}

// Removes the folder nom from dossier if the name still holds the one of identity identite:
// it may have been given to another folder meanwhile. Returns 0 or an errno.
int retirer_si_meme(int dossier, const char* nom, const IdentiteFichier& identite) {
    struct stat nomme {};
    if (::fstatat(dossier, nom, &nomme, AT_SYMLINK_NOFOLLOW) != 0 || identite_de(nomme) != identite)
        return 0;
    return ::unlinkat(dossier, nom, AT_REMOVEDIR) == 0 ? 0 : errno;
}

}  // namespace

void retirer_dossier_prive(int dossier, const char* nom, int prive,
                           const IdentiteFichier& identite) {
    // A save that went through leaves it empty: it goes at the first try.
    const int echec = retirer_si_meme(dossier, nom, identite);
    if (echec != ENOTEMPTY && echec != EEXIST)
        return;
    // Without AT_REMOVEDIR nothing but a file goes: no need to look first.
    ::unlinkat(prive, NOM_NOUVEAU, 0);
    ::unlinkat(prive, NOM_SECOURS, 0);
    retirer_si_meme(dossier, nom, identite);
}

std::uint64_t nombre_imprevisible() {
    std::uint64_t nombre = 0;
    // Up to 256 bytes come whole; only a wait for the kernel's pool at boot is interrupted.
    ssize_t lus = 0;
    do
        lus = ::getrandom(&nombre, sizeof nombre, 0);
    while (lus < 0 && errno == EINTR);
    // Without the kernel's generator the name is still new: the exclusive create and its
    // retries keep a planted file from being used.
    if (lus != static_cast<ssize_t>(sizeof nombre)) {
        timespec t{};
        ::clock_gettime(CLOCK_REALTIME, &t);
        nombre ^= static_cast<std::uint64_t>(t.tv_nsec) * 0x9e3779b97f4a7c15ull ^
                  static_cast<std::uint64_t>(t.tv_sec);
    }
    return nombre;
}

std::int64_t processus_courant() { return ::getpid(); }

// Lists the folder with getdents64 into a buffer on the stack: opendir would allocate.
void supprimer_temporaires_abandonnes(const Emplacement& lieu) {
    // A folder with no folder in it holds no private folder: nothing to list. Two links
    // exactly; a file system that does not count them says 1.
    struct stat info {};
    if (::fstat(lieu.dossier.fd(), &info) == 0 && info.st_nlink == 2)
        return;
    // A descriptor of its own: listing moves its offset.
    Descripteur dossier(::openat(lieu.dossier.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dossier.ouvert())
        return;
    alignas(struct dirent64) char bloc[4096];
    for (;;) {
        ssize_t lu = ::getdents64(dossier.fd(), bloc, sizeof bloc);
        if (lu <= 0)
            break;
        for (ssize_t place = 0; place < lu;) {
            const auto* entree = reinterpret_cast<const struct dirent64*>(bloc + place);
            place += entree->d_reclen;
            std::int64_t pid = 0;
            if (est_temporaire_de(entree->d_name, lieu.nom, pid))
                supprimer_si_abandonne(dossier.fd(), entree->d_name, pid);
        }
    }
}

}  // namespace boutique
