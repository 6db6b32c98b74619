// Where a data file really lives: the folder that holds it, held open, and its name in
// there. A path is resolved once; from then on the file is reached only through that
// folder, so that nobody who can write into donnee/ can redirect a later step.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "core_logic/systeme/blocs.h"
#include "core_logic/systeme/descripteur.h"
#include "core_logic/systeme/identite_fichier.h"
#include "core_logic/systeme/limites.h"

namespace boutique {

struct Emplacement {
    Descripteur dossier;                    // the folder that really holds the file
    char nom[LONGUEUR_NOM_MAX + 1] = {};    // its name there
    char chemin[LONGUEUR_CHEMIN_MAX] = {};  // the path as given, for the messages
};

// The run's data folder, opened once at the start by the link rule of localiser: every
// data file of the run is reached through it, so that a folder renamed or put in its place
// later is never used blindly.
class DossierDonnee {
public:
    // Opens chemin (relative to the working directory, or absolute); a refused link is
    // named on standard error.
    explicit DossierDonnee(const char* chemin);

    bool ouvert() const { return dossier_.ouvert(); }
    int fd() const { return dossier_.fd(); }
    // Why it is not open: what every access to a data file then reports.
    int echec() const { return echec_; }
    const char* chemin() const { return chemin_; }

    // Whether chemin now leads elsewhere than when it was opened (the folder held renamed
    // or replaced; for one not opened, a folder restored since): only compared, never
    // used. A folder removed with nothing in its place is not replaced.
    bool remplace() const;
    // Opens chemin anew, by the same rule as at the start, instead of the folder held.
    void rouvrir();

private:
    void ouvrir();

    Descripteur dossier_;
    int echec_ = 0;
    char chemin_[LONGUEUR_CHEMIN_MAX] = {};
    // What chemin led to when it was opened, followed as the system follows it.
    bool vu_ = false;
    IdentiteFichier identite_vue_{};
};

// Resolves chemin, which names a file under the data folder as the user knows it (it
// begins with donnee.chemin() and a '/'), from the folder's descriptor. A symbolic link
// (of the file, of a folder on the way or of a link's own target) is followed only when
// it belongs to the effective user, or when its owner owns what it leads to: for a file,
// both the file and the folder that holds it (the save makes its temporary and backup
// there); for a folder, or a file still to be made, the folder. A refused link is named on
// standard error and gives EACCES. Returns 0 or an errno (ELOOP past SAUTS_LIEN_MAX
// links, ENOENT for a missing folder, donnee.echec() when the data folder is not open).
int localiser(const DossierDonnee& donnee, const char* chemin, Emplacement& lieu);

// A data file opened for reading, never through a link and never blocking.
struct FichierOuvert {
    Descripteur fichier;
    std::int64_t taille = 0;        // its size when opened: reading stops there
    IdentiteFichier identite{};
    std::int64_t proprietaire = 0;  // its owner's user id
    std::uint32_t bits = 0;         // its permission bits (none where ACLs decide)
    // Its group (POSIX): with the owner and the bits, what a save gives the files it makes,
    // never read again from a file that its owner may change meanwhile.
    std::int64_t groupe = 0;
};

// Opens the regular file named in lieu: a folder gives EISDIR, a FIFO, a device or a
// socket is named on standard error and gives EACCES, a link (the name was changed since
// lieu was resolved) gives ELOOP. Returns 0 or an errno (ENOENT: no file).
int ouvrir_en_lecture(const Emplacement& lieu, FichierOuvert& ouvert);

// Whether the system itself refuses this user reading chemin (as localiser takes it),
// asked through the run's folder without opening anything: the program's own refusals
// (a link, a device) were said when they were made.
bool lecture_refusee(const DossierDonnee& donnee, const char* chemin);
// Per platform: the same for nom inside the folder open as dossier.
bool lecture_refusee_dans(int dossier, const char* nom);

// The user id that owns the folder lieu.dossier.
int proprietaire_du_dossier(const Emplacement& lieu, std::int64_t& proprietaire);

}  // namespace boutique
