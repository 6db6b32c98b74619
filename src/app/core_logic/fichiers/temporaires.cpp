#include "core_logic/fichiers/temporaires.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core_logic/fichiers/descripteur.h"
#include "core_logic/fichiers/lien.h"

namespace boutique {

namespace {

constexpr std::string_view MARQUE = ".tmp-";

// A decimal number as printf's "%d" writes a non-negative one: no sign, no leading zero.
bool lire_decimal(std::string_view texte, long maximum, long& valeur) {
    if (texte.empty() || (texte[0] == '0' && texte.size() > 1))
        return false;
    valeur = 0;
    for (char c : texte) {
        if (c < '0' || c > '9')
            return false;
        valeur = valeur * 10 + (c - '0');
        if (valeur > maximum)
            return false;
    }
    return true;
}

// "PID-N" with PID a possible process id and N an attempt number.
bool lire_suffixe(std::string_view suffixe, pid_t& pid) {
    std::size_t tiret = suffixe.find('-');
    if (tiret == std::string_view::npos)
        return false;
    long p = 0, essai = 0;
    if (!lire_decimal(suffixe.substr(0, tiret), 0x7fffffffL, p) || p == 0 ||
        !lire_decimal(suffixe.substr(tiret + 1), ESSAIS_NOM_TEMPORAIRE - 1, essai))
        return false;
    pid = static_cast<pid_t>(p);
    return true;
}

// Removes nom from the folder if it is a regular file whose process is gone.
void supprimer_si_abandonne(int dossier, const char* nom, pid_t pid) {
    // A process of another user answers EPERM: still alive.
    if (::kill(pid, 0) == 0 || errno != ESRCH)
        return;
    struct stat info {};
    if (::fstatat(dossier, nom, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
        return;
    ::unlinkat(dossier, nom, 0);
}

}  // namespace

bool nommer_temporaire(std::span<char> nom, const char* chemin, pid_t pid, int essai) {
    int n = std::snprintf(nom.data(), nom.size(), "%s%.*s%ld-%d", chemin,
                          static_cast<int>(MARQUE.size()), MARQUE.data(), static_cast<long>(pid),
                          essai);
    return n >= 0 && static_cast<std::size_t>(n) < nom.size();
}

bool est_temporaire_de(std::string_view nom, std::string_view fichier, pid_t& pid) {
    if (fichier.empty() || !nom.starts_with(fichier))
        return false;
    nom.remove_prefix(fichier.size());
    if (nom.starts_with(SUFFIXE_SAUVEGARDE))
        nom.remove_prefix(SUFFIXE_SAUVEGARDE.size());
    if (!nom.starts_with(MARQUE))
        return false;
    nom.remove_prefix(MARQUE.size());
    return lire_suffixe(nom, pid);
}

// Lists the folder with getdents64 into a buffer on the stack: opendir would allocate.
void supprimer_temporaires_abandonnes(const char* chemin) {
    const char* barre = std::strrchr(chemin, '/');
    std::string_view fichier = barre == nullptr ? chemin : barre + 1;
    Descripteur dossier = ouvrir_dossier_de(chemin);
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
            pid_t pid = 0;
            if (est_temporaire_de(entree->d_name, fichier, pid))
                supprimer_si_abandonne(dossier.fd(), entree->d_name, pid);
        }
    }
}

}  // namespace boutique
