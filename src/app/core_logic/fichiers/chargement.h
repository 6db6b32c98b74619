// What the two loaders share: opening a data file for reading and reporting where a
// record could not be read.
#pragma once

#include <cstdint>

#include "core_logic/lecture/conversions.h"
#include "core_logic/sortie/sortie.h"
#include "core_logic/tables/tables.h"

namespace boutique {

// A data file opened for reading, closed when it goes out of scope.
class FichierLu {
public:
    // On failure prints "fopen: <reason>" on standard error; ouvert() is then false.
    explicit FichierLu(const char* chemin);
    ~FichierLu();
    FichierLu(const FichierLu&) = delete;
    FichierLu& operator=(const FichierLu&) = delete;

    bool ouvert() const { return fd_ >= 0; }
    int fd() const { return fd_; }

private:
    int fd_;
};

// Tells that the rest of the file from this line on is not loaded.
void signaler_ligne_illisible(const char* chemin, std::int64_t ligne);

// Loads the records of chemin into rows 0, 1, ... until the end of the file, an
// unreadable record, or a complete record beyond the capacity. lire(flux) converts one
// record's fields into the caller's locals (true when all were converted); ranger(rang)
// stores them into that row. Returns the number of rows, or -1 when the file cannot be opened.
template <class Lire, class Ranger>
std::int32_t charger_enregistrements(const char* chemin, std::int32_t capacite, Lire lire,
                                     Ranger ranger) {
    FichierLu fichier(chemin);
    if (!fichier.ouvert())
        return -1;
    Flux flux(fichier.fd());
    std::int32_t nb = 0;
    while (sauter_blancs(flux)) {
        std::int64_t ligne = flux.ligne();
        if (!lire(flux)) {
            signaler_ligne_illisible(chemin, ligne);
            break;
        }
        if (nb >= capacite || nb >= CAPACITE) {
            ecrire_erreur("Tableau plein");
            break;
        }
        ranger(nb);
        ++nb;
    }
    // A failing read must not pass for the end: a later save would drop the rest.
    if (flux.en_erreur())
        signaler_ligne_illisible(chemin, flux.ligne());
    return nb;
}

}  // namespace boutique
