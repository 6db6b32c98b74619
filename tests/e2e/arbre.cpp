/*
 * Moves folder trees between disk and memory, and merges or compares them in memory. Keys are
 * paths relative to the root, so trees read from different roots can be matched key by key. The
 * public functions that can fail return false with a reason in probleme, and whatever they were
 * filling may then be partly filled. The comparison does not stop at the first difference: it
 * reports path by path and leaves the detail inside a file to difference_texte.
 */
#include "arbre.h"

#include <fstream>
#include <sstream>

#include "difference.h"

namespace harnais {

namespace fs = std::filesystem;

namespace {

const char* nom_genre(Genre g) {
    switch (g) {
    case Genre::Fichier:
        return "fichier";
    case Genre::Dossier:
        return "dossier";
    case Genre::Autre:
        break;
    }
    return "ni fichier ni dossier";
}

// Binary mode keeps line endings and null bytes as they are on disk. An empty file is a success:
// inserting no characters sets the fail bit on tout, while the result is judged on flux.
bool lire_fichier(const fs::path& chemin, std::string& contenu) {
    std::ifstream flux(chemin, std::ios::binary);
    if (!flux)
        return false;
    std::ostringstream tout;
    tout << flux.rdbuf();
    contenu = tout.str();
    return !flux.bad();
}

// Indents a nested report by two more blanks.
std::string decaler(const std::string& texte) {
    std::string sortie;
    std::size_t debut = 0;
    while (debut < texte.size()) {
        std::size_t fin = texte.find('\n', debut);
        // The line break stays with its line, and a last line without one takes the rest: "a\nb"
        // gives "  a\n  b".
        fin = fin == std::string::npos ? texte.size() : fin + 1;
        sortie += "  " + texte.substr(debut, fin - debut);
        debut = fin;
    }
    return sortie;
}

}  // namespace

bool lire_arbre(const fs::path& racine, Arbre& arbre, std::string& probleme) {
    arbre.clear();
    std::error_code ec;
    fs::recursive_directory_iterator it(racine, ec), fin;
    // Errors come back through ec instead of being thrown, so ec is tested before the iterator is
    // used again and once more after the loop.
    for (; !ec && it != fin; it.increment(ec)) {
        const fs::path& chemin = it->path();
        if (chemin.filename() == MARQUE_DOSSIER_VIDE)
            continue;
        Noeud noeud;
        // Links are not followed, so a symbolic link is recorded as Autre whatever it points to.
        auto statut = it->symlink_status(ec);
        if (ec)
            break;
        if (fs::is_directory(statut))
            noeud.genre = Genre::Dossier;
        else if (!fs::is_regular_file(statut))
            noeud.genre = Genre::Autre;
        else if (!lire_fichier(chemin, noeud.contenu)) {
            probleme = "lecture impossible : " + chemin.string();
            return false;
        }
        arbre[chemin.lexically_relative(racine).generic_string()] = std::move(noeud);
    }
    if (ec) {
        probleme = "parcours de " + racine.string() + " : " + ec.message();
        return false;
    }
    return true;
}

bool ecrire_arbre(const Arbre& arbre, const fs::path& racine, std::string& probleme) {
    std::error_code ec;
    fs::create_directories(racine, ec);
    for (const auto& [relatif, noeud] : arbre) {
        if (ec)
            break;
        fs::path chemin = racine / relatif;
        if (noeud.genre == Genre::Dossier) {
            fs::create_directories(chemin, ec);
            continue;
        }
        if (noeud.genre == Genre::Autre) {
            probleme = "ni fichier ni dossier, non copiable : " + relatif;
            return false;
        }
        // A tree may hold a file without an entry for its folder. A folder that already exists is
        // not an error.
        fs::create_directories(chemin.parent_path(), ec);
        std::ofstream flux(chemin, std::ios::binary | std::ios::trunc);
        flux.write(noeud.contenu.data(), static_cast<std::streamsize>(noeud.contenu.size()));
        // A failed open or write leaves the stream in a failed state, and flushing pushes out what
        // is still buffered, so this one test covers all three.
        if (!flux.flush()) {
            probleme = "écriture impossible : " + chemin.string();
            return false;
        }
    }
    if (ec) {
        probleme = "création dans " + racine.string() + " : " + ec.message();
        return false;
    }
    return true;
}

std::string comparer_arbres(const Arbre& attendu, const Arbre& obtenu) {
    std::string rapport;
    for (const auto& [chemin, noeud] : attendu) {
        auto trouve = obtenu.find(chemin);
        // The tests exclude each other, so a path gives at most one finding: a change of kind
        // hides any change of contents.
        if (trouve == obtenu.end())
            rapport += "  manquant : " + chemin + "\n";
        else if (trouve->second.genre != noeud.genre)
            rapport += "  " + chemin + " : attendu " + nom_genre(noeud.genre) + ", obtenu " +
                       nom_genre(trouve->second.genre) + "\n";
        else if (noeud.genre == Genre::Fichier && trouve->second.contenu != noeud.contenu)
            rapport += "  contenu différent : " + chemin + "\n" +
                       decaler(difference_texte(noeud.contenu, trouve->second.contenu));
    }
    for (const auto& [chemin, noeud] : obtenu)
        if (attendu.find(chemin) == attendu.end())
            rapport += std::string("  en trop : ") + chemin + " (" + nom_genre(noeud.genre) + ")\n";
    return rapport;
}

bool superposer(Arbre& base, const Arbre& dessus, std::string& probleme) {
    for (const auto& [chemin, noeud] : dessus) {
        auto trouve = base.find(chemin);
        // Stops at the first clash in path order; entries with earlier paths are already in base
        // by then.
        if (trouve != base.end() && trouve->second.genre != noeud.genre) {
            probleme = "superposition : " + chemin + " est " + nom_genre(trouve->second.genre) +
                       " dessous et " + nom_genre(noeud.genre) + " dessus";
            return false;
        }
        base[chemin] = noeud;
    }
    return true;
}

bool ajouter_comme_au_depart(const std::string& liste, const Arbre& depart, Arbre& voulu,
                             std::string& probleme) {
    std::istringstream lignes(liste);
    std::string ligne;
    const char* blancs = " \t\r";
    auto rogner = [blancs](const std::string& s) {
        std::size_t debut = s.find_first_not_of(blancs);
        return debut == std::string::npos ? std::string()
                                          : s.substr(debut, s.find_last_not_of(blancs) - debut + 1);
    };
    while (std::getline(lignes, ligne)) {
        // Only the first '=' separates, so a source name may contain one but a target name may
        // not.
        std::size_t egal = ligne.find('=');
        std::string nom = rogner(ligne.substr(0, egal));
        std::string source = egal == std::string::npos ? nom : rogner(ligne.substr(egal + 1));
        // Skips blank lines. A line with only its left side empty goes on and is refused below.
        if (nom.empty() && source.empty())
            continue;
        auto trouve = depart.find(source);
        if (nom.empty() || trouve == depart.end()) {
            probleme = "comme au départ : « " + ligne + " » ne nomme rien du départ";
            return false;
        }
        // emplace never overwrites, so its result reveals both a name already in voulu and one
        // listed twice.
        if (!voulu.emplace(nom, trouve->second).second) {
            probleme = "comme au départ : " + nom + " est déjà attendu";
            return false;
        }
    }
    return true;
}

}  // namespace harnais
