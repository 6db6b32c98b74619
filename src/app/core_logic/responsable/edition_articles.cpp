/*
 * Joins the article screens to the table edits: each function declares empty values, lets its
 * screen fill them by reference, then hands them to the row function that changes the columns.
 * Looking up the reference and checking for room are left to those row functions.
 */
#include "core_logic/responsable/edition_articles.h"

#include "core_logic/responsable/lignes.h"
#include "interface/interface_resp/ecrans_articles.h"

namespace boutique {

std::int32_t ajouterArticle(Console& console, Vue<std::int32_t> ref, Vue<float> poids,
                            Vue<float> volume, Vue<float> prix, std::int32_t& nb_articles,
                            std::int32_t capacite) {
    // Done before the dialogue because the screen receives the count as well.
    if (nb_articles < 0)
        nb_articles = 0;
    std::int32_t nouvelle_ref = 0;
    float nouveau_poids = 0.0F;
    float nouveau_volume = 0.0F;
    float nouveau_prix = 0.0F;
    affichAjoutArticle(console, nouvelle_ref, nouveau_poids, nouveau_volume, nouveau_prix, ref,
                       nb_articles);
    // The capacity is tested after the dialogue, so a full table still asks everything.
    return inserer_article(ref, poids, volume, prix, nb_articles, capacite, nouvelle_ref,
                           nouveau_poids, nouveau_volume, nouveau_prix);
}

void supprimerArticle(Console& console, Vue<std::int32_t> ref, Vue<float> poids,
                      Vue<float> volume, Vue<float> prix, std::int32_t& nb_articles) {
    std::int32_t reference = 0;
    affichSupprimerArticle(console, reference);
    // The count goes by reference, so it drops along with the row.
    retirer_article(ref, poids, volume, prix, nb_articles, reference);
}

void modifierArticle(Console& console, Vue<std::int32_t> ref, Vue<float> poids,
                     Vue<float> volume, Vue<float> prix, std::int32_t nb_articles) {
    std::int32_t reference = 0;
    float nouveau_poids = 0.0F;
    float nouveau_volume = 0.0F;
    float nouveau_prix = 0.0F;
    // The screen is not given the table, so an unknown reference comes to light only in
    // changer_article, after the new values were asked for.
    affichModifierArticle(console, reference, nouveau_poids, nouveau_volume, nouveau_prix);
    changer_article(ref, poids, volume, prix, nb_articles, reference, nouveau_poids,
                    nouveau_volume, nouveau_prix);
}

}  // namespace boutique
