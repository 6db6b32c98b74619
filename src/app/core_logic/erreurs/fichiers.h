// Every line the file layer says on its own, in one place whatever the platform: the
// platform files name what happened, these words tell the user.
#pragma once

#include <cstdint>
#include <string_view>

namespace boutique {

// What a save waits for.
enum class Attendu : std::uint8_t {
    AutreSauvegarde,  // another run's save in the folder named
    FichierOccupe,    // another program holding the file named
};

// Why a save waits, said once it has waited a while. nom is a folder for AutreSauvegarde
// (empty: the working folder), a file otherwise.
void signaler_attente(Attendu attendu, std::string_view nom);

// The folder dossier (empty: the working folder) could not be locked: the save goes on.
void signaler_sans_verrou(std::string_view dossier, int echec);

// The file at chemin is a FIFO, a device or a socket: it is not used.
void signaler_non_ordinaire(const char* chemin);

// The link at chemin belongs to proprietaire, who owns neither what it leads to nor the
// folder that holds that: it is not followed.
void signaler_lien_refuse(const char* chemin, std::int64_t proprietaire);

// Windows: the path chemin holds a link, which is never followed there.
void signaler_lien_non_suivi(const char* chemin);

}  // namespace boutique
