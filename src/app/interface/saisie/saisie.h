// The validated read loop that every screen uses. A screen lists its prompts as
// constexpr Invite rows, one per prompt, with the six columns of its prompt table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "interface/saisie/console.h"

namespace boutique {

enum class Format : std::uint8_t { Entier, Reel, Double, Mot };  // "%d" "%f" "%lf" "%s"

// An acceptance rule on the converted value (integers and floats widen exactly).
using Regle = bool (*)(double valeur);

namespace regles {
constexpr bool toute(double) { return true; }
constexpr bool positive(double v) { return v > 0; }
constexpr bool positive_ou_nulle(double v) { return v >= 0; }
constexpr bool zero_ou_un(double v) { return v == 0 || v == 1; }
}  // namespace regles

struct Invite {
    std::string_view texte;          // printed once before the first read
    Format format;
    Regle regle = regles::toute;
    std::string_view erreur = {};    // printed on each failed attempt
    bool repetee = false;            // prompt printed again after the error text
    bool videe = false;              // rest of the line discarded after an accepted value
    // Where a later check (lookup, minimum) has failed and the loop runs again:
    bool repetee_apres_controle = false;
    bool videe_apres_controle = false;
    // Printed before the error text on each failed attempt (a menu shown again).
    void (*avant_erreur)() = nullptr;
};

// Where the loop starts: at its prompt, or straight at the read after a later check failed.
enum class Depart : std::uint8_t { Invite, ApresControle };

// Each returns only with an accepted value; at the end of the input the run ends.
void saisie_validee(Console& console, const Invite& invite, std::int32_t& valeur,
                    Depart depart = Depart::Invite);
void saisie_validee(Console& console, const Invite& invite, float& valeur,
                    Depart depart = Depart::Invite);
void saisie_validee(Console& console, const Invite& invite, double& valeur,
                    Depart depart = Depart::Invite);
// A word: at most mot.size() - 1 bytes are stored; returns the whole word's length.
std::size_t saisie_validee(Console& console, const Invite& invite, std::span<char> mot,
                           Depart depart = Depart::Invite);

// Discards the rest of the current input line, line feed included.
void vider_ligne(Console& console);

// Prints a prompt text as it stands (it may hold '%' and no format).
void afficher(std::string_view texte);

}  // namespace boutique
