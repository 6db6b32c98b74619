// Who root's run works as and which folder it uses: the owner's own account and groups,
// donnee itself a link, links into root's folders, names shown escaped, and no set-id
// install.
#include "outils.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <sstream>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace boutique::securite {
namespace {

constexpr gid_t TRESOR = 4301;  // a group of root's, none of the shop's

// Root with one supplementary group, as a login shell gives it. Built field by field:
// g++ 12 at -O2 warns falsely on the same options given as one braced list.
Course::Options root_dans_le_groupe_tresor(const fs::path& dossier,
                                           const std::vector<std::string>& devant) {
    Course::Options options;
    options.dossier = dossier;
    options.identite.groupes.push_back(TRESOR);
    options.devant = devant;
    return options;
}

// The manager's account, in the staff group with the cashier.
constexpr std::string_view PASSWD =
    "root:x:0:0:root:/root:/bin/sh\n"
    "responsable:x:4100:4100::/home/responsable:/bin/sh\n"
    "caissier:x:4242:4242::/home/caissier:/bin/sh\n";
constexpr std::string_view PASSWD_SANS_RESPONSABLE =
    "root:x:0:0:root:/root:/bin/sh\n"
    "caissier:x:4242:4242::/home/caissier:/bin/sh\n";
constexpr std::string_view GROUP =
    "root:x:0:\n"
    "responsable:x:4100:\n"
    "caissier:x:4242:\n"
    "magasin:x:4300:caissier,responsable\n"
    "tresor:x:4301:root\n";

std::string texte(const std::vector<gid_t>& groupes) {
    std::string t;
    for (gid_t g : groupes)
        t += std::to_string(g) + " ";
    return t;
}

class IdentiteDeRoot : public Securite {
protected:
    // The wrapper giving the run the test's user database; empty without one.
    std::vector<std::string> base(std::string_view passwd) {
        return avec_base_utilisateurs(bac_, passwd, GROUP);
    }
    void mot_de_passe_prive() { ::chmod(donnee("mdp.txt").c_str(), 0600); }
};

struct CasCompte {
    const char* nom;
    gid_t groupe_dossier;
    mode_t mode;
    bool avec_entree;  // the owner has an entry in the user database
    gid_t gid;         // what the run then works with
    std::vector<gid_t> groupes;
};

void PrintTo(const CasCompte& cas, std::ostream* os) { *os << cas.nom; }

class CompteDuProprietaire : public IdentiteDeRoot,
                             public ::testing::WithParamInterface<CasCompte> {};

// At the first prompt the run already is the owner, as `id responsable` shows him.
TEST_P(CompteDuProprietaire, PrisAvantLeChoixDeLInterface) {
    const CasCompte& cas = GetParam();
    preparer_boutique(cas.mode, cas.groupe_dossier);
    auto devant = base(cas.avec_entree ? PASSWD : PASSWD_SANS_RESPONSABLE);
    if (devant.empty())
        GTEST_SKIP() << "no private mount namespace here for a user database of the test's";
    Course course(root_dans_le_groupe_tresor(bac_.chemin(), devant));
    ASSERT_TRUE(course.attendre_sortie(PREMIERE_INVITE)) << course.ecrans();
    const ProcessusVu vu = identite_du_processus(course.pid());
    Fin fin = course.terminer();
    EXPECT_EQ(vu.uid, BOUTIQUE);
    EXPECT_EQ(vu.gid, cas.gid);
    EXPECT_EQ(texte(vu.groupes), texte(cas.groupes)) << fin.ecrans;
}

INSTANTIATE_TEST_SUITE_P(
    , CompteDuProprietaire,
    ::testing::Values(
        // The folder's group 0 must not become the run's group.
        CasCompte{"DossierDuGroupeZero", 0, 0770, true, BOUTIQUE, {BOUTIQUE, PERSONNEL}},
        CasCompte{"DispositionDuManuel", PERSONNEL, 02770, true, BOUTIQUE, {BOUTIQUE, PERSONNEL}},
        CasCompte{"SansEntreeLeGroupeDuDossier", PERSONNEL, 02770, false, PERSONNEL, {}}),
    [](const auto& essai) { return std::string(essai.param.nom); });

// The same account files read by the C library (a login's getpwuid and getgrouplist, as
// `id` shows them) and by the run: the same primary group and groups. The lines that the
// library skips or reads in its own way, each before the owner's real line.
struct CasFichiers {
    const char* nom;
    std::string passwd;
    std::string group;
    gid_t groupe;  // what the library gives as the owner's primary group
};

void PrintTo(const CasFichiers& cas, std::ostream* os) { *os << cas.nom; }

class CommeLaBibliotheque : public Securite, public ::testing::WithParamInterface<CasFichiers> {
protected:
    // `id -g` then `id -G` for the owner, run in the test's user database.
    std::vector<gid_t> selon_la_bibliotheque(const std::vector<std::string>& devant) {
        const fs::path sonde = bac_ / "sonde", sortie = bac_ / "id";
        ecrire(sonde, "#!/bin/sh\nid -g " + std::to_string(BOUTIQUE) + " && id -G " +
                          std::to_string(BOUTIQUE) + "\n");
        ::chmod(sonde.c_str(), 0755);
        std::vector<std::string> mots = devant;
        mots.push_back(sonde.string());
        const int code = en_tant_que(ROOT, [&] {
            std::vector<char*> argv;
            for (auto& m : mots)
                argv.push_back(m.data());
            argv.push_back(nullptr);
            int fd = ::open(sortie.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd < 0 || ::dup2(fd, 1) < 0)
                return 126;
            ::execv(argv[0], argv.data());
            return 127;
        });
        EXPECT_EQ(code, 0) << lire(sortie);
        std::vector<gid_t> vus;
        std::istringstream mots_lus(lire(sortie));
        for (gid_t g = 0; mots_lus >> g;)
            vus.push_back(g);
        return vus;
    }
};

std::vector<gid_t> sans_doublons(std::vector<gid_t> groupes) {
    std::sort(groupes.begin(), groupes.end());
    groupes.erase(std::unique(groupes.begin(), groupes.end()), groupes.end());
    return groupes;
}

TEST_P(CommeLaBibliotheque, MemesGroupes) {
    const CasFichiers& cas = GetParam();
    preparer_boutique(02770, PERSONNEL);
    auto devant = avec_base_utilisateurs(bac_, cas.passwd, cas.group);
    if (devant.empty())
        GTEST_SKIP() << "no private mount namespace here for a user database of the test's";
    const std::vector<gid_t> bibliotheque = selon_la_bibliotheque(devant);
    ASSERT_FALSE(bibliotheque.empty());
    EXPECT_EQ(bibliotheque[0], cas.groupe) << "the case is not what it says";

    Course course({bac_.chemin(), ROOT, devant, {}});
    ASSERT_TRUE(course.attendre_sortie(PREMIERE_INVITE)) << course.ecrans();
    const ProcessusVu vu = identite_du_processus(course.pid());
    Fin fin = course.terminer();
    EXPECT_EQ(vu.uid, BOUTIQUE) << fin.ecrans;
    EXPECT_EQ(vu.gid, bibliotheque[0]) << fin.ecrans;
    EXPECT_EQ(texte(sans_doublons(vu.groupes)), texte(sans_doublons(bibliotheque)));
}

using namespace std::string_literals;
const std::string RESPONSABLE = "responsable:x:4100:4711::/home/responsable:/bin/sh\n";
const std::string GROUPES = "p7:x:4711:\nmagasin:x:4300:caissier,responsable\n";

INSTANTIATE_TEST_SUITE_P(
    , CommeLaBibliotheque,
    ::testing::Values(
        CasFichiers{"LigneEnCommentaire", "#p7old:x:4100:0::/:/bin/sh\n" + RESPONSABLE, GROUPES,
                    4711},
        CasFichiers{"LignePlus", "+p7old:x:4100:0::/:/bin/sh\n" + RESPONSABLE, GROUPES, 4711},
        CasFichiers{"LigneMoins", "-p7old:x:4100:0::/:/bin/sh\n" + RESPONSABLE, GROUPES, 4711},
        // The library's line ends at the NUL: no user id, the line is not an entry.
        CasFichiers{"NomCoupeParUnNul", "p7old\0:x:4100:0::/:/bin/sh\n"s + RESPONSABLE, GROUPES,
                    4711},
        CasFichiers{"GroupeDe300Zeros",
                    "responsable:x:4100:" + std::string(300, '0') + "4711::/:/bin/sh\n",
                    GROUPES, 4711},
        // Blanks before a line and before a number, a sign: read as the library reads them.
        CasFichiers{"BlancsEtSigne", "  responsable:x: +4100:\t4711::/:/bin/sh\n", GROUPES,
                    4711},
        // A number beyond 32 bits is no number: the line is not the owner's.
        CasFichiers{"GroupeTropGrand",
                    "responsable:x:4100:4294971407::/:/bin/sh\n" + RESPONSABLE, GROUPES, 4711},
        // In /etc/group a login counts every line, comments included; only commas part
        // the members, and a member's leading blanks go.
        CasFichiers{"MembresDesGroupes", RESPONSABLE,
                    GROUPES + "#ancien:x:4302:responsable\n"
                              "tresor:x:4301:caissier:responsable\n"
                              "zeros:x:" + std::string(300, '0') + "4303: responsable\n"
                              "coupe:x:4304:caissier\0,responsable\n"s,
                    4711}),
    [](const auto& essai) { return std::string(essai.param.nom); });

// Root's own groups go: a file root's group alone may read is not loaded, one that the
// owner's group may read is.
TEST_F(IdentiteDeRoot, LesGroupesDeRootNeSuiventPas) {
    preparer_boutique(0770);
    mot_de_passe_prive();
    attribuer(donnee("articles.txt"), 0, TRESOR, 0640);
    attribuer(donnee("client.txt"), 0, PERSONNEL, 0640);
    auto devant = base(PASSWD);
    if (devant.empty())
        GTEST_SKIP() << "no private mount namespace here for a user database of the test's";
    Course course(root_dans_le_groupe_tresor(bac_.chemin(), devant));
    course.taper(CLIENT_AU_MENU);
    ASSERT_TRUE(course.attendre_sortie(MENU)) << course.ecrans();
    Fin fin = course.terminer();
    EXPECT_NE(fin.erreur.find("fopen: Permission denied"), std::string::npos)
        << "root's group let the run read articles.txt\n" << fin.ecrans;
    EXPECT_EQ(fin.sortie.find("Aucun client"), std::string::npos)
        << "the owner's group did not let the run read client.txt\n" << fin.ecrans;
}

// donnee itself a link to the shop's folder: root's own link is followed and the run
// works as the owner of the folder it leads to; the cashier's is refused like any link.
struct CasAuteur {
    const char* nom;
    uid_t auteur;  // who owns the link
};

void PrintTo(const CasAuteur& cas, std::ostream* os) { *os << cas.nom; }

class DonneeEstUnLien : public IdentiteDeRoot, public ::testing::WithParamInterface<CasAuteur> {};

TEST_P(DonneeEstUnLien, IdentiteDeLaCibleEtLienJuge) {
    const uid_t auteur = GetParam().auteur;
    preparer_boutique(0770);
    mot_de_passe_prive();
    const fs::path magasin = bac_ / "magasin";
    fs::rename(donnee(), magasin);
    fs::create_directory_symlink("magasin", donnee());
    ASSERT_EQ(::lchown(donnee().c_str(), auteur, auteur), 0) << std::strerror(errno);
    const std::string avant = resume(magasin);

    Course course({bac_.chemin(), ROOT, {}, {}});
    ASSERT_TRUE(course.attendre_sortie(PREMIERE_INVITE)) << course.ecrans();
    const ProcessusVu vu = identite_du_processus(course.pid());
    // Customer 102's card suspended: the customers' save has something to write.
    course.taper(std::string(RESPONSABLE_AU_MENU) + "9\n102\n0\n" +
                 std::string(RESPONSABLE_QUITTE));
    Fin fin = course.terminer();
    ASSERT_TRUE(fin.termine) << fin.ecrans;
    if (auteur == 0) {
        EXPECT_EQ(vu.uid, BOUTIQUE);
        EXPECT_NE(fin.sortie.find(SUCCES_CLIENTS), std::string::npos) << fin.ecrans;
        EXPECT_TRUE(fs::exists(magasin / "client.txt.bak"));
    } else {
        EXPECT_NE(fin.erreur.find("Lien symbolique refusé : donnee appartient à l'utilisateur " +
                                  std::to_string(auteur)),
                  std::string::npos)
            << fin.ecrans;
        EXPECT_NE(fin.sortie.find("Problème ouverture fichier"), std::string::npos);
        EXPECT_EQ(resume(magasin), avant);
    }
}

INSTANTIATE_TEST_SUITE_P(, DonneeEstUnLien,
                         ::testing::Values(CasAuteur{"LienDeRoot", 0},
                                           CasAuteur{"LienDuCaissier", ATTAQUANT}),
                         [](const auto& essai) { return std::string(essai.param.nom); });

// Root's own shop: the cashier's link to a file of his in a root folder he may not write
// into (a mail spool, say) would have root's save make its names there.
TEST_F(IdentiteDeRoot, LienVersUnDossierQueSonAuteurNePossedePas) {
    fs::create_directory(donnee());
    ecrire(donnee("mdp.txt"), "mdp 0");
    ecrire(donnee("articles.txt"), ARTICLES);
    ecrire(donnee("client.txt"), CLIENTS);
    ::chmod(donnee("mdp.txt").c_str(), 0600);
    attribuer(donnee(), 0, PERSONNEL, 02770);
    fs::create_directory(racine());
    ::chmod(racine().c_str(), 0755);
    ecrire(racine("courrier"), CLIENTS);
    attribuer(racine("courrier"), ATTAQUANT, ATTAQUANT, 0600);
    const Identite caissier{ATTAQUANT, ATTAQUANT, {PERSONNEL}};
    ASSERT_EQ(en_tant_que(caissier,
                          [&] { return poser_lien(racine("courrier"), donnee("client.txt")); }),
              0);
    const std::string avant = resume(racine());

    Fin fin = lancer(std::string(RESPONSABLE_AU_MENU) + std::string(RESPONSABLE_QUITTE), ROOT);
    ASSERT_TRUE(fin.termine) << fin.ecrans;
    EXPECT_EQ(resume(racine()), avant) << "root's save wrote in root's folder\n" << fin.ecrans;
    EXPECT_NE(fin.erreur.find("Lien symbolique refusé : donnee/client.txt"), std::string::npos)
        << fin.ecrans;
    EXPECT_EQ(fin.sortie.find(SUCCES_CLIENTS), std::string::npos);
}

// A name the cashier chose reaches root's terminal with its escape sequences, and the
// marks that reorder or break a line, written out.
struct CasNomPiege {
    const char* nom;
    std::string piege;                // the name of the cashier's link
    std::string attendu;              // how the refusal shows it
    std::vector<std::string> bruts;   // what must never reach standard error as it is
};

void PrintTo(const CasNomPiege& cas, std::ostream* os) { *os << cas.nom; }

class NomDeLienEchappe : public IdentiteDeRoot,
                         public ::testing::WithParamInterface<CasNomPiege> {};

TEST_P(NomDeLienEchappe, SurLeTerminalDeRoot) {
    const CasNomPiege& cas = GetParam();
    preparer_boutique(02770, PERSONNEL);
    mot_de_passe_prive();
    const Identite caissier{ATTAQUANT, ATTAQUANT, {PERSONNEL}};
    ASSERT_EQ(en_tant_que(caissier,
                          [&] {
                              if (poser_lien(racine(), donnee(cas.piege.c_str())) != 0)
                                  return 1;
                              return poser_lien(cas.piege + "/cible", donnee("client.txt"));
                          }),
              0);
    Fin fin = lancer(std::string(RESPONSABLE_AU_MENU) + std::string(RESPONSABLE_QUITTE), ROOT);
    ASSERT_TRUE(fin.termine) << fin.ecrans;
    EXPECT_NE(fin.erreur.find("Lien symbolique refusé : donnee/" + cas.attendu + " "),
              std::string::npos)
        << fin.erreur;
    for (const std::string& brut : cas.bruts)
        EXPECT_EQ(fin.erreur.find(brut), std::string::npos) << "raw on stderr: " << brut;
}

INSTANTIATE_TEST_SUITE_P(
    , NomDeLienEchappe,
    ::testing::Values(
        CasNomPiege{"SequencesDuTerminal", "\x1b]0;pirate\a\x1b[2J",
                    "\\x1b]0;pirate\\x07\\x1b[2J", {"\x1b", "\a"}},
        // Shown raw, "txt.exe" would read "exe.txt"; the isolate and the separator too.
        CasNomPiege{"MarquesDeDirection", "a\u202etxt.exe\u2066b\u2028",
                    "a\\xe2\\x80\\xaetxt.exe\\xe2\\x81\\xa6b\\xe2\\x80\\xa8",
                    {"\u202e", "\u2066", "\u2028"}}),
    [](const auto& essai) { return std::string(essai.param.nom); });

// A copy installed set-user-ID root or set-group-ID, run by another user, stops at once.
struct CasSetId {
    const char* nom;
    mode_t mode;
};

void PrintTo(const CasSetId& cas, std::ostream* os) { *os << cas.nom; }

class InstallationSetId : public Securite, public ::testing::WithParamInterface<CasSetId> {};

TEST_P(InstallationSetId, Refusee) {
    struct statvfs vfs {};
    ASSERT_EQ(::statvfs(bac_.chemin().c_str(), &vfs), 0);
    if ((vfs.f_flag & ST_NOSUID) != 0)
        GTEST_SKIP() << bac_.chemin() << " is mounted nosuid: set-id bits do nothing there";
    preparer_boutique(0777);
    const fs::path copie = bac_ / "boutique-set-id";
    const int copie_faite = copier_le_programme(copie);
    if (copie_faite == EFBIG)
        GTEST_SKIP() << "the program is larger than the cap on the files a test writes";
    ASSERT_EQ(copie_faite, 0);
    attribuer(copie, 0, PERSONNEL, GetParam().mode);
    // From a file: the run is to end before it reads, and a pipe would then refuse the
    // test's keys, depending on which comes first.
    ecrire(bac_ / "entree", "2\n101\n0\n100\n50\n9\n");
    ::chmod((bac_ / "entree").c_str(), 0644);
    Course course({bac_.chemin(), ATTAQUANT_SEUL, {copie.string()}, bac_ / "entree"});
    Fin fin = course.terminer();
    ASSERT_TRUE(fin.termine) << fin.ecrans;
    EXPECT_EQ(fin.code, 1) << fin.ecrans;
    EXPECT_EQ(fin.sortie, "");
    EXPECT_NE(fin.erreur.find("ne doit pas être installé set-user-ID ni set-group-ID"),
              std::string::npos)
        << fin.erreur;
    EXPECT_EQ(lire(donnee("client.txt")), CLIENTS);
}

INSTANTIATE_TEST_SUITE_P(, InstallationSetId,
                         ::testing::Values(CasSetId{"SetUid", 04755}, CasSetId{"SetGid", 02755}),
                         [](const auto& essai) { return std::string(essai.param.nom); });

// The same mistake by file capabilities: the kernel gives an outsider's run the right to
// read (or write) any file, the owner's 2770 shop included. It stops at once too.
struct CasCapacite {
    const char* nom;
    const char* capacite;
};

void PrintTo(const CasCapacite& cas, std::ostream* os) { *os << cas.nom; }

class InstallationAvecCapacites : public Securite,
                                  public ::testing::WithParamInterface<CasCapacite> {};

TEST_P(InstallationAvecCapacites, Refusee) {
    std::string setcap = trouver_programme("setcap");
    if (setcap.empty() && ::access("/usr/sbin/setcap", X_OK) == 0)
        setcap = "/usr/sbin/setcap";
    if (setcap.empty())
        GTEST_SKIP() << "setcap missing";
    struct statvfs vfs {};
    ASSERT_EQ(::statvfs(bac_.chemin().c_str(), &vfs), 0);
    if ((vfs.f_flag & ST_NOSUID) != 0)
        GTEST_SKIP() << bac_.chemin() << " is mounted nosuid: file capabilities do nothing there";
    preparer_boutique(02770, PERSONNEL);
    const std::string avant = resume(donnee());
    const fs::path copie = bac_ / "boutique-capacites";
    const int copie_faite = copier_le_programme(copie);
    if (copie_faite == EFBIG)
        GTEST_SKIP() << "the program is larger than the cap on the files a test writes";
    ASSERT_EQ(copie_faite, 0);
    ::chmod(copie.c_str(), 0755);
    const std::string commande =
        setcap + " " + GetParam().capacite + " '" + copie.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(commande.c_str()), 0) << commande;
    // A purchase: the customers' save would have something to write.
    ecrire(bac_ / "entree", std::string(CLIENT_AU_MENU) + std::string(CLIENT_ACHETE) +
                                std::string(CLIENT_QUITTE));
    ::chmod((bac_ / "entree").c_str(), 0644);
    Course course({bac_.chemin(), ATTAQUANT_SEUL, {copie.string()}, bac_ / "entree"});
    Fin fin = course.terminer();
    ASSERT_TRUE(fin.termine) << fin.ecrans;
    EXPECT_EQ(fin.code, 1) << fin.ecrans;
    EXPECT_EQ(fin.sortie, "") << "the outsider's run reached the interface";
    EXPECT_NE(fin.erreur.find("a été lancé avec des privilèges que son utilisateur n'a pas"),
              std::string::npos)
        << fin.erreur;
    EXPECT_EQ(resume(donnee()), avant);
}

INSTANTIATE_TEST_SUITE_P(
    , InstallationAvecCapacites,
    ::testing::Values(CasCapacite{"EcrirePartout", "cap_dac_override+ep"},
                      CasCapacite{"LirePartout", "cap_dac_read_search+ep"}),
    [](const auto& essai) { return std::string(essai.param.nom); });

}  // namespace
}  // namespace boutique::securite
