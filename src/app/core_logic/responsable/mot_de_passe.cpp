#include "core_logic/responsable/mot_de_passe.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cerrno>
#include <string_view>

#include "core_logic/fichiers/chargement.h"
#include "core_logic/fichiers/sauvegarde.h"
#include "core_logic/lecture/conversions.h"
#include "core_logic/lecture/flux.h"
#include "core_logic/erreurs/erreurs.h"

namespace boutique {

namespace {

constexpr const char* CHEMIN_MDP = "donnee/mdp.txt";
constexpr const char* DOSSIER_DONNEE = "donnee/.";
constexpr std::int64_t LETTRES = 26;

char decaler(char octet, char base, std::int32_t decalage) {
    // 64 bits: p + decalage cannot overflow. The remainder keeps the sign of the sum, so a
    // negative shift may leave the letters for the codes just below base.
    std::int64_t r = (static_cast<std::int64_t>(octet - base) + decalage) % LETTRES;
    return static_cast<char>(base + r);
}

// The password file counts only when it belongs to the owner of donnee/: a member of
// the folder's group may write there, but must not choose the manager's password.
int verifier_proprietaire(const DossierDonnee& dossier, const FichierOuvert& fichier) {
    Emplacement donnee;
    std::int64_t proprietaire = 0;
    if (int numero = localiser(dossier, DOSSIER_DONNEE, donnee); numero != 0)
        return numero;
    if (int numero = proprietaire_du_dossier(donnee, proprietaire); numero != 0)
        return numero;
    if (fichier.proprietaire == proprietaire)
        return 0;
    ecrire_erreur("%s appartient à l'utilisateur %lld et non au propriétaire de donnee "
                  "(utilisateur %lld) : il n'est pas utilisé.\n",
                  CHEMIN_MDP, static_cast<long long>(fichier.proprietaire),
                  static_cast<long long>(proprietaire));
    return EACCES;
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

std::int32_t decodageMDP(const DossierDonnee& donnee, std::span<char> mot) {
    // One byte more than the longest password, so a longer stored word is seen as such.
    std::array<char, MDP_LONGUEUR_MAX + 2> stocke{};
    std::size_t longueur = 0;
    std::int32_t decalage = 0;
    {
        FichierLu fichier(donnee, CHEMIN_MDP, true);
        if (!fichier.ouvert() || verifier_proprietaire(donnee, fichier.fichier()) != 0)
            return MDP_FICHIER_ABSENT;
        Flux flux(fichier.fichier().fichier.fd());
        flux.borner(fichier.fichier().taille);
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

std::int32_t verifModifMDP(const DossierDonnee& donnee, std::span<char> nouveau,
                           std::span<const char> confirmation, std::int32_t decalage) {
    if (!memes_octets(nouveau, confirmation)) {
        ecrire_erreur("\tLes mot de passe ne sont pas identiques !\n");
        return -1;
    }
    return enregistrerMotDePasse(donnee, nouveau, decalage);
}

// Written like the data files: through the folder resolved once, under its lock, over
// the very file checked. No backup: the old password must not linger.
std::int32_t enregistrerMotDePasse(const DossierDonnee& donnee, std::span<char> mot,
                                   std::int32_t decalage) {
    auto relire = [&](Relecture& relue) {
        relue.garder_sans_lire();
        return relue.remplace() != nullptr ? verifier_proprietaire(donnee, *relue.remplace()) : 0;
    };
    bool chiffre = false;
    auto ecrire = [&](EcritureSure& fichier, const Relecture&) {
        if (fichier.erreur() != 0)
            return fichier.erreur();
        if (!chiffre)
            chiffrementCesar(mot, decalage);
        chiffre = true;
        fichier.ecrire(std::string_view(mot.data(), mot.size()));
        fichier.ecrire_format(" %d", decalage);
        return 0;
    };
    if (sauvegarder(donnee, CHEMIN_MDP, Protection::Privee, Sauvegarde::Aucune, relire,
                    ecrire) != 0) {
        ecrire_erreur("Erreur lors de l'ouverture du fichier.\n");
        return -1;
    }
    return 0;
}

}  // namespace boutique
