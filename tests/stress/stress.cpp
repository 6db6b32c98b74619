// Whole-session stress test of the real program.
//
//   stress_sessions BOUTIQUE [--graine N] [--sessions N] [--duree SECONDS] [--jobs N]
//   stress_sessions --ecrire GRAINE DOSSIER      writes one session (entree, donnee/)
//
// Each session, drawn from its own seed, is a data folder (odd spacing, duplicate keys,
// unknown card states, unreadable records, more rows than the tables hold, files or the
// folder missing) and an input that walks the menus of one interface with valid and
// invalid answers, junk mixed in. The program runs on it in a fresh folder and must:
// end within the time limit with status 0, or 1 exactly when it said that a save lost
// some of the session's work, print no sanitizer report, leave no temporary
// file, and leave each data file as it was or in the exact format of a save (its rows,
// then the part of the old file the load did not take, byte for byte). A failing
// session's folder is kept and its seed printed.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "plafond.h"

namespace {

// ---------------------------------------------------------------- random numbers
// splitmix64: the same sessions from the same seed on every machine and library.
struct Alea {
    std::uint64_t etat;
    std::uint64_t suivant() {
        std::uint64_t z = (etat += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Uniform in [a, b].
    std::int64_t entre(std::int64_t a, std::int64_t b) {
        return a + static_cast<std::int64_t>(suivant() % static_cast<std::uint64_t>(b - a + 1));
    }
    bool sur(int pour_cent) { return entre(1, 100) <= pour_cent; }
    template <class T>
    const T& parmi(const std::vector<T>& v) { return v[static_cast<std::size_t>(entre(0, static_cast<std::int64_t>(v.size()) - 1))]; }
};

// ---------------------------------------------------------------- data files
struct Article {
    std::int32_t ref;
    std::string poids, volume, prix;  // as written in the file
};
struct Client {
    std::int32_t num;
    std::string cagnotte;
    std::int32_t etat;
};

struct Session {
    bool dossier = true;
    std::optional<std::string> articles, clients, mdp;  // nullopt = file missing
    bool articles_repertoire = false;
    std::vector<Article> articles_charges;  // the rows a load gives
    std::vector<Client> clients_charges;
    // The line a load reports as unreadable (0 = none: the file loads whole, or fills the table).
    std::int64_t illisible_articles = 0, illisible_clients = 0;
    // Where the first record the load does not take begins: a save keeps the file from
    // there on as it is (npos: the load takes the whole file).
    std::size_t reste_articles = std::string::npos, reste_clients = std::string::npos;
    std::string entree;
    bool responsable = false;
};

std::string blanc(Alea& a) {
    static const std::vector<std::string> formes = {" ", " ", "\t", "  ", "\t ", " \t  ", "\n", "\r\n", "\n\n \t"};
    return a.parmi(formes);
}

std::string fin_ligne(Alea& a) {
    static const std::vector<std::string> formes = {"\n", "\n", "\n", "\r\n", "\n\n", " \n", "\t\n"};
    return a.parmi(formes);
}

// A finite decimal in one of the forms the loader reads.
std::string reel(Alea& a, bool positif = true) {
    double v = static_cast<double>(a.entre(0, 500000)) / 100.0;
    if (a.sur(10))
        v = static_cast<double>(a.entre(0, 99)) / 1000.0;
    if (!positif && a.sur(20))
        v = -v;
    char t[64];
    switch (a.entre(0, 7)) {
    case 0: std::snprintf(t, sizeof t, "%.0f", v); break;
    case 1: std::snprintf(t, sizeof t, "%g", v); break;
    case 2: std::snprintf(t, sizeof t, "%e", v); break;
    case 3: std::snprintf(t, sizeof t, "%.3f", v); break;
    case 4: std::snprintf(t, sizeof t, "+%.1f", std::fabs(v)); break;
    case 5: std::snprintf(t, sizeof t, "%.0f.", v); break;
    default: std::snprintf(t, sizeof t, "%.2f", v); break;
    }
    return t;
}

// A field no load can convert, and what it does to the record.
std::string illisible(Alea& a, bool decimal) {
    static const std::vector<std::string> formes = {"abc", "x12", "-", "+", "99999999999", "inf", "nan", "0x", ",5", "é"};
    const std::string& f = a.parmi(formes);
    // Too large for 32 bits but a fine decimal: a decimal field needs more to overflow.
    return decimal && f == "99999999999" ? "1e39" : f;
}

// 1-based line of the next character written.
std::int64_t ligne_suivante(const std::string& texte) { return 1 + std::count(texte.begin(), texte.end(), '\n'); }

void generer_articles(Alea& a, Session& s) {
    std::size_t n = static_cast<std::size_t>(a.sur(15) ? a.entre(95, 130) : a.entre(0, 20));
    std::int64_t plage = a.sur(30) ? 8 : 200;
    std::int64_t rang_illisible = a.sur(12) ? a.entre(0, static_cast<std::int64_t>(n)) : -1;
    std::string texte;
    bool fini = false;  // the load has stopped before what is written now
    std::size_t complets = 0;
    auto complet = [&](std::size_t debut) {
        if (!fini && complets == 100) {
            fini = true;  // a complete record past the capacity: the table is full
            s.reste_articles = debut;
        }
        ++complets;
    };
    auto arreter = [&](std::int64_t ligne, std::size_t debut) {
        if (!fini) {
            s.illisible_articles = ligne;
            s.reste_articles = debut;
        }
        fini = true;
    };
    if (a.sur(10))
        texte += blanc(a);
    for (std::size_t i = 0; i <= n; ++i) {
        if (static_cast<std::int64_t>(i) == rang_illisible) {
            // A record cut short or holding a field that cannot be read: the load stops here.
            std::string champs[4] = {std::to_string(a.entre(1, plage)), reel(a), reel(a), reel(a)};
            std::size_t k = static_cast<std::size_t>(a.entre(0, 3));
            if (k > 0 && a.sur(30))
                champs[k] = std::to_string(a.entre(1, 9)) + "," + std::to_string(a.entre(0, 9));
            else
                champs[k] = illisible(a, k > 0);
            std::int64_t debut = ligne_suivante(texte), ligne_prix = 0;
            std::size_t octet = texte.size(), octet_prix = 0;
            for (std::size_t j = 0; j < 4; ++j) {
                texte += j ? blanc(a) : std::string();
                ligne_prix = ligne_suivante(texte);
                octet_prix = texte.size();
                texte += champs[j];
            }
            texte += fin_ligne(a);
            // A last field that starts as a number ("1,5", "0x") completes the record; the
            // record that cannot be read then begins right after it.
            if (k == 3 && (champs[3].find(',') == 1 || champs[3] == "0x")) {
                complet(octet);
                arreter(ligne_prix, octet_prix + 1);
            } else {
                arreter(debut, octet);
            }
            break;
        }
        if (i == n)
            break;
        Article art{static_cast<std::int32_t>(a.entre(a.sur(3) ? -5 : 1, plage)), reel(a, false), reel(a, false),
                    reel(a, false)};
        if (a.sur(50))
            texte += "\t ";
        std::size_t octet = texte.size();
        texte += std::to_string(art.ref) + blanc(a) + art.poids + blanc(a) + art.volume + blanc(a) + art.prix +
                 fin_ligne(a);
        complet(octet);
        if (s.articles_charges.size() < 100)
            s.articles_charges.push_back(art);
    }
    if (a.sur(5)) {
        arreter(ligne_suivante(texte), texte.size());
        texte += std::to_string(a.entre(1, 9)) + " 1.5";  // a last record missing fields
    }
    s.articles = texte;
}

void generer_clients(Alea& a, Session& s) {
    std::size_t n = static_cast<std::size_t>(a.sur(12) ? a.entre(95, 125) : a.entre(0, 15));
    if (a.sur(3))
        n = 0;
    std::int64_t plage = a.sur(30) ? 6 : 150;
    std::int64_t rang_illisible = a.sur(10) ? a.entre(0, static_cast<std::int64_t>(n)) : -1;
    static const std::vector<std::int32_t> etats = {0, 0, 0, 0, 1, 1, 2, -1, 7, 123456};
    std::string texte;
    for (std::size_t i = 0; i <= n; ++i) {
        if (static_cast<std::int64_t>(i) == rang_illisible) {
            if (i <= 100) {  // past 100 complete records the table is full first
                s.illisible_clients = ligne_suivante(texte);
                s.reste_clients = texte.size();
            }
            std::string champs[3] = {std::to_string(a.entre(1, plage)), reel(a), "0"};
            std::size_t k = static_cast<std::size_t>(a.entre(0, 2));
            if (k == 1 && a.sur(40))
                champs[1] = std::to_string(a.entre(1, 9)) + "," + std::to_string(a.entre(0, 99));
            else
                champs[k] = illisible(a, k == 1);
            // "0x" as the last field still reads as 0: the record would load.
            if (k == 2 && champs[2] == "0x")
                champs[2] = "x0";
            texte += champs[0] + blanc(a) + champs[1] + blanc(a) + champs[2] + fin_ligne(a);
            break;
        }
        if (i == n)
            break;
        Client c{static_cast<std::int32_t>(a.entre(1, plage)), reel(a, false), a.parmi(etats)};
        if (i == 100)
            s.reste_clients = texte.size();
        texte += std::to_string(c.num) + blanc(a) + c.cagnotte + blanc(a) + std::to_string(c.etat) + fin_ligne(a);
        if (s.clients_charges.size() < 100)
            s.clients_charges.push_back(c);
    }
    s.clients = texte;
}

std::string mot_de_passe(Alea& a) {
    static const std::string lettres = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!_";
    std::string m;
    std::int64_t n = a.entre(1, 20);
    for (std::int64_t i = 0; i < n; ++i)
        m += lettres[static_cast<std::size_t>(a.entre(0, static_cast<std::int64_t>(lettres.size()) - 1))];
    return m;
}

std::string cesar(std::string m, std::int64_t decalage) {
    for (char& c : m) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>('a' + (c - 'a' + decalage) % 26);
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>('A' + (c - 'A' + decalage) % 26);
    }
    return m;
}

// ---------------------------------------------------------------- input
std::string mot_long(Alea& a) { return std::string(static_cast<std::size_t>(a.sur(20) ? a.entre(5000, 70000) : a.entre(21, 300)), 'z'); }

// One line the screens cannot use (or can only partly use).
std::string bruit(Alea& a) {
    switch (a.entre(0, 14)) {
    case 14: return std::string("a\0b\0", 4) + "\n";
    case 0: return "\n";
    case 1: return "   \t\n";
    case 2: return "abc\n";
    case 3: return "douze euros\n";
    case 4: return "1,5\n";
    case 5: return "-\n";
    case 6: return "+ 3\n";
    case 7: return "99999999999999999999\n";
    case 8: return "-2147483649\n";
    case 9: return "1e39\n";
    case 10: return mot_long(a) + "\n";
    case 11: return "0x1A\n";
    case 12: return "inf nan\n";
    default: return std::to_string(a.entre(-3, 3)) + " " + std::to_string(a.entre(-3, 20)) + "\n";
    }
}

// An answer for a prompt: mostly the valid one, sometimes junk before it, sometimes
// glued to the next answers on one line.
void repondre(Alea& a, std::string& entree, const std::string& valide) {
    while (a.sur(12))
        entree += bruit(a);
    entree += valide;
    entree += a.sur(8) ? " " : (a.sur(5) ? "\r\n" : "\n");
}

std::string entier(std::int64_t v) { return std::to_string(v); }

void session_responsable(Alea& a, Session& s, const std::string& mdp) {
    std::string& e = s.entree;
    repondre(a, e, "1");
    // The password is read once: junk here is a refused login.
    e += (a.sur(85) ? mdp : (a.sur(50) ? mot_de_passe(a) : mot_long(a))) + (a.sur(10) ? " " : "\n");
    std::vector<std::int32_t> refs, nums;
    for (const Article& x : s.articles_charges)
        refs.push_back(x.ref);
    for (const Client& c : s.clients_charges)
        nums.push_back(c.num);
    auto ref_connue = [&] { return refs.empty() || a.sur(30) ? a.entre(1, 250) : a.parmi(refs); };
    auto num_connu = [&] { return nums.empty() || a.sur(30) ? a.entre(1, 200) : a.parmi(nums); };
    // Now and then a long session, enough to fill the tables.
    std::int64_t etapes = a.sur(10) ? a.entre(100, 250) : a.entre(0, 40);
    for (std::int64_t i = 0; i < etapes; ++i) {
        std::int64_t choix = a.sur(5) ? a.parmi(std::vector<std::int64_t>{0, -1, 13, 99}) : a.entre(1, 11);
        if (etapes > 40 && a.sur(50))
            choix = a.sur(50) ? 5 : 8;  // filling the tables
        repondre(a, e, entier(choix));
        switch (choix) {
        case 2: repondre(a, e, entier(ref_connue())); break;
        case 3: repondre(a, e, entier(num_connu())); break;
        case 5: {
            std::int64_t r = ref_connue();
            repondre(a, e, entier(r));
            if (std::find(refs.begin(), refs.end(), r) == refs.end()) {
                for (int k = 0; k < 3; ++k)
                    repondre(a, e, reel(a));
                refs.push_back(static_cast<std::int32_t>(r));
            }
            break;
        }
        case 6: repondre(a, e, entier(ref_connue())); break;
        case 7:
            repondre(a, e, entier(ref_connue()));
            for (int k = 0; k < 3; ++k)
                repondre(a, e, reel(a));
            break;
        case 8: {
            std::int64_t n = num_connu();
            repondre(a, e, entier(n));
            nums.push_back(static_cast<std::int32_t>(n));
            break;
        }
        case 9:
        case 10:
            repondre(a, e, entier(num_connu()));
            repondre(a, e, entier(a.entre(0, 1)));
            break;
        case 11:
            repondre(a, e, entier(a.sur(70) ? 1 : 0));
            if (a.sur(40)) {
                std::string nouveau = a.sur(85) ? mot_de_passe(a) : mot_long(a);
                e += nouveau + "\n" + (a.sur(80) ? nouveau : mot_de_passe(a)) + "\n";
                repondre(a, e, entier(a.entre(0, 60)));
            }
            break;
        default: break;
        }
    }
    if (a.sur(90))
        e += a.sur(50) ? "12\n" : "0\n12\n12\n";
}

void session_client(Alea& a, Session& s) {
    std::string& e = s.entree;
    repondre(a, e, "2");
    std::vector<std::int32_t> nums, refs;
    for (const Client& c : s.clients_charges)
        nums.push_back(c.num);
    for (const Article& x : s.articles_charges)
        refs.push_back(x.ref);
    if (a.sur(20))
        repondre(a, e, entier(a.entre(-5, 300)));  // perhaps nobody's number
    repondre(a, e, entier(nums.empty() ? a.entre(1, 5) : a.parmi(nums)));
    bool budget = a.sur(60);
    repondre(a, e, budget ? "1" : "0");
    if (budget)
        repondre(a, e, a.sur(10) ? "0" : reel(a));
    repondre(a, e, reel(a));
    repondre(a, e, reel(a));
    std::vector<std::int32_t> panier;
    // Now and then a long session of mostly additions, past the cart's capacity.
    bool long_achat = a.sur(10);
    std::int64_t etapes = long_achat ? a.entre(100, 250) : a.entre(0, 50);
    for (std::int64_t i = 0; i < etapes; ++i) {
        std::int64_t choix = a.sur(5) ? a.parmi(std::vector<std::int64_t>{0, 7, 8, -1, 10}) : a.entre(1, 6);
        if (long_achat && (choix == 6 || a.sur(85)))
            choix = 3;
        if ((choix == 4 || choix == 5) && panier.empty() && a.sur(80))
            choix = 3;
        repondre(a, e, entier(choix));
        switch (choix) {
        case 3: {
            if (refs.empty())
                break;
            if (a.sur(10))
                repondre(a, e, entier(a.entre(251, 400)));  // not in the catalogue
            std::int32_t r = a.parmi(refs);
            repondre(a, e, entier(r));
            std::int64_t q = a.sur(85) ? a.entre(1, 12) : a.parmi(std::vector<std::int64_t>{0, -3, 2147483647, 100000});
            repondre(a, e, entier(q));
            panier.push_back(r);
            break;
        }
        case 4:
        case 5: {
            if (panier.empty())
                break;
            std::size_t k = static_cast<std::size_t>(a.entre(0, static_cast<std::int64_t>(panier.size()) - 1));
            repondre(a, e, entier(panier[k]));
            if (choix == 4)
                panier.erase(panier.begin() + static_cast<std::ptrdiff_t>(k));
            else
                repondre(a, e, entier(a.sur(90) ? a.entre(1, 20) : a.entre(-2, 0)));
            break;
        }
        case 6: panier.clear(); break;
        default: break;
        }
    }
    if (a.sur(90)) {
        e += "9\n";
        // The checkout may ask whether to pay from the pot, then how much.
        if (a.sur(60))
            e += a.sur(50) ? "1\n" + reel(a) + "\n" + reel(a) + "\n" : "0\n";
    }
}

Session generer(std::uint64_t graine) {
    Alea a{graine};
    Session s;
    s.responsable = a.sur(50);
    if (a.sur(4)) {
        s.dossier = false;
    } else {
        if (a.sur(92))
            generer_articles(a, s);
        else if (a.sur(40))
            s.articles_repertoire = true;
        if (a.sur(94))
            generer_clients(a, s);
    }
    std::string mdp = mot_de_passe(a);
    std::int64_t decalage = a.entre(0, 60);
    if (s.dossier && a.sur(94))
        s.mdp = a.sur(5) ? std::string(a.sur(50) ? "" : "motseul") : cesar(mdp, decalage) + " " + entier(decalage) +
                                                                          (a.sur(10) ? "\n" : "");
    if (s.responsable)
        session_responsable(a, s, mdp);
    else
        session_client(a, s);
    if (a.sur(5))
        s.entree += bruit(a) + bruit(a);  // whatever follows the end of the session
    return s;
}

// ---------------------------------------------------------------- files
bool ecrire(const std::string& chemin, const std::string& octets) {
    FILE* f = std::fopen(chemin.c_str(), "wb");
    if (f == nullptr)
        return false;
    bool ok = std::fwrite(octets.data(), 1, octets.size(), f) == octets.size();
    return std::fclose(f) == 0 && ok;
}

std::optional<std::string> lire(const std::string& chemin) {
    FILE* f = std::fopen(chemin.c_str(), "rb");
    if (f == nullptr)
        return std::nullopt;
    std::string t;
    char bloc[65536];
    std::size_t n;
    while ((n = std::fread(bloc, 1, sizeof bloc, f)) > 0)
        t.append(bloc, n);
    std::fclose(f);
    return t;
}

std::vector<std::string> noms(const std::string& dossier) {
    std::vector<std::string> v;
    DIR* d = ::opendir(dossier.c_str());
    if (d == nullptr)
        return v;
    while (dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            v.push_back(e->d_name);
    ::closedir(d);
    std::sort(v.begin(), v.end());
    return v;
}

void supprimer(const std::string& chemin) {
    struct stat st {};
    if (::lstat(chemin.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        for (const std::string& n : noms(chemin))
            supprimer(chemin + "/" + n);
        ::rmdir(chemin.c_str());
    } else {
        ::unlink(chemin.c_str());
    }
}

void installer(const Session& s, const std::string& dossier) {
    ::mkdir(dossier.c_str(), 0755);
    ecrire(dossier + "/entree", s.entree);
    if (!s.dossier)
        return;
    std::string d = dossier + "/donnee";
    ::mkdir(d.c_str(), 0755);
    if (s.articles)
        ecrire(d + "/articles.txt", *s.articles);
    if (s.articles_repertoire)
        ::mkdir((d + "/articles.txt").c_str(), 0755);
    if (s.clients)
        ecrire(d + "/client.txt", *s.clients);
    if (s.mdp)
        ecrire(d + "/mdp.txt", *s.mdp);
}

// ---------------------------------------------------------------- checks
// Splits a saved file into lines; false when it does not end with a line feed.
bool lignes(const std::string& t, std::vector<std::string>& v) {
    std::size_t debut = 0;
    while (debut < t.size()) {
        std::size_t nl = t.find('\n', debut);
        if (nl == std::string::npos)
            return false;
        v.push_back(t.substr(debut, nl - debut + 1));
        debut = nl + 1;
    }
    return true;
}

// A saved catalogue: every line exactly what the save writes for the values it holds.
std::string controler_articles(const std::string& t) {
    std::vector<std::string> v;
    if (!lignes(t, v))
        return "catalogue does not end with a line feed";
    if (v.size() > 100)
        return "catalogue holds more than 100 records";
    for (const std::string& l : v) {
        int ref;
        float p, vol, x;
        char fin;
        if (std::sscanf(l.c_str(), "\t %d\t  %f\t %f\t %f%c", &ref, &p, &vol, &x, &fin) != 5 || fin != '\n')
            return "catalogue line not in the saved format: " + l;
        char attendu[256];
        std::snprintf(attendu, sizeof attendu, "\t %d\t  %.2f\t %.2f\t %.2f\n", ref, static_cast<double>(p),
                      static_cast<double>(vol), static_cast<double>(x));
        if (l != attendu)
            return "catalogue line not in the saved format: " + l;
    }
    return "";
}

struct LigneClient {
    std::int32_t num;
    float cagnotte;
    std::int32_t etat;
    std::string texte;
};

std::string controler_clients(const std::string& t, std::vector<LigneClient>& rangs) {
    std::vector<std::string> v;
    if (!lignes(t, v))
        return "customer file does not end with a line feed";
    if (v.size() > 100)
        return "customer file holds more than 100 records";
    for (const std::string& l : v) {
        LigneClient c{};
        char fin;
        if (std::sscanf(l.c_str(), "%d %f %d%c", &c.num, &c.cagnotte, &c.etat, &fin) != 4 || fin != '\n')
            return "customer line not in the saved format: " + l;
        char attendu[128];
        std::snprintf(attendu, sizeof attendu, "%d %.2f %d\n", c.num, static_cast<double>(c.cagnotte), c.etat);
        if (l != attendu)
            return "customer line not in the saved format: " + l;
        c.texte = l;
        rangs.push_back(c);
    }
    return "";
}

std::string ligne_client(const Client& c) {
    char t[128];
    std::snprintf(t, sizeof t, "%d %.2f %d\n", c.num, static_cast<double>(std::strtof(c.cagnotte.c_str(), nullptr)),
                  c.etat);
    return t;
}

bool contient(const std::string& t, const char* motif) { return t.find(motif) != std::string::npos; }

// A save writes its rows and then the part of the old file the load did not take, as it
// was: strips that part, or says why the file does not end with it.
std::string sans_reste(std::string& t, const std::optional<std::string>& avant, std::size_t reste, const char* nom) {
    if (!avant || reste == std::string::npos)
        return "";
    const std::string fin = avant->substr(reste);
    if (t.size() < fin.size() || t.compare(t.size() - fin.size(), fin.size(), fin) != 0)
        return std::string(nom) + " lost the records its load did not take";
    t.resize(t.size() - fin.size());
    return "";
}

std::string verifier(const Session& s, const std::string& dossier, int statut, const std::string& sortie,
                     const std::string& erreur, bool& sauve) {
    if (!WIFEXITED(statut))
        return WIFSIGNALED(statut) ? "killed by signal " + std::to_string(WTERMSIG(statut)) : "did not exit";
    for (const char* motif : {"Sanitizer", "runtime error:", "==ERROR", "SUMMARY:"})
        if (contient(erreur, motif))
            return std::string("sanitizer report on standard error (") + motif + ")";
    // Status 1 exactly when a save said it lost some of the session's work.
    const bool perdu = contient(erreur, "chec de l'enregistrement de donnee/") ||
                       contient(erreur, "dépasserait la limite");
    if (WEXITSTATUS(statut) != (perdu ? 1 : 0))
        return "exit status " + std::to_string(WEXITSTATUS(statut)) +
               (perdu ? " after a failed save" : " without a failed save");
    static const std::string adieu = "Au revoir !\n";
    sauve = sortie.size() >= adieu.size() && sortie.compare(sortie.size() - adieu.size(), adieu.size(), adieu) == 0;

    // Both files are loaded once the interface opens; an unreadable record is reported
    // with its line, once.
    bool charge = contient(sortie, s.responsable ? "bienvenue patron" : "Vous avez choisi l'interface client.");
    for (int f = 0; f < 2 && charge && s.dossier; ++f) {
        const char* nom = f == 0 ? "articles.txt" : "client.txt";
        if (!(f == 0 ? s.articles : s.clients))
            continue;
        std::int64_t ligne = f == 0 ? s.illisible_articles : s.illisible_clients;
        std::string debut = std::string("Attention : donnee/") + nom + " ligne ";
        std::size_t n = 0;
        for (std::size_t p = erreur.find(debut); p != std::string::npos; p = erreur.find(debut, p + 1))
            ++n;
        std::string message = debut + std::to_string(ligne) + " illisible, la suite du fichier est ignorée.\n";
        if (ligne == 0 ? n != 0 : (n != 1 || !contient(erreur, message.c_str())))
            return std::string("unreadable record of ") + nom +
                   (ligne == 0 ? " reported, none expected" : " not reported at line " + std::to_string(ligne));
    }

    std::string d = dossier + "/donnee";
    struct stat st {};
    if (!s.dossier)
        return ::stat(d.c_str(), &st) == 0 ? "donnee/ appeared" : "";
    for (const std::string& n : noms(d)) {
        bool connu = n == "articles.txt" || n == "client.txt" || n == "mdp.txt";
        bool copie = n == "client.txt.bak" || (s.responsable && n == "articles.txt.bak");
        if (!connu && !copie)
            return "unexpected file left in donnee/: " + n;
    }
    auto avant = [&](const std::string& n) -> std::optional<std::string> {
        if (n == "articles.txt")
            return s.articles;
        if (n == "client.txt")
            return s.clients;
        return s.mdp;
    };
    for (const char* n : {"articles.txt", "client.txt"}) {
        auto copie = lire(d + "/" + n + ".bak");
        if (copie && copie != avant(n))
            return std::string(n) + ".bak is not the previous file";
        if (copie && !sauve)
            return std::string(n) + " was saved although the session did not end";
    }
    if (s.articles_repertoire) {
        if (::stat((d + "/articles.txt").c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return "the directory articles.txt was replaced";
    } else {
        auto apres = lire(d + "/articles.txt");
        if (apres != s.articles) {
            if (!s.responsable || !sauve || !apres)
                return "catalogue changed by a session that does not write it";
            std::string m = sans_reste(*apres, s.articles, s.reste_articles, "catalogue");
            if (m.empty())
                m = controler_articles(*apres);
            if (!m.empty())
                return m;
        }
    }
    auto clients = lire(d + "/client.txt");
    if (clients != s.clients) {
        if (!sauve || !clients)
            return "customer file changed without a save";
        std::vector<LigneClient> rangs;
        std::string m = sans_reste(*clients, s.clients, s.reste_clients, "customer file");
        if (m.empty())
            m = controler_clients(*clients, rangs);
        if (!m.empty())
            return m;
        if (!s.responsable) {
            // The customer side changes pots only, and of one customer (the first row
            // holding the session's number).
            if (rangs.size() != s.clients_charges.size())
                return "customer session changed the number of customers";
            int differents = 0;
            for (std::size_t i = 0; i < rangs.size(); ++i) {
                const Client& c = s.clients_charges[i];
                if (rangs[i].num != c.num || rangs[i].etat != c.etat)
                    return "customer session changed a number or a card state: " + rangs[i].texte;
                if (rangs[i].texte != ligne_client(c)) {
                    ++differents;
                    for (std::size_t j = 0; j < i; ++j)
                        if (rangs[j].num == c.num)
                            return "pot changed on a row that is not the customer's first: " + rangs[i].texte;
                }
            }
            if (differents > 1)
                return "pots of several customers changed";
        }
    }
    auto mdp = lire(d + "/mdp.txt");
    if (mdp != s.mdp) {
        if (!s.responsable || !mdp)
            return "password file changed";
        std::size_t blanc = mdp->find(' ');
        bool forme = blanc != std::string::npos && blanc >= 1 && blanc <= 20 && blanc + 1 < mdp->size();
        for (std::size_t i = 0; forme && i < mdp->size(); ++i)
            forme = i < blanc ? !std::isspace(static_cast<unsigned char>((*mdp)[i])) : i == blanc || std::isdigit(static_cast<unsigned char>((*mdp)[i]));
        if (!forme)
            return "password file not in the saved format";
    }
    return "";
}

// ---------------------------------------------------------------- running
struct EnCours {
    pid_t pid;
    std::uint64_t graine;
    std::string dossier;
    Session session;
    std::chrono::steady_clock::time_point debut;
};

pid_t lancer(const std::string& boutique, const std::string& dossier) {
    pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    if (::chdir(dossier.c_str()) != 0)
        ::_exit(126);
    int e = ::open("entree", O_RDONLY);
    int o = ::open("sortie", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int r = ::open("erreur", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (e < 0 || o < 0 || r < 0)
        ::_exit(126);
    ::dup2(e, 0);
    ::dup2(o, 1);
    ::dup2(r, 2);
    ::setpgid(0, 0);
    ::execl(boutique.c_str(), boutique.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
}

int usage() {
    std::fprintf(stderr,
                 "usage: stress_sessions BOUTIQUE [--graine N] [--sessions N] [--duree S] [--jobs N] [--limite S]\n"
                 "       stress_sessions --ecrire GRAINE DOSSIER\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--ecrire") == 0) {
        Session s = generer(std::strtoull(argv[2], nullptr, 10));
        installer(s, argv[3]);
        std::printf("%s interface, input %zu bytes\n", s.responsable ? "manager" : "customer", s.entree.size());
        return 0;
    }
    if (argc < 2)
        return usage();
    std::string boutique = argv[1];
    if (boutique.front() != '/') {
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd) == nullptr)
            return 2;
        boutique = std::string(cwd) + "/" + boutique;
    }
    std::uint64_t graine = 1;
    std::uint64_t sessions = 1000;
    bool nombre_donne = false;
    double duree = 0;
    double limite = 10;
    long jobs = std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN));
    for (int i = 2; i + 1 < argc; i += 2) {
        std::string opt = argv[i];
        if (opt == "--graine")
            graine = std::strtoull(argv[i + 1], nullptr, 10);
        else if (opt == "--sessions")
            sessions = std::strtoull(argv[i + 1], nullptr, 10), nombre_donne = true;
        else if (opt == "--duree")
            duree = std::strtod(argv[i + 1], nullptr);
        else if (opt == "--jobs")
            jobs = std::strtol(argv[i + 1], nullptr, 10);
        else if (opt == "--limite")
            limite = std::strtod(argv[i + 1], nullptr);
        else
            return usage();
    }
    if (duree > 0 && !nombre_donne)
        sessions = UINT64_MAX;  // a time budget alone: as many sessions as fit

    std::string modele = boutique::essai::dossier_des_temporaires() + "/stress_sessions.XXXXXX";
    if (::mkdtemp(modele.data()) == nullptr) {
        std::perror("mkdtemp");
        return 2;
    }
    std::string racine = modele;
    auto depart = std::chrono::steady_clock::now();
    auto ecoule = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - depart).count(); };

    std::map<pid_t, EnCours> en_cours;
    std::uint64_t lances = 0, reussis = 0, echecs = 0, sauves = 0, responsable = 0, menus = 0;
    bool plafond = false;
    double plus_long = 0;
    while (true) {
        bool encore = lances < sessions && (duree <= 0 || ecoule() < duree) && echecs < 20 && !plafond;
        while (encore && static_cast<long>(en_cours.size()) < jobs) {
            EnCours c;
            c.graine = graine + lances;
            c.dossier = racine + "/s" + std::to_string(c.graine);
            c.session = generer(c.graine);
            installer(c.session, c.dossier);
            c.debut = std::chrono::steady_clock::now();
            c.pid = lancer(boutique, c.dossier);
            en_cours.emplace(c.pid, std::move(c));
            ++lances;
            encore = lances < sessions && (duree <= 0 || ecoule() < duree);
        }
        if (en_cours.empty())
            break;
        int statut = 0;
        pid_t pid = ::waitpid(-1, &statut, WNOHANG);
        if (pid == 0) {
            // Nothing finished yet: stop the sessions over their time limit.
            for (auto& [p, c] : en_cours)
                if (std::chrono::duration<double>(std::chrono::steady_clock::now() - c.debut).count() > limite)
                    ::kill(-p, SIGKILL);
            ::usleep(2000);
            continue;
        }
        if (pid < 0)
            break;
        auto it = en_cours.find(pid);
        if (it == en_cours.end())
            continue;
        EnCours c = std::move(it->second);
        en_cours.erase(it);
        double secondes = std::chrono::duration<double>(std::chrono::steady_clock::now() - c.debut).count();
        plus_long = std::max(plus_long, secondes);
        bool sauve = false;
        std::string echec = secondes > limite ? "over the time limit" : "";
        // A session that reached the output cap: kept cut to its start, and no more are
        // started, since every other one would print without end too.
        bool sortie_pleine = boutique::essai::rogner_si_plafond(c.dossier + "/sortie");
        bool erreur_pleine = boutique::essai::rogner_si_plafond(c.dossier + "/erreur");
        if (sortie_pleine || erreur_pleine || (WIFSIGNALED(statut) && WTERMSIG(statut) == SIGXFSZ)) {
            echec = boutique::essai::message_plafond();
            plafond = true;
        }
        std::string sortie = lire(c.dossier + "/sortie").value_or("");
        if (echec.empty())
            echec = verifier(c.session, c.dossier, statut, sortie, lire(c.dossier + "/erreur").value_or(""), sauve);
        menus += contient(sortie, "Que voulez-vous faire");
        if (echec.empty()) {
            ++reussis;
            sauves += sauve;
            responsable += c.session.responsable;
            supprimer(c.dossier);
        } else {
            ++echecs;
            std::fprintf(stderr, "FAIL seed %" PRIu64 ": %s (kept in %s)\n", c.graine, echec.c_str(), c.dossier.c_str());
        }
    }
    std::printf("%" PRIu64 " sessions from seed %" PRIu64 ": %" PRIu64 " passed (%" PRIu64 " manager, %" PRIu64
                " reached a menu, %" PRIu64 " the final save), %" PRIu64 " failed; longest %.2f s; %.1f s in all\n",
                lances, graine, reussis, responsable, menus, sauves, echecs, plus_long, ecoule());
    if (echecs == 0)
        ::rmdir(racine.c_str());
    return echecs == 0 ? 0 : 1;
}
