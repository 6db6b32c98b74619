#include "core_logic/responsable/droits_mdp.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace boutique {

std::uint32_t bits_de_permission(const FichierOuvert& fichier) {
    struct stat info {};
    if (::fstat(fichier.fichier.fd(), &info) != 0)
        return 0;
    return static_cast<std::uint32_t>(info.st_mode & 07777);
}

// Only asks: nothing is opened, so following a link here reads nothing of its target.
bool lecture_refusee_par_le_systeme(const char* chemin) {
    return ::faccessat(AT_FDCWD, chemin, R_OK, AT_EACCESS) != 0 && errno == EACCES;
}

}  // namespace boutique
