/*
 * Reports the first place where two texts part, or gives an empty string when they are equal.
 * difference_texte cuts both texts into lines, walks them together to the first unequal pair and
 * finds the byte where that pair parts; the helpers then print the context, both versions and a
 * window from that byte. Lines are views into the caller's texts, and indexes count from 0 until
 * they are printed.
 */
#include "difference.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace harnais {

namespace {

constexpr std::size_t CONTEXTE = 3;   // lines shown around the first difference
constexpr std::size_t FENETRE = 40;   // bytes shown from the first differing byte

struct Ligne {
    std::string_view texte;  // without its line feed
    bool saut = false;       // ended by a line feed
};

// A line feed closes a line and opens none: "a\nb" gives a (saut true) and b (saut false), "a\n"
// gives one line, an empty text none. Different texts therefore never give equal lists.
std::vector<Ligne> decouper(std::string_view texte) {
    std::vector<Ligne> lignes;
    while (!texte.empty()) {
        std::size_t n = texte.find('\n');
        if (n == std::string_view::npos) {
            lignes.push_back({texte, false});
            break;
        }
        lignes.push_back({texte.substr(0, n), true});
        texte.remove_prefix(n + 1);
    }
    return lignes;
}

// fin_de_ligne: the text ends where its line ends, so its trailing blanks are shown.
std::string echapper(std::string_view texte, bool fin_de_ligne) {
    // Only spaces count as trailing. In "x  " the last other byte is at 0, so fin is 1 and bytes 1
    // and 2 are marked; a line of spaces alone gets fin 0 and is marked whole.
    std::size_t fin = fin_de_ligne ? texte.find_last_not_of(' ') + 1 : texte.size();  // npos + 1 == 0
    std::string sortie;
    for (std::size_t i = 0; i < texte.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(texte[i]);
        if (i >= fin)
            sortie += "␣";
        else if (c == '\t')
            sortie += "\\t";
        else if (c == '\r')
            sortie += "\\r";
        else if (c == '\\')
            sortie += "\\\\";
        else if (c < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            sortie += hex;
        } else
            sortie += static_cast<char>(c);
    }
    return sortie;
}

std::string montrer(const Ligne& l) {
    return visible(l.texte) + (l.saut ? "" : "  [pas de saut de ligne final]");
}

std::string numero(std::size_t i) {
    char tampon[32];
    std::snprintf(tampon, sizeof tampon, "%5zu", i + 1);
    return tampon;
}

// Backs off to the start of a UTF-8 character so a cut never splits one.
std::size_t debut_caractere(std::string_view t, std::size_t i) {
    // Continuation bytes have the form 10xxxxxx. For é against è (C3 A9, C3 A8) the difference is
    // at 1, and stepping back to 0 shows the letter whole.
    while (i > 0 && i < t.size() && (static_cast<unsigned char>(t[i]) & 0xC0) == 0x80)
        --i;
    return i;
}

std::string fenetre(const std::vector<Ligne>& lignes, std::size_t i, std::size_t octet) {
    if (i >= lignes.size())
        return "(fin du texte)";
    std::string_view t = lignes[i].texte;
    std::size_t debut = debut_caractere(t, std::min(octet, t.size()));
    // Spaces before a cut in mid-line are not trailing, so they are marked only when the window
    // reaches the line's end.
    bool jusqu_au_bout = debut + FENETRE >= t.size();
    std::string s = "«" + echapper(t.substr(debut, FENETRE), jusqu_au_bout) + "»";
    if (!jusqu_au_bout)
        s += "...";
    else if (!lignes[i].saut)
        s += "  [pas de saut de ligne final]";
    return s;
}

void suite(std::string& rapport, const char* titre, const std::vector<Ligne>& lignes,
           std::size_t i) {
    if (i + 1 >= lignes.size())
        return;
    rapport += std::string("  suite ") + titre + " :\n";
    for (std::size_t j = i + 1; j < lignes.size() && j <= i + CONTEXTE; ++j)
        rapport += "    " + numero(j) + " | " + montrer(lignes[j]) + "\n";
}

}  // namespace

std::string visible(std::string_view ligne) { return "«" + echapper(ligne, true) + "»"; }

std::string difference_texte(std::string_view attendu, std::string_view obtenu) {
    if (attendu == obtenu)
        return {};
    auto a = decouper(attendu);
    auto o = decouper(obtenu);
    std::size_t i = 0;
    while (i < a.size() && i < o.size() && a[i].texte == o[i].texte && a[i].saut == o[i].saut)
        ++i;
    std::size_t octet = 0;
    // mismatch stops at the shorter line's end: "x" against "x\r" gives 1, printed as 2. When one
    // text has run out, octet stays 0.
    if (i < a.size() && i < o.size())
        octet = static_cast<std::size_t>(
            std::mismatch(a[i].texte.begin(), a[i].texte.end(), o[i].texte.begin(),
                          o[i].texte.end()).first - a[i].texte.begin());

    std::string rapport = "  première différence ligne " + std::to_string(i + 1) + ", octet " +
                          std::to_string(octet + 1) + " de la ligne\n";
    for (std::size_t j = i > CONTEXTE ? i - CONTEXTE : 0; j < i; ++j)
        rapport += "    " + numero(j) + " | " + montrer(a[j]) + "\n";
    rapport += "  attendu " + numero(i) + " | " + (i < a.size() ? montrer(a[i]) : "(fin du texte)") + "\n";
    rapport += "  obtenu  " + numero(i) + " | " + (i < o.size() ? montrer(o[i]) : "(fin du texte)") + "\n";
    rapport += "  dès l'octet " + std::to_string(octet + 1) + " : attendu " + fenetre(a, i, octet) +
               "\n                 obtenu  " + fenetre(o, i, octet) + "\n";
    suite(rapport, "attendue", a, i);
    suite(rapport, "obtenue", o, i);
    rapport += "  " + std::to_string(a.size()) + " lignes attendues, " + std::to_string(o.size()) +
               " obtenues\n";
    return rapport;
}

}  // namespace harnais
