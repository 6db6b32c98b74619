/*
 * Follows a chain of symbolic links to its end, and opens the folder part of a path. The path
 * reached is kept in cible itself, rewritten after each link, so the next lstat starts from it.
 * After a failure cible may hold a path from the middle of the chain.
 */
#include "core_logic/fichiers/lien.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace boutique {

int resoudre_lien(const char* chemin, std::span<char> cible) {
    int n = std::snprintf(cible.data(), cible.size(), "%s", chemin);
    if (n < 0 || static_cast<std::size_t>(n) >= cible.size())
        return ENAMETOOLONG;
    for (int sauts = 0;; ++sauts) {
        struct stat info {};
        if (::lstat(cible.data(), &info) != 0)
            return errno == ENOENT ? 0 : errno;  // a file still to be created
        if (!S_ISLNK(info.st_mode))
            return 0;
        // Tested once another link is found: forty are followed, and the forty-first gives ELOOP.
        if (sauts == SAUTS_LIEN_MAX)
            return ELOOP;
        char lien[PATH_MAX];
        ssize_t lu = ::readlink(cible.data(), lien, sizeof lien);
        if (lu < 0)
            return errno;
        if (lu == 0)
            return ENOENT;
        // readlink cuts silently and adds no terminator, so a full buffer counts as too long.
        if (static_cast<std::size_t>(lu) >= sizeof lien)
            return ENAMETOOLONG;
        lien[lu] = '\0';
        // No lexical clean-up of "..": the kernel resolves it from the link's real folder.
        int dossier = 0;
        if (lien[0] != '/') {
            // For link a/b/l with target ../x, the slash is at 3, dossier is 4 and cible becomes
            // a/b/../x.
            const char* barre = std::strrchr(cible.data(), '/');
            dossier = barre == nullptr ? 0 : static_cast<int>(barre - cible.data()) + 1;
        }
        n = std::snprintf(cible.data() + dossier, cible.size() - static_cast<std::size_t>(dossier),
                          "%s", lien);
        if (n < 0 || static_cast<std::size_t>(n) >= cible.size() - static_cast<std::size_t>(dossier))
            return ENAMETOOLONG;
    }
}

Descripteur ouvrir_dossier_de(const char* chemin) {
    char dossier[PATH_MAX] = ".";
    if (const char* barre = std::strrchr(chemin, '/'); barre != nullptr) {
        int n = static_cast<int>(barre - chemin);
        // For /x, n is 0: keeping one character opens the root instead of an empty path.
        std::snprintf(dossier, sizeof dossier, "%.*s", n == 0 ? 1 : n, chemin);
    }
    return Descripteur(::open(dossier, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

}  // namespace boutique
