#include <cstdio>

#include "interface/interface_resp/interface_resp.h"

namespace boutique {

void affichArticles(Vue<const std::int32_t> ref, Vue<const float> poids, Vue<const float> volume,
                    Vue<const float> prix, std::int32_t nb_articles) {
    std::printf("\t Liste des articles\n\n");
    std::printf("\t Ref\t Poids\t Volume\t Prix\n");
    for (std::int32_t i = 0; i < nb_articles && i < CAPACITE; ++i)
        std::printf("\t %d\t  %.2f\t  %.2f\t  %.2f\n\n", ref[i], static_cast<double>(poids[i]),
                    static_cast<double>(volume[i]), static_cast<double>(prix[i]));
}

}  // namespace boutique
