#include "interface/fenetre/fenetre.h"

namespace boutique::fenetre {

// A terminal outlives the programs run in it.
void garder_ouverte() {}

}  // namespace boutique::fenetre
