// A folder tree held in memory (relative path -> kind and bytes), to seed a case's
// working folder, compare it afterwards and record it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace harnais {

enum class Genre : std::uint8_t { Fichier, Dossier, Autre };

struct Noeud {
    Genre genre = Genre::Fichier;
    std::string contenu;  // bytes of a file
};

// Sorted by relative path, '/' separated.
using Arbre = std::map<std::string, Noeud>;

// Files named .gitkeep only let git hold an empty folder: they are never part of a tree.
inline constexpr const char* MARQUE_DOSSIER_VIDE = ".gitkeep";

// Reads every entry below racine. False (with a reason) when it cannot be read.
bool lire_arbre(const std::filesystem::path& racine, Arbre& arbre, std::string& probleme);

// Creates racine and writes the tree below it.
bool ecrire_arbre(const Arbre& arbre, const std::filesystem::path& racine, std::string& probleme);

// Empty when both trees are equal; otherwise a readable list of what differs.
std::string comparer_arbres(const Arbre& attendu, const Arbre& obtenu);

// Lays dessus over base entry by entry: an entry of dessus replaces the one of the same path
// or comes in addition. False (with a reason) when it would turn a file into a folder or
// the reverse, which a case never needs.
bool superposer(Arbre& base, const Arbre& dessus, std::string& probleme);

// Adds to voulu the entries that a list says hold what the starting tree held, one a line:
// "nom" (as it was at the start) or "nom = autre" (as the start's autre was, such as the
// kept older version of a replaced file). False (with a reason) for a name absent from the
// start, or one already in voulu or twice in the list.
bool ajouter_comme_au_depart(const std::string& liste, const Arbre& depart, Arbre& voulu,
                             std::string& probleme);

}  // namespace harnais
