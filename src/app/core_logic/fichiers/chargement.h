// What the two loaders share: opening a data file for reading, reading its records into
// a table's columns and reporting where one could not be read, and keeping what a later
// save needs to know about the load.
#pragma once

#include <cstdint>
#include <tuple>
#include <type_traits>

#include "core_logic/fichiers/emplacement.h"
#include "core_logic/lecture/conversions.h"
#include "core_logic/lecture/flux.h"
#include "core_logic/tables/tables.h"

namespace boutique {

// What a reading saw of a data file: the save compares the load's with its own.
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

// A data file found and opened for reading as the load does it, closed with this. On
// failure prints "fopen: <reason>" on standard error unless silencieux; fichier is then
// not open and echec tells why.
struct FichierLu {
    FichierLu(const DossierDonnee& donnee, const char* chemin, bool silencieux = false);
    bool ouvert() const { return fichier.fichier.ouvert(); }

    Emplacement lieu;
    FichierOuvert fichier;
    int echec = 0;
};

namespace table_fichier {

// One field as a record holds it: "%d" into an integer column, "%f" into a float one.
inline bool lire_champ(Flux& flux, std::int32_t& valeur) {
    return lire_entier(flux, valeur) == Lecture::Ok;
}
inline bool lire_champ(Flux& flux, float& valeur) { return lire_reel(flux, valeur) == Lecture::Ok; }

// Calls f(a_k, b_k) for the elements of each rank k of two tuples of the same size.
template <class A, class B, class F>
void par_paires(A&& a, B&& b, F f) {
    std::apply([&](auto&&... x) { std::apply([&](auto&&... y) { (f(x, y), ...); }, b); }, a);
}

// One record of a tuple of columns, as read before it is stored: a field of each type.
template <class... C>
auto enregistrement(const std::tuple<C...>&) {
    return std::tuple<typename std::remove_cvref_t<C>::value_type...>{};
}

}  // namespace table_fichier

// The steps of relever_fichier that do not depend on the records: why it stops at the
// record of this line (unreadable, or beyond the capacity), and its end.
void signaler_arret(const char* chemin, const Flux& flux, std::int64_t ligne, bool lisible);
int terminer_releve(Flux& flux, ReleveChargement& releve, const char* chemin);

// Reads the records of an open file into rows 0, 1, ... of colonnes (a tuple of columns,
// each field read as its column's type) until the end, an unreadable record, or a complete
// record beyond the capacity, then on to the size the file had when opened, so that
// releve covers every byte. Reports on standard error as a load does when chemin is given,
// silently otherwise. Returns the number of rows; erreur gets the errno of a read that
// failed on the way, or 0.
template <class Colonnes>
std::int32_t relever_fichier(const FichierOuvert& fichier, std::int32_t capacite,
                             const Colonnes& colonnes, ReleveChargement& releve,
                             const char* chemin, int& erreur) {
    releve = ReleveChargement{};
    Flux flux(fichier.fichier.fd());
    flux.borner(fichier.taille);
    flux.suivre(releve.empreinte);
    auto lu = table_fichier::enregistrement(colonnes);
    auto lire = [&](auto&... champ) { return (table_fichier::lire_champ(flux, champ) && ...); };
    std::int32_t nb = 0;
    while (sauter_blancs(flux)) {
        const std::int64_t ligne = flux.ligne();
        const std::int64_t debut = flux.position();
        const bool lisible = std::apply(lire, lu);
        if (!lisible || nb >= capacite || nb >= CAPACITE) {
            signaler_arret(chemin, flux, ligne, lisible);
            releve.reste = debut;
            break;
        }
        const auto rang = static_cast<std::size_t>(nb);
        table_fichier::par_paires(colonnes, lu, [&](auto& colonne, auto champ) {
            colonne[rang] = champ;
        });
        ++nb;
    }
    erreur = terminer_releve(flux, releve, chemin);
    return nb;
}

}  // namespace boutique
