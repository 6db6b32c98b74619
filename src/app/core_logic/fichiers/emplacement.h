// Where a data file really lives: the folder that holds it, held open, and its name in
// there. A path is resolved once; from then on the file is reached only through that
// folder, so that nobody who can write into donnee/ can redirect a later step.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core_logic/fichiers/descripteur.h"

namespace boutique {

// The most links followed in a row, as the kernel allows; one more is a loop.
inline constexpr int SAUTS_LIEN_MAX = 40;
inline constexpr std::size_t LONGUEUR_NOM_MAX = 255;
inline constexpr std::size_t LONGUEUR_CHEMIN_MAX = 4096;

// Tells two files apart whatever their names: device and inode.
struct Identite {
    std::uint64_t peripherique = 0;
    std::uint64_t noeud = 0;
    bool operator==(const Identite&) const = default;
};

struct Emplacement {
    Descripteur dossier;                    // the folder that really holds the file
    char nom[LONGUEUR_NOM_MAX + 1] = {};    // its name there
    char chemin[LONGUEUR_CHEMIN_MAX] = {};  // the path as given, for the messages
};

// Resolves chemin, following a symbolic link (of the file, of a folder on the way or of
// a link's own target) only when the link belongs to the effective user or to the owner
// of the file it leads to (for a file still to be made: of the folder it would be made
// in). A refused link is named on standard error and gives EACCES. Returns 0 or an errno
// (ELOOP past SAUTS_LIEN_MAX links, ENOENT for a missing folder).
int localiser(const char* chemin, Emplacement& lieu);

// A data file opened for reading, never through a link and never blocking.
struct FichierOuvert {
    Descripteur fichier;
    std::int64_t taille = 0;        // its size when opened: reading stops there
    Identite identite{};
    std::int64_t proprietaire = 0;  // its owner's user id
};

// Opens the file named in lieu. It must be a regular file: a folder gives EISDIR, a FIFO,
// a device or a socket is named on standard error and gives EACCES, a link (the name was
// changed since lieu was resolved) gives ELOOP. Returns 0 or an errno (ENOENT: no file).
int ouvrir_en_lecture(const Emplacement& lieu, FichierOuvert& ouvert);

// The user id that owns the folder lieu.dossier.
int proprietaire_du_dossier(const Emplacement& lieu, std::int64_t& proprietaire);

// Reads up to taille bytes at position, leaving the file's offset alone. Returns the
// count, 0 at the end, -1 with errno set on failure.
long lire_bloc(int fd, char* octets, std::size_t taille, std::int64_t position);

// Writes all taille bytes. Returns 0 or an errno.
int ecrire_bloc(int fd, const char* octets, std::size_t taille);

}  // namespace boutique
