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

}  // namespace harnais
