// The line a failed save adds on standard error after the saver's own message.
#pragma once

#include <string>

namespace boutique::essai {

inline std::string echec_enregistrement(const std::string& chemin, const std::string& raison) {
    return "\xC3\x89" "chec de l'enregistrement de " + chemin + " (" + raison +
           ") : les modifications de cette session n'y sont pas enregistr\xC3\xA9" "es.\n";
}

}  // namespace boutique::essai
