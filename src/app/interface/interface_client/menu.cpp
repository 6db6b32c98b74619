/*
 * Prints the customer menu and reads one checked choice into the caller's variable; acting on that
 * choice is left to the caller.
 */
#include <cstdint>

#include "interface/interface_client/interface_client.h"
#include "interface/affichage/cadre_menu.h"
#include "interface/saisie/saisie.h"

namespace boutique {

namespace {

// Admits 0 to 6 and 9, so 7 and 8 are refused. 0 is not a printed entry: it reaches the session's
// switch, which has no case for it and does nothing, and the menu comes back.
constexpr bool choix_valide(double v) { return (v >= 0 && v <= 6) || v == 9; }

// On a failed attempt only the error text stands in for the menu and the prompt.
constexpr Invite INVITE_MENU{
    .texte = "Vous choisissez: ",
    .format = Format::Entier,
    .regle = choix_valide,
    .erreur = "ERREUR : Veuillez entrer un choix valide : ",
    .repetee = false,
    .videe = false,
};

}  // namespace

void affiche_client() {
    afficher(TETE_MENU);
    afficher(
        "||\t1 : Afficher le récapitulatif du panier.\t \t||\n"
        "||\t2 : Afficher les articles disponibles.\t\t\t||\n"
        "||\t3 : Ajouter un article au panier.   \t\t\t||\n"
        "||\t4 : Supprimer un article du panier. \t\t\t||\n"
        "||\t5 : Modifier la quantité d'un article du panier. \t||\n"
        "||\t6 : Réinitialiser le panier.\t\t\t\t||\n"
        "||\t9 : Quitter.\t\t\t\t\t\t||\n");
    afficher(PIED_MENU);
}

void menu_client(Console& console, std::int32_t& choix) {
    affiche_client();
    saisie_validee(console, INVITE_MENU, choix);
}

}  // namespace boutique
