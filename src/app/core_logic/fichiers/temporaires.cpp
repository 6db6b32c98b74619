#include "core_logic/fichiers/temporaires.h"

#include <cstdio>

namespace boutique {

namespace {

constexpr std::string_view MARQUE = ".tmp-";
constexpr std::size_t CHIFFRES_ALEATOIRES = 16;

// A decimal number as printf's "%d" writes a non-negative one: no sign, no leading zero.
bool lire_decimal(std::string_view texte, long maximum, long& valeur) {
    if (texte.empty() || (texte[0] == '0' && texte.size() > 1))
        return false;
    valeur = 0;
    for (char c : texte) {
        if (c < '0' || c > '9')
            return false;
        valeur = valeur * 10 + (c - '0');
        if (valeur > maximum)
            return false;
    }
    return true;
}

// The random part of a name: exactly as many lower-case hex digits as a save writes.
bool est_aleatoire(std::string_view texte) {
    if (texte.size() != CHIFFRES_ALEATOIRES)
        return false;
    for (char c : texte)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// "PID-X" with PID a possible process id and X the random part.
bool lire_suffixe(std::string_view suffixe, std::int64_t& pid) {
    std::size_t tiret = suffixe.find('-');
    if (tiret == std::string_view::npos)
        return false;
    long p = 0;
    if (!lire_decimal(suffixe.substr(0, tiret), 0x7fffffffL, p) || p == 0 ||
        !est_aleatoire(suffixe.substr(tiret + 1)))
        return false;
    pid = p;
    return true;
}

}  // namespace

bool nommer_temporaire(std::span<char> nom, std::string_view fichier, std::int64_t pid,
                       std::uint64_t aleatoire) {
    int n = std::snprintf(nom.data(), nom.size(), "%.*s%.*s%lld-%016llx",
                          static_cast<int>(fichier.size()), fichier.data(),
                          static_cast<int>(MARQUE.size()), MARQUE.data(),
                          static_cast<long long>(pid), static_cast<unsigned long long>(aleatoire));
    return n >= 0 && static_cast<std::size_t>(n) < nom.size();
}

bool nommer_secours(std::span<char> nom, std::string_view fichier) {
    int n = std::snprintf(nom.data(), nom.size(), "%.*s%.*s", static_cast<int>(fichier.size()),
                          fichier.data(), static_cast<int>(SUFFIXE_SECOURS.size()),
                          SUFFIXE_SECOURS.data());
    return n >= 0 && static_cast<std::size_t>(n) < nom.size();
}

bool est_temporaire_de(std::string_view nom, std::string_view fichier, std::int64_t& pid) {
    if (fichier.empty() || !nom.starts_with(fichier))
        return false;
    nom.remove_prefix(fichier.size());
    if (nom.starts_with(SUFFIXE_SECOURS))
        nom.remove_prefix(SUFFIXE_SECOURS.size());
    if (!nom.starts_with(MARQUE))
        return false;
    nom.remove_prefix(MARQUE.size());
    return lire_suffixe(nom, pid);
}

}  // namespace boutique
