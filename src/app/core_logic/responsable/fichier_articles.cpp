// The catalogue file donnee/articles.txt.

#include "core_logic/fichiers/chargement.h"
#include "core_logic/fichiers/ecriture_sure.h"
#include "core_logic/lecture/conversions.h"
#include "core_logic/responsable/responsable.h"
#include "core_logic/sortie/sortie.h"

namespace boutique {

namespace {

constexpr const char* CHEMIN = "donnee/articles.txt";
constexpr const char* CHEMIN_SAUVEGARDE = "donnee/articles.txt.bak";

}  // namespace

// Reads records "%d %f %f %f" until the end, an unreadable record or a full table.
std::int32_t chargementArticles(Vue<std::int32_t> ref, Vue<float> poids, Vue<float> volume,
                                Vue<float> prix, std::int32_t capacite) {
    std::int32_t r = 0;
    float p = 0, v = 0, x = 0;
    return charger_enregistrements(
        CHEMIN, capacite,
        [&](Flux& flux) {
            return lire_entier(flux, r) == Lecture::Ok && lire_reel(flux, p) == Lecture::Ok &&
                   lire_reel(flux, v) == Lecture::Ok && lire_reel(flux, x) == Lecture::Ok;
        },
        [&](std::int32_t rang) {
            ref[rang] = r;
            poids[rang] = p;
            volume[rang] = v;
            prix[rang] = x;
        });
}

// Writes every row with "\t %d\t  %.2f\t %.2f\t %.2f\n" and replaces the file at once.
std::int32_t sauvegardArticles(Vue<const std::int32_t> ref, Vue<const float> poids,
                               Vue<const float> volume, Vue<const float> prix,
                               std::int32_t nb_articles) {
    EcritureSure fichier(CHEMIN, 0666);
    for (std::int32_t i = 0; i < nb_articles && i < CAPACITE; ++i)
        fichier.ecrire_format("\t %d\t  %.2f\t %.2f\t %.2f\n", ref[i],
                              static_cast<double>(poids[i]), static_cast<double>(volume[i]),
                              static_cast<double>(prix[i]));
    if (!fichier.valider(CHEMIN_SAUVEGARDE)) {
        ecrire_erreur("\n Problème ouverture ficher\n");
        return -1;
    }
    return 0;
}

}  // namespace boutique
