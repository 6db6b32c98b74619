// What a save of a data file or of the password file gives back, and how it is told: the
// user learns which file was not written, why, and that the session's changes to it are
// lost; or that it was written but something around it was not.
#pragma once

#include <cstdint>

namespace boutique {

inline constexpr std::int32_t SAUVEGARDE_FAITE = 0;
// The file stayed as it was, and its backup with it.
inline constexpr std::int32_t SAUVEGARDE_ECHOUEE = -1;
// The file was written, but without some of this session's changes, with its old backup
// kept in place of the version it replaced, or not confirmed on the disk (each one told).
inline constexpr std::int32_t SAUVEGARDE_PARTIELLE = -2;

// What a save left, each step that failed by its errno (0: that step went well).
struct BilanSauvegarde {
    int echec = 0;   // the file was not replaced: it, its backup and every record stay
    int secours = 0; // replaced, but its backup could not take the old ".bak"'s place
    int disque = 0;  // replaced, but the folder's sync failed: not confirmed on the disk
    bool remplace() const { return echec == 0; }
    bool complet() const { return echec == 0 && secours == 0 && disque == 0; }
};

// A failure (BilanSauvegarde::echec) that is no errno: donnee/ no longer names the folder
// this run opened (renamed or replaced during the session), and nothing was written.
inline constexpr int DOSSIER_REMPLACE = -2;

// The saver's own line for a failure, said before the line that names the file.
enum class LigneEchec : std::uint8_t {
    Fopen,              // "fopen: <reason>"
    ProblemeOuverture,  // the catalogue's
    ErreurOuverture,    // the password file's
};

// Tells on standard error what the save of chemin left, always in this order: a failure
// as the saver's line then "Échec de l'enregistrement de <chemin> (<reason>) : ...";
// a file written as the ".bak" kept older, then autres() (the saver's lines about what
// the file holds, true when it holds every change), then the disk not confirmed.
// Returns SAUVEGARDE_FAITE, SAUVEGARDE_ECHOUEE or SAUVEGARDE_PARTIELLE.
template <class Autres>
std::int32_t signaler_sauvegarde(const char* chemin, const BilanSauvegarde& bilan,
                                 LigneEchec ligne, Autres autres);
std::int32_t signaler_sauvegarde(const char* chemin, const BilanSauvegarde& bilan,
                                 LigneEchec ligne);

// The pieces, in the order above.
void signaler_echec_enregistrement(const char* chemin, int echec, LigneEchec ligne);
void signaler_secours_non_remplace(const char* chemin, int echec);
void signaler_disque_non_confirme(const char* chemin, int echec);

template <class Autres>
std::int32_t signaler_sauvegarde(const char* chemin, const BilanSauvegarde& bilan,
                                 LigneEchec ligne, Autres autres) {
    if (!bilan.remplace()) {
        signaler_echec_enregistrement(chemin, bilan.echec, ligne);
        return SAUVEGARDE_ECHOUEE;
    }
    if (bilan.secours != 0)
        signaler_secours_non_remplace(chemin, bilan.secours);
    const bool tout = autres();
    if (bilan.disque != 0)
        signaler_disque_non_confirme(chemin, bilan.disque);
    return tout && bilan.complet() ? SAUVEGARDE_FAITE : SAUVEGARDE_PARTIELLE;
}

}  // namespace boutique
