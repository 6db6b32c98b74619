// Entry point: asks which interface this run serves, runs it, and ends.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core_logic/erreurs/erreurs.h"
#include "core_logic/processus/identite.h"
#include "core_logic/processus/limite_taille.h"

#include "interface/fenetre/fenetre.h"
#include "interface/interface_client/interface_client.h"
#include "interface/interface_resp/interface_resp.h"
#include "interface/saisie/saisie.h"

namespace boutique {
namespace {

constexpr std::int32_t INTERFACE_RESPONSABLE = 1;
constexpr std::int32_t INTERFACE_CLIENT = 2;

constexpr Invite INVITE_INTERFACE{
    .texte = "Vous choisissez l'interface n°: ",
    .format = Format::Entier,
    .regle = [](double v) { return v == INTERFACE_RESPONSABLE || v == INTERFACE_CLIENT; },
    .erreur = "ERREUR : Veuillez entrer un choix valide (1 ou 2) : ",
    .repetee = true,
    .videe = false,
};

// Asks once which interface to open; always returns 1 or 2.
std::int32_t choixInterface(Console& console) {
    afficher("Choix de l'interface: \n");
    afficher("1. Interface 'responsable': Pour les responsables\n");
    afficher("2. Interface 'Client'     : Pour les clients\n");
    std::int32_t choix = 0;
    saisie_validee(console, INVITE_INTERFACE, choix);
    afficher(choix == INTERFACE_RESPONSABLE ? "Vous avez choisi l'interface responsable.\n"
                                            : "Vous avez choisi l'interface client.\n");
    return choix;
}

}  // namespace
}  // namespace boutique

int main() {
    using namespace boutique;
    // Before anything else: set-id, the run would lend its rights to whoever starts it.
    if (lance_en_set_id()) {
        ecrire_erreur("boutique ne doit pas être installé set-user-ID ni set-group-ID : "
                      "il s'arrête sans rien ouvrir.\n");
        std::exit(1);
    }
    // The same mistake by other means: capabilities given to the file, a security module.
    if (lance_avec_privileges()) {
        ecrire_erreur("boutique a été lancé avec des privilèges que son utilisateur n'a pas "
                      "(capacités de fichier ou contexte de sécurité) : il s'arrête sans rien "
                      "ouvrir.\n");
        std::exit(1);
    }
    desarmer_signal_de_taille();
    // Fully buffered even on a terminal, in large blocks: the console flushes before every
    // wait for input. glibc ignores the size unless it is given the buffer itself.
    std::array<char, 1 << 16> tampon_sortie;
    std::setvbuf(stdout, tampon_sortie.data(), _IOFBF, tampon_sortie.size());
    // The folder is opened before the first question, so that root works as its owner
    // from then on; a donnee/ renamed or swapped later is never used blindly.
    const bool root_au_depart = lance_en_root();
    DossierDonnee donnee("donnee");
    if (!travailler_comme_proprietaire(donnee))
        std::exit(1);
    // 1 tells a script or the counter loop that something of this run was not saved.
    int statut = 0;
    {
        Console console;
        std::int32_t choix = choixInterface(console);
        // A counter may wait at the first question for hours: a backup restored meanwhile
        // is the folder the session is for.
        bool suivi = true;
        if (donnee.remplace()) {
            donnee.rouvrir();
            suivi = travailler_comme_proprietaire_du_nouveau(donnee, root_au_depart);
        }
        // A session tells the console of every save that failed.
        if (!suivi) {
            console.retenir_echec();
        } else if (choix == INTERFACE_RESPONSABLE) {
            if (affichageConnexion(console, donnee) == MDP_CORRECT)
                global_resp(console, donnee);
        } else {
            global_client(console, donnee);
        }
        statut = console.statut();
    }
    fenetre::garder_ouverte();
    // The buffer lives in this frame: stdio's last flush must run while it still exists,
    // so the run ends here with exit rather than by returning.
    std::exit(statut);
}
