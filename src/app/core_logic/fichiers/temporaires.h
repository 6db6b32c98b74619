// The temporaries of a save, "<file>.tmp-PID-RANDOM", and the removal of those that a
// save killed on the way left behind. On POSIX the name is that of a private folder
// holding the new file; on Windows, of the file itself.
#pragma once

#include <cerrno>
#include <cstdint>
#include <span>
#include <string_view>

#include "core_logic/fichiers/emplacement.h"

namespace boutique {

// The backup of a data file is named after it with this suffix; a backup made by copy
// or by a new link has temporaries of its own.
inline constexpr std::string_view SUFFIXE_SECOURS = ".bak";

// Names tried in turn for one temporary before the save gives up.
inline constexpr int ESSAIS_NOM_TEMPORAIRE = 100;

// Inside a private folder, which only its maker may enter: the new file (after the
// exchange, the file read, which becomes the backup), and where the system cannot
// exchange, the link or copy that becomes the backup.
inline constexpr const char* NOM_NOUVEAU = "nouveau";
inline constexpr const char* NOM_SECOURS = "ancien";

// Writes into nom the name of a temporary of fichier for process pid, ending in the 16
// hex digits of aleatoire so that nobody can make the name beforehand, or (nommer_secours)
// the name of fichier's ".bak". False when it does not fit.
bool nommer_temporaire(std::span<char> nom, std::string_view fichier, std::int64_t pid,
                       std::uint64_t aleatoire);
bool nommer_secours(std::span<char> nom, std::string_view fichier);

// True when nom is exactly the name of a temporary of the file named fichier (in the same
// folder), or of its ".bak"; pid is then the process that made it.
bool est_temporaire_de(std::string_view nom, std::string_view fichier, std::int64_t& pid);

// 64 bits that another user cannot foresee.
std::uint64_t nombre_imprevisible();

// This run's process id, as temporaries name it.
std::int64_t processus_courant();

// Gives nom one new temporary name of fichier after another, each passed to creer, until
// creer returns anything but EEXIST (0: made). Returns 0 or an errno; nom is then empty.
template <class Creer>
int creer_sous_nom_neuf(char (&nom)[LONGUEUR_NOM_MAX + 1], std::string_view fichier,
                        Creer creer) {
    int echec = EEXIST;
    for (int essai = 0; essai < ESSAIS_NOM_TEMPORAIRE && echec == EEXIST; ++essai)
        echec = nommer_temporaire(nom, fichier, processus_courant(), nombre_imprevisible())
                    ? creer()
                    : ENAMETOOLONG;
    if (echec != 0)
        nom[0] = '\0';
    return echec;
}

// Removes, in the folder of lieu, the temporaries of its file and of its ".bak" whose
// process is gone: what this platform's save makes (POSIX: private folders of this user,
// with what a save puts there; Windows: plain files). Leaves everything else, and stays
// silent when the folder cannot be read.
void supprimer_temporaires_abandonnes(const Emplacement& lieu);

// POSIX: empties the private folder open as prive, of identity identite, of what a save
// puts there, and removes it from dossier under nom if that name still holds it.
void retirer_dossier_prive(int dossier, const char* nom, int prive,
                           const IdentiteFichier& identite);

}  // namespace boutique
