#include "core_logic/erreurs/description.h"

#include <cstring>

namespace boutique {

const char* description_erreur(int numero) { return std::strerror(numero); }

}  // namespace boutique
