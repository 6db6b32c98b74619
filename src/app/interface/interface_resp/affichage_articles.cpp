#include "interface/interface_resp/affichage_articles.h"

#include "core_logic/format/ligne.h"

namespace boutique {

void affichArticles(Vue<const std::int32_t> ref, Vue<const float> poids, Vue<const float> volume,
                    Vue<const float> prix, std::int32_t nb_articles) {
    // The whole listing goes to stdout in a few large copies.
    Lot<4096> lot;
    lot.imprimer<"\t Liste des articles\n\n">();
    lot.imprimer<"\t Ref\t Poids\t Volume\t Prix\n">();
    for (std::int32_t i = 0; i < nb_articles && i < CAPACITE; ++i)
        lot.imprimer<"\t %d\t  %.2f\t  %.2f\t  %.2f\n\n">(ref[i], poids[i], volume[i], prix[i]);
}

}  // namespace boutique
