// One test per folder under the cases folder: runs the real program on the case's input
// and data, then compares its outputs, exit status and data folder with attendu/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "arbre.h"
#include "difference.h"
#include "execution.h"
#include "plafond.h"

namespace harnais {
namespace {

namespace fs = std::filesystem;

struct Cas {
    std::string nom;
    fs::path dossier;
};

// gtest shows the parameter of a failed test: the case's name says it all.
void PrintTo(const Cas& cas, std::ostream* flux) { *flux << cas.nom; }

bool active(const char* variable) {
    const char* v = std::getenv(variable);
    return v != nullptr && std::string_view(v) == "1";
}

std::vector<Cas> lister_cas() {
    std::vector<Cas> cas;
    std::error_code ec;
    for (const auto& entree : fs::directory_iterator(BOUTIQUE_E2E_CAS, ec))
        if (entree.is_directory())
            cas.push_back({entree.path().filename().string(), entree.path()});
    std::sort(cas.begin(), cas.end(), [](const Cas& a, const Cas& b) { return a.nom < b.nom; });
    return cas;
}

// Test names allow only letters, digits and '_'.
std::string nom_de_test(const ::testing::TestParamInfo<Cas>& info) {
    std::string nom = info.param.nom;
    for (char& c : nom)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return nom;
}

std::string lire(const fs::path& chemin) {
    std::ifstream flux(chemin, std::ios::binary);
    std::ostringstream tout;
    tout << flux.rdbuf();
    return tout.str();
}

void ecrire(const fs::path& chemin, std::string_view contenu) {
    std::ofstream flux(chemin, std::ios::binary | std::ios::trunc);
    flux.write(contenu.data(), static_cast<std::streamsize>(contenu.size()));
}

std::string sans_blancs_autour(std::string s) {
    const char* blancs = " \t\r\n";
    std::size_t debut = s.find_first_not_of(blancs);
    if (debut == std::string::npos)
        return {};
    return s.substr(debut, s.find_last_not_of(blancs) - debut + 1);
}

std::string decrire_fin(const Resultat& r) {
    std::string texte = fin_en_texte(r);
    if (r.signal != 0)
        texte += std::string(" (") + strsignal(r.signal) + ")";
    return texte;
}

// The temporary folder goes away with the test, failed or not, unless asked to keep it.
struct DossierTemporaire {
    fs::path chemin;
    DossierTemporaire() {
        std::string modele = (fs::temp_directory_path() / "boutique-e2e-XXXXXX").string();
        if (::mkdtemp(modele.data()) != nullptr)
            chemin = modele;
    }
    ~DossierTemporaire() {
        if (chemin.empty())
            return;
        if (active("BOUTIQUE_E2E_GARDER")) {
            std::fprintf(stderr, "dossier gardé : %s\n", chemin.c_str());
            return;
        }
        std::error_code ec;
        fs::remove_all(chemin, ec);
    }
    DossierTemporaire(const DossierTemporaire&) = delete;
    DossierTemporaire& operator=(const DossierTemporaire&) = delete;
};

// What the run left behind, next to what the case says it started with.
struct Constat {
    Resultat resultat;
    bool donnee_depart = false;
    Arbre depart;
    bool donnee_finale = false;
    Arbre finale;
};

bool lire_si_present(const fs::path& racine, bool& present, Arbre& arbre) {
    present = fs::is_directory(racine);
    std::string probleme;
    if (present && !lire_arbre(racine, arbre, probleme)) {
        ADD_FAILURE() << probleme;
        return false;
    }
    return true;
}

// The starting data: the case's own donnee/, or the folder of the repository that its
// file donnee_depuis names (the sample data, kept in one place and tested as shipped) with
// the case's donnee/, if any, laid over it: a case keeps only the files it changes.
bool donnee_de_depart(const Cas& cas, bool& present, Arbre& depart) {
    fs::path propre = cas.dossier / "donnee";
    fs::path renvoi = cas.dossier / "donnee_depuis";
    if (!fs::exists(renvoi))
        return lire_si_present(propre, present, depart);
    fs::path commun = fs::path(BOUTIQUE_E2E_RACINE) / sans_blancs_autour(lire(renvoi));
    if (!fs::is_directory(commun)) {
        ADD_FAILURE() << "donnee_depuis : " << commun.string() << " n'est pas un dossier";
        return false;
    }
    bool dessus_present = false;
    Arbre dessus;
    if (!lire_si_present(commun, present, depart) || !lire_si_present(propre, dessus_present, dessus))
        return false;
    // A copy of a shared file would say the same thing twice.
    for (const auto& [chemin, noeud] : dessus) {
        auto trouve = depart.find(chemin);
        if (trouve != depart.end() && noeud.genre == Genre::Fichier &&
            trouve->second.genre == Genre::Fichier && trouve->second.contenu == noeud.contenu) {
            ADD_FAILURE() << "donnee/" << chemin << " : le même que dans " << commun.string()
                          << ", à retirer du cas";
            return false;
        }
    }
    std::string probleme;
    if (!superposer(depart, dessus, probleme)) {
        ADD_FAILURE() << probleme;
        return false;
    }
    return true;
}

bool jouer(const Cas& cas, const fs::path& temporaire, Constat& c) {
    fs::path travail = temporaire / "travail";
    fs::create_directory(travail);
    if (!donnee_de_depart(cas, c.donnee_depart, c.depart))
        return false;
    std::string probleme;
    if (c.donnee_depart && !ecrire_arbre(c.depart, travail / "donnee", probleme)) {
        ADD_FAILURE() << probleme;
        return false;
    }
    Lancement l;
    l.programme = BOUTIQUE_E2E_PROGRAMME;
    // Another build of the program, such as the Windows one run by wine.
    if (const char* autre = std::getenv("BOUTIQUE_E2E_PROGRAMME"); autre != nullptr && *autre != 0)
        l.programme = autre;
    if (const char* lanceur = std::getenv("BOUTIQUE_E2E_LANCEUR"))
        l.lanceur = lanceur;
    l.dossier = travail;
    if (fs::exists(cas.dossier / "entree"))
        l.entree = cas.dossier / "entree";
    l.captures = temporaire;
    c.resultat = executer(l);
    if (!c.resultat.demarre) {
        ADD_FAILURE() << c.resultat.probleme;
        return false;
    }
    if (c.resultat.plafond_atteint) {
        ADD_FAILURE() << boutique::essai::message_plafond() << "\nsortie au début :\n"
                      << c.resultat.sortie.substr(0, 2000) << "\nerreur au début :\n"
                      << c.resultat.erreur.substr(0, 2000);
        return false;
    }
    if (c.resultat.delai_depasse) {
        ADD_FAILURE() << "délai de " << l.delai.count() << " ms dépassé : programme tué\n"
                      << "sortie jusque-là :\n" << c.resultat.sortie;
        return false;
    }
    return lire_si_present(travail / "donnee", c.donnee_finale, c.finale);
}

void comparer_flux(const char* nom, const fs::path& fichier, bool obligatoire,
                   const std::string& obtenu, std::string& rapport) {
    if (obligatoire && !fs::exists(fichier)) {
        rapport += std::string(nom) + " : fichier " + fichier.string() + " manquant\n";
        return;
    }
    std::string ecart = difference_texte(lire(fichier), obtenu);
    if (!ecart.empty())
        rapport += std::string(nom) + " différente :\n" + ecart;
}

std::string comparer(const Cas& cas, const Constat& c) {
    fs::path attendu = cas.dossier / "attendu";
    std::string rapport;
    comparer_flux("sortie standard", attendu / "sortie", true, c.resultat.sortie, rapport);
    comparer_flux("sortie d'erreur", attendu / "erreur", false, c.resultat.erreur, rapport);

    std::string fin = fs::exists(attendu / "code") ? sans_blancs_autour(lire(attendu / "code")) : "0";
    if (fin != fin_en_texte(c.resultat))
        rapport += "fin : attendu " + fin + ", obtenu " + decrire_fin(c.resultat) + "\n";

    // attendu/donnee/ and the list of files as at the start make up the exact set together.
    bool present = c.donnee_depart;
    Arbre voulu = c.depart;
    fs::path liste = attendu / "donnee_comme_au_depart";
    if (fs::is_directory(attendu / "donnee") || fs::exists(liste)) {
        voulu.clear();
        if (!lire_si_present(attendu / "donnee", present, voulu))
            return rapport;
        present = true;
        std::string probleme;
        if (fs::exists(liste) && !ajouter_comme_au_depart(lire(liste), c.depart, voulu, probleme))
            return rapport + probleme + "\n";
    }
    if (present != c.donnee_finale)
        rapport += std::string("donnee/ : attendu ") + (present ? "présent" : "absent") + ", obtenu " +
                   (c.donnee_finale ? "présent" : "absent") + "\n";
    else if (std::string ecart = comparer_arbres(voulu, c.finale); !ecart.empty())
        rapport += "donnee/ différent :\n" + ecart;
    return rapport;
}

// Writes what the run produced as the case's expectations; the caller reads them over.
void enregistrer(const Cas& cas, const Constat& c) {
    fs::path attendu = cas.dossier / "attendu";
    fs::create_directories(attendu);
    ecrire(attendu / "sortie", c.resultat.sortie);
    std::error_code ec;
    if (c.resultat.erreur.empty())
        fs::remove(attendu / "erreur", ec);
    else
        ecrire(attendu / "erreur", c.resultat.erreur);
    std::string fin = fin_en_texte(c.resultat);
    if (fin == "0")
        fs::remove(attendu / "code", ec);
    else
        ecrire(attendu / "code", fin + "\n");
    fs::remove_all(attendu / "donnee", ec);
    fs::remove(attendu / "donnee_comme_au_depart", ec);
    if (c.donnee_depart && !c.donnee_finale) {
        ADD_FAILURE() << "donnee/ a disparu : attendu/ ne sait pas le dire";
        return;
    }
    bool pareil = c.donnee_depart == c.donnee_finale && comparer_arbres(c.depart, c.finale).empty();
    if (pareil)
        return;
    // A file as it was at the start, under its name or another one (a kept older version),
    // is listed rather than copied.
    Arbre nouveaux;
    std::string liste;
    for (const auto& [chemin, noeud] : c.finale) {
        std::vector<std::string> sources;
        for (const auto& [depart, avant] : c.depart)
            if (noeud.genre == Genre::Fichier && avant.genre == Genre::Fichier &&
                avant.contenu == noeud.contenu)
                sources.push_back(depart);
        if (std::find(sources.begin(), sources.end(), chemin) != sources.end())
            liste += chemin + "\n";
        else if (sources.size() == 1)
            liste += chemin + " = " + sources.front() + "\n";
        else
            nouveaux[chemin] = noeud;
    }
    std::string probleme;
    if ((!nouveaux.empty() || liste.empty()) && !ecrire_arbre(nouveaux, attendu / "donnee", probleme))
        ADD_FAILURE() << probleme;
    if (!liste.empty())
        ecrire(attendu / "donnee_comme_au_depart", liste);
}

}  // namespace
}  // namespace harnais

namespace {

using harnais::Cas;

class e2e : public ::testing::TestWithParam<Cas> {};

TEST_P(e2e, cas) {
    using namespace harnais;
    const Cas& cas = GetParam();
    // A case about what only POSIX has (modes, owners, links) says why in hors_windows.
    if (active("BOUTIQUE_E2E_WINDOWS") && fs::exists(cas.dossier / "hors_windows"))
        GTEST_SKIP() << "hors Windows : " << sans_blancs_autour(lire(cas.dossier / "hors_windows"));
    DossierTemporaire temporaire;
    ASSERT_FALSE(temporaire.chemin.empty()) << "mkdtemp : " << std::strerror(errno);
    Constat constat;
    if (!jouer(cas, temporaire.chemin, constat))
        return;
    if (active("BOUTIQUE_E2E_ENREGISTRER")) {
        enregistrer(cas, constat);
        return;
    }
    std::string rapport = comparer(cas, constat);
    if (!rapport.empty())
        ADD_FAILURE() << "cas " << cas.dossier.string() << "\n" << rapport
                      << "(BOUTIQUE_E2E_GARDER=1 garde le dossier de travail)";
}

INSTANTIATE_TEST_SUITE_P(, e2e, ::testing::ValuesIn(harnais::lister_cas()), harnais::nom_de_test);
// No case at all is a fault of its own, reported below rather than as an empty suite.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(e2e);

// A missing or misnamed cases folder must not pass for a suite where everything passed.
TEST(e2e_liste, TrouveDesCas) {
    EXPECT_FALSE(harnais::lister_cas().empty()) << "aucun cas dans " << BOUTIQUE_E2E_CAS;
}

}  // namespace
