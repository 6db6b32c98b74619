#include "core_logic/responsable/mot_de_passe.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <fcntl.h>
#include <string_view>

#include "core_logic/fichiers/descripteur.h"
#include "core_logic/fichiers/ecriture_sure.h"
#include "core_logic/lecture/conversions.h"
#include "core_logic/lecture/flux.h"
#include "core_logic/erreurs/erreurs.h"

namespace boutique {

namespace {

constexpr const char* CHEMIN_MDP = "donnee/mdp.txt";
constexpr mode_t MODE_NOUVEAU_MDP = 0600;
constexpr std::int64_t LETTRES = 26;

char decaler(char octet, char base, std::int32_t decalage) {
    // 64 bits: p + decalage cannot overflow. The remainder keeps the sign of the sum, so a
    // negative shift may leave the letters for the codes just below base.
    std::int64_t r = (static_cast<std::int64_t>(octet - base) + decalage) % LETTRES;
    return static_cast<char>(base + r);
}

bool memes_octets(std::span<const char> a, std::span<const char> b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace

void chiffrementCesar(std::span<char> mot, std::int32_t decalage) {
    for (char& c : mot) {
        if (c >= 'a' && c <= 'z')
            c = decaler(c, 'a', decalage);
        else if (c >= 'A' && c <= 'Z')
            c = decaler(c, 'A', decalage);
    }
}

void dechiffrerCesar(std::span<char> mot, std::int32_t decalage) { chiffrementCesar(mot, decalage); }

std::int32_t decodageMDP(std::span<char> mot) {
    // One byte more than the longest password, so a longer stored word is seen as such.
    std::array<char, MDP_LONGUEUR_MAX + 2> stocke{};
    std::size_t longueur = 0;
    std::int32_t decalage = 0;
    {
        Descripteur fichier(::open(CHEMIN_MDP, O_RDONLY | O_CLOEXEC));
        if (!fichier.ouvert())
            return MDP_FICHIER_ABSENT;
        Flux flux(fichier.fd());
        if (lire_mot(flux, stocke, longueur) != Lecture::Ok ||
            lire_entier(flux, decalage) != Lecture::Ok || flux.en_erreur())
            return MDP_FICHIER_ABSENT;
    }
    if (longueur > static_cast<std::size_t>(MDP_LONGUEUR_MAX))
        return MDP_INCORRECT;
    dechiffrerCesar(mot, decalage);
    return memes_octets(std::span<const char>(stocke.data(), longueur), mot) ? MDP_CORRECT
                                                                             : MDP_INCORRECT;
}

std::int32_t verifModifMDP(std::span<char> nouveau, std::span<const char> confirmation,
                           std::int32_t decalage) {
    if (!memes_octets(nouveau, confirmation)) {
        ecrire_erreur("\tLes mot de passe ne sont pas identiques !\n");
        return -1;
    }
    return enregistrerMotDePasse(nouveau, decalage);
}

std::int32_t enregistrerMotDePasse(std::span<char> mot, std::int32_t decalage) {
    EcritureSure fichier(CHEMIN_MDP, MODE_NOUVEAU_MDP);
    bool ok = fichier.erreur() == 0;
    if (ok) {
        chiffrementCesar(mot, decalage);
        ok = fichier.ecrire(std::string_view(mot.data(), mot.size())) &&
             fichier.ecrire_format(" %d", decalage) && fichier.valider();
    }
    if (!ok) {
        ecrire_erreur("Erreur lors de l'ouverture du fichier.\n");
        return -1;
    }
    return 0;
}

}  // namespace boutique
