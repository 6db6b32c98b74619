// The customer file donnee/client.txt.
#include "core_logic/client/client.h"
#include "core_logic/fichiers/chargement.h"
#include "core_logic/fichiers/ecriture_sure.h"
#include "core_logic/lecture/conversions.h"
#include "core_logic/sortie/sortie.h"

namespace boutique {

namespace {

constexpr const char* CHEMIN = "donnee/client.txt";
constexpr const char* CHEMIN_SAUVEGARDE = "donnee/client.txt.bak";

}  // namespace

// Reads records "%d %f %d" until the end, an unreadable record or a full table.
std::int32_t charger_clients(Vue<std::int32_t> num_client, Vue<float> cagnotte,
                             Vue<std::int32_t> etat, std::int32_t capacite) {
    std::int32_t n = 0, e = 0;
    float c = 0;
    return charger_enregistrements(
        CHEMIN, capacite,
        [&](Flux& flux) {
            return lire_entier(flux, n) == Lecture::Ok && lire_reel(flux, c) == Lecture::Ok &&
                   lire_entier(flux, e) == Lecture::Ok;
        },
        [&](std::int32_t rang) {
            num_client[rang] = n;
            cagnotte[rang] = c;
            etat[rang] = e;
        });
}

// Writes every row with "%d %.2f %d\n" and replaces the file at once.
std::int32_t sauvegarde_clients(Vue<const std::int32_t> num_client, Vue<const float> cagnotte,
                                Vue<const std::int32_t> etat, std::int32_t nb_clients) {
    EcritureSure fichier(CHEMIN, 0666);
    for (std::int32_t i = 0; i < nb_clients && i < CAPACITE; ++i)
        fichier.ecrire_format("%d %.2f %d\n", num_client[i], static_cast<double>(cagnotte[i]),
                              etat[i]);
    if (!fichier.valider(CHEMIN_SAUVEGARDE)) {
        signaler_errno(fichier.erreur());
        return -1;
    }
    return 0;
}

}  // namespace boutique
