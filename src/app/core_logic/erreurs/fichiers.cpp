/*
 * Prints the file layer's messages about waiting, locking and refused paths, all through
 * ecrire_erreur. Folder names go through nom_du_dossier so that an empty one shows as a dot, and
 * paths given as C strings are escaped by a temporary NomEchappe.
 */
#include "core_logic/erreurs/fichiers.h"

#include "core_logic/erreurs/description.h"
#include "core_logic/erreurs/erreurs.h"
#include "core_logic/format/echappement.h"
#include "core_logic/systeme/limites.h"

namespace boutique {

namespace {

// A folder as the user knows it: the working folder has no name of its own.
std::string_view nom_du_dossier(std::string_view dossier) { return dossier.empty() ? "." : dossier; }

// A path as it may be printed: whoever named it may have put controls in it.
struct NomEchappe {
    explicit NomEchappe(const char* chemin) { echapper_nom(chemin, texte, sizeof texte); }
    // Sized for the escaped form of a path of LONGUEUR_CHEMIN_MAX. The array belongs to the
    // object, and a temporary lives until the end of the full expression, so texte stays valid
    // throughout the ecrire_erreur call that uses it.
    char texte[taille_echappee(LONGUEUR_CHEMIN_MAX)];
};

}  // namespace

void signaler_attente(Attendu attendu, std::string_view nom) {
    if (attendu == Attendu::AutreSauvegarde) {
        nom = nom_du_dossier(nom);
        // A string_view need not end with a null character, so the length goes along as the
        // precision, which printf requires to be an int.
        ecrire_erreur("Une sauvegarde d'un autre terminal est en cours dans %.*s : attente de "
                      "sa fin.\n",
                      static_cast<int>(nom.size()), nom.data());
        return;
    }
    ecrire_erreur("%.*s est ouvert par un autre programme : attente de sa fermeture.\n",
                  static_cast<int>(nom.size()), nom.data());
}

void signaler_sans_verrou(std::string_view dossier, int echec) {
    dossier = nom_du_dossier(dossier);
    ecrire_erreur("Impossible de verrouiller %.*s (%s) : la sauvegarde se fait sans verrou.\n",
                  static_cast<int>(dossier.size()), dossier.data(), description_erreur(echec));
}

void signaler_non_ordinaire(const char* chemin) {
    ecrire_erreur("%s n'est pas un fichier ordinaire : il n'est pas utilisé.\n",
                  NomEchappe(chemin).texte);
}

void signaler_lien_refuse(const char* chemin, std::int64_t proprietaire) {
    // The cast makes the argument match %lld on platforms where std::int64_t is not long long.
    ecrire_erreur("Lien symbolique refusé : %s appartient à l'utilisateur %lld, ni à vous ni "
                  "au propriétaire de sa cible et du dossier qui la tient.\n",
                  NomEchappe(chemin).texte, static_cast<long long>(proprietaire));
}

void signaler_lien_non_suivi(const char* chemin) {
    ecrire_erreur("Lien symbolique refusé : %s (les liens ne sont pas suivis sous Windows).\n",
                  NomEchappe(chemin).texte);
}

}  // namespace boutique
