// A file grown past the size limit (ulimit -f) must fail its write with EFBIG and be told
// like any other failed save, not kill the run halfway through with SIGXFSZ.
#pragma once

namespace boutique {

// Once, before any file is written.
void desarmer_signal_de_taille();

}  // namespace boutique
