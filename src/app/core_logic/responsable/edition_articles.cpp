#include "core_logic/responsable/edition_articles.h"

#include "core_logic/client/client.h"
#include "core_logic/responsable/responsable.h"
#include "core_logic/sortie/sortie.h"
#include "interface/interface_resp/ecrans_articles.h"

namespace boutique {

std::int32_t ajouterArticle(Console& console, Vue<std::int32_t> ref, Vue<float> poids,
                            Vue<float> volume, Vue<float> prix, std::int32_t& nb_articles,
                            std::int32_t capacite) {
    if (nb_articles < 0)
        nb_articles = 0;
    std::int32_t nouvelle_ref = 0;
    float nouveau_poids = 0.0F;
    float nouveau_volume = 0.0F;
    float nouveau_prix = 0.0F;
    affichAjoutArticle(console, nouvelle_ref, nouveau_poids, nouveau_volume, nouveau_prix, ref,
                       nb_articles);
    // The capacity is tested after the dialogue, so a full table still asks everything.
    // The columns hold CAPACITE rows whatever bound the caller gives.
    if (nb_articles >= capacite || nb_articles >= CAPACITE) {
        ecrire_erreur("Tableau plein !");
        return AJOUT_TABLEAU_PLEIN;
    }
    if (trouver_index_article(nouvelle_ref, ref, nb_articles) >= 0) {
        ecrire_erreur("\t /!/ Article déjà existant. /!/ \n");
        return AJOUT_DEJA_EXISTANT;
    }
    ref[static_cast<std::size_t>(nb_articles)] = nouvelle_ref;
    poids[static_cast<std::size_t>(nb_articles)] = nouveau_poids;
    volume[static_cast<std::size_t>(nb_articles)] = nouveau_volume;
    prix[static_cast<std::size_t>(nb_articles)] = nouveau_prix;
    ++nb_articles;
    return AJOUT_OK;
}

void supprimerArticle(Console& console, Vue<std::int32_t> ref, Vue<float> poids,
                      Vue<float> volume, Vue<float> prix, std::int32_t& nb_articles) {
    std::int32_t reference = 0;
    affichSupprimerArticle(console, reference);
    std::int32_t index = -1;
    rechercheRefArticle(ref, reference, index, nb_articles);
    if (index < 0)
        return;
    for (auto i = static_cast<std::size_t>(index) + 1; i < static_cast<std::size_t>(nb_articles);
         ++i) {
        ref[i - 1] = ref[i];
        poids[i - 1] = poids[i];
        volume[i - 1] = volume[i];
        prix[i - 1] = prix[i];
    }
    --nb_articles;
}

void modifierArticle(Console& console, Vue<std::int32_t> ref, Vue<float> poids,
                     Vue<float> volume, Vue<float> prix, std::int32_t nb_articles) {
    std::int32_t reference = 0;
    float nouveau_poids = 0.0F;
    float nouveau_volume = 0.0F;
    float nouveau_prix = 0.0F;
    affichModifierArticle(console, reference, nouveau_poids, nouveau_volume, nouveau_prix);
    std::int32_t index = -1;
    rechercheRefArticle(ref, reference, index, nb_articles);
    if (index < 0)
        return;
    poids[static_cast<std::size_t>(index)] = nouveau_poids;
    volume[static_cast<std::size_t>(index)] = nouveau_volume;
    prix[static_cast<std::size_t>(index)] = nouveau_prix;
}

}  // namespace boutique
