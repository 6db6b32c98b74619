// The customer interface: session set-up, menu loop, cart screens, summary and checkout.
#pragma once

#include <cstdint>

#include "core_logic/fichiers/emplacement.h"
#include "core_logic/tables/tables.h"
#include "interface/saisie/console.h"

namespace boutique {

// The settings of one shopping session, filled once at set-up and never changed.
struct SessionClient {
    std::int32_t num_client;
    double budget;  // -1 when the customer set none
    float volume_max;
    float charge_max;
};

// Runs the whole shopping session, from loading the tables to choice 9.
void global_client(Console& console, const DossierDonnee& donnee);

// Prints the customer menu.
void affiche_client();

// Shows the menu and reads a choice: 0 to 6, or 9.
void menu_client(Console& console, std::int32_t& choix);

// Identifies the customer and reads the optional budget and the two vehicle limits.
// The caller sets budget to -1 first and gives at least one customer row.
void configurer_session_client(Console& console, Vue<const std::int32_t> num_client,
                               std::int32_t nb_clients, double& budget, float& volume_max,
                               float& charge_max, std::int32_t& num_session);

// Asks for an article and a quantity, warns about this line's limits, credits the pot,
// appends the line and prints its recap.
void ajouter_article_au_panier(Console& console, std::int32_t num_session,
                               Vue<const std::int32_t> ref, Vue<const float> poids,
                               Vue<const float> volume, Vue<const float> prix,
                               Vue<const std::int32_t> num_client, Vue<float> cagnotte,
                               float volume_max, float charge_max, float budget,
                               std::int32_t nb_articles, std::int32_t nb_clients,
                               Vue<std::int32_t> panier_ref, Vue<std::int32_t> panier_qte,
                               std::int32_t& nb_panier);

// Asks for a reference in the cart and removes its first line.
void supprimer_article_du_panier(Console& console, Vue<std::int32_t> panier_ref,
                                 Vue<std::int32_t> panier_qte, std::int32_t& nb_panier,
                                 Vue<float> cagnotte, std::int32_t num_session,
                                 Vue<const std::int32_t> num_client, std::int32_t nb_clients,
                                 Vue<const std::int32_t> ref, Vue<const float> prix);

// Asks for a reference in the cart and a new quantity; moves the pot by the difference.
void modifier_quantite_article_panier(Console& console, Vue<const std::int32_t> panier_ref,
                                      Vue<std::int32_t> panier_qte, const std::int32_t& nb_panier,
                                      Vue<float> cagnotte, std::int32_t num_session,
                                      Vue<const float> prix, Vue<const std::int32_t> ref,
                                      std::int32_t nb_clients, Vue<const std::int32_t> num_client);

// Empties the cart line by line, taking every line's credit back. Prints nothing.
void reinitialiser_panier(Vue<std::int32_t> panier_ref, Vue<std::int32_t> panier_qte,
                          std::int32_t& nb_panier, Vue<float> cagnotte, std::int32_t num_session,
                          Vue<const std::int32_t> num_client, std::int32_t nb_clients,
                          Vue<const std::int32_t> ref, Vue<const float> prix);

// Prints the whole cart, its running totals, the pot and every limit warning.
void affiche_recap_panier(Vue<const std::int32_t> panier_ref, std::int32_t nb_panier,
                          Vue<const std::int32_t> ref, Vue<const float> poids,
                          Vue<const float> volume, Vue<const float> prix,
                          Vue<const std::int32_t> panier_qte, Vue<const float> cagnotte,
                          float volume_max, float charge_max, float budget,
                          std::int32_t num_session, Vue<const std::int32_t> num_client,
                          std::int32_t nb_clients);

// Sets the cart total against the budget and may settle an overshoot from the pot.
void quitter_application(Console& console, Vue<const std::int32_t> panier_ref,
                         std::int32_t nb_panier, Vue<const std::int32_t> ref, Vue<const float> prix,
                         Vue<const std::int32_t> panier_qte, Vue<float> cagnotte, float budget,
                         std::int32_t num_session, Vue<const std::int32_t> num_client,
                         std::int32_t nb_clients, Vue<const std::int32_t> etat);

// The checkout's minimum: true when montant is below the overshoot and below the minimum
// as printed ("%.2f") and read back.
bool montant_sous_minimum(float montant, float depassement);

// Takes montant from the customer's pot when it holds that much; 0 when taken, else -1.
std::int32_t deduire_cagnotte(std::int32_t num, Vue<const std::int32_t> num_client,
                              Vue<float> cagnotte, std::int32_t nb_clients, float montant);

}  // namespace boutique
