#include "core_logic/responsable/edition_clients.h"

#include "core_logic/client/client.h"
#include "core_logic/sortie/sortie.h"
#include "interface/interface_resp/ecrans_clients.h"

namespace boutique {

void ajouterClient(Console& console, Vue<std::int32_t> num_client, Vue<float> cagnotte,
                   Vue<std::int32_t> etat, std::int32_t& nb_clients, std::int32_t capacite) {
    if (nb_clients < 0)
        nb_clients = 0;
    std::int32_t numero = 0;
    affichAjoutClient(console, num_client, nb_clients, numero);
    // The columns hold CAPACITE rows whatever bound the caller gives.
    if (nb_clients >= capacite || nb_clients >= CAPACITE) {
        ecrire_erreur("Tableau plein !");
        return;
    }
    // A number already taken: the screen has warned.
    if (trouver_index_client(numero, num_client, nb_clients) >= 0)
        return;
    auto i = static_cast<std::size_t>(nb_clients);
    num_client[i] = numero;
    cagnotte[i] = 0.0F;
    etat[i] = ETAT_ACTIF;
    ++nb_clients;
}

}  // namespace boutique
