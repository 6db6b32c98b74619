/*
 * Adds, removes and edits articles held in parallel columns, where one index names the same
 * article in ref, poids, volume and prix. Each function first looks the reference up among the
 * leading nb_articles rows, so a reference already there is not added again and an unknown one
 * leaves the table as it was.
 */
#include <cstddef>

#include "core_logic/client/client.h"
#include "core_logic/responsable/lignes.h"
#include "core_logic/responsable/responsable.h"
#include "core_logic/erreurs/erreurs.h"
#include "core_logic/tables/retrait.h"

namespace boutique {

std::int32_t inserer_article(Vue<std::int32_t> ref, Vue<float> poids, Vue<float> volume,
                             Vue<float> prix, std::int32_t& nb_articles, std::int32_t capacite,
                             std::int32_t nouvelle_ref, float nouveau_poids, float nouveau_volume,
                             float nouveau_prix) {
    // The columns hold CAPACITE rows whatever bound the caller gives.
    if (nb_articles >= capacite || nb_articles >= CAPACITE) {
        ecrire_erreur("Tableau plein !");
        return AJOUT_TABLEAU_PLEIN;
    }
    if (trouver_index_article(nouvelle_ref, ref, nb_articles) >= 0) {
        ecrire_erreur("\t /!/ Article déjà existant. /!/ \n");
        return AJOUT_DEJA_EXISTANT;
    }
    // With 3 articles the new one goes to row 3, just past the last, and the count becomes 4 once
    // its four columns are filled.
    auto i = static_cast<std::size_t>(nb_articles);
    ref[i] = nouvelle_ref;
    poids[i] = nouveau_poids;
    volume[i] = nouveau_volume;
    prix[i] = nouveau_prix;
    ++nb_articles;
    return AJOUT_OK;
}

void retirer_article(Vue<std::int32_t> ref, Vue<float> poids, Vue<float> volume,
                     Vue<float> prix, std::int32_t& nb_articles, std::int32_t reference) {
    std::int32_t index = -1;
    rechercheRefArticle(ref, reference, index, nb_articles);
    if (index >= 0)
        retirer_ligne(index, nb_articles, ref, poids, volume, prix);
}

void changer_article(Vue<const std::int32_t> ref, Vue<float> poids, Vue<float> volume,
                     Vue<float> prix, std::int32_t nb_articles, std::int32_t reference,
                     float nouveau_poids, float nouveau_volume, float nouveau_prix) {
    std::int32_t index = -1;
    rechercheRefArticle(ref, reference, index, nb_articles);
    // The lookup has already printed that the article was not found, so nothing more is said here.
    if (index < 0)
        return;
    auto i = static_cast<std::size_t>(index);
    poids[i] = nouveau_poids;
    volume[i] = nouveau_volume;
    prix[i] = nouveau_prix;
}

}  // namespace boutique
