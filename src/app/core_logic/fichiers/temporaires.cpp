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
    // Then "PID-RANDOM" exactly as a save writes it: a possible process id in decimal, with
    // no sign and no leading zero, and as many lower-case hex digits as a save draws.
    const std::size_t tiret = nom.find('-');
    if (tiret == std::string_view::npos || nom[0] == '0' ||
        nom.size() - tiret - 1 != CHIFFRES_ALEATOIRES ||
        nom.find_first_not_of("0123456789abcdef", tiret + 1) != std::string_view::npos)
        return false;
    std::uint32_t processus = 0;
    const char* fin = nom.data() + tiret;
    const auto lu = std::from_chars(nom.data(), fin, processus);
    if (lu.ec != std::errc{} || lu.ptr != fin || processus > 0x7fffffffU)
        return false;
    pid = processus;
    return true;
}

}  // namespace boutique
