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

#include "core_logic/systeme/descripteur.h"
#include "core_logic/lecture/flux.h"

namespace boutique {

namespace {

constexpr std::size_t CHAMP_MAX = 256;  // longer than any name kept

// What ended a field.
enum class Fin : std::uint8_t {
    Champ,    // ':'
    Element,  // ',' in a list of members
    Ligne,    // the end of the line's content: a line feed, a NUL or the end of the file
};

enum class Separateurs : std::uint8_t { DeuxPoints, Virgules };

// One line at a time, one field at a time, as the C library cuts them: a line's content
// ends at its first NUL, and what follows up to the line feed is dropped.
class Base {
public:
    explicit Base(const char* chemin)
        : fd_(::open(chemin, O_RDONLY | O_CLOEXEC | O_NOCTTY)), flux_(fd_.fd()) {}
    int ouverture() const { return fd_.ouvert() ? 0 : errno; }
    bool en_erreur() { return flux_.en_erreur(); }

    bool premiere_ligne() { return flux_.regarder() != Flux::FIN; }
    // Drops what is left of the line; false when no other follows.
    bool ligne_suivante() {
        while (!ligne_finie_) {
            int c = flux_.lire();
            ligne_finie_ = c == Flux::FIN || c == '\n';
        }
        contenu_fini_ = ligne_finie_ = false;
        return flux_.regarder() != Flux::FIN;
    }

    // The next character of the line's content, left in place, or -1 past its end.
    int regarder() {
        int c = contenu_fini_ ? Flux::FIN : flux_.regarder();
        return c == Flux::FIN || c == '\n' || c == '\0' ? -1 : c;
    }
    void sauter_blancs() {
        for (int c = regarder(); c == ' ' || (c >= '\t' && c <= '\r'); c = regarder())
            flux_.avancer();
    }

    // Reads the next field into texte (cut to CHAMP_MAX - 1 bytes, the cut noted in
    // trop_long). A list of members is cut at commas only.
    Fin champ(char (&texte)[CHAMP_MAX], Separateurs separateurs, bool& trop_long) {
        std::size_t n = 0;
        trop_long = false;
        for (;;) {
            int c = caractere();
            const bool fin = separateurs == Separateurs::DeuxPoints ? c == ':' : c == ',';
            if (c < 0 || fin) {
                texte[n] = '\0';
                return c < 0 ? Fin::Ligne : c == ':' ? Fin::Champ : Fin::Element;
            }
            if (n + 1 < CHAMP_MAX)
                texte[n++] = static_cast<char>(c);
            else
                trop_long = true;
        }
    }

    // A numeric field as the C library takes it: blanks, a sign, decimal digits up to the
    // field's end. Never cut: any number of leading zeros is read, and a value beyond 32
    // bits, or below zero, makes valide false.
    Fin nombre(std::uint32_t& valeur, bool& valide) {
        sauter_blancs();
        const int signe = regarder();
        if (signe == '+' || signe == '-')
            flux_.avancer();
        std::uint64_t v = 0;
        bool chiffres = false, trop_grand = false;
        for (int c = regarder(); c >= '0' && c <= '9'; c = regarder()) {
            flux_.avancer();
            chiffres = true;
            v = v * 10 + static_cast<std::uint64_t>(c - '0');
            trop_grand = trop_grand || v > 0xFFFFFFFFu;
            v = trop_grand ? 0 : v;
        }
        char reste[CHAMP_MAX];
        bool long_ = false;
        const Fin fin = champ(reste, Separateurs::DeuxPoints, long_);
        valide = chiffres && !trop_grand && (signe != '-' || v == 0) && reste[0] == '\0';
        valeur = static_cast<std::uint32_t>(v);
        return fin;
    }
    // The empty numeric field that ends at a colon, which the library reads as 0 in the
    // lines of its compatibility source.
    bool champ_vide() {
        if (contenu_fini_ || flux_.regarder() != ':')
            return false;
        flux_.avancer();
        return true;
    }

private:
    int caractere() {
        if (contenu_fini_)
            return -1;
        int c = flux_.lire();
        if (c != Flux::FIN && c != '\n' && c != '\0')
            return c;
        contenu_fini_ = true;
        ligne_finie_ = c != '\0';
        return -1;
    }

    Descripteur fd_;
    Flux flux_;
    bool contenu_fini_ = false;  // a line feed, a NUL or the end met on this line
    bool ligne_finie_ = false;   // its line feed (or the end) read
};

// The name and primary group of uid: the first line for it, past the lines the library
// skips (blank, comments, and the "+" and "-" lines of its compatibility source). Returns
// 0, ENOENT, or an errno (ENAMETOOLONG: a name longer than any kept).
int chercher_utilisateur(uid_t uid, char (&nom)[CHAMP_MAX], gid_t& groupe) {
    Base base("/etc/passwd");
    if (int numero = base.ouverture(); numero != 0)
        return numero == ENOENT ? ENOENT : numero;
    for (bool encore = base.premiere_ligne(); encore; encore = base.ligne_suivante()) {
        base.sauter_blancs();
        const int tete = base.regarder();
        if (tete < 0 || tete == '#' || tete == '+' || tete == '-')
            continue;
        char champ[CHAMP_MAX];
        bool nom_long = false, long_ = false;
        std::uint32_t lu_uid = 0, lu_gid = 0;
        bool uid_valide = false, gid_valide = false;
        if (base.champ(nom, Separateurs::DeuxPoints, nom_long) != Fin::Champ ||
            base.champ(champ, Separateurs::DeuxPoints, long_) != Fin::Champ ||
            base.nombre(lu_uid, uid_valide) != Fin::Champ || !uid_valide)
            continue;
        base.nombre(lu_gid, gid_valide);
        if (!gid_valide || lu_uid != uid)
            continue;
        if (nom_long)
            return ENAMETOOLONG;
        groupe = lu_gid;
        return base.en_erreur() ? EIO : 0;
    }
    return base.en_erreur() ? EIO : ENOENT;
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

// Every group of /etc/group that lists nom among its members, as the library's login
// takes them: every line counts (comments too), a member's leading blanks go, and only
// commas part the members.
int chercher_groupes(const char* nom, Compte& compte) {
    Base base("/etc/group");
    if (int numero = base.ouverture(); numero != 0)
        return numero == ENOENT ? 0 : numero;
    const std::string_view moi(nom);
    for (bool encore = base.premiere_ligne(); encore; encore = base.ligne_suivante()) {
        char champ[CHAMP_MAX];
        bool trop_long = false;
        if (base.champ(champ, Separateurs::DeuxPoints, trop_long) != Fin::Champ)
            continue;
        const bool compatibilite = champ[0] == '+' || champ[0] == '-';
        if (base.champ(champ, Separateurs::DeuxPoints, trop_long) != Fin::Champ)
            continue;
        std::uint32_t groupe = 0;
        bool valide = compatibilite && base.champ_vide();
        Fin fin = Fin::Champ;
        if (!valide)
            fin = base.nombre(groupe, valide);
        if (!valide)
            continue;
        while (fin != Fin::Ligne) {
            base.sauter_blancs();
            fin = base.champ(champ, Separateurs::Virgules, trop_long);
            if (!trop_long && !moi.empty() && moi == champ) {
                if (!ajouter_groupe(compte, groupe))
                    return E2BIG;
                break;
            }
        }
    }
    return base.en_erreur() ? EIO : 0;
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
