#include "core_logic/fichiers/emplacement.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string_view>

#include "core_logic/erreurs/fichiers.h"
#include "core_logic/systeme/systeme_windows.h"

namespace boutique {

namespace sw = systeme_windows;

namespace {

bool est_separateur(char c) { return c == '/' || c == '\\'; }

// The attributes of the name large itself, INVALID_FILE_ATTRIBUTES for none; a reparse
// point there is named chemin on standard error and refused.
int refuser_un_lien(const wchar_t* large, const char* chemin, DWORD& attributs) {
    attributs = ::GetFileAttributesW(large);
    if (attributs == INVALID_FILE_ATTRIBUTES || !sw::est_lien(attributs))
        return 0;
    signaler_lien_non_suivi(chemin);
    return EACCES;
}

// No link is followed on Windows: every name on the way must be a plain folder, and the
// file itself no link. A name still missing is left to the open that follows.
int refuser_les_liens(const char* chemin) {
    const std::size_t longueur = std::strlen(chemin);
    char prefixe[LONGUEUR_CHEMIN_MAX] = {};
    for (std::size_t fin = 1; fin <= longueur; ++fin) {
        if (fin < longueur && !est_separateur(chemin[fin]))
            continue;
        std::memcpy(prefixe, chemin, fin);
        prefixe[fin] = '\0';
        // A drive ("C:") or the root: nothing anyone could have put there.
        if (est_separateur(prefixe[fin - 1]) || prefixe[fin - 1] == ':')
            continue;
        sw::CheminLarge large;
        if (!sw::elargir(prefixe, large))
            return ENAMETOOLONG;
        DWORD attributs = 0;
        const int echec = refuser_un_lien(large, prefixe, attributs);
        if (echec != 0 || attributs == INVALID_FILE_ATTRIBUTES)
            return echec;
    }
    return 0;
}

// The folder chemin names, opened as itself; a reparse point put there since it was
// checked is refused all the same.
int ouvrir_dossier(const char* chemin, Descripteur& dossier) {
    if (int echec = refuser_les_liens(chemin); echec != 0)
        return echec;
    sw::CheminLarge large;
    if (!sw::elargir(chemin, large))
        return ENAMETOOLONG;
    sw::Poignee h = sw::ouvrir_tel_quel(
        large, FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE);
    sw::Etat etat;
    if (int echec = sw::lire_etat(h.brute(), etat); echec != 0)
        return echec;
    if (!sw::est_dossier(etat.attributs))
        return ENOTDIR;
    if (sw::est_lien(etat.attributs))
        return EACCES;
    return h.confier(_O_RDONLY, dossier);
}

bool existe(const char* chemin) {
    sw::CheminLarge large;
    return sw::elargir(chemin, large) && ::GetFileAttributesW(large) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

// The folder stays open without FILE_SHARE_DELETE for the whole run: nobody can rename it
// or put another in its place meanwhile.
DossierDonnee::DossierDonnee(const char* chemin) {
    std::snprintf(chemin_, sizeof chemin_, "%s", chemin);
    if (std::strlen(chemin) >= sizeof chemin_)
        echec_ = ENAMETOOLONG;
    else
        ouvrir();
}

void DossierDonnee::ouvrir() {
    dossier_.fermer();
    echec_ = ouvrir_dossier(chemin_, dossier_);
    vu_ = existe(chemin_);
}

void DossierDonnee::rouvrir() {
    if (echec_ != ENAMETOOLONG)
        ouvrir();
}

// The folder held cannot be renamed nor removed; only one missing at the start, or
// refused, may have been put in place since.
bool DossierDonnee::remplace() const { return !ouvert() && existe(chemin_) != vu_; }

// Only names right inside the data folder: that is all the shop's files are.
int localiser(const DossierDonnee& donnee, const char* chemin, Emplacement& lieu) {
    std::snprintf(lieu.chemin, sizeof lieu.chemin, "%s", chemin);
    lieu.nom[0] = '\0';
    lieu.dossier.fermer();
    if (!donnee.ouvert())
        return donnee.echec();
    const std::size_t longueur = std::strlen(donnee.chemin());
    if (std::strlen(chemin) >= sizeof lieu.chemin)
        return ENAMETOOLONG;
    if (std::strncmp(chemin, donnee.chemin(), longueur) != 0 || !est_separateur(chemin[longueur]))
        return EINVAL;
    std::string_view nom(chemin + longueur + 1);
    if (nom.find_first_of("/\\") != std::string_view::npos)
        return EINVAL;
    if (nom.empty())
        nom = ".";
    if (nom.size() > LONGUEUR_NOM_MAX)
        return ENAMETOOLONG;
    HANDLE copie = nullptr;
    if (::DuplicateHandle(::GetCurrentProcess(), sw::poignee_de(donnee.fd()),
                          ::GetCurrentProcess(), &copie, 0, FALSE, DUPLICATE_SAME_ACCESS) == 0)
        return sw::derniere_erreur();
    if (int echec = sw::Poignee(copie).confier(_O_RDONLY, lieu.dossier); echec != 0)
        return echec;
    std::memcpy(lieu.nom, nom.data(), nom.size());
    lieu.nom[nom.size()] = '\0';
    if (nom == ".")
        return 0;
    sw::CheminLarge large;
    if (!sw::chemin_dans(lieu.dossier.fd(), lieu.nom, large))
        return ENAMETOOLONG;
    DWORD attributs = 0;
    return refuser_un_lien(large, chemin, attributs);
}

int ouvrir_en_lecture(const Emplacement& lieu, FichierOuvert& ouvert) {
    if (std::strcmp(lieu.nom, ".") == 0)
        return EISDIR;
    // Shared for deletion too: another run's save must be able to replace the file while
    // this one reads it, as a rename does on POSIX.
    sw::Poignee h = sw::ouvrir_dans(lieu.dossier.fd(), lieu.nom, GENERIC_READ);
    sw::Etat etat;
    if (int echec = sw::lire_etat(h.brute(), etat); echec != 0)
        return echec;
    ouvert.identite = etat.identite;
    if (sw::est_lien(etat.attributs))
        return ELOOP;  // made a link since the path was resolved
    if (sw::est_dossier(etat.attributs))
        return EISDIR;
    if (::GetFileType(h.brute()) != FILE_TYPE_DISK) {
        signaler_non_ordinaire(lieu.chemin);
        return EACCES;
    }
    ouvert.taille = etat.taille;
    // Windows files have no owner id in the POSIX sense: the rules about owners keep out.
    ouvert.proprietaire = 0;
    return h.confier(_O_RDONLY, ouvert.fichier);
}

bool lecture_refusee_dans(int dossier, const char* nom) {
    sw::Poignee h = sw::ouvrir_dans(dossier, nom, GENERIC_READ);
    return !h.ouverte() && ::GetLastError() == ERROR_ACCESS_DENIED;
}

// The same 0 as ouvrir_en_lecture gives, so a file and its folder compare as having one owner.
int proprietaire_du_dossier(const Emplacement&, std::int64_t& proprietaire) {
    proprietaire = 0;
    return 0;
}

}  // namespace boutique
