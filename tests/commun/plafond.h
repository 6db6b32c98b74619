// The most a test's run may write to a file: its captured output, its data files. A fault
// that prints for ever must fail the test within a second and leave a few MiB at most.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace boutique::essai {

inline constexpr std::size_t PLAFOND_SORTIE = std::size_t{4} << 20;
// What a test keeps of an output that reached the cap, to show how it began.
inline constexpr std::size_t DEBUT_GARDE = std::size_t{16} << 10;

// How every test family says that a run reached the cap.
inline std::string message_plafond() {
    return "plafond de sortie atteint (" + std::to_string(PLAFOND_SORTIE >> 20) +
           " Mio) : le programme écrit sans fin";
}
// What a test program that reached the cap itself says as it dies (written from a signal
// handler, hence a fixed text).
inline constexpr std::string_view PLAFOND_ATTEINT_PAR_LE_TEST =
    "\nÉCHEC : plafond de sortie atteint (4 Mio) : le test écrit sans fin\n";
static_assert(PLAFOND_SORTIE == std::size_t{4} << 20, "the text above names the cap");

// The folder for scratch folders: TMPDIR, else /tmp.
std::string dossier_des_temporaires();

// Sends standard output to a nameless file under TMPDIR, where the cap applies: for a death
// test's child, whose output would otherwise go unbounded to the test's own.
void sortie_vers_un_fichier();

// Cuts a capture that reached the cap down to its first DEBUT_GARDE bytes; true if it had.
bool rogner_si_plafond(const std::string& chemin);

}  // namespace boutique::essai
