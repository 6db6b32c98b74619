/*
 * Looks a reference up in the n leading catalogue rows; on a miss the caller gets both the message
 * and the negative index.
 */
#include "core_logic/client/client.h"
#include "core_logic/responsable/responsable.h"
#include "core_logic/erreurs/erreurs.h"

namespace boutique {

void rechercheRefArticle(Vue<const std::int32_t> ref, std::int32_t reference, std::int32_t& index,
                         std::int32_t n) {
    index = trouver_index_article(reference, ref, n);
    if (index < 0)
        ecrire_erreur("\t Article non trouvé.\n");
}

}  // namespace boutique
