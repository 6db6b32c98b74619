// The temporary files of a save, "<file>.tmp-PID-N", and the removal of those that a save
// killed on the way left behind.
#pragma once

#include <span>
#include <string_view>
#include <sys/types.h>

namespace boutique {

// The backup of a data file is named after it with this suffix; a backup made by copy
// has temporaries of its own.
inline constexpr std::string_view SUFFIXE_SAUVEGARDE = ".bak";

// Names tried in turn for one file by one process (N from 0 below this).
inline constexpr int ESSAIS_NOM_TEMPORAIRE = 100;

// Writes the temporary name of chemin for process pid and attempt essai into nom.
// False when it does not fit.
bool nommer_temporaire(std::span<char> nom, const char* chemin, pid_t pid, int essai);

// True when nom is exactly the name of a temporary of the file named fichier (in the same
// folder), or of its ".bak"; pid is then the process that made it.
bool est_temporaire_de(std::string_view nom, std::string_view fichier, pid_t& pid);

// Removes, in chemin's folder, the temporaries of chemin and of its ".bak" whose process
// is gone. Leaves everything else, and stays silent when the folder cannot be read.
void supprimer_temporaires_abandonnes(const char* chemin);

}  // namespace boutique
