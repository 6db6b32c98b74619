#include "core_logic/fichiers/temporaires.h"

#include <charconv>
#include <cstdio>

namespace boutique {

namespace {

constexpr std::string_view MARQUE = ".tmp-";
constexpr std::size_t CHIFFRES_ALEATOIRES = 16;

// fichier then suffixe into nom; false when they do not fit.
bool nommer(std::span<char> nom, std::string_view fichier, std::string_view suffixe) {
    int n = std::snprintf(nom.data(), nom.size(), "%.*s%.*s", static_cast<int>(fichier.size()),
                          fichier.data(), static_cast<int>(suffixe.size()), suffixe.data());
    return n >= 0 && static_cast<std::size_t>(n) < nom.size();
}

// "PID-RANDOM" exactly as a save writes it: PID a possible process id, in decimal with no
// sign and no leading zero, then as many lower-case hex digits as a save draws.
bool lire_suffixe(std::string_view suffixe, std::int64_t& pid) {
    const std::size_t tiret = suffixe.find('-');
    if (tiret == std::string_view::npos || suffixe[0] == '0' ||
        suffixe.size() - tiret - 1 != CHIFFRES_ALEATOIRES)
        return false;
    std::uint32_t processus = 0;
    const char* fin = suffixe.data() + tiret;
    const auto lu = std::from_chars(suffixe.data(), fin, processus);
    if (lu.ec != std::errc{} || lu.ptr != fin || processus > 0x7fffffffU)
        return false;
    for (char c : suffixe.substr(tiret + 1))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    pid = processus;
    return true;
}

}  // namespace

bool nommer_temporaire(std::span<char> nom, std::string_view fichier, std::int64_t pid,
                       std::uint64_t aleatoire) {
    char suffixe[64];
    std::snprintf(suffixe, sizeof suffixe, "%s%lld-%016llx", MARQUE.data(),
                  static_cast<long long>(pid), static_cast<unsigned long long>(aleatoire));
    return nommer(nom, fichier, suffixe);
}

bool nommer_secours(std::span<char> nom, std::string_view fichier) {
    return nommer(nom, fichier, SUFFIXE_SECOURS);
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
