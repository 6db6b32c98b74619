// Who root's run works as and which folder it uses: the owner's own account and groups,
// donnee itself a link, links into root's folders, names shown escaped, and no set-id
// install.
#include "outils.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>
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

// A name the cashier chose reaches root's terminal with its escape sequences written out.
TEST_F(IdentiteDeRoot, NomDeLienEchappe) {
    preparer_boutique(02770, PERSONNEL);
    mot_de_passe_prive();
    const std::string piege = "\x1b]0;pirate\a\x1b[2J";
    const Identite caissier{ATTAQUANT, ATTAQUANT, {PERSONNEL}};
    ASSERT_EQ(en_tant_que(caissier,
                          [&] {
                              if (poser_lien(racine(), donnee(piege.c_str())) != 0)
                                  return 1;
                              return poser_lien(piege + "/cible", donnee("client.txt"));
                          }),
              0);
    Fin fin = lancer(std::string(RESPONSABLE_AU_MENU) + std::string(RESPONSABLE_QUITTE), ROOT);
    ASSERT_TRUE(fin.termine) << fin.ecrans;
    EXPECT_NE(fin.erreur.find("Lien symbolique refusé : donnee/\\x1b]0;pirate\\x07\\x1b[2J "),
              std::string::npos)
        << fin.erreur;
    EXPECT_EQ(fin.erreur.find('\x1b'), std::string::npos) << "a raw escape reached stderr";
    EXPECT_EQ(fin.erreur.find('\a'), std::string::npos) << "a raw bell reached stderr";
}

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
    fs::copy_file(BOUTIQUE_PROGRAMME, copie);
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

}  // namespace
}  // namespace boutique::securite
