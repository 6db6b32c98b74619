#include "core_logic/processus/limite_taille.h"

namespace boutique {

// No such signal: a write past a quota already fails with an error.
void desarmer_signal_de_taille() {}

}  // namespace boutique
