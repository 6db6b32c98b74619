// Owners, groups and permission bits as the shop's layout has them: the folder's owner
// told apart from its group, the files a run creates and replaces, and the temporaries of
// another user's living process.
#include "outils.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace boutique::securite {
namespace {

// An article put in the cart: the customer's pot changes, so the save has to write.
constexpr std::string_view ACHAT = "3\n1007\n1\n";
const Identite CAISSIER{ATTAQUANT, ATTAQUANT, {PERSONNEL}};
const Identite RESPONSABLE{BOUTIQUE, BOUTIQUE, {PERSONNEL}};

struct stat etat_de(const fs::path& chemin) {
    struct stat info {};
    EXPECT_EQ(::lstat(chemin.c_str(), &info), 0) << chemin << ": " << std::strerror(errno);
    return info;
}

struct CasMotDePasse {
    const char* nom;
    bool par_root;    // root's run, else the manager's own
    uid_t uid;        // owner and group of mdp.txt
    gid_t gid;
    bool accepte;
};

void PrintTo(const CasMotDePasse& cas, std::ostream* os) { *os << cas.nom; }

class ProprietaireDuMotDePasse : public Securite,
                                 public ::testing::WithParamInterface<CasMotDePasse> {};

// The manual's layout, responsable:magasin: donnee/ and mdp.txt are the manager's with the
// staff's group. A password file owned by a user whose number is the folder's group, in
// the group whose number is the folder's owner, is someone else's file.
TEST_P(ProprietaireDuMotDePasse, SeulLeProprietaireCompte) {
    const CasMotDePasse& cas = GetParam();
    preparer_boutique(02770, PERSONNEL);
    // Readable by all, written by its owner alone: only its owner decides.
    attribuer(donnee("mdp.txt"), cas.uid, cas.gid, 0644);

    Fin fin = lancer("1\nmdp\n", cas.par_root ? ROOT : RESPONSABLE);
    ASSERT_TRUE(fin.termine) << fin.ecrans;
    const bool admis = fin.sortie.find("bienvenue patron") != std::string::npos;
    EXPECT_EQ(admis, cas.accepte) << fin.ecrans;
    const std::string refus = "donnee/mdp.txt appartient à l'utilisateur " +
                              std::to_string(cas.uid) + " et non au propriétaire de donnee " +
                              "(utilisateur " + std::to_string(BOUTIQUE) +
                              ") : il n'est pas utilisé.\n";
    if (cas.accepte) {
        EXPECT_EQ(fin.erreur.find("non au propriétaire"), std::string::npos) << fin.erreur;
    } else {
        EXPECT_NE(fin.erreur.find(refus), std::string::npos) << fin.erreur;
        EXPECT_NE(fin.sortie.find("Problème ouverture fichier"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    , ProprietaireDuMotDePasse,
    ::testing::Values(
        CasMotDePasse{"RootProprietaireEtGroupe", true, BOUTIQUE, PERSONNEL, true},
        CasMotDePasse{"RootProprietaireEtGroupeInverses", true, PERSONNEL, BOUTIQUE, false},
        CasMotDePasse{"ResponsableProprietaireEtGroupe", false, BOUTIQUE, PERSONNEL, true},
        CasMotDePasse{"ResponsableProprietaireEtGroupeInverses", false, PERSONNEL, BOUTIQUE,
                      false}),
    [](const auto& essai) { return std::string(essai.param.nom); });

struct CasMasque {
    const char* nom;
    const char* masque;  // as the shell's umask takes it
    mode_t attendu;
};

void PrintTo(const CasMasque& cas, std::ostream* os) { *os << cas.nom; }

class MasqueDuGroupe : public Securite, public ::testing::WithParamInterface<CasMasque> {};

// A data file the run creates is shared with the folder's group as the caller's umask
// says: the tests' usual 022 would hide a mode that ignores it.
TEST_P(MasqueDuGroupe, FichierCreeSelonLeMasque) {
    const CasMasque& cas = GetParam();
    preparer_boutique(0770);
    fs::remove(donnee("client.txt"));
    const std::string script = std::string("umask ") + cas.masque + " && exec \"$0\"";
    Course course({bac_.chemin(), COMPTE_BOUTIQUE, {"/bin/sh", "-c", script}, {}});
    course.taper("1\nmdp\n8\n106\n12\n");
    Fin fin = course.terminer();
    ASSERT_TRUE(fin.termine) << fin.ecrans;
    ASSERT_NE(fin.sortie.find(SUCCES_CLIENTS), std::string::npos) << fin.ecrans;
    ASSERT_EQ(lire(donnee("client.txt")), "106 0.00 0\n");
    const mode_t mode = etat_de(donnee("client.txt")).st_mode & 07777;
    EXPECT_EQ(mode, cas.attendu) << "mode " << std::oct << mode;
}

INSTANTIATE_TEST_SUITE_P(, MasqueDuGroupe,
                         ::testing::Values(CasMasque{"Masque002", "002", 0664},
                                           CasMasque{"Masque007", "007", 0660}),
                         [](const auto& essai) { return std::string(essai.param.nom); });

// A cashier of the staff group saves the manager's file in a folder without the set-group
// bit: the cashier cannot give the new file to the manager, but it stays the group's.
TEST_F(Securite, SauvegardeDUnMembreGardeLeGroupe) {
    preparer_boutique(0770, PERSONNEL);
    const ino_t ancien = etat_de(donnee("client.txt")).st_ino;

    Fin fin = lancer(std::string(CLIENT_AU_MENU) + std::string(ACHAT) + std::string(CLIENT_QUITTE),
                     CAISSIER);
    ASSERT_TRUE(fin.termine) << fin.ecrans;
    EXPECT_EQ(fin.erreur, "");
    const struct stat nouveau = etat_de(donnee("client.txt"));
    ASSERT_NE(nouveau.st_ino, ancien) << "the file was not replaced\n" << fin.ecrans;
    ASSERT_NE(lire(donnee("client.txt")), CLIENTS);
    EXPECT_EQ(nouveau.st_uid, ATTAQUANT);
    EXPECT_EQ(nouveau.st_gid, PERSONNEL) << "the new file left the staff's group";
    EXPECT_EQ(nouveau.st_mode & 07777, 0660u) << "mode " << std::oct << (nouveau.st_mode & 07777);
}

// A process id that no process holds any more: a child that has ended and been reaped.
pid_t pid_disparu() {
    pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// The shop's run cannot signal the cashier's process, which is alive: a private folder
// named after it (the shop's own, its run's process id since given to the cashier's
// process) is in use and survives the sweep, while that of a process that is gone does
// not. Plain files of the cashier's named like temporaries are never a save's: they stay
// whoever's the process.
TEST_F(Securite, TemporaireDUnProcessusVivantDUnAutre) {
    preparer_boutique(02770, PERSONNEL);
    const fs::path fichier_pid = bac_ / "pid";
    ecrire(fichier_pid, "");
    ::chmod(fichier_pid.c_str(), 0666);
    Processus vivant(CAISSIER, [&](int pret) {
        const std::string moi = std::to_string(::getpid());
        const int fd = ::open(fichier_pid.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0 || ::write(fd, moi.data(), moi.size()) != static_cast<ssize_t>(moi.size()))
            return 1;
        ::close(fd);
        [[maybe_unused]] auto n = ::write(pret, "x", 1);
        ::pause();
        return 0;
    });
    ASSERT_TRUE(vivant.attendre_pret());
    const std::string pid = lire(fichier_pid);
    const std::string mort = std::to_string(pid_disparu());
    auto planter = [&](const std::string& processus) {
        const std::string fichier = "client.txt.tmp-" + processus + "-0123456789abcdef";
        const std::string sauvegarde = "client.txt.bak.tmp-" + processus + "-00000000ffffffff";
        const std::string prive = "client.txt.tmp-" + processus + "-fedcba9876543210";
        for (const std::string& nom : {fichier, sauvegarde}) {
            ecrire(donnee(nom.c_str()), "en cours\n");
            attribuer(donnee(nom.c_str()), ATTAQUANT, PERSONNEL, 0600);
        }
        fs::create_directory(donnee(prive.c_str()));
        const fs::path nouveau = donnee(prive.c_str()) / "nouveau";
        ecrire(nouveau, "en cours\n");
        attribuer(nouveau, BOUTIQUE, PERSONNEL, 0600);
        attribuer(donnee(prive.c_str()), BOUTIQUE, PERSONNEL, 0700);
        return std::vector<fs::path>{donnee(fichier.c_str()), donnee(sauvegarde.c_str()),
                                     nouveau};
    };
    std::vector<fs::path> gardes = planter(pid), balayes = planter(mort);
    gardes.insert(gardes.end(), balayes.begin(), balayes.end() - 1);
    balayes.erase(balayes.begin(), balayes.end() - 1);

    Fin fin = lancer(std::string(CLIENT_AU_MENU) + std::string(ACHAT) + std::string(CLIENT_QUITTE),
                     RESPONSABLE);
    ASSERT_TRUE(fin.termine) << fin.ecrans;
    EXPECT_EQ(fin.erreur, "");
    ASSERT_NE(lire(donnee("client.txt")), CLIENTS) << "no save\n" << fin.ecrans;
    for (const fs::path& chemin : gardes)
        EXPECT_EQ(lire(chemin), "en cours\n") << chemin << " was swept";
    for (const fs::path& chemin : balayes)
        EXPECT_FALSE(fs::exists(chemin.parent_path() == donnee() ? chemin : chemin.parent_path()))
            << chemin << " was not swept";
}

}  // namespace
}  // namespace boutique::securite
