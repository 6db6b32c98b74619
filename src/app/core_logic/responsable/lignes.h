// The manager's row edits of the catalogue and of the customer table, apart from the
// screens that read their values: nothing here asks or prints but the error lines.
#pragma once

#include <cstdint>

#include "core_logic/tables/tables.h"

namespace boutique {

inline constexpr std::int32_t AJOUT_OK = 0;
inline constexpr std::int32_t AJOUT_DEJA_EXISTANT = -1;
inline constexpr std::int32_t AJOUT_TABLEAU_PLEIN = -2;

// Appends an article after the nb_articles filled rows; AJOUT_OK, or AJOUT_TABLEAU_PLEIN
// ("Tableau plein !") or AJOUT_DEJA_EXISTANT (its warning) on standard error.
std::int32_t inserer_article(Vue<std::int32_t> ref, Vue<float> poids, Vue<float> volume,
                             Vue<float> prix, std::int32_t& nb_articles, std::int32_t capacite,
                             std::int32_t nouvelle_ref, float nouveau_poids, float nouveau_volume,
                             float nouveau_prix);

// Removes the article carrying reference, keeping the other rows' order; an unknown
// reference is reported ("\t Article non trouvé.\n") and changes nothing.
void retirer_article(Vue<std::int32_t> ref, Vue<float> poids, Vue<float> volume,
                     Vue<float> prix, std::int32_t& nb_articles, std::int32_t reference);

// Overwrites weight, volume and price of the article carrying reference; an unknown
// reference is reported as above.
void changer_article(Vue<const std::int32_t> ref, Vue<float> poids, Vue<float> volume,
                     Vue<float> prix, std::int32_t nb_articles, std::int32_t reference,
                     float nouveau_poids, float nouveau_volume, float nouveau_prix);

// Appends a customer with an empty pot and an active card; a full table prints
// "Tableau plein !", a number already taken changes nothing (its screen has warned).
void inserer_client(Vue<std::int32_t> num_client, Vue<float> cagnotte, Vue<std::int32_t> etat,
                    std::int32_t& nb_clients, std::int32_t capacite, std::int32_t numero);

}  // namespace boutique
