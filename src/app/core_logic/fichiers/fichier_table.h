// A table's data file, whatever its columns: the load that fills the session's columns
// and keeps what the save will need (Chargement), and the save that writes the columns
// back, merged with what another run saved meanwhile, then the records no load took.
#pragma once

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <utility>

#include "core_logic/fichiers/chargement.h"
#include "core_logic/fichiers/sauvegarde.h"
#include "core_logic/tables/fusion.h"

namespace boutique {

namespace table_fichier {

// A field as printf takes it: a float as the double that "%.2f" reads.
inline int argument(std::int32_t valeur) { return valeur; }
inline double argument(float valeur) { return static_cast<double>(valeur); }

// Copies the nb leading rows (0 to CAPACITE) from one set of columns to another.
template <class Depuis, class Vers>
void copier_lignes(const Depuis& depuis, Vers&& vers, std::int32_t nb) {
    par_paires(depuis, vers, [&](const auto& source, auto& cible) {
        std::copy_n(source.begin(), nb, cible.begin());
    });
}

// Writes the nb leading rows of the columns, each with format.
template <class Colonnes>
void ecrire_lignes(EcritureSure& fichier, const char* format, const Colonnes& colonnes,
                   std::int32_t nb) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(nb); ++i)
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
    charge.releve = ReleveChargement{};
    FichierLu fichier(donnee, chemin);
    int erreur = 0;
    std::int32_t nb = -1;
    if (fichier.ouvert())
        nb = relever_fichier(fichier.fichier, capacite, session, charge.releve, chemin, erreur);
    table_fichier::copier_lignes(session, colonnes(charge.base), std::max(nb, 0));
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
    const std::int32_t nb_session = std::clamp(nb, 0, CAPACITE);
    Table eux;
    ReleveChargement relu;
    gardees.nb = 0;
    // As a load reads, but without a message: what another run may have left there.
    auto relire = [&](const FichierOuvert* remplace) {
        int erreur = 0;
        nombre(eux) = 0;
        if (remplace != nullptr)
            nombre(eux) =
                relever_fichier(*remplace, CAPACITE, colonnes(eux), relu, nullptr, erreur);
        return erreur;
    };
    auto ecrire = [&](EcritureSure& fichier, const FichierOuvert* remplace) {
        gardees.nb = 0;
        // Not the file the load read: another run saved since, and its tail is the one left.
        const bool autre = remplace != nullptr &&
                           !(charge.releve.present && charge.releve.empreinte == relu.empreinte);
        if (autre) {
            Table nous;
            nombre(nous) = nb_session;
            table_fichier::copier_lignes(session, colonnes(nous), nb_session);
            fusionner(charge.base, nous, eux, fusion, gardees);
            table_fichier::ecrire_lignes(fichier, format, colonnes(std::as_const(fusion)),
                                         nombre(fusion));
        } else {
            table_fichier::ecrire_lignes(fichier, format, session, nb_session);
        }
        return copier_reste(remplace, autre ? relu.reste : charge.releve.reste, fichier);
    };
    return sauvegarder(donnee, chemin, Protection::Partagee, Secours::Garde, relire, ecrire);
}

}  // namespace boutique
