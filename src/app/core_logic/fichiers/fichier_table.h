// A table's data file, whatever its columns: the load that fills the session's columns
// and keeps what the save will need (Chargement), and the save that writes the columns
// back, merged with what another run saved meanwhile, then the records no load took.
#pragma once

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core_logic/fichiers/chargement.h"
#include "core_logic/tables/fusion.h"
#include "core_logic/fichiers/sauvegarde.h"
#include "core_logic/lecture/conversions.h"

namespace boutique {

namespace table_fichier {

// One field as a record holds it: "%d" into an integer column, "%f" into a float one.
inline bool lire_champ(Flux& flux, std::int32_t& valeur) {
    return lire_entier(flux, valeur) == Lecture::Ok;
}
inline bool lire_champ(Flux& flux, float& valeur) { return lire_reel(flux, valeur) == Lecture::Ok; }
inline int argument(std::int32_t valeur) { return valeur; }
inline double argument(float valeur) { return static_cast<double>(valeur); }

// One record read into locals, then stored into a row of some columns.
template <class... T>
struct Enregistrement {
    std::tuple<T...> champs{};

    bool lire(Flux& flux) {
        return std::apply([&](auto&... champ) { return (lire_champ(flux, champ) && ...); }, champs);
    }
    template <class Colonnes>
    void ranger(Colonnes&& colonnes, std::int32_t rang) const {
        ranger(colonnes, static_cast<std::size_t>(rang), std::index_sequence_for<T...>{});
    }
    template <class Colonnes, std::size_t... I>
    void ranger(Colonnes& colonnes, std::size_t i, std::index_sequence<I...>) const {
        ((std::get<I>(colonnes)[i] = std::get<I>(champs)), ...);
    }
};

// The record of a table: one field for each of its columns, of that column's type.
template <class Colonnes>
struct EnregistrementPour;
template <class... C>
struct EnregistrementPour<std::tuple<C&...>> {
    using Type = Enregistrement<typename std::remove_cvref_t<C>::value_type...>;
};
template <class Table>
using EnregistrementDe =
    typename EnregistrementPour<decltype(colonnes(std::declval<Table&>()))>::Type;

template <class Depuis, class Vers, std::size_t... I>
void copier_colonnes(const Depuis& depuis, Vers& vers, std::size_t n, std::index_sequence<I...>) {
    (std::copy_n(std::get<I>(depuis).begin(), n, std::get<I>(vers).begin()), ...);
}

// Copies the nb leading rows (none when nb is below 0) from one set of columns to another.
template <class Depuis, class Vers>
void copier_lignes(const Depuis& depuis, Vers&& vers, std::int32_t nb) {
    copier_colonnes(depuis, vers, static_cast<std::size_t>(std::clamp(nb, 0, CAPACITE)),
                    std::make_index_sequence<std::tuple_size_v<std::remove_cvref_t<Depuis>>>{});
}

// Writes the nb leading rows of the columns, each with format.
template <class Colonnes>
void ecrire_lignes(EcritureSure& fichier, const char* format, const Colonnes& colonnes,
                   std::int32_t nb) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(std::max(nb, 0)); ++i)
        std::apply([&](const auto&... c) { fichier.ecrire_format(format, argument(c[i])...); },
                   colonnes);
}

}  // namespace table_fichier

// Loads the records of chemin into the session's columns (a tuple of Vue), reporting as a
// load does, and fills charge. Returns the number of rows, or -1 when the file cannot be
// opened.
template <class Table, class Colonnes>
std::int32_t charger_table(const DossierDonnee& donnee, const char* chemin, Colonnes session,
                           std::int32_t capacite, Chargement<Table>& charge) {
    table_fichier::EnregistrementDe<Table> lu;
    auto lire = [&](Flux& flux) { return lu.lire(flux); };
    auto ranger = [&](std::int32_t rang) { lu.ranger(session, rang); };
    charge.releve = ReleveChargement{};
    FichierLu fichier(donnee, chemin);
    int erreur = 0;
    const std::int32_t nb = fichier.ouvert() ? relever_fichier(fichier.fichier(), capacite, lire,
                                                               ranger, charge.releve, chemin, erreur)
                                             : -1;
    table_fichier::copier_lignes(session, colonnes(charge.base), nb);
    nombre(charge.base) = nb;
    return nb;
}

// Under the folder's lock: the nb leading rows of the session's columns, each written
// with format, merged into fusion with the file when another run replaced it since the
// load, then the part of the file no load took. gardees: the merged rows whose pot kept
// the other run's, in the attempt that reached the disk.
template <class Table, class Colonnes, class Fusion>
BilanSauvegarde sauvegarder_table(const DossierDonnee& donnee, const char* chemin,
                                  const char* format, const Colonnes& session, std::int32_t nb,
                                  const Chargement<Table>& charge, Fusion& fusion,
                                  CagnottesGardees& gardees) {
    Table eux;
    table_fichier::EnregistrementDe<Table> lu;
    gardees.nb = 0;
    auto relire = [&](Relecture& relue) {
        nombre(eux) = relue.lire(
            CAPACITE, [&](Flux& flux) { return lu.lire(flux); },
            [&](std::int32_t rang) { lu.ranger(colonnes(eux), rang); });
        return 0;
    };
    auto ecrire = [&](EcritureSure& fichier, const Relecture& relue) {
        const PlanEcriture plan = planifier_ecriture(charge.releve, relue);
        gardees.nb = 0;
        if (plan.fusion) {
            Table nous;
            nombre(nous) = std::clamp(nb, 0, CAPACITE);
            table_fichier::copier_lignes(session, colonnes(nous), nombre(nous));
            fusionner(charge.base, nous, eux, fusion, gardees);
            table_fichier::ecrire_lignes(fichier, format, colonnes(std::as_const(fusion)),
                                         nombre(fusion));
        } else {
            table_fichier::ecrire_lignes(fichier, format, session, std::clamp(nb, 0, CAPACITE));
        }
        return copier_reste(relue, plan.reste, fichier);
    };
    return sauvegarder(donnee, chemin, Protection::Partagee, Secours::Garde, relire, ecrire);
}

}  // namespace boutique
