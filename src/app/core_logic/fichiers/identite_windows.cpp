#include "core_logic/fichiers/identite.h"

namespace boutique {

// No root to give up: a Windows run always works with its own user's rights.
int travailler_comme_proprietaire(const char*) { return 0; }

}  // namespace boutique
