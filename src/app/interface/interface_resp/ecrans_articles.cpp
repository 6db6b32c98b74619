/*
 * Conducts the manager's article dialogues. Each screen pairs constant Invite values, which hold
 * the question, the number format, the rule and the error text, with one saisie_validee call per
 * value. The search also looks the reference up and prints its row. The add, delete and modify
 * screens change no table: they write the typed values into the caller's variables and leave the
 * operation to the caller.
 */
#include "interface/interface_resp/ecrans_articles.h"

#include "core_logic/client/client.h"
#include "core_logic/format/ligne.h"
#include "interface/saisie/saisie.h"

namespace boutique {

namespace {

// Only the wording sets the four reference prompts of this file apart: each reads an integer under
// regles::positive.
constexpr Invite REF_RECHERCHE{
    .texte = "\tQuelle est la référence de l'article à rechercher ?\n",
    .format = Format::Entier,
    .regle = regles::positive,
    .erreur = "\tEntrez une référence valide\n",
};

constexpr Invite REF_AJOUT{
    .texte = "\t Entrez la ref du nouveau produit\n",
    .format = Format::Entier,
    .regle = regles::positive,
    .erreur = "\t Veuillez entrer une référence valide.\n",
};
// The format goes with the type of the variable passed to saisie_validee: Reel for the float
// weights, volumes and prices, Entier for the std::int32_t references.
constexpr Invite POIDS_AJOUT{
    .texte = "\t Entrez le poids du nouveau produit\n",
    .format = Format::Reel,
    .regle = regles::positive,
    .erreur = "\t Veuillez entrer un poids valide.\n",
};
constexpr Invite VOLUME_AJOUT{
    .texte = "\t Entrez le volume du nouveau produit\n",
    .format = Format::Reel,
    .regle = regles::positive,
    .erreur = "\t Veuillez entrer un volume valide.\n",
};
constexpr Invite PRIX_AJOUT{
    .texte = "\t Entrez le prix du nouveau produit\n",
    .format = Format::Reel,
    .regle = regles::positive,
    .erreur = "\t Veuillez entrer un prix valide.\n",
};

constexpr Invite REF_SUPPRESSION{
    .texte = "\t Quelle est la référence de l'article que vous voulez supprimer ?\n",
    .format = Format::Entier,
    .regle = regles::positive,
    .erreur = "\t Veuillez entrer une référence valide.\n",
};

constexpr Invite REF_MODIFICATION{
    .texte = "\t Quelle est la référence de l'article que vous voulez modifier ?\n",
    .format = Format::Entier,
    .regle = regles::positive,
    .erreur = "\t Veuillez entrer une référence correcte !\n",
};
constexpr Invite POIDS_MODIFICATION{
    .texte = "\t Quel est le nouveau poids à entrer ?\n",
    .format = Format::Reel,
    .regle = regles::positive,
    .erreur = "\t Veuillez entrer un poids correct !\n",
};
constexpr Invite VOLUME_MODIFICATION{
    .texte = "\t Quel est le nouveau volume à entrer ?\n",
    .format = Format::Reel,
    .regle = regles::positive,
    .erreur = "\t Veuillez entrer un volume correct !\n",
};
constexpr Invite PRIX_MODIFICATION{
    .texte = "\t Quel est le nouveau prix à entrer ?\n",
    .format = Format::Reel,
    .regle = regles::positive,
    .erreur = "\t Veuillez entrer un prix correct !\n",
};

}  // namespace

void affichUnArticle(Console& console, Vue<const std::int32_t> ref, Vue<const float> poids,
                     Vue<const float> volume, Vue<const float> prix, std::int32_t nb_articles) {
    std::int32_t reference = 0;
    saisie_validee(console, REF_RECHERCHE, reference);
    std::int32_t i = trouver_index_article(reference, ref, nb_articles);
    // A miss has to be caught before the conversion below, which would turn -1 into the largest
    // std::size_t value.
    if (i < 0) {
        afficher("\t Article introuvable\n");
        return;
    }
    auto r = static_cast<std::size_t>(i);
    afficher("\t Ref\t Poids\t Volume\t Prix\n");
    imprimer<"\t %d\t %.2f\t %.2f\t  %.2f\n\n">(ref[r], poids[r], volume[r], prix[r]);
}

void affichAjoutArticle(Console& console, std::int32_t& nouvelle_ref, float& nouveau_poids,
                        float& nouveau_volume, float& nouveau_prix, Vue<const std::int32_t> ref,
                        std::int32_t nb_articles) {
    saisie_validee(console, REF_AJOUT, nouvelle_ref);
    // A taken reference ends the dialogue; the operation reports it.
    if (trouver_index_article(nouvelle_ref, ref, nb_articles) >= 0)
        return;
    // Reached only for a free reference. For a taken one the three outputs keep what the caller
    // had put in them, so the caller must not treat them as typed values.
    saisie_validee(console, POIDS_AJOUT, nouveau_poids);
    saisie_validee(console, VOLUME_AJOUT, nouveau_volume);
    saisie_validee(console, PRIX_AJOUT, nouveau_prix);
}

// No lookup happens here: a reference that no article carries is handed back like any other, and
// the caller has to deal with it.
void affichSupprimerArticle(Console& console, std::int32_t& reference) {
    saisie_validee(console, REF_SUPPRESSION, reference);
}

void affichModifierArticle(Console& console, std::int32_t& reference, float& nouveau_poids,
                           float& nouveau_volume, float& nouveau_prix) {
    // Unlike the add screen, this one receives no reference column to search, so the three values
    // are asked whatever the reference, and finding the row is the caller's task. A figure meant
    // to stay the same has to be typed again.
    saisie_validee(console, REF_MODIFICATION, reference);
    saisie_validee(console, POIDS_MODIFICATION, nouveau_poids);
    saisie_validee(console, VOLUME_MODIFICATION, nouveau_volume);
    saisie_validee(console, PRIX_MODIFICATION, nouveau_prix);
}

}  // namespace boutique
