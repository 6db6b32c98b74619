// Customer-side logic: the customer file, the two key lookups, the removal of a cart line.
#pragma once

#include <cstdint>

#include "core_logic/erreurs/enregistrement.h"
#include "core_logic/fichiers/chargement.h"
#include "core_logic/tables/tables.h"

namespace boutique {

// Index of the first of the n leading rows whose key equals valeur, or -1.
std::int32_t trouver_index_article(std::int32_t valeur, Vue<const std::int32_t> colonne,
                                   std::int32_t n);
std::int32_t trouver_index_client(std::int32_t valeur, Vue<const std::int32_t> colonne,
                                  std::int32_t n);

// Loads donnee/client.txt; returns the number of rows, or -1 when it cannot be opened.
// charge gets what the save will need: the rows as loaded and what the load saw.
std::int32_t charger_clients(const DossierDonnee& donnee, Vue<std::int32_t> num_client,
                             Vue<float> cagnotte, Vue<std::int32_t> etat, std::int32_t capacite,
                             ChargementClients& charge);
std::int32_t charger_clients(const DossierDonnee& donnee, Vue<std::int32_t> num_client,
                             Vue<float> cagnotte, Vue<std::int32_t> etat, std::int32_t capacite);

// Rewrites donnee/client.txt safely (old version kept as donnee/client.txt.bak), under
// a lock on donnee/. charge comes from the load: what another run saved since
// is merged in, and records the load did not take are kept. SAUVEGARDE_FAITE, or
// SAUVEGARDE_ECHOUEE after printing the failure, or SAUVEGARDE_PARTIELLE after naming
// each customer whose merged pot would have passed the largest amount and kept the
// other run's, or after saying that the backup could not be replaced (see
// erreurs/enregistrement.h).
std::int32_t sauvegarde_clients(const DossierDonnee& donnee, Vue<const std::int32_t> num_client,
                                Vue<const float> cagnotte, Vue<const std::int32_t> etat,
                                std::int32_t nb_clients, const ChargementClients& charge);

}  // namespace boutique
