// The account from the local files /etc/passwd and /etc/group, read as the C library's
// "files" source reads them: for a static program, which must not load that library's
// modules at run time.
#include "core_logic/processus/identite_comptes.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <string_view>

#include "core_logic/fichiers/descripteur.h"
#include "core_logic/lecture/flux.h"

namespace boutique {

namespace {

constexpr std::size_t CHAMP_MAX = 256;  // longer than any name or number kept

// One colon-separated line at a time, one field at a time.
class Base {
public:
    explicit Base(const char* chemin)
        : fd_(::open(chemin, O_RDONLY | O_CLOEXEC | O_NOCTTY)), flux_(fd_.fd()) {}
    int ouverture() const { return fd_.ouvert() ? 0 : errno; }
    bool en_erreur() { return flux_.en_erreur(); }

    // Reads the next field into champ (cut to CHAMP_MAX - 1 bytes, the cut noted in
    // trop_long). Returns what ended it: ':', ',' when virgules, '\n', or 0 at the end.
    char champ(char (&texte)[CHAMP_MAX], bool virgules, bool& trop_long) {
        std::size_t n = 0;
        trop_long = false;
        for (;;) {
            int c = flux_.lire();
            if (c == Flux::FIN || c == '\n' || c == ':' || (virgules && c == ',')) {
                texte[n] = '\0';
                return c == Flux::FIN ? '\0' : static_cast<char>(c);
            }
            if (n + 1 < CHAMP_MAX)
                texte[n++] = static_cast<char>(c);
            else
                trop_long = true;
        }
    }
    // Drops the rest of the line; false at the end of the file.
    bool ligne_suivante(char fin) {
        while (fin != '\n' && fin != '\0') {
            int c = flux_.lire();
            fin = c == Flux::FIN ? '\0' : static_cast<char>(c);
        }
        return fin == '\n';
    }

private:
    Descripteur fd_;
    Flux flux_;
};

// A decimal id, strictly: digits only, within 32 bits.
bool lire_id(const char* texte, std::uint32_t& id) {
    std::uint64_t valeur = 0;
    if (*texte == '\0')
        return false;
    for (; *texte != '\0'; ++texte) {
        if (*texte < '0' || *texte > '9')
            return false;
        valeur = valeur * 10 + static_cast<std::uint64_t>(*texte - '0');
        if (valeur > 0xFFFFFFFFu)
            return false;
    }
    id = static_cast<std::uint32_t>(valeur);
    return true;
}

// The name and primary group of uid. Returns 0, ENOENT, or an errno.
int chercher_utilisateur(uid_t uid, char (&nom)[CHAMP_MAX], gid_t& groupe) {
    Base base("/etc/passwd");
    if (int numero = base.ouverture(); numero != 0)
        return numero == ENOENT ? ENOENT : numero;
    for (;;) {
        char champs[4][CHAMP_MAX];
        char poubelle[CHAMP_MAX];
        bool long_[4] = {};
        bool ignore = false;
        std::size_t n = 0;
        char fin = ':';
        while (fin == ':') {
            fin = n < 4 ? base.champ(champs[n], false, long_[n])
                        : base.champ(poubelle, false, ignore);
            ++n;
        }
        std::uint32_t lu_uid = 0, lu_gid = 0;
        if (n >= 4 && !long_[0] && lire_id(champs[2], lu_uid) && lu_uid == uid &&
            lire_id(champs[3], lu_gid)) {
            std::memcpy(nom, champs[0], sizeof nom);
            groupe = lu_gid;
            return base.en_erreur() ? EIO : 0;
        }
        if (!base.ligne_suivante(fin))
            return base.en_erreur() ? EIO : ENOENT;
    }
}

bool ajouter_groupe(Compte& compte, gid_t groupe) {
    if (std::find(compte.groupes, compte.groupes + compte.nb_groupes, groupe) !=
        compte.groupes + compte.nb_groupes)
        return true;
    if (compte.nb_groupes == GROUPES_MAX)
        return false;
    compte.groupes[compte.nb_groupes++] = groupe;
    return true;
}

// Every group of /etc/group that lists nom among its members.
int chercher_groupes(const char* nom, Compte& compte) {
    Base base("/etc/group");
    if (int numero = base.ouverture(); numero != 0)
        return numero == ENOENT ? 0 : numero;
    const std::string_view moi(nom);
    for (;;) {
        char champ[CHAMP_MAX];
        bool trop_long = false;
        std::size_t n = 0;
        char fin = ':';
        std::uint32_t groupe = 0;
        bool groupe_lu = false;
        while (fin == ':' && n < 3) {
            fin = base.champ(champ, false, trop_long);
            if (n == 2)
                groupe_lu = !trop_long && lire_id(champ, groupe);
            ++n;
        }
        // The members, comma-separated, up to the end of the line.
        while (n == 3 && fin != '\n' && fin != '\0') {
            fin = base.champ(champ, true, trop_long);
            if (groupe_lu && !trop_long && moi == champ && !ajouter_groupe(compte, groupe))
                return E2BIG;
        }
        if (!base.ligne_suivante(fin))
            return base.en_erreur() ? EIO : 0;
    }
}

}  // namespace

int chercher_compte(uid_t uid, Compte& compte) {
    char nom[CHAMP_MAX];
    if (int numero = chercher_utilisateur(uid, nom, compte.groupe); numero != 0)
        return numero;
    compte.nb_groupes = 0;
    ajouter_groupe(compte, compte.groupe);
    return chercher_groupes(nom, compte);
}

}  // namespace boutique
