// The system's description of an errno value, worded as the GNU C library words it, so that
// a fault reads the same on every platform.
#pragma once

namespace boutique {

const char* description_erreur(int echec);

// ESTALE, a handle whose file no longer bears its name, which not every C runtime defines.
int echec_perime();

}  // namespace boutique
