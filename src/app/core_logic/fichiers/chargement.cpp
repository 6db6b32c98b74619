#include "core_logic/fichiers/chargement.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include "core_logic/erreurs/erreurs.h"

namespace boutique {

FichierLu::FichierLu(const char* chemin, bool silencieux)
    : fichier_(::open(chemin, O_RDONLY | O_CLOEXEC)) {
    if (!fichier_.ouvert()) {
        numero_ = errno;
        if (!silencieux)
            signaler_fopen(numero_);
        return;
    }
    // A directory opens, but reading it would pass for an empty table.
    struct stat info {};
    if (::fstat(fichier_.fd(), &info) == 0 && S_ISDIR(info.st_mode)) {
        fichier_.fermer();
        numero_ = EISDIR;
        if (!silencieux)
            signaler_fopen(numero_);
    }
}

void signaler_ligne_illisible(const char* chemin, std::int64_t ligne) {
    ecrire_erreur("Attention : %s ligne %lld illisible, la suite du fichier est ignorée.\n",
                  chemin, static_cast<long long>(ligne));
}

}  // namespace boutique
