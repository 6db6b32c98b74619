#include "core_logic/fichiers/emplacement.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <span>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "core_logic/erreurs/fichiers.h"

namespace boutique {

namespace {

constexpr int EN_DOSSIER = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// A link met on the way, judged once what it leads to is reached: that is when the path
// still to walk is back to what followed the link.
struct LienVu {
    std::int64_t proprietaire;
    std::size_t suite;  // length of the path that followed it
    bool juge;
    char chemin[512];
};

// Walks a path one name at a time through folder descriptors: a link is read, never
// followed by the kernel, so what is judged is what is used.
class Marche {
public:
    explicit Marche(Emplacement& lieu) : lieu_(lieu) {}

    int localiser(const char* chemin, int depart, std::size_t saute);

private:
    bool preceder(std::string_view texte);
    int entrer(const char* nom);
    int suivre_lien(const char* nom, std::int64_t proprietaire);
    int juger(std::int64_t proprietaire);
    int finir(const char* nom, std::int64_t proprietaire);

    Emplacement& lieu_;
    // The path still to walk, no leading '/', kept at the end of tampon_: a link's target
    // goes in front of what followed the link, which stays where it is.
    char tampon_[LONGUEUR_CHEMIN_MAX];
    std::string_view reste_;
    char vu_[LONGUEUR_CHEMIN_MAX] = {};  // the path walked so far, to name a link
    LienVu liens_[SAUTS_LIEN_MAX];
    std::size_t nb_liens_ = 0;
};

std::string_view sans_barres(std::string_view texte) {
    while (texte.starts_with('/'))
        texte.remove_prefix(1);
    return texte;
}

// Puts texte in front of the path still to walk, with a '/' between when both hold a
// name; false when the whole would not fit.
bool Marche::preceder(std::string_view texte) {
    const std::size_t barre = !texte.empty() && !reste_.empty() ? 1 : 0;
    const std::size_t longueur = texte.size() + barre + reste_.size();
    if (longueur >= sizeof tampon_)
        return false;
    char* debut = tampon_ + sizeof tampon_ - longueur;
    std::memcpy(debut, texte.data(), texte.size());
    if (barre != 0)
        debut[texte.size()] = '/';
    reste_ = std::string_view(debut, longueur);
    return true;
}

// Every link whose target has been walked through leads to what stands here, of owner
// proprietaire (-1: the folder itself, or a file still to be made in it): the link's owner
// must own both that and the folder, where the save makes its names. The folder's owner is
// asked only when a link waits.
int Marche::juger(std::int64_t proprietaire) {
    if (nb_liens_ == 0)
        return 0;
    std::int64_t dossier = 0;
    if (int echec = proprietaire_du_dossier(lieu_, dossier); echec != 0)
        return echec;
    if (proprietaire < 0)
        proprietaire = dossier;
    const auto moi = static_cast<std::int64_t>(::geteuid());
    for (LienVu& lien : std::span(liens_, nb_liens_)) {
        if (lien.juge || lien.suite < reste_.size())
            continue;
        lien.juge = true;
        if (lien.proprietaire != moi &&
            (lien.proprietaire != proprietaire || lien.proprietaire != dossier)) {
            signaler_lien_refuse(lien.chemin, lien.proprietaire);
            return EACCES;
        }
    }
    return 0;
}

// The walk ends on nom in the folder held, judged as juger takes proprietaire.
int Marche::finir(const char* nom, std::int64_t proprietaire) {
    std::snprintf(lieu_.nom, sizeof lieu_.nom, "%s", nom);
    reste_ = {};
    return juger(proprietaire);
}

// Goes into the folder nom, never through a link.
int Marche::entrer(const char* nom) {
    lieu_.dossier.reprendre(::openat(lieu_.dossier.fd(), nom, EN_DOSSIER | O_NOFOLLOW));
    if (!lieu_.dossier.ouvert())
        return errno;
    const std::size_t vu = std::strlen(vu_);
    const int ecrit = std::snprintf(vu_ + vu, sizeof vu_ - vu, "%s/", nom);
    return ecrit < static_cast<int>(sizeof vu_ - vu) ? 0 : ENAMETOOLONG;
}

// Puts the target of the link nom in front of what followed the link; an absolute one is
// walked from the root.
int Marche::suivre_lien(const char* nom, std::int64_t proprietaire) {
    if (nb_liens_ == SAUTS_LIEN_MAX)
        return ELOOP;
    LienVu& lien = liens_[nb_liens_++];
    lien = {proprietaire, reste_.size(), false, {}};
    // Cut when longer: the name only serves the message.
    if (std::snprintf(lien.chemin, sizeof lien.chemin, "%s%s", vu_, nom) < 0)
        lien.chemin[0] = '\0';
    char cible[LONGUEUR_CHEMIN_MAX];
    const ssize_t lu = ::readlinkat(lieu_.dossier.fd(), nom, cible, sizeof cible);
    if (lu < 0)
        return errno;
    if (lu == 0)
        return ENOENT;
    if (static_cast<std::size_t>(lu) >= sizeof cible)
        return ENAMETOOLONG;
    if (cible[0] == '/') {
        lieu_.dossier.reprendre(::open("/", EN_DOSSIER));
        if (!lieu_.dossier.ouvert())
            return errno;
        std::snprintf(vu_, sizeof vu_, "/");
    }
    // A target "/" alone leaves what followed as it was: the walk goes on from the root,
    // meeting and judging each name, instead of taking the root for the end of the path.
    const std::string_view vers(cible, static_cast<std::size_t>(lu));
    return preceder(sans_barres(vers)) ? 0 : ENAMETOOLONG;
}

// The first saute bytes of chemin name the folder depart (-1: the working directory, or
// the root for an absolute path).
int Marche::localiser(const char* chemin, int depart, std::size_t saute) {
    std::snprintf(lieu_.chemin, sizeof lieu_.chemin, "%s", chemin);
    lieu_.nom[0] = '\0';
    const bool absolu = depart < 0 && chemin[0] == '/';
    if (depart >= 0)
        lieu_.dossier.reprendre(::fcntl(depart, F_DUPFD_CLOEXEC, 0));
    else
        lieu_.dossier.reprendre(::open(absolu ? "/" : ".", EN_DOSSIER));
    if (!lieu_.dossier.ouvert())
        return errno;
    const int ecrit = std::snprintf(vu_, sizeof vu_, "%s%.*s", absolu ? "/" : "",
                                    static_cast<int>(saute), chemin);
    if (ecrit >= static_cast<int>(sizeof vu_) || !preceder(sans_barres(chemin + saute)))
        return ENAMETOOLONG;
    for (;;) {
        // What the links met lead to may be reached here: a folder entered, or the target
        // of a link to "/" or to its own folder.
        if (int echec = juger(-1); echec != 0)
            return echec;
        const std::string_view composant = reste_.substr(0, reste_.find('/'));
        if (composant.empty())  // the path ends on a folder: the file is that folder itself
            return finir(".", -1);
        if (composant.size() > LONGUEUR_NOM_MAX)
            return ENAMETOOLONG;
        char nom[LONGUEUR_NOM_MAX + 1] = {};
        std::memcpy(nom, composant.data(), composant.size());
        reste_ = sans_barres(reste_.substr(composant.size()));
        if (composant == "." && !reste_.empty())
            continue;
        struct stat info {};
        if (::fstatat(lieu_.dossier.fd(), nom, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT || !reste_.empty())
                return errno;
            // A file still to be made: judged by the folder it would be made in.
            return finir(nom, -1);
        }
        if (!S_ISLNK(info.st_mode) && reste_.empty())
            return finir(nom, info.st_uid);
        const int echec = S_ISLNK(info.st_mode) ? suivre_lien(nom, info.st_uid) : entrer(nom);
        if (echec != 0)
            return echec;
    }
}

// Only a regular file is read: a link here means the name was changed meanwhile.
int refuser(const struct stat& info, const char* chemin) {
    if (S_ISLNK(info.st_mode))
        return ELOOP;
    if (S_ISDIR(info.st_mode))
        return EISDIR;
    if (S_ISREG(info.st_mode))
        return 0;
    signaler_non_ordinaire(chemin);
    return EACCES;
}

}  // namespace

DossierDonnee::DossierDonnee(const char* chemin) {
    std::snprintf(chemin_, sizeof chemin_, "%s", chemin);
    ouvrir();
}

// The walk goes to "<chemin>/." so that the folder itself is what the link rule judges.
void DossierDonnee::ouvrir() {
    dossier_.fermer();
    char lui_meme[LONGUEUR_CHEMIN_MAX];
    if (std::snprintf(lui_meme, sizeof lui_meme, "%s/.", chemin_) >=
        static_cast<int>(sizeof lui_meme)) {
        echec_ = ENAMETOOLONG;
        return;
    }
    Emplacement lieu;
    echec_ = Marche(lieu).localiser(lui_meme, -1, 0);
    if (echec_ == 0)
        dossier_.reprendre(::fcntl(lieu.dossier.fd(), F_DUPFD_CLOEXEC, 0));
    if (echec_ == 0 && !dossier_.ouvert())
        echec_ = errno;
    struct stat info {};
    vu_ = (ouvert() ? ::fstat(dossier_.fd(), &info) : ::stat(chemin_, &info)) == 0;
    identite_vue_ = identite_de(info);
}

void DossierDonnee::rouvrir() { ouvrir(); }

// The kernel follows the links here: what it finds is compared, never opened.
bool DossierDonnee::remplace() const {
    struct stat info {};
    if (::stat(chemin_, &info) == 0)
        return identite_de(info) != identite_vue_ || (!ouvert() && !vu_);
    // Nothing of that name: the folder held was renamed aside, unless it was removed.
    return ouvert() ? ::fstat(dossier_.fd(), &info) == 0 && info.st_nlink > 0 : vu_;
}

int localiser(const DossierDonnee& donnee, const char* chemin, Emplacement& lieu) {
    if (!donnee.ouvert())
        return donnee.echec();
    const std::size_t longueur = std::strlen(donnee.chemin());
    if (std::strncmp(chemin, donnee.chemin(), longueur) != 0 || chemin[longueur] != '/')
        return EINVAL;
    return Marche(lieu).localiser(chemin, donnee.fd(), longueur + 1);
}

// Judged before the open too: opening a device may act on it.
int ouvrir_en_lecture(const Emplacement& lieu, FichierOuvert& ouvert) {
    struct stat info {};
    if (::fstatat(lieu.dossier.fd(), lieu.nom, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (int echec = refuser(info, lieu.chemin); echec != 0)
        return echec;
    ouvert.fichier.reprendre(::openat(lieu.dossier.fd(), lieu.nom,
                                      O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!ouvert.fichier.ouvert())
        return errno;
    // Closed on every refusal: a caller tells an open file by its descriptor.
    const int echec = ::fstat(ouvert.fichier.fd(), &info) != 0 ? errno : refuser(info, lieu.chemin);
    if (echec != 0) {
        ouvert.fichier.fermer();
        return echec;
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

}  // namespace boutique
