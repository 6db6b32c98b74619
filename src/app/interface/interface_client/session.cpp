/*
 * Runs a customer's shopping session from loading the tables to saving the customers.
 * global_client owns the article, customer and cart tables for the whole run and passes them by
 * reference to the screens, so a pot changed by a cart operation is changed in the very columns
 * that are saved at the end. The set-up fills the session settings before the menu loop starts,
 * and the loop hands each choice to executer_choix until 9 is read. Checkout and then the save
 * come after the loop.
 */
#include <cstdint>
#include <cstdio>

#include "core_logic/client/client.h"
#include "core_logic/erreurs/enregistrement.h"
#include "core_logic/responsable/responsable.h"
#include "interface/interface_client/interface_client.h"
#include "interface/interface_client/lecture_cle.h"
#include "interface/interface_resp/affichage_articles.h"
#include "interface/saisie/saisie.h"

namespace boutique {

namespace {

// These values are the numbers the customer types at the menu, so they must agree with what
// menu_client prints and accepts.
constexpr std::int32_t CHOIX_RECAP = 1;
constexpr std::int32_t CHOIX_CATALOGUE = 2;
constexpr std::int32_t CHOIX_AJOUT = 3;
constexpr std::int32_t CHOIX_SUPPRESSION = 4;
constexpr std::int32_t CHOIX_QUANTITE = 5;
constexpr std::int32_t CHOIX_REINITIALISATION = 6;
constexpr std::int32_t CHOIX_QUITTER = 9;

// Every operation uses the budget in single precision, so it must stay finite and above
// 0 there: 1e300 would become infinite and 1e-50 zero. The bound is the first double
// that rounds to an infinite float.
bool budget_valide(double v) { return v > 0 && v < 0x1.ffffffp+127 && static_cast<float>(v) > 0; }

// Neither flag discards the line, so what follows the number on it is left for the next read.
constexpr Invite INVITE_NUMERO{
    .texte = "Veuillez saisir votre numéro de client : ",
    .format = Format::Entier,
    .regle = regles::toute,
    .erreur = "ERREUR : Veuillez entrer un numéro de client valide : ",
    .repetee = false,
    .videe = false,
    .repetee_apres_controle = false,
    .videe_apres_controle = false,
};
// The same words as the prompt's own error: a number no row carries is refused just like an entry
// that is not a number.
constexpr std::string_view NUMERO_INCONNU =
    "ERREUR : Veuillez entrer un numéro de client valide : ";

// Here 1 means yes and 0 means no, the reverse of the manager's customer screens, where yes is 0.
constexpr Invite INVITE_BUDGET_OUI_NON{
    .texte = "Voulez-vous définir un budget à ne pas dépasser ? (1 pour Oui, 0 pour Non) : ",
    .format = Format::Entier,
    .regle = regles::zero_ou_un,
    .erreur = "ERREUR : Veuillez entrer 1 pour Oui ou 0 pour Non : ",
    .repetee = false,
    .videe = false,
};

// Read as a double so that budget_valide can judge the typed value before it is narrowed to a
// float.
constexpr Invite INVITE_BUDGET{
    .texte = "Entrez le budget à ne pas dépasser : ",
    .format = Format::Double,
    .regle = budget_valide,
    .erreur = "ERREUR : Veuillez entrer un budget valide (nombre positif) : ",
    .repetee = false,
    .videe = false,
};

constexpr Invite INVITE_VOLUME{
    .texte = "Veuillez saisir la taille disponible du véhicule (en litres) : ",
    .format = Format::Reel,
    .regle = regles::positive,
    .erreur = "ERREUR : Veuillez entrer une taille de coffre valide (en litres) : ",
    .repetee = false,
    .videe = false,
};

constexpr Invite INVITE_CHARGE{
    .texte = "Veuillez saisir la charge maximale autorisée (en kg) : ",
    .format = Format::Reel,
    .regle = regles::positive,
    .erreur = "ERREUR : Veuillez entrer une charge maximale valide (en kg) : ",
    .repetee = false,
    .videe = false,
};

// Runs one menu choice other than 9 on the session's tables.
void executer_choix(Console& console, std::int32_t choix, TableArticles& a, TableClients& c,
                    Panier& p, const SessionClient& s) {
    // Narrowing is harmless for both kinds of budget: -1 (none set) is exact in a float, and a
    // typed one has passed budget_valide, so it stays finite and above 0.
    const float budget = static_cast<float>(s.budget);
    // A case that breaks goes on to the summary below the switch; a case that returns skips it. A
    // new choice must pick one of the two.
    switch (choix) {
        case CHOIX_RECAP:
            break;
        case CHOIX_CATALOGUE:
            affichArticles(a.ref, a.poids, a.volume, a.prix, a.nb_articles);
            return;
        case CHOIX_AJOUT:
            // volume_max, charge_max and budget are all floats side by side: swapping two of them
            // would still compile and compare the cart with the wrong limit.
            ajouter_article_au_panier(console, s.num_client, a.ref, a.poids, a.volume, a.prix,
                                      c.num_client, c.cagnotte, s.volume_max, s.charge_max, budget,
                                      a.nb_articles, c.nb_clients, p.panier_ref, p.panier_qte,
                                      p.nb_panier);
            return;
        case CHOIX_SUPPRESSION:
            supprimer_article_du_panier(console, p.panier_ref, p.panier_qte, p.nb_panier,
                                        c.cagnotte, s.num_client, c.num_client, c.nb_clients, a.ref,
                                        a.prix);
            break;  // every removal is followed by the summary
        case CHOIX_QUANTITE:
            modifier_quantite_article_panier(console, p.panier_ref, p.panier_qte, p.nb_panier,
                                             c.cagnotte, s.num_client, a.prix, a.ref, c.nb_clients,
                                             c.num_client);
            return;
        case CHOIX_REINITIALISATION:
            // The credit of each line is taken back from the pot, which is why the catalogue's
            // references and prices are needed to empty a cart. The call prints nothing, so the
            // message comes from here.
            reinitialiser_panier(p.panier_ref, p.panier_qte, p.nb_panier, c.cagnotte, s.num_client,
                                 c.num_client, c.nb_clients, a.ref, a.prix);
            afficher("Le panier a été réinitialisé.\n");
            return;
        // Choice 0, which the menu accepts, ends here: nothing runs and the menu is shown again.
        default:
            return;
    }
    affiche_recap_panier(p.panier_ref, p.nb_panier, a.ref, a.poids, a.volume, a.prix, p.panier_qte,
                         c.cagnotte, s.volume_max, s.charge_max, budget, s.num_client, c.num_client,
                         c.nb_clients);
}

}  // namespace

void configurer_session_client(Console& console, Vue<const std::int32_t> num_client,
                               std::int32_t nb_clients, double& budget, float& volume_max,
                               float& charge_max, std::int32_t& num_session) {
    // The lookup only returns with a row found, so ligne can index the column without a test. With
    // no customer row it would ask until the input ends; global_client rules that out before
    // calling.
    std::int32_t ligne = lire_cle_connue(console, INVITE_NUMERO, NUMERO_INCONNU,
                                         trouver_index_client, num_client, nb_clients);
    num_session = num_client[ligne];
    std::int32_t avec_budget = 0;
    saisie_validee(console, INVITE_BUDGET_OUI_NON, avec_budget);
    // On a 0 budget is left untouched, so the -1 set by the caller survives and stands for no
    // limit.
    if (avec_budget == 1)
        saisie_validee(console, INVITE_BUDGET, budget);
    saisie_validee(console, INVITE_VOLUME, volume_max);
    saisie_validee(console, INVITE_CHARGE, charge_max);
}

std::int32_t global_client(Console& console, const DossierDonnee& donnee) {
    // The tables live here for the whole session; their rows are filled by the loaders.
    TableArticles articles;
    TableClients clients;
    Panier panier;
    SessionClient session{};
    // The cart's columns are not initialised; the zero count alone makes it empty, and no row at
    // or past the count may be read.
    panier.nb_panier = 0;
    // Must come before the set-up, which writes a budget only when the customer asks for one.
    session.budget = -1;
    articles.nb_articles = chargementArticles(donnee, articles.ref, articles.poids, articles.volume,
                                              articles.prix, CAPACITE);
    // What the load leaves to the save, which merges what other runs saved since.
    ChargementClients charge;
    // charge is filled here and handed back to sauvegarde_clients at the end, so it has to live as
    // long as the session.
    clients.nb_clients = charger_clients(donnee, clients.num_client, clients.cagnotte, clients.etat,
                                         CAPACITE, charge);
    // Without a customer row no number could ever be accepted.
    if (clients.nb_clients <= 0) {
        // Covers an empty table and a failed load (a count below 0) alike. Leaving here skips the
        // save, so the customer file is not rewritten from a table without rows.
        afficher("ERREUR : Aucun client enregistré.\n");
        return SAUVEGARDE_FAITE;
    }
    configurer_session_client(console, clients.num_client, clients.nb_clients, session.budget,
                              session.volume_max, session.charge_max, session.num_client);
    for (;;) {
        // A fresh variable each turn, so a choice never carries over from the previous one.
        std::int32_t choix = 0;
        menu_client(console, choix);
        if (choix == CHOIX_QUITTER)
            break;
        executer_choix(console, choix, articles, clients, panier, session);
    }
    // Must run before the save: the checkout may settle an overshoot from the pot, and the save
    // writes the pots as they stand in clients.cagnotte. After the save, that deduction would be
    // lost with the session.
    quitter_application(console, panier.panier_ref, panier.nb_panier, articles.ref, articles.prix,
                        panier.panier_qte, clients.cagnotte, static_cast<float>(session.budget),
                        session.num_client, clients.num_client, clients.nb_clients, clients.etat);
    // The saver reports its own failure; the farewell follows in every case.
    const std::int32_t sauve = sauvegarde_clients(donnee, clients.num_client, clients.cagnotte,
                                                  clients.etat, clients.nb_clients, charge);
    afficher("Au revoir !\n");
    // The failure is passed on twice, to the console object and to the caller through the returned
    // code.
    if (sauve != SAUVEGARDE_FAITE) {
        console.retenir_echec();
        return SAUVEGARDE_ECHOUEE;
    }
    return SAUVEGARDE_FAITE;
}

}  // namespace boutique
