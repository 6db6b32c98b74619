// The run's standard streams, set up as the dialogue needs them and given back at the end.
#pragma once

namespace boutique::terminal {

// The same bytes as everywhere on the three standard streams (no "\r\n" made of "\n"), and
// a console that shows UTF-8. Until rendre, a run ended from the console (an interrupt, the
// window closed) gives it back first. Nothing to do on POSIX.
void preparer();
// Flushes the output, then gives back what preparer changed; later calls do nothing.
void rendre();

// True when fd is a terminal or a console window.
bool est_terminal(int fd);

}  // namespace boutique::terminal
