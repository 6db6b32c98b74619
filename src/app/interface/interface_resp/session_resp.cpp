#include <cstdint>

#include "core_logic/client/client.h"
#include "core_logic/erreurs/enregistrement.h"
#include "core_logic/responsable/edition_articles.h"
#include "core_logic/responsable/edition_clients.h"
#include "core_logic/responsable/responsable.h"
#include "interface/interface_resp/ecrans_articles.h"
#include "interface/interface_resp/ecrans_clients.h"
#include "interface/interface_resp/interface_resp.h"
#include "interface/affichage/cadre_menu.h"
#include "interface/saisie/saisie.h"

namespace boutique {

namespace {

// The menu's rule accepts 0 although no menu line shows it: global_resp answers it with an error
// text and a new turn. Typing 13 is refused earlier, inside the read loop, which asks again.
constexpr std::int32_t CHOIX_MIN = 0;
constexpr std::int32_t CHOIX_ARTICLES = 1;
constexpr std::int32_t CHOIX_UN_ARTICLE = 2;
constexpr std::int32_t CHOIX_UN_CLIENT = 3;
constexpr std::int32_t CHOIX_CLIENTS = 4;
constexpr std::int32_t CHOIX_AJOUT_ARTICLE = 5;
constexpr std::int32_t CHOIX_SUPPRESSION_ARTICLE = 6;
constexpr std::int32_t CHOIX_MODIFICATION_ARTICLE = 7;
constexpr std::int32_t CHOIX_AJOUT_CLIENT = 8;
constexpr std::int32_t CHOIX_ETAT_CARTE = 9;
constexpr std::int32_t CHOIX_SUPPRESSION_CLIENT = 10;
constexpr std::int32_t CHOIX_MOT_DE_PASSE = 11;
// Also the upper bound in CHOIX_MENU's rule: a choice numbered above it would be refused, so a new
// one must move this value along with the menu text and the switch.
constexpr std::int32_t CHOIX_QUITTER = 12;

// The menu itself is printed by menu_resp before the read, and again before each error.
constexpr Invite CHOIX_MENU{
    .texte = "Vous choisissez: ",
    .format = Format::Entier,
    .regle = [](double v) { return v >= CHOIX_MIN && v <= CHOIX_QUITTER; },
    .erreur = "Veuillez entrer un choix valide : ",
    .avant_erreur = affiche_resp,
};

// What the loads leave to the saves: each merges against it what other runs saved
// meanwhile.
struct Chargements {
    ChargementArticles articles;
    ChargementClients clients;
};

// Both files are written back before any closing line, so a saver's own failure message
// comes first; each success line only once its file is written. True when both files
// hold all of this session's changes.
bool sauvegarder_et_quitter(const DossierDonnee& donnee, const TableArticles& articles, const TableClients& clients,
                            const Chargements& charge) {
    const std::int32_t articles_sauves =
        sauvegardArticles(donnee, articles.ref, articles.poids, articles.volume, articles.prix,
                          articles.nb_articles, charge.articles);
    const std::int32_t clients_sauves =
        sauvegarde_clients(donnee, clients.num_client, clients.cagnotte, clients.etat,
                           clients.nb_clients, charge.clients);
    if (articles_sauves != SAUVEGARDE_ECHOUEE)
        afficher("Sauvegarde des articles effectuée.\n");
    if (clients_sauves != SAUVEGARDE_ECHOUEE)
        afficher("Sauvegarde des clients effectuée.\n");
    afficher("Au revoir !\n");
    return articles_sauves == SAUVEGARDE_FAITE && clients_sauves == SAUVEGARDE_FAITE;
}

// Runs the operation behind one menu choice, quitting aside. Returns
// SAUVEGARDE_ECHOUEE when the choice saved a file and failed, else SAUVEGARDE_FAITE.
std::int32_t executer_choix(Console& console, const DossierDonnee& donnee, std::int32_t choix, TableArticles& a,
                            TableClients& c) {
    switch (choix) {
    case CHOIX_ARTICLES: affichArticles(a.ref, a.poids, a.volume, a.prix, a.nb_articles); break;
    case CHOIX_UN_ARTICLE:
        affichUnArticle(console, a.ref, a.poids, a.volume, a.prix, a.nb_articles);
        break;
    case CHOIX_UN_CLIENT:
        affichUnClient(console, c.num_client, c.cagnotte, c.etat, c.nb_clients);
        break;
    case CHOIX_CLIENTS: affichClients(c.num_client, c.cagnotte, c.etat, c.nb_clients); break;
    case CHOIX_AJOUT_ARTICLE:
        ajouterArticle(console, a.ref, a.poids, a.volume, a.prix, a.nb_articles, CAPACITE);
        break;
    case CHOIX_SUPPRESSION_ARTICLE:
        supprimerArticle(console, a.ref, a.poids, a.volume, a.prix, a.nb_articles);
        break;
    case CHOIX_MODIFICATION_ARTICLE:
        modifierArticle(console, a.ref, a.poids, a.volume, a.prix, a.nb_articles);
        break;
    case CHOIX_AJOUT_CLIENT:
        ajouterClient(console, c.num_client, c.cagnotte, c.etat, c.nb_clients, CAPACITE);
        break;
    case CHOIX_ETAT_CARTE: affichModifClient(console, c.num_client, c.etat, c.nb_clients); break;
    case CHOIX_SUPPRESSION_CLIENT:
        suppressionClient(console, c.num_client, c.cagnotte, c.etat, c.nb_clients);
        break;
    case CHOIX_MOT_DE_PASSE: return affichModifMDP(console, donnee);
    default: break;
    }
    return SAUVEGARDE_FAITE;
}

}  // namespace

// Takes no argument so that it can serve as CHOIX_MENU's avant_erreur, a plain function pointer.
// The numbers printed must match the CHOIX_ constants by hand.
void affiche_resp() {
    afficher(TETE_MENU);
    afficher("||\t1 : Afficher les articles\t\t\t\t||\n");
    afficher("||\t2 : Afficher un article\t\t\t\t\t||\n");
    afficher("||\t3 : Afficher un client\t\t\t\t\t||\n");
    afficher("||\t4 : Afficher les clients\t\t\t\t||\n");
    afficher("||\t5 : Ajouter un article\t\t\t\t\t||\n");
    afficher("||\t6 : Supprimer un article\t\t\t\t||\n");
    afficher("||\t7 : Modifier un article\t\t\t\t\t||\n");
    afficher("||\t8 : Ajouter un client\t\t\t\t\t||\n");
    afficher("||\t9 : Modifier le statut du client\t\t\t||\n");
    afficher("||\t10 : Supprimer un client\t\t\t\t||\n");
    afficher("||\t11 : Modifier le mot de passe\t\t\t\t||\n");
    afficher("||\t12 : Quittez.\t\t\t\t\t\t||\n");
    afficher(PIED_MENU);
}

void menu_resp(Console& console, std::int32_t& choix) {
    affiche_resp();
    // choix is written only once a value passes the rule. CHOIX_MENU leaves videe false, so the
    // rest of an accepted line stays in the stream for the next read.
    saisie_validee(console, CHOIX_MENU, choix);
}

std::int32_t global_resp(Console& console, const DossierDonnee& donnee) {
    // The tables live here for the whole session; their rows are not cleared.
    TableArticles articles;
    TableClients clients;
    Chargements charge;
    articles.nb_articles = chargementArticles(donnee, articles.ref, articles.poids, articles.volume,
                                              articles.prix, CAPACITE, charge.articles);
    clients.nb_clients = charger_clients(donnee, clients.num_client, clients.cagnotte, clients.etat,
                                         CAPACITE, charge.clients);
    bool tout_sauve = true;
    for (;;) {
        std::int32_t choix = CHOIX_MIN;
        menu_resp(console, choix);
        if (choix == CHOIX_QUITTER) {
            if (!sauvegarder_et_quitter(donnee, articles, clients, charge)) {
                tout_sauve = false;
                console.retenir_echec();
            }
            return tout_sauve ? SAUVEGARDE_FAITE : SAUVEGARDE_ECHOUEE;
        }
        if (choix == CHOIX_MIN) {
            afficher("Veuillez entrer un choix valide ! \n");
        } else if (executer_choix(console, donnee, choix, articles, clients) != SAUVEGARDE_FAITE) {
            // The password was not changed: the run says so in its status, whenever it ends.
            tout_sauve = false;
            console.retenir_echec();
        }
    }
}

}  // namespace boutique
