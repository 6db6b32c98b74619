#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core_logic/responsable/mot_de_passe.h"
#include "interface/interface_resp/interface_resp.h"
#include "interface/saisie/echo_coupe.h"
#include "interface/saisie/saisie.h"

namespace boutique {

namespace {

// Room for the longest password and the NUL the word read adds.
using TamponMot = std::array<char, MDP_LONGUEUR_MAX + 1>;

constexpr Invite MOT_CONNEXION{
    .texte = "Entrer le mot de passe responsable : ",
    .format = Format::Mot,
};

constexpr Invite CONFIRMER_CHANGEMENT{
    .texte = "\t /!/ Vous entrez dans le menu de modification du mot de passe /!/\n"
             "\t Êtes-vous sur de vouloir changer le mot de passe ?\n"
             " Si oui, entrez 0 et sinon entrez 1\n",
    .format = Format::Entier,
    .regle = regles::zero_ou_un,
    .erreur = "/!/ Entrez une valeur valide /!/",
};

constexpr Invite NOUVEAU_MOT{
    .texte = "Veuillez entrer le nouveau mot de passe.\n\n"
             "\tMAXIXMUM 20 CARACTERES ET SEULEMENT DES LETTRES\n\t",
    .format = Format::Mot,
    .erreur = "Veuillez recommencer la saisie : ",
};

constexpr Invite CONFIRMATION_MOT{
    .texte = "Veuillez entrer à nouveau le mot de passe.\n\t",
    .format = Format::Mot,
    .erreur = "Veuillez recommencer la saisie : ",
};

constexpr Invite NOUVEAU_DECALAGE{
    .texte = "\t Veuillez entrer le nouveau décalage\n",
    .format = Format::Entier,
    .regle = regles::positive_ou_nulle,
    .erreur = "\t Veuillez entrer un nombre valide : ",
};

constexpr std::int32_t OUI = 0;

// Reads one password word without echo on a terminal. The result covers the word's bytes;
// a word too long for the buffer keeps MDP_LONGUEUR_MAX + 1 bytes, so it stays too long.
std::span<char> lire_mot_cache(Console& console, const Invite& invite, TamponMot& tampon) {
    EchoCoupe echo(console, invite.texte);
    std::size_t longueur = saisie_validee(console, invite, tampon);
    return std::span<char>(tampon.data(), std::min(longueur, tampon.size()));
}

bool trop_long(std::span<const char> mot) {
    return mot.size() > static_cast<std::size_t>(MDP_LONGUEUR_MAX);
}

}  // namespace

std::int32_t affichageConnexion(Console& console, const DossierDonnee& donnee) {
    TamponMot tampon{};
    std::span<char> mot = lire_mot_cache(console, MOT_CONNEXION, tampon);
    // A word too long still goes through the check: an unreadable file is reported as
    // such, and a readable one never matches it.
    std::int32_t resultat = decodageMDP(donnee, mot);
    if (resultat == MDP_CORRECT) {
        afficher("+--------------------------------------------+\n");
        afficher("|| Mot de passe correct, bienvenue patron ! ||\n");
        afficher("+--------------------------------------------+\n");
        return MDP_CORRECT;
    }
    if (resultat == MDP_FICHIER_ABSENT) {
        afficher("\t Problème ouverture fichier !\n");
        return MDP_FICHIER_ABSENT;
    }
    afficher("+--------------------------------------------------+\n");
    afficher("|| \tMot de passe incorrect, Au revoir ! \t||\n");
    afficher("+--------------------------------------------------+\n");
    return MDP_INCORRECT;
}

std::int32_t affichModifMDP(Console& console, const DossierDonnee& donnee) {
    std::int32_t reponse = 0;
    saisie_validee(console, CONFIRMER_CHANGEMENT, reponse);
    if (reponse != OUI) {
        afficher("\t Vous quittez le menu de modification du mot de passe.\n");
        return SAUVEGARDE_FAITE;
    }
    TamponMot tampon_nouveau{};
    std::span<char> nouveau = lire_mot_cache(console, NOUVEAU_MOT, tampon_nouveau);
    if (trop_long(nouveau)) {
        afficher("\t /!/ Mot de passe trop long /!/ \n");
        return SAUVEGARDE_FAITE;
    }
    TamponMot tampon_confirmation{};
    std::span<char> confirmation = lire_mot_cache(console, CONFIRMATION_MOT, tampon_confirmation);
    std::int32_t decalage = 0;
    saisie_validee(console, NOUVEAU_DECALAGE, decalage);
    // A confirmation too long keeps one byte more than any accepted password: a mismatch.
    const std::int32_t resultat = verifModifMDP(donnee, nouveau, confirmation, decalage);
    if (resultat == 0 || resultat == MDP_NON_CONFIRME)
        afficher("\t Mot de passe modifié !\n");
    else
        afficher("\t/!/ Erreur lors du changement de mot de passe. /!/\n");
    return resultat == MDP_NON_ENREGISTRE || resultat == MDP_NON_CONFIRME ? SAUVEGARDE_ECHOUEE
                                                                           : SAUVEGARDE_FAITE;
}

}  // namespace boutique
