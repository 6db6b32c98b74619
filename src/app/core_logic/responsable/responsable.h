// Manager-side logic: the catalogue file and the catalogue lookup.
#pragma once

#include <cstdint>

#include "core_logic/erreurs/enregistrement.h"
#include "core_logic/fichiers/chargement.h"
#include "core_logic/tables/tables.h"

namespace boutique {

// Loads donnee/articles.txt; returns the number of rows, or -1 when it cannot be opened.
// charge gets what the save will need: the rows as loaded and what the load saw.
std::int32_t chargementArticles(const DossierDonnee& donnee, Vue<std::int32_t> ref,
                                Vue<float> poids, Vue<float> volume, Vue<float> prix,
                                std::int32_t capacite, ChargementArticles& charge);
std::int32_t chargementArticles(const DossierDonnee& donnee, Vue<std::int32_t> ref,
                                Vue<float> poids, Vue<float> volume, Vue<float> prix,
                                std::int32_t capacite);

// Rewrites donnee/articles.txt safely (old version kept as donnee/articles.txt.bak),
// under a lock on donnee/. charge comes from the load: what another run saved
// since is merged in, and records the load did not take are kept. SAUVEGARDE_FAITE, or
// SAUVEGARDE_ECHOUEE after printing the failure, or SAUVEGARDE_PARTIELLE after saying
// that the backup could not be replaced (see erreurs/enregistrement.h).
std::int32_t sauvegardArticles(const DossierDonnee& donnee, Vue<const std::int32_t> ref,
                               Vue<const float> poids, Vue<const float> volume,
                               Vue<const float> prix, std::int32_t nb_articles,
                               const ChargementArticles& charge);

// Stores the index of the first of the n leading rows holding reference, or prints
// "\t Article non trouvé.\n" on standard error and stores -1.
void rechercheRefArticle(Vue<const std::int32_t> ref, std::int32_t reference, std::int32_t& index,
                         std::int32_t n);

}  // namespace boutique
