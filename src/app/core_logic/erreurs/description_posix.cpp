#include "core_logic/erreurs/description.h"

#include <cerrno>
#include <cstring>
#include <locale.h>
#include <string.h>

namespace boutique {

// The C locale's wording whatever the environment says: the messages stay those the
// manual shows. glibc's C locale object is static, so nothing is allocated here.
const char* description_erreur(int echec) {
    locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (c == static_cast<locale_t>(nullptr))
        return std::strerror(echec);
    const char* texte = ::strerror_l(echec, c);
    ::freelocale(c);
    return texte;
}

int echec_perime() { return ESTALE; }

}  // namespace boutique
