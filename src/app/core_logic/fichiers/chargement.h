// What the two loaders share: opening a data file for reading, reporting where a record
// could not be read, and keeping what a later save needs to know about the load.
#pragma once

#include <cerrno>
#include <cstdint>

#include "core_logic/fichiers/emplacement.h"
#include "core_logic/lecture/conversions.h"
#include "core_logic/lecture/flux.h"
#include "core_logic/erreurs/erreurs.h"
#include "core_logic/tables/tables.h"

namespace boutique {

// What a load saw of its file: the save compares it with the file as it stands then.
struct ReleveChargement {
    bool present = false;      // the file was opened and read
    Empreinte empreinte{};     // all its bytes, not only those of the loaded records
    std::int64_t reste = -1;   // offset of the first record not loaded; -1 when all were
};

// What a load leaves to the save of its table: the rows as loaded, against which the
// save merges what other runs saved since, and what the load saw of the file.
template <class Table>
struct Chargement {
    Table base{};
    ReleveChargement releve{};
};
using ChargementArticles = Chargement<TableArticles>;
using ChargementClients = Chargement<TableClients>;

// A data file found and opened for reading as the load does it, closed when it goes out
// of scope.
class FichierLu {
public:
    // On failure prints "fopen: <reason>" on standard error unless silencieux; ouvert()
    // is then false and echec() tells why.
    FichierLu(const DossierDonnee& donnee, const char* chemin, bool silencieux = false);

    bool ouvert() const { return fichier_.fichier.ouvert(); }
    const FichierOuvert& fichier() const { return fichier_; }
    const Emplacement& lieu() const { return lieu_; }
    int echec() const { return echec_; }

private:
    Emplacement lieu_;
    FichierOuvert fichier_;
    int echec_ = 0;
};

// Tells that the rest of the file from this line on is not loaded.
void signaler_ligne_illisible(const char* chemin, std::int64_t ligne);

// The same when the reading itself failed there, with the system's reason (an errno).
void signaler_lecture_interrompue(const char* chemin, std::int64_t ligne, int numero);

// Reads the records of an open file into rows 0, 1, ... until the end, an unreadable
// record, or a complete record beyond the capacity, then on to the size it had when
// opened, so that releve covers every byte. lire(flux) converts one record's fields into
// the caller's locals (true when all were converted); ranger(rang) stores them into that
// row. Reports on standard error as a load does when chemin is given, silently otherwise.
// Returns the number of rows; erreur gets the errno of a read that failed on the way, or 0.
template <class Lire, class Ranger>
std::int32_t relever_fichier(const FichierOuvert& fichier, std::int32_t capacite, Lire& lire,
                             Ranger& ranger, ReleveChargement& releve, const char* chemin,
                             int& erreur) {
    releve = ReleveChargement{};
    Flux flux(fichier.fichier.fd());
    flux.borner(fichier.taille);
    flux.suivre(releve.empreinte);
    auto echec = [&] { return flux.numero_erreur() != 0 ? flux.numero_erreur() : EIO; };
    std::int32_t nb = 0;
    while (sauter_blancs(flux)) {
        std::int64_t ligne = flux.ligne();
        std::int64_t debut = flux.position();
        if (!lire(flux)) {
            // A read that failed is told below, as what it is.
            if (chemin != nullptr && !flux.en_erreur())
                signaler_ligne_illisible(chemin, ligne);
            releve.reste = debut;
            break;
        }
        if (nb >= capacite || nb >= CAPACITE) {
            if (chemin != nullptr)
                ecrire_erreur("Tableau plein");
            releve.reste = debut;
            break;
        }
        ranger(nb);
        ++nb;
    }
    // A failing read must not pass for the end: what it hid is not loaded either.
    if (flux.en_erreur()) {
        if (chemin != nullptr)
            signaler_lecture_interrompue(chemin, flux.ligne(), echec());
        if (releve.reste < 0)
            releve.reste = flux.position();
    }
    flux.epuiser();
    releve.present = true;
    erreur = flux.en_erreur() ? echec() : 0;
    return nb;
}

}  // namespace boutique
