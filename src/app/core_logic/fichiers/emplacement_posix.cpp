#include "core_logic/fichiers/emplacement.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "core_logic/erreurs/fichiers.h"

namespace boutique {

namespace {

// A link met on the way, judged once what it leads to is reached: that is when the path
// still to walk is back to what followed the link.
struct LienVu {
    std::int64_t proprietaire;
    std::size_t suite;  // length of the path that followed it
    bool juge;
    char chemin[512];
};

class Marche {
public:
    explicit Marche(Emplacement& lieu) : lieu_(lieu) {}

    int localiser(const char* chemin, int depart, std::size_t saute);

private:
    int entrer(std::string_view composant, std::string_view suite);
    int suivre_lien(const char* nom, std::string_view composant, std::string_view suite,
                    std::int64_t proprietaire);
    int juger(std::int64_t proprietaire, std::int64_t proprietaire_dossier);
    int juger_ici(std::int64_t proprietaire);
    void prendre_reste(std::string_view suite);

    Emplacement& lieu_;
    char reste_[LONGUEUR_CHEMIN_MAX] = {};  // the path still to walk, no leading '/'
    char vu_[LONGUEUR_CHEMIN_MAX] = {};     // the path walked so far, to name a link
    LienVu liens_[SAUTS_LIEN_MAX];
    int nb_liens_ = 0;
};

// Appends texte to a fixed buffer; false when it does not fit.
bool ajouter(char* tampon, std::size_t capacite, std::string_view texte) {
    std::size_t n = std::strlen(tampon);
    if (n + texte.size() >= capacite)
        return false;
    std::memcpy(tampon + n, texte.data(), texte.size());
    tampon[n + texte.size()] = '\0';
    return true;
}

std::string_view sans_barres(std::string_view texte) {
    while (texte.starts_with('/'))
        texte.remove_prefix(1);
    return texte;
}

void Marche::prendre_reste(std::string_view suite) {
    char copie[LONGUEUR_CHEMIN_MAX] = {};
    ajouter(copie, sizeof copie, sans_barres(suite));
    std::memcpy(reste_, copie, sizeof copie);
}

// Every link whose target has been walked through leads to what stands here: proprietaire
// owns it, proprietaire_dossier the folder it stands in (the same for a folder reached).
// Its owner must own both, as the save makes its names beside the file.
int Marche::juger(std::int64_t proprietaire, std::int64_t proprietaire_dossier) {
    const auto moi = static_cast<std::int64_t>(::geteuid());
    const std::size_t longueur = std::strlen(reste_);
    for (int i = 0; i < nb_liens_; ++i) {
        LienVu& lien = liens_[i];
        if (lien.juge || lien.suite < longueur)
            continue;
        lien.juge = true;
        if (lien.proprietaire != moi &&
            (lien.proprietaire != proprietaire || lien.proprietaire != proprietaire_dossier)) {
            signaler_lien_refuse(lien.chemin, lien.proprietaire);
            return EACCES;
        }
    }
    return 0;
}

// What is reached here: a file of owner proprietaire, or (-1) the folder itself or a file
// still to be made in it. The folder's owner is asked only when a link waits.
int Marche::juger_ici(std::int64_t proprietaire) {
    if (nb_liens_ == 0)
        return 0;
    std::int64_t dossier = 0;
    if (int numero = proprietaire_du_dossier(lieu_, dossier); numero != 0)
        return numero;
    return juger(proprietaire < 0 ? dossier : proprietaire, dossier);
}

int Marche::entrer(std::string_view composant, std::string_view suite) {
    char nom[LONGUEUR_NOM_MAX + 1] = {};
    std::memcpy(nom, composant.data(), composant.size());
    int suivant = ::openat(lieu_.dossier.fd(), nom, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (suivant < 0)
        return errno;
    lieu_.dossier.reprendre(suivant);
    if (!ajouter(vu_, sizeof vu_, composant) || !ajouter(vu_, sizeof vu_, "/"))
        return ENAMETOOLONG;
    prendre_reste(suite);
    return juger_ici(-1);
}

int Marche::suivre_lien(const char* nom, std::string_view composant, std::string_view suite,
                        std::int64_t proprietaire) {
    if (nb_liens_ == SAUTS_LIEN_MAX)
        return ELOOP;
    LienVu& lien = liens_[nb_liens_++];
    lien.proprietaire = proprietaire;
    lien.juge = false;
    // Cut when longer: the name only serves the message.
    if (std::snprintf(lien.chemin, sizeof lien.chemin, "%s%.*s", vu_,
                      static_cast<int>(composant.size()), composant.data()) < 0)
        lien.chemin[0] = '\0';
    char cible[LONGUEUR_CHEMIN_MAX];
    ssize_t lu = ::readlinkat(lieu_.dossier.fd(), nom, cible, sizeof cible);
    if (lu < 0)
        return errno;
    if (lu == 0)
        return ENOENT;
    if (static_cast<std::size_t>(lu) >= sizeof cible)
        return ENAMETOOLONG;
    cible[lu] = '\0';
    suite = sans_barres(suite);
    lien.suite = suite.size();
    if (cible[0] == '/') {
        lieu_.dossier.reprendre(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!lieu_.dossier.ouvert())
            return errno;
        std::snprintf(vu_, sizeof vu_, "/");
    }
    // A target that is "/" alone joins what followed without a '/' before it: the walk
    // goes on from the root, meeting and judging each name, instead of taking the root
    // for the end of the path.
    char nouveau[LONGUEUR_CHEMIN_MAX] = {};
    const std::string_view vers = sans_barres(cible);
    if (!ajouter(nouveau, sizeof nouveau, vers) ||
        (!suite.empty() && !vers.empty() && !ajouter(nouveau, sizeof nouveau, "/")) ||
        !ajouter(nouveau, sizeof nouveau, suite))
        return ENAMETOOLONG;
    std::memcpy(reste_, nouveau, sizeof nouveau);
    // A link to "/" or to its own folder leads there at once.
    return juger_ici(-1);
}

// Walks the path one name at a time through folder descriptors: a link is read, never
// followed by the kernel, so what is judged is what is used. The first saute bytes of
// chemin name the folder depart (-1: the working directory, or the root for an absolute
// path).
int Marche::localiser(const char* chemin, int depart, std::size_t saute) {
    std::snprintf(lieu_.chemin, sizeof lieu_.chemin, "%s", chemin);
    lieu_.nom[0] = '\0';
    const bool absolu = depart < 0 && chemin[0] == '/';
    if (depart >= 0)
        lieu_.dossier.reprendre(::fcntl(depart, F_DUPFD_CLOEXEC, 0));
    else
        lieu_.dossier.reprendre(::open(absolu ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!lieu_.dossier.ouvert())
        return errno;
    if (absolu)
        ajouter(vu_, sizeof vu_, "/");
    if (!ajouter(vu_, sizeof vu_, std::string_view(chemin, saute)) ||
        !ajouter(reste_, sizeof reste_, sans_barres(chemin + saute)))
        return ENAMETOOLONG;
    for (;;) {
        std::string_view texte(reste_);
        std::size_t barre = texte.find('/');
        std::string_view composant = texte.substr(0, barre);
        std::string_view suite = barre == std::string_view::npos ? "" : sans_barres(texte.substr(barre));
        if (composant.empty()) {
            // The path ends on a folder: the file is that folder itself.
            std::snprintf(lieu_.nom, sizeof lieu_.nom, ".");
            return juger_ici(-1);
        }
        if (composant == "." && !suite.empty()) {
            prendre_reste(suite);
            if (int numero = juger_ici(-1); numero != 0)
                return numero;
            continue;
        }
        if (composant.size() > LONGUEUR_NOM_MAX)
            return ENAMETOOLONG;
        char nom[LONGUEUR_NOM_MAX + 1] = {};
        std::memcpy(nom, composant.data(), composant.size());
        struct stat info {};
        if (::fstatat(lieu_.dossier.fd(), nom, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT || !suite.empty())
                return errno;
            // A file still to be made: judged by the folder it would be made in.
            std::memcpy(lieu_.nom, nom, sizeof nom);
            reste_[0] = '\0';
            return juger_ici(-1);
        }
        int numero = 0;
        if (S_ISLNK(info.st_mode)) {
            numero = suivre_lien(nom, composant, suite, info.st_uid);
        } else if (suite.empty()) {
            std::memcpy(lieu_.nom, nom, sizeof nom);
            reste_[0] = '\0';
            return juger_ici(info.st_uid);
        } else {
            numero = entrer(composant, suite);
        }
        if (numero != 0)
            return numero;
    }
}

}  // namespace

DossierDonnee::DossierDonnee(const char* chemin) {
    std::snprintf(chemin_, sizeof chemin_, "%s", chemin);
    ouvrir();
}

void DossierDonnee::ouvrir() {
    dossier_.fermer();
    numero_ = 0;
    char lui_meme[LONGUEUR_CHEMIN_MAX];
    if (std::snprintf(lui_meme, sizeof lui_meme, "%s/.", chemin_) >=
        static_cast<int>(sizeof lui_meme)) {
        numero_ = ENAMETOOLONG;
        return;
    }
    Emplacement lieu;
    Marche marche(lieu);
    numero_ = marche.localiser(lui_meme, -1, 0);
    if (numero_ == 0) {
        dossier_.reprendre(::fcntl(lieu.dossier.fd(), F_DUPFD_CLOEXEC, 0));
        if (!dossier_.ouvert())
            numero_ = errno;
    }
    struct stat info {};
    if (dossier_.ouvert())
        vu_ = ::fstat(dossier_.fd(), &info) == 0;
    else
        vu_ = ::stat(chemin_, &info) == 0;
    identite_vue_ = identite_de(info);
}

void DossierDonnee::rouvrir() { ouvrir(); }

// The kernel follows the links here: what it finds is compared, never opened.
bool DossierDonnee::remplace() const {
    struct stat info {};
    const bool vu = ::stat(chemin_, &info) == 0;
    const IdentiteFichier maintenant = identite_de(info);
    if (!ouvert())
        return vu != vu_ || (vu && maintenant != identite_vue_);
    if (vu)
        return maintenant != identite_vue_;
    // Nothing of that name: renamed aside, unless the folder held was removed.
    return ::fstat(dossier_.fd(), &info) == 0 && info.st_nlink > 0;
}

int localiser(const DossierDonnee& donnee, const char* chemin, Emplacement& lieu) {
    if (!donnee.ouvert())
        return donnee.numero();
    const std::size_t longueur = std::strlen(donnee.chemin());
    if (std::strncmp(chemin, donnee.chemin(), longueur) != 0 || chemin[longueur] != '/')
        return EINVAL;
    Marche marche(lieu);
    return marche.localiser(chemin, donnee.fd(), longueur + 1);
}

int ouvrir_en_lecture(const Emplacement& lieu, FichierOuvert& ouvert) {
    struct stat info {};
    if (::fstatat(lieu.dossier.fd(), lieu.nom, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    // Checked before the open too: opening a device may act on it.
    auto refuser = [&](const struct stat& vu) {
        if (S_ISLNK(vu.st_mode))
            return ELOOP;
        if (S_ISDIR(vu.st_mode))
            return EISDIR;
        if (!S_ISREG(vu.st_mode)) {
            signaler_non_ordinaire(lieu.chemin);
            return EACCES;
        }
        return 0;
    };
    if (int numero = refuser(info); numero != 0)
        return numero;
    ouvert.fichier.reprendre(::openat(lieu.dossier.fd(), lieu.nom,
                                      O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!ouvert.fichier.ouvert())
        return errno;
    if (::fstat(ouvert.fichier.fd(), &info) != 0)
        return errno;
    if (int numero = refuser(info); numero != 0) {
        ouvert.fichier.fermer();
        return numero;
    }
    ouvert.taille = info.st_size;
    ouvert.identite = identite_de(info);
    ouvert.proprietaire = info.st_uid;
    ouvert.bits = static_cast<std::uint32_t>(info.st_mode & 07777);
    ouvert.groupe = info.st_gid;
    return 0;
}

// A link here is followed by the kernel, but only to ask: nothing of its target is read.
bool lecture_refusee_dans(int dossier, const char* nom) {
    return ::faccessat(dossier, nom, R_OK, AT_EACCESS) != 0 && errno == EACCES;
}

int proprietaire_du_dossier(const Emplacement& lieu, std::int64_t& proprietaire) {
    struct stat info {};
    if (::fstat(lieu.dossier.fd(), &info) != 0)
        return errno;
    proprietaire = info.st_uid;
    return 0;
}

long lire_bloc(int fd, char* octets, std::size_t taille, std::int64_t position) {
    for (;;) {
        ssize_t n = ::pread(fd, octets, taille, static_cast<off_t>(position));
        if (n >= 0 || errno != EINTR)
            return static_cast<long>(n);
    }
}

int ecrire_bloc(int fd, const char* octets, std::size_t taille) {
    std::size_t fait = 0;
    while (fait < taille) {
        ssize_t n = ::write(fd, octets + fait, taille - fait);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        fait += static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace boutique
