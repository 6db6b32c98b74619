/*
 * Conducts the manager's customer dialogues: look one up, list them all, read a new number, switch
 * a card between active and suspended, delete a row. Apart from the full listing, each screen
 * reads a number and searches the number column for its row, a negative index meaning none. That
 * index then serves every column, since a customer is the same row in all of them. Changes are
 * made in place in the caller's columns and count; nothing here saves them to disk.
 */
#include "interface/interface_resp/ecrans_clients.h"

#include "core_logic/client/client.h"
#include "core_logic/format/ligne.h"
#include "core_logic/erreurs/erreurs.h"
#include "core_logic/tables/retrait.h"
#include "interface/saisie/saisie.h"

namespace boutique {

namespace {

// Fields left out of these prompts, such as the line-discarding flags, take the defaults that
// Invite declares.
constexpr Invite NUM_RECHERCHE{
    .texte = "\tVeuillez entrer le numéro du client à rechercher\n",
    .format = Format::Entier,
    .regle = regles::positive,
    .erreur = "\t Veuillez entrez un numéro valide !\n",
};

constexpr Invite NUM_AJOUT{
    .texte = "\t Veuillez entrer le numéro du nouveau client\n",
    .format = Format::Entier,
    .regle = regles::positive,
    .erreur = "Entrez un numéro valide !\n",
};

// Shared by the card-state and the deletion screens.
constexpr Invite NUM_CLIENT{
    .texte = "\tEntrez le numéro du client : ",
    .format = Format::Entier,
    .regle = regles::positive,
    .erreur = "\t Entrez une valeur valide ! \n",
};

constexpr Invite SUSPENDRE{
    .texte = "\t La cagnotte du client n'est pas suspendu, voulez-vous le suspendre ?\n"
             " ( Oui = 0 / Non = 1 )\n ",
    .format = Format::Entier,
    .regle = regles::zero_ou_un,
    .erreur = "\t Veuillez entrer un choix valide ! \n",
};

// Its question names the customer, so the screen prints it before the read.
constexpr Invite REACTIVER{
    .texte = "",
    .format = Format::Entier,
    .regle = regles::zero_ou_un,
    .erreur = "\t Veuillez entrer un choix valide ! \n",
};

// Yes is 0 here, as in the two card questions, so the answer must be compared with OUI and not
// used as a truth value.
constexpr Invite CONFIRMER_SUPPRESSION{
    .texte = "\tÊtes-vous sur de vouloir supprimer ce client ? ( Oui = 0 / Non = 1 )\n",
    .format = Format::Entier,
    .regle = regles::zero_ou_un,
    .erreur = "\t Veuillez entrer un choix valide ! \n",
};

constexpr std::int32_t OUI = 0;

// Shared by the single search and the full listing, so both keep the same layout under the same
// header row.
void afficher_ligne_client(std::int32_t numero, float cagnotte, std::int32_t etat) {
    imprimer<"\t %d\t\t %.2f\t\t %d\n\n">(numero, cagnotte, etat);
}

// Reads a customer number for the card and deletion screens: its row, or -1 once the
// screen has said that no row carries it.
std::int32_t lire_client_existant(Console& console, Vue<const std::int32_t> num_client,
                                  std::int32_t nb_clients) {
    std::int32_t numero = 0;
    saisie_validee(console, NUM_CLIENT, numero);
    // The number is kept apart from the index because the message for a miss has to name what was
    // typed, and no row can supply it.
    std::int32_t i = trouver_index_client(numero, num_client, nb_clients);
    if (i < 0)
        imprimer<"\t Le client %d n'a pas été trouvé. \n">(numero);
    return i;
}

}  // namespace

void affichUnClient(Console& console, Vue<const std::int32_t> num_client,
                    Vue<const float> cagnotte, Vue<const std::int32_t> etat,
                    std::int32_t nb_clients) {
    std::int32_t numero = 0;
    saisie_validee(console, NUM_RECHERCHE, numero);
    std::int32_t i = trouver_index_client(numero, num_client, nb_clients);
    if (i < 0) {
        afficher("\t Client introuvable\n");
        return;
    }
    // Converted only after the test for a miss: -1 turned into an unsigned index would be a huge
    // one, far outside the columns.
    auto r = static_cast<std::size_t>(i);
    afficher("\t NumClient\t Cagnotte\t Etat\n");
    afficher_ligne_client(num_client[r], cagnotte[r], etat[r]);
}

void affichClients(Vue<const std::int32_t> num_client, Vue<const float> cagnotte,
                   Vue<const std::int32_t> etat, std::int32_t nb_clients) {
    afficher("\t Liste des clients\n");
    afficher("\t NumClient\t Cagnotte\t Etat\n");
    // Bounded by the count and by the storage. A count of 0 or below prints the headings and the
    // closing line with no row between them.
    for (std::int32_t i = 0; i < nb_clients && i < CAPACITE; ++i) {
        auto r = static_cast<std::size_t>(i);
        afficher_ligne_client(num_client[r], cagnotte[r], etat[r]);
    }
    afficher("\t Fin de la liste !\n");
}

// Only reads the number and reports a duplicate: no row is added, and numero is handed back even
// when it is already taken. The caller gets no verdict, so it has to check for the duplicate
// itself before adding.
void affichAjoutClient(Console& console, Vue<const std::int32_t> num_client,
                       std::int32_t nb_clients, std::int32_t& numero) {
    saisie_validee(console, NUM_AJOUT, numero);
    if (trouver_index_client(numero, num_client, nb_clients) >= 0)
        ecrire_erreur("\t /!/ Client déjà existant. /!/\n");
}

// The question depends on the stored state, but 0 means "make the change" in both. State 0
// answered 0 becomes 1, state 1 answered 0 becomes 0, and an answer of 1 leaves either as it was.
void affichModifClient(Console& console, Vue<const std::int32_t> num_client,
                       Vue<std::int32_t> etat, std::int32_t nb_clients) {
    std::int32_t i = lire_client_existant(console, num_client, nb_clients);
    if (i < 0)
        return;
    auto r = static_cast<std::size_t>(i);
    std::int32_t reponse = 0;
    // Only 0 is active: any other stored state is offered reactivation.
    bool actif = etat[r] == ETAT_ACTIF;
    if (actif) {
        saisie_validee(console, SUSPENDRE, reponse);
    } else {
        imprimer<"\t La cagnotte du client %d est suspendue, voulez-vous l'activer à nouveau "
                 "?\n ( Oui = 0 / Non = 1 )\n">(num_client[r]);
        saisie_validee(console, REACTIVER, reponse);
    }
    if (reponse != OUI) {
        afficher("\t La cagnotte n'a pas été changé. Au revoir ! \n");
        return;
    }
    // Uses the state noted before the question. A stored state of 7 counts as not active, so a yes
    // sets it to 0 and the 7 is gone.
    etat[r] = actif ? ETAT_SUSPENDU : ETAT_ACTIF;
    afficher(actif ? "\t La cagnotte est maintenant suspendu\n"
                   : "\t La cagnotte n'est plus suspendu\n");
}

void suppressionClient(Console& console, Vue<std::int32_t> num_client, Vue<float> cagnotte,
                       Vue<std::int32_t> etat, std::int32_t& nb_clients) {
    std::int32_t i = lire_client_existant(console, num_client, nb_clients);
    if (i < 0)
        return;
    std::int32_t reponse = 0;
    saisie_validee(console, CONFIRMER_SUPPRESSION, reponse);
    auto r = static_cast<std::size_t>(i);
    // Copied before the removal, because the rows below move up into this place. With customers
    // 11, 12, 13 and row 1 deleted, num_client[1] then holds 13, and the final message would name
    // the wrong customer.
    std::int32_t supprime = num_client[r];
    if (reponse != OUI) {
        imprimer<"\t Le client %d n'a pas été supprimé.\n">(supprime);
        return;
    }
    // All three columns go in one call so that they shift together; one left out would pair each
    // later customer with a neighbour's pot or state. The count goes down through the reference,
    // so the caller sees it. A column added to the customer table must be added here too.
    retirer_ligne(i, nb_clients, num_client, cagnotte, etat);
    imprimer<"Le client %d a été supprimé.\n">(supprime);
}

}  // namespace boutique
