// Printed lines from a pattern fixed at compile time, holding only "%d" (std::int32_t)
// and "%.2f" (float): the fixed text is copied, the fields formatted by ecrire_entier and
// ecrire_montant, and the whole line goes into standard output's buffer in one copy. The
// flush points stay those of stdout itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core_logic/format/nombres.h"
#include "core_logic/format/sortie.h"

namespace boutique {

template <std::size_t N>
struct Modele {
    std::array<char, N - 1> texte{};
    consteval Modele(const char (&s)[N]) {
        for (std::size_t i = 0; i + 1 < N; ++i)
            texte[i] = s[i];
    }
};

namespace modele {

enum class Champ : std::uint8_t { Entier, Montant };

// Called only when a pattern holds another directive: the pattern then fails to compile.
void directive_non_prise_en_charge();

template <std::size_t K>
struct Plan {
    std::array<std::size_t, K + 1> debut{};     // each piece of fixed text
    std::array<std::size_t, K + 1> longueur{};
    std::array<Champ, K> champ{};               // the field behind piece i
    std::size_t longueur_max = 0;
};

template <Modele M>
consteval std::size_t nombre_champs() {
    std::size_t k = 0;
    for (char c : M.texte)
        k += c == '%' ? 1 : 0;
    return k;
}

template <Modele M>
consteval Plan<nombre_champs<M>()> decouper() {
    constexpr std::string_view ENTIER = "%d";
    constexpr std::string_view MONTANT = "%.2f";
    const std::string_view t(M.texte.data(), M.texte.size());
    Plan<nombre_champs<M>()> plan;
    std::size_t debut = 0;
    std::size_t k = 0;
    for (std::size_t i = 0; i < t.size();) {
        if (t[i] != '%') {
            ++i;
            continue;
        }
        plan.debut[k] = debut;
        plan.longueur[k] = i - debut;
        if (t.substr(i, ENTIER.size()) == ENTIER) {
            plan.champ[k] = Champ::Entier;
            plan.longueur_max += ENTIER_MAX;
            i += ENTIER.size();
        } else if (t.substr(i, MONTANT.size()) == MONTANT) {
            plan.champ[k] = Champ::Montant;
            plan.longueur_max += MONTANT_MAX;
            i += MONTANT.size();
        } else {
            directive_non_prise_en_charge();
        }
        debut = i;
        ++k;
    }
    plan.debut[k] = debut;
    plan.longueur[k] = t.size() - debut;
    plan.longueur_max += t.size();
    return plan;
}

template <Champ C, typename T>
char* ecrire_champ(char* p, T valeur) {
    if constexpr (C == Champ::Entier) {
        static_assert(std::is_same_v<T, std::int32_t>, "%d takes a std::int32_t");
        return ecrire_entier(p, valeur);
    } else {
        static_assert(std::is_same_v<T, float>, "%.2f takes a float");
        return ecrire_montant(p, valeur);
    }
}

template <Modele M, std::size_t... I, typename... A>
char* composer(char* p, std::index_sequence<I...>, A... valeurs) {
    static constexpr auto PLAN = decouper<M>();
    ((std::memcpy(p, M.texte.data() + PLAN.debut[I], PLAN.longueur[I]),
      p = ecrire_champ<PLAN.champ[I]>(p + PLAN.longueur[I], valeurs)),
     ...);
    constexpr std::size_t DERNIER = sizeof...(I);
    std::memcpy(p, M.texte.data() + PLAN.debut[DERNIER], PLAN.longueur[DERNIER]);
    return p + PLAN.longueur[DERNIER];
}

}  // namespace modele

// A run of lines gathered on the stack and handed to stdout in one copy when it is full
// or goes out of scope; nothing in it may wait for input or write to standard error.
template <std::size_t N>
class Lot {
public:
    Lot() = default;
    Lot(const Lot&) = delete;
    Lot& operator=(const Lot&) = delete;
    ~Lot() { vider(); }

    template <Modele M, typename... A>
    void imprimer(A... valeurs) {
        constexpr std::size_t MAX = modele::decouper<M>().longueur_max;
        static_assert(MAX <= N, "the line does not fit in the batch");
        static_assert(sizeof...(A) == modele::nombre_champs<M>(), "one value per field");
        if (N - rempli_ < MAX)
            vider();
        char* fin = modele::composer<M>(tampon_.data() + rempli_,
                                        std::index_sequence_for<A...>{}, valeurs...);
        rempli_ = static_cast<std::size_t>(fin - tampon_.data());
    }

    void vider() {
        if (rempli_ != 0)
            ecrire_sortie(tampon_.data(), rempli_);
        rempli_ = 0;
    }

private:
    std::array<char, N> tampon_;
    std::size_t rempli_ = 0;
};

// One line, as printf would print it with the same pattern.
template <Modele M, typename... A>
void imprimer(A... valeurs) {
    Lot<modele::decouper<M>().longueur_max> ligne;
    ligne.template imprimer<M>(valeurs...);
}

}  // namespace boutique
