// Another user's links and files in donnee/: root's runs must not follow them to root's
// files, keep set-id bits, or let a cashier's password file open the manager's interface;
// and root in the shop's folder works as the shop's account.
#include "outils.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <sys/stat.h>
#include <tuple>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace boutique::securite {
namespace {

// Where the attacker's link leads, in root's folder racine/.
enum class Cible : std::uint8_t {
    FichierRoot,  // racine/cible, root's file
    Absente,      // racine/nologin, which does not exist
    Peripherique, // racine/nul, a copy of /dev/null
};

struct CasLien {
    const char* nom;
    const char* fichier;   // the data file the link stands for
    Cible cible;
    bool apres_connexion;  // the link replaces the file once the manager is logged in
    const char* suite;     // input after the login
    const char* succes;    // the line the refused save must not print
};

void PrintTo(const CasLien& cas, std::ostream* os) { *os << cas.nom; }

class LienDeLAttaquant : public Securite, public ::testing::WithParamInterface<CasLien> {};

const char* chemin_cible(Cible cible) {
    switch (cible) {
    case Cible::FichierRoot: return "cible";
    case Cible::Absente: return "nologin";
    case Cible::Peripherique: return "nul";
    }
    return "";
}

TEST_P(LienDeLAttaquant, RienNeChangeChezRoot) {
    const CasLien& cas = GetParam();
    preparer_boutique(0777);
    ASSERT_EQ(::mknod(racine("nul").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0)
        << std::strerror(errno);
    const fs::path cible = racine(chemin_cible(cas.cible));
    const fs::path fichier = donnee(cas.fichier);
    auto poser = [&] {
        return en_tant_que(ATTAQUANT_SEUL, [&] { return poser_lien(cible, fichier); });
    };
    if (!cas.apres_connexion) {
        ASSERT_EQ(poser(), 0);
    }
    const std::string avant = resume(racine());

    Course course({bac_.chemin(), ROOT, {}, {}});
    course.taper(RESPONSABLE_AU_MENU);
    if (cas.apres_connexion) {
        ASSERT_TRUE(course.attendre_sortie(MENU)) << course.ecrans();
        ASSERT_EQ(poser(), 0);
    }
    course.taper(cas.suite);
    Fin fin = course.terminer();

    ASSERT_TRUE(fin.termine) << "the run did not end\n" << fin.ecrans;
    EXPECT_EQ(fin.code, 1) << "the refused save passed for a success\n" << fin.ecrans;
    EXPECT_EQ(resume(racine()), avant) << "root's folder changed\n" << fin.ecrans;
    EXPECT_TRUE(fs::is_symlink(fichier)) << fichier << " is no longer the attacker's link";
    const std::string sauvegarde = std::string(cas.fichier) + ".bak";
    EXPECT_FALSE(fs::exists(fs::symlink_status(donnee(sauvegarde.c_str()))))
        << "a backup was made of root's file";
    EXPECT_NE(fin.erreur.find("Lien symbolique refusé"), std::string::npos) << fin.erreur;
    EXPECT_EQ(fin.sortie.find(cas.succes), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    , LienDeLAttaquant,
    ::testing::Values(
        CasLien{"ClientsVersFichierDeRoot", "client.txt", Cible::FichierRoot, false, "12\n",
                "Sauvegarde des clients effectuée."},
        CasLien{"ArticlesVersFichierDeRoot", "articles.txt", Cible::FichierRoot, false, "12\n",
                "Sauvegarde des articles effectuée."},
        // Root's save would create the missing file (an empty nologin blocks logins).
        CasLien{"LienPendant", "client.txt", Cible::Absente, false, "12\n",
                "Sauvegarde des clients effectuée."},
        // A device must stay a device, not become a regular file.
        CasLien{"VersPeripherique", "articles.txt", Cible::Peripherique, false, "12\n",
                "Sauvegarde des articles effectuée."},
        // The password change after the login would replace root's file wholesale.
        CasLien{"MotDePasseApresConnexion", "mdp.txt", Cible::FichierRoot, true,
                "11\n0\nNeuf\nNeuf\n2\n12\n", "Mot de passe modifié"}),
    [](const auto& essai) { return std::string(essai.param.nom); });

// The cashier's R -> / in the path that his client.txt link names: the walk goes on from
// the root and judges R, and no folder outside the walk's end (the root here) is locked.
TEST_F(Securite, LienVersLaRacineEnCheminJuge) {
    const std::string strace = trouver_programme("strace");
    if (strace.empty())
        GTEST_SKIP() << "strace missing";
    preparer_boutique(02770, PERSONNEL);
    ::chmod(donnee("mdp.txt").c_str(), 0600);
    const Identite caissier{ATTAQUANT, ATTAQUANT, {PERSONNEL}};
    ASSERT_EQ(en_tant_que(caissier,
                          [&] {
                              if (::symlink("/", donnee("R").c_str()) != 0)
                                  return 1;
                              // Appended rather than prefixed: g++ 12 at -O2 warns
                              // falsely on "R" + string.
                              std::string cible = "R";
                              cible += racine("cible").string();
                              return poser_lien(cible, donnee("client.txt"));
                          }),
              0);
    const std::string avant = resume(racine());
    const fs::path trace = bac_ / "trace";
    Course course({bac_.chemin(), ROOT,
                   {strace, "-f", "-qq", "-y", "-e", "trace=flock", "-o", trace.string()},
                   {}});
    course.taper(std::string(RESPONSABLE_AU_MENU) + std::string(RESPONSABLE_QUITTE));
    Fin fin = course.terminer();
    ASSERT_TRUE(fin.termine) << fin.ecrans;
    EXPECT_EQ(fin.code, 1) << fin.ecrans;
    EXPECT_NE(fin.erreur.find("Lien symbolique refusé : donnee/R appartient à l'utilisateur " +
                              std::to_string(ATTAQUANT)),
              std::string::npos)
        << fin.ecrans;
    EXPECT_EQ(resume(racine()), avant);
    const std::string appels = lire(trace);
    EXPECT_NE(appels.find("flock("), std::string::npos) << "no lock traced at all";
    EXPECT_EQ(appels.find("</>, LOCK_EX"), std::string::npos) << appels;
}

// Root saving its own files: set-user-ID, set-group-ID, sticky and execute bits are not
// put back, even by a session that changed no record.
TEST_F(Securite, BitsSetIdRetiresALaSauvegarde) {
    fs::create_directory(donnee());
    ::chmod(donnee().c_str(), 0755);
    ecrire(donnee("mdp.txt"), "mdp 0");
    ecrire(donnee("articles.txt"), ARTICLES);
    ecrire(donnee("client.txt"), CLIENTS);
    for (const char* nom : {"articles.txt", "client.txt"})
        attribuer(donnee(nom), 0, 0, 07754);

    Fin fin = lancer(std::string(RESPONSABLE_AU_MENU) + std::string(RESPONSABLE_QUITTE), ROOT);
    ASSERT_TRUE(fin.termine) << fin.ecrans;
    EXPECT_NE(fin.sortie.find(SUCCES_ARTICLES), std::string::npos) << fin.ecrans;
    EXPECT_NE(fin.sortie.find(SUCCES_CLIENTS), std::string::npos) << fin.ecrans;
    for (const char* nom : {"articles.txt", "client.txt"}) {
        struct stat info {};
        ASSERT_EQ(::stat(donnee(nom).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0644u)
            << nom << " mode " << std::oct << (info.st_mode & 07777);
    }
}

// The shared set-up: donnee/ 2770, the manager's, with a staff group a cashier is in.
// The cashier's own password file renamed over the manager's must not open the manager's
// interface, whoever runs the program.
class MotDePasseDuCaissier : public Securite,
                             public ::testing::WithParamInterface<const char*> {
protected:
    // The cashier's own password file, made beside mdp.txt and renamed over it, as any
    // member of the folder's group may.
    void poser_mdp_du_caissier(mode_t mode) {
        const Identite caissier{ATTAQUANT, ATTAQUANT, {PERSONNEL}};
        ASSERT_EQ(en_tant_que(caissier, [&] {
                      fs::path faux = donnee(".mdp-caissier");
                      if (creer_fichier(faux, "pirate 0", mode) != 0)
                          return 1;
                      return ::rename(faux.c_str(), donnee("mdp.txt").c_str()) == 0 ? 0 : 2;
                  }),
                  0);
    }
};

TEST_P(MotDePasseDuCaissier, ConnexionRefusee) {
    preparer_boutique(02770, PERSONNEL);
    poser_mdp_du_caissier(0660);
    struct stat info {};
    ASSERT_EQ(::stat(donnee("mdp.txt").c_str(), &info), 0);
    ASSERT_EQ(info.st_uid, ATTAQUANT);

    const bool par_root = std::string_view(GetParam()) == "Root";
    const Identite responsable{BOUTIQUE, BOUTIQUE, {PERSONNEL}};
    Fin fin = lancer("1\npirate\n12\n", par_root ? ROOT : responsable);
    ASSERT_TRUE(fin.termine) << fin.ecrans;
    EXPECT_EQ(fin.sortie.find("bienvenue patron"), std::string::npos)
        << "the cashier's password opened the manager's interface\n" << fin.ecrans;
    EXPECT_NE(fin.sortie.find("Problème ouverture fichier"), std::string::npos);
    EXPECT_NE(fin.erreur.find("non au propriétaire de donnee"), std::string::npos) << fin.erreur;
}

INSTANTIATE_TEST_SUITE_P(, MotDePasseDuCaissier, ::testing::Values("Root", "Responsable"),
                         [](const auto& essai) { return std::string(essai.param); });

// The cashier renames his own file over mdp.txt while the manager is in the password
// change screen: the change is refused, said, and the cashier's file stays as it was (had
// it been replaced, the cashier would know the new password's file and could keep it).
TEST_P(MotDePasseDuCaissier, ChangementRefuseApresEchange) {
    preparer_boutique(02770, PERSONNEL);
    const bool par_root = std::string_view(GetParam()) == "Root";
    const Identite responsable{BOUTIQUE, BOUTIQUE, {PERSONNEL}};
    Course course({bac_.chemin(), par_root ? ROOT : responsable, {}, {}});
    course.taper(std::string(RESPONSABLE_AU_MENU) + "11\n");
    ASSERT_TRUE(course.attendre_sortie("Si oui, entrez 0 et sinon entrez 1")) << course.ecrans();

    // Readable by the manager: only its owner can refuse it.
    poser_mdp_du_caissier(0644);
    struct stat avant {};
    ASSERT_EQ(::stat(donnee("mdp.txt").c_str(), &avant), 0);

    course.taper("0\nNeuf\nNeuf\n2\n" + std::string(RESPONSABLE_QUITTE));
    Fin fin = course.terminer();
    ASSERT_TRUE(fin.termine) << fin.ecrans;
    EXPECT_EQ(fin.sortie.find("Mot de passe modifié"), std::string::npos) << fin.ecrans;
    EXPECT_NE(fin.sortie.find("Erreur lors du changement de mot de passe"), std::string::npos)
        << fin.ecrans;
    EXPECT_NE(fin.erreur.find("non au propriétaire de donnee"), std::string::npos) << fin.erreur;
    EXPECT_NE(fin.erreur.find("Échec de l'enregistrement de donnee/mdp.txt"), std::string::npos)
        << fin.erreur;
    EXPECT_EQ(fin.code, 1) << fin.ecrans;
    struct stat apres {};
    ASSERT_EQ(::stat(donnee("mdp.txt").c_str(), &apres), 0);
    EXPECT_EQ(apres.st_ino, avant.st_ino);
    EXPECT_EQ(apres.st_uid, ATTAQUANT);
    EXPECT_EQ(lire(donnee("mdp.txt")), "pirate 0");
}

// A password file the login cannot use: one line on standard error says why, and the
// manager's interface stays closed. Run by the manager, and by root (who works as him).
enum class Refus : std::uint8_t {
    RecreeParRoot,     // root-owned 0600: the manager cannot read it
    GroupePeutEcrire,  // 0660, as a careless chmod -R g+w leaves it
    LienDuCaissier,    // the cashier's link to a file of root's that all may read
};

struct CasRefusMdp {
    const char* nom;
    Refus refus;
    const char* erreur;  // standard error as a whole; empty: one line naming the link
};

void PrintTo(const CasRefusMdp& cas, std::ostream* os) { *os << cas.nom; }

class MotDePasseRefuse : public Securite,
                         public ::testing::WithParamInterface<std::tuple<CasRefusMdp, bool>> {};

TEST_P(MotDePasseRefuse, UneLigneDitPourquoi) {
    const auto& [cas, par_root] = GetParam();
    preparer_boutique(02770, PERSONNEL);
    const Identite caissier{ATTAQUANT, ATTAQUANT, {PERSONNEL}};
    switch (cas.refus) {
    case Refus::RecreeParRoot: attribuer(donnee("mdp.txt"), 0, 0, 0600); break;
    case Refus::GroupePeutEcrire: attribuer(donnee("mdp.txt"), BOUTIQUE, PERSONNEL, 0660); break;
    case Refus::LienDuCaissier:
        ASSERT_EQ(en_tant_que(caissier,
                              [&] { return poser_lien(racine("cible"), donnee("mdp.txt")); }),
                  0);
        break;
    }
    const Identite responsable{BOUTIQUE, BOUTIQUE, {PERSONNEL}};
    Fin fin = lancer("1\nmdp\n12\n", par_root ? ROOT : responsable);
    ASSERT_TRUE(fin.termine) << fin.ecrans;
    EXPECT_EQ(fin.code, 0) << fin.ecrans;
    EXPECT_TRUE(fin.sortie.ends_with("\t Problème ouverture fichier !\n")) << fin.ecrans;
    if (*cas.erreur != '\0') {
        EXPECT_EQ(fin.erreur, cas.erreur);
    } else {
        EXPECT_TRUE(fin.erreur.starts_with("Lien symbolique refusé")) << fin.erreur;
        EXPECT_EQ(std::count(fin.erreur.begin(), fin.erreur.end(), '\n'), 1) << fin.erreur;
    }
}

INSTANTIATE_TEST_SUITE_P(
    , MotDePasseRefuse,
    ::testing::Combine(
        ::testing::Values(
            CasRefusMdp{"RecreeParRoot", Refus::RecreeParRoot,
                        "Impossible d'ouvrir donnee/mdp.txt (Permission denied).\n"},
            CasRefusMdp{"GroupePeutEcrire", Refus::GroupePeutEcrire,
                        "donnee/mdp.txt est modifiable par d'autres utilisateurs (mode 660) : il "
                        "n'est pas utilisé (chmod 600 donnee/mdp.txt).\n"},
            CasRefusMdp{"LienDuCaissier", Refus::LienDuCaissier, ""}),
        ::testing::Bool()),
    [](const auto& essai) {
        return std::string(std::get<0>(essai.param).nom) +
               (std::get<1>(essai.param) ? "_Root" : "_Responsable");
    });

// Root in the shop's folder gives up root: a file only root may read is not loaded, and
// the files it creates belong to the shop's account.
TEST_F(Securite, RootPrendLIdentiteDuProprietaire) {
    preparer_boutique(0770);
    attribuer(donnee("articles.txt"), 0, 0, 0600);
    fs::remove(donnee("client.txt"));

    Fin fin = lancer("1\nmdp\n8\n106\n12\n", ROOT);
    ASSERT_TRUE(fin.termine) << fin.ecrans;
    // The catalogue the owner may not read is not replaced either.
    EXPECT_EQ(fin.code, 1) << fin.ecrans;
    EXPECT_NE(fin.erreur.find("fopen: Permission denied"), std::string::npos)
        << "root's own file was loaded\n" << fin.ecrans;
    struct stat info {};
    ASSERT_EQ(::stat(donnee("client.txt").c_str(), &info), 0) << fin.ecrans;
    EXPECT_EQ(info.st_uid, BOUTIQUE);
    EXPECT_EQ(info.st_gid, BOUTIQUE);
    EXPECT_EQ(lire(donnee("client.txt")), "106 0.00 0\n");
}

// Where root cannot become the folder's owner, the run says so and ends before the
// interface choice, status 1: refused by the kernel (strace), or an owner the user
// database does not know in a folder of group 0, whose group root must not keep.
class IdentiteImpossible : public Securite, public ::testing::WithParamInterface<const char*> {};

TEST_P(IdentiteImpossible, LaCourseSArreteAussitot) {
    preparer_boutique(0770);
    std::vector<std::string> devant;
    if (std::string_view(GetParam()) == "Refusee") {
        devant = {trouver_programme("strace"), "-f", "-qq", "-o", (bac_ / "trace").string(),
                  "-e", "trace=setresuid", "-e", "inject=setresuid:error=EPERM:when=1"};
        if (devant[0].empty())
            GTEST_SKIP() << "strace missing";
    } else {
        attribuer(donnee(), BOUTIQUE, 0, 0770);
        devant = avec_base_utilisateurs(bac_, "root:x:0:0:root:/root:/bin/sh\n", "root:x:0:\n");
        if (devant.empty())
            GTEST_SKIP() << "no private mount namespace here for a user database of the test's";
    }
    // From a file: the run is to end before it reads, and a pipe would then refuse the
    // test's keys, depending on which comes first.
    ecrire(bac_ / "entree", std::string(RESPONSABLE_AU_MENU) + std::string(RESPONSABLE_QUITTE));
    Course course({bac_.chemin(), ROOT, devant, bac_ / "entree"});
    Fin fin = course.terminer();
    ASSERT_TRUE(fin.termine) << fin.ecrans;
    EXPECT_EQ(fin.code, 1) << fin.ecrans;
    EXPECT_NE(fin.erreur.find("Impossible de prendre l'identité"), std::string::npos)
        << fin.erreur;
    EXPECT_EQ(fin.sortie, "") << "the run went on to the interface choice";
    EXPECT_EQ(lire(donnee("client.txt")), CLIENTS);
    EXPECT_FALSE(fs::exists(donnee("client.txt.bak")));
}

INSTANTIATE_TEST_SUITE_P(, IdentiteImpossible, ::testing::Values("Refusee", "SansEntreeGroupeZero"),
                         [](const auto& essai) { return std::string(essai.param); });

}  // namespace
}  // namespace boutique::securite
