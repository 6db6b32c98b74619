/*
 * Reads typed values until they are acceptable. The three numeric overloads share one loop that
 * converts, applies the prompt's rule, and either stores the value or shows the error and tries
 * again. Words take a single read with no rule. In both paths the end of the input ends the run
 * through the console.
 */
#include "interface/saisie/saisie.h"

#include <cassert>
#include <cstdio>

#include "core_logic/format/sortie.h"
#include "core_logic/lecture/conversions.h"

namespace boutique {

namespace {

// The type of the caller's variable picks the conversion, so boucle needs no switch on Format.
Lecture convertir(Flux& flux, std::int32_t& v) { return lire_entier(flux, v); }
Lecture convertir(Flux& flux, float& v) { return lire_reel(flux, v); }
Lecture convertir(Flux& flux, double& v) { return lire_double(flux, v); }

// Only the assertion below uses these, and it is compiled out under NDEBUG.
[[maybe_unused]] constexpr Format format_de(std::int32_t*) { return Format::Entier; }
[[maybe_unused]] constexpr Format format_de(float*) { return Format::Reel; }
[[maybe_unused]] constexpr Format format_de(double*) { return Format::Double; }

template <class T>
void boucle(Console& console, const Invite& invite, T& valeur, Depart depart) {
    // The null pointer only selects an overload by type; it is not dereferenced.
    assert(invite.format == format_de(static_cast<T*>(nullptr)));
    bool apres_controle = depart == Depart::ApresControle;
    if (!apres_controle || invite.repetee_apres_controle)
        afficher(invite.texte);
    for (;;) {
        // Read into a temporary, so a refused value does not touch the caller's variable.
        T lu{};
        Lecture r = convertir(console.flux(), lu);
        // Tested before the error path: at the end of the input, retrying could not succeed.
        if (r == Lecture::Fin)
            console.terminer();
        if (r == Lecture::Ok && invite.regle(static_cast<double>(lu))) {
            valeur = lu;
            if (apres_controle ? invite.videe_apres_controle : invite.videe)
                vider_ligne(console);
            return;
        }
        if (invite.avant_erreur != nullptr)
            invite.avant_erreur();
        afficher(invite.erreur);
        // Without this, a refused "13 14" at the menu would have its 14 read as the next answer.
        vider_ligne(console);
        if (invite.repetee)
            afficher(invite.texte);
    }
}

}  // namespace

void afficher(std::string_view texte) { ecrire_sortie(texte.data(), texte.size()); }

// The Flux argument selects another overload, so this does not call itself.
void vider_ligne(Console& console) { boutique::vider_ligne(console.flux()); }

void saisie_validee(Console& console, const Invite& invite, std::int32_t& valeur, Depart depart) {
    boucle(console, invite, valeur, depart);
}

void saisie_validee(Console& console, const Invite& invite, float& valeur, Depart depart) {
    boucle(console, invite, valeur, depart);
}

void saisie_validee(Console& console, const Invite& invite, double& valeur, Depart depart) {
    boucle(console, invite, valeur, depart);
}

std::size_t saisie_validee(Console& console, const Invite& invite, std::span<char> mot,
                           Depart depart) {
    assert(invite.format == Format::Mot);
    if (depart == Depart::Invite || invite.repetee_apres_controle)
        afficher(invite.texte);
    std::size_t longueur = 0;
    // A word read fails only at the end of the input, which ends the run.
    if (lire_mot(console.flux(), mot, longueur) == Lecture::Fin)
        console.terminer();
    bool apres_controle = depart == Depart::ApresControle;
    if (apres_controle ? invite.videe_apres_controle : invite.videe)
        vider_ligne(console);
    // A length of mot.size() or more means the word was cut: with 8 bytes of room, a 10-byte word
    // returns 10 but stores 7.
    return longueur;
}

}  // namespace boutique
