#include "core_logic/responsable/mot_de_passe.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cerrno>
#include <string_view>

#include "core_logic/erreurs/description.h"
#include "core_logic/erreurs/enregistrement.h"
#include "core_logic/erreurs/erreurs.h"
#include "core_logic/fichiers/chargement.h"
#include "core_logic/fichiers/sauvegarde.h"
#include "core_logic/lecture/conversions.h"
#include "core_logic/lecture/flux.h"

namespace boutique {

namespace {

constexpr const char* CHEMIN_MDP = "donnee/mdp.txt";
constexpr const char* DOSSIER_DONNEE = "donnee/.";
constexpr std::int64_t LETTRES = 26;
// Bits that let the file's group or others write it.
constexpr std::uint32_t ECRITURE_DES_AUTRES = 022;

char decaler(char octet, char base, std::int32_t decalage) {
    // 64 bits: p + decalage cannot overflow. The remainder keeps the sign of the sum, so a
    // negative shift may leave the letters for the codes just below base.
    std::int64_t r = (static_cast<std::int64_t>(octet - base) + decalage) % LETTRES;
    return static_cast<char>(base + r);
}

// Says why the file cannot be used, unless the refusal was the program's own and was
// told when it was made. Returns echec.
int signaler_inutilisable(const DossierDonnee& donnee, int echec) {
    if (echec != EACCES || lecture_refusee(donnee, CHEMIN_MDP))
        ecrire_erreur("Impossible d'ouvrir %s (%s).\n", CHEMIN_MDP, description_erreur(echec));
    return echec;
}

// The password file counts only when it belongs to the owner of donnee/: a member of
// the folder's group may write there, but must not choose the manager's password.
int verifier_proprietaire(const DossierDonnee& dossier, const FichierOuvert& fichier) {
    Emplacement donnee;
    std::int64_t proprietaire = 0;
    if (int echec = localiser(dossier, DOSSIER_DONNEE, donnee); echec != 0)
        return signaler_inutilisable(dossier, echec);
    if (int echec = proprietaire_du_dossier(donnee, proprietaire); echec != 0)
        return signaler_inutilisable(dossier, echec);
    if (fichier.proprietaire == proprietaire)
        return 0;
    ecrire_erreur("%s appartient à l'utilisateur %lld et non au propriétaire de donnee "
                  "(utilisateur %lld) : il n'est pas utilisé.\n",
                  CHEMIN_MDP, static_cast<long long>(fichier.proprietaire),
                  static_cast<long long>(proprietaire));
    return EACCES;
}

// Nor when its group or others may write it: any of them could choose the password.
int verifier_droits(const FichierOuvert& fichier) {
    const std::uint32_t bits = fichier.bits;
    if ((bits & ECRITURE_DES_AUTRES) == 0)
        return 0;
    ecrire_erreur("%s est modifiable par d'autres utilisateurs (mode %03o) : il n'est pas "
                  "utilisé (chmod 600 %s).\n",
                  CHEMIN_MDP, static_cast<unsigned>(bits & 0777), CHEMIN_MDP);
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
        if (!fichier.ouvert()) {
            signaler_inutilisable(donnee, fichier.echec);
            return MDP_FICHIER_ABSENT;
        }
        const FichierOuvert& ouvert = fichier.fichier;
        if (verifier_proprietaire(donnee, ouvert) != 0 || verifier_droits(ouvert) != 0)
            return MDP_FICHIER_ABSENT;
        Flux flux(ouvert.fichier.fd());
        flux.borner(ouvert.taille);
        const bool lu = lire_mot(flux, stocke, longueur) == Lecture::Ok &&
                        lire_entier(flux, decalage) == Lecture::Ok;
        if (flux.en_erreur()) {
            signaler_inutilisable(donnee, flux.numero_erreur() != 0 ? flux.numero_erreur() : EIO);
            return MDP_FICHIER_ABSENT;
        }
        if (!lu) {
            ecrire_erreur("%s ne contient pas un mot suivi d'un entier : il n'est pas utilisé.\n",
                          CHEMIN_MDP);
            return MDP_FICHIER_ABSENT;
        }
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
        return MDP_NON_IDENTIQUES;
    }
    switch (enregistrerMotDePasse(donnee, nouveau, decalage)) {
    case SAUVEGARDE_FAITE: return 0;
    case SAUVEGARDE_ECHOUEE: return MDP_NON_ENREGISTRE;
    default: return MDP_NON_CONFIRME;
    }
}

// Written like the data files: through the folder resolved once, under its lock, over
// the very file checked. No backup: the old password must not linger.
std::int32_t enregistrerMotDePasse(const DossierDonnee& donnee, std::span<char> mot,
                                   std::int32_t decalage) {
    auto relire = [&](const FichierOuvert* remplace) {
        return remplace != nullptr ? verifier_proprietaire(donnee, *remplace) : 0;
    };
    bool chiffre = false;
    auto ecrire = [&](EcritureSure& fichier, const FichierOuvert*) {
        if (fichier.erreur() != 0)
            return fichier.erreur();
        if (!chiffre)
            chiffrementCesar(mot, decalage);
        chiffre = true;
        fichier.ecrire(std::string_view(mot.data(), mot.size()));
        fichier.ecrire_format(" %d", decalage);
        return 0;
    };
    const BilanSauvegarde bilan =
        sauvegarder(donnee, CHEMIN_MDP, Protection::Privee, Secours::Aucun, relire, ecrire);
    return signaler_sauvegarde(CHEMIN_MDP, bilan, LigneEchec::ErreurOuverture);
}

}  // namespace boutique
