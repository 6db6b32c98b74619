// Saves that meet a fault another user (or the system) can cause: a re-read that fails, a
// lock held elsewhere, a FIFO or a device for a data file, temporaries planted in advance,
// a failed step while keeping the backup. None may hang, lose records or the backup.
#include "outils.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <ostream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace boutique::securite {
namespace {

// The program under strace -f, input from a file, the trace written to trace.
Fin sous_strace(const fs::path& dossier, const fs::path& entree, const fs::path& trace,
                std::vector<std::string> options) {
    std::vector<std::string> devant{trouver_programme("strace"), "-f", "-qq", "-o",
                                    trace.string()};
    devant.insert(devant.end(), options.begin(), options.end());
    Course course({dossier, ROOT, devant, entree});
    return course.terminer();
}

std::size_t occurrences(std::string_view texte, std::string_view motif) {
    std::size_t n = 0;
    for (std::size_t i = texte.find(motif); i != std::string_view::npos;
         i = texte.find(motif, i + 1))
        ++n;
    return n;
}

// From a trace made with -y: the call (read or pread64) and its rank among the calls of
// that name of the first read of client.txt after its second opening, the save's re-read.
// Empty name when not found.
std::pair<std::string, int> relecture_dans(const std::string& trace) {
    std::istringstream lignes(trace);
    std::string ligne;
    int ouvertures = 0;
    std::map<std::string, int> rangs;
    while (std::getline(lignes, ligne)) {
        std::size_t debut = ligne.find_first_not_of("0123456789 ");
        if (debut == std::string::npos)
            continue;
        std::string appel = ligne.substr(debut);
        std::string nom = appel.substr(0, appel.find('('));
        if (nom == "openat") {
            if (appel.ends_with("/donnee/client.txt>"))
                ++ouvertures;
            continue;
        }
        if (nom != "read" && nom != "pread64")
            continue;
        int rang = ++rangs[nom];
        std::string premier = appel.substr(0, appel.find(','));
        if (ouvertures >= 2 && premier.ends_with("/donnee/client.txt>"))
            return {nom, rang};
    }
    return {"", 0};
}

enum class Panne : std::uint8_t {
    ErreurDeLecture,  // the re-read's first read fails with EIO (strace)
    Illisible,        // the owner takes away the read permission after the load
};

struct CasRelecture {
    const char* nom;
    Panne panne;
    const char* message;  // the customers' saver failure on standard error
};

void PrintTo(const CasRelecture& cas, std::ostream* os) { *os << cas.nom; }

class RelectureEnEchec : public Securite, public ::testing::WithParamInterface<CasRelecture> {};

// A save that cannot read the file again writes nothing: the records no load took, the
// file and its backup stay as they were, and no success is claimed.
TEST_P(RelectureEnEchec, RienNEstEcrit) {
    const CasRelecture& cas = GetParam();
    const std::string clients = std::string(CLIENTS) + "illisible\n104 1.00 0\n";
    auto etat_initial = [&] {
        fs::remove_all(donnee());
        preparer_boutique(0770);
        ecrire(donnee("client.txt"), clients);
        ecrire(donnee("client.txt.bak"), "ancienne copie\n");
        attribuer(donnee("client.txt.bak"), BOUTIQUE, BOUTIQUE, 0660);
    };
    etat_initial();
    const std::string entree = std::string(RESPONSABLE_AU_MENU) + std::string(RESPONSABLE_QUITTE);

    Fin fin;
    if (cas.panne == Panne::ErreurDeLecture) {
        if (trouver_programme("strace").empty())
            GTEST_SKIP() << "strace missing";
        ecrire(bac_ / "entree", entree);
        // A first run finds which read is the re-read; the second starts afresh.
        fin = sous_strace(bac_.chemin(), bac_ / "entree", bac_ / "sonde",
                          {"-y", "-e", "trace=openat,read,pread64"});
        ASSERT_TRUE(fin.termine) << fin.ecrans;
        auto [appel, rang] = relecture_dans(lire(bac_ / "sonde"));
        ASSERT_FALSE(appel.empty()) << "no read of client.txt after its second opening";
        etat_initial();
        fin = sous_strace(bac_.chemin(), bac_ / "entree", bac_ / "trace",
                          {"-e", "trace=" + appel, "-e",
                           "inject=" + appel + ":error=EIO:when=" + std::to_string(rang)});
        EXPECT_NE(lire(bac_ / "trace").find("INJECTED"), std::string::npos) << "not injected";
    } else {
        // Run by the shop's account itself: root would read the file all the same.
        Course course({bac_.chemin(), COMPTE_BOUTIQUE, {}, {}});
        course.taper(RESPONSABLE_AU_MENU);
        ASSERT_TRUE(course.attendre_sortie(MENU)) << course.ecrans();
        // Writable still: only the read permission is gone.
        ASSERT_EQ(::chmod(donnee("client.txt").c_str(), 0200), 0);
        course.taper(RESPONSABLE_QUITTE);
        fin = course.terminer();
    }
    ASSERT_TRUE(fin.termine) << fin.ecrans;
    EXPECT_EQ(fin.code, 1) << fin.ecrans;
    EXPECT_NE(fin.erreur.find(cas.message), std::string::npos) << fin.ecrans;
    EXPECT_EQ(fin.sortie.find(SUCCES_CLIENTS), std::string::npos);
    EXPECT_NE(fin.sortie.find(SUCCES_ARTICLES), std::string::npos);
    EXPECT_EQ(lire(donnee("client.txt")), clients);
    EXPECT_EQ(lire(donnee("client.txt.bak")), "ancienne copie\n");
}

INSTANTIATE_TEST_SUITE_P(
    , RelectureEnEchec,
    ::testing::Values(
        CasRelecture{"ErreurDeLecture", Panne::ErreurDeLecture,
                     "fopen: Input/output error\nÉchec de l'enregistrement de donnee/client.txt "
                     "(Input/output error) : les modifications de cette session n'y sont pas "
                     "enregistrées.\n"},
        CasRelecture{"FichierDevenuIllisible", Panne::Illisible,
                     "fopen: Permission denied\nÉchec de l'enregistrement de donnee/client.txt "
                     "(Permission denied) : les modifications de cette session n'y sont pas "
                     "enregistrées.\n"}),
    [](const auto& essai) { return std::string(essai.param.nom); });

// Another process holds the folder's lock for 3 s: the save says it waits while it still
// waits, once, and completes once the lock is free.
TEST_F(Securite, AttenteDuVerrouAnnoncee) {
    preparer_boutique(0770);
    Course course({bac_.chemin(), ROOT, {}, {}});
    course.taper(std::string(CLIENT_AU_MENU) + std::string(CLIENT_ACHETE));
    ASSERT_TRUE(course.attendre_sortie(MENU)) << course.ecrans();
    const int dossier = ::open(donnee().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dossier, 0);
    ASSERT_EQ(::flock(dossier, LOCK_EX), 0);
    const auto debut = std::chrono::steady_clock::now();
    course.taper(CLIENT_QUITTE);

    const bool annonce = course.attendre_erreur("autre terminal", 2500ms);
    const bool attend = course.en_cours() && course.sortie().find(FIN) == std::string::npos;
    std::this_thread::sleep_until(debut + 3s);
    ::flock(dossier, LOCK_UN);
    ::close(dossier);
    Fin fin = course.terminer();

    EXPECT_TRUE(annonce) << "nothing said while the lock was held\n" << fin.ecrans;
    EXPECT_TRUE(attend) << "the save did not wait for the lock\n" << fin.ecrans;
    ASSERT_TRUE(fin.termine) << fin.ecrans;
    EXPECT_EQ(fin.code, 0);
    EXPECT_EQ(occurrences(fin.erreur, "autre terminal"), 1u) << fin.ecrans;
    EXPECT_TRUE(fin.sortie.ends_with(FIN)) << fin.ecrans;
    EXPECT_EQ(lire(donnee("client.txt.bak")), CLIENTS) << "the save did not complete";
}

enum class Sorte : std::uint8_t { Fifo, Zero };

struct CasSpecial {
    const char* nom;
    const char* fichier;
    Sorte sorte;
    bool apres_chargement;  // put in place once the manager is logged in
    const char* message;    // expected on standard error
};

void PrintTo(const CasSpecial& cas, std::ostream* os) { *os << cas.nom; }

class FichierSpecial : public Securite, public ::testing::WithParamInterface<CasSpecial> {};

// A FIFO would block the open for ever, a copy of /dev/zero the read: the run must end,
// say why, and leave the node as it was.
TEST_P(FichierSpecial, LaCourseSeTermine) {
    const CasSpecial& cas = GetParam();
    preparer_boutique(0770);
    const fs::path fichier = donnee(cas.fichier), provisoire = donnee(".special");
    auto poser = [&] {
        int r = cas.sorte == Sorte::Fifo
                    ? ::mkfifo(provisoire.c_str(), 0660)
                    : ::mknod(provisoire.c_str(), S_IFCHR | 0666, makedev(1, 5));
        ASSERT_EQ(r, 0) << std::strerror(errno);
        ASSERT_EQ(::lchown(provisoire.c_str(), BOUTIQUE, BOUTIQUE), 0);
        ASSERT_EQ(::rename(provisoire.c_str(), fichier.c_str()), 0);
    };
    if (!cas.apres_chargement)
        poser();
    Course course({bac_.chemin(), ROOT, {}, {}});
    course.taper(RESPONSABLE_AU_MENU);
    if (cas.apres_chargement) {
        ASSERT_TRUE(course.attendre_sortie(MENU)) << course.ecrans();
        poser();
    }
    course.taper(RESPONSABLE_QUITTE);
    // A hang is what this test is about: it must show as such, not as ctest's timeout.
    Fin fin = course.terminer(DELAI);

    ASSERT_TRUE(fin.termine) << "the run hung\n" << fin.ecrans;
    // The node is not replaced: that file's save did not happen.
    EXPECT_EQ(fin.code, 1);
    EXPECT_NE(fin.erreur.find(cas.message), std::string::npos) << fin.ecrans;
    EXPECT_TRUE(fin.sortie.ends_with(FIN));
    struct stat info {};
    ASSERT_EQ(::lstat(fichier.c_str(), &info), 0);
    EXPECT_TRUE(cas.sorte == Sorte::Fifo ? S_ISFIFO(info.st_mode) : S_ISCHR(info.st_mode))
        << fichier << " was replaced";
}

INSTANTIATE_TEST_SUITE_P(
    , FichierSpecial,
    ::testing::Values(
        CasSpecial{"ClientsFifo", "client.txt", Sorte::Fifo, false,
                   "n'est pas un fichier ordinaire"},
        CasSpecial{"ArticlesPeripherique", "articles.txt", Sorte::Zero, false,
                   "n'est pas un fichier ordinaire"},
        CasSpecial{"ClientsFifoApresChargement", "client.txt", Sorte::Fifo, true, "fopen: "},
        CasSpecial{"ArticlesPeripheriqueApresChargement", "articles.txt", Sorte::Zero, true,
                   "Problème ouverture ficher"}),
    [](const auto& essai) { return std::string(essai.param.nom); });

// 100 files named like the run's next temporaries, planted by another user once its pid
// is known: the save still succeeds.
TEST_F(Securite, TemporairesPlantesDAvance) {
    preparer_boutique(0777);
    Course course({bac_.chemin(), ROOT, {}, {}});
    course.taper(std::string(CLIENT_AU_MENU) + std::string(CLIENT_ACHETE));
    ASSERT_TRUE(course.attendre_sortie(MENU)) << course.ecrans();
    const pid_t pid = course.pid();
    const fs::path dossier = donnee();
    ASSERT_EQ(en_tant_que(ATTAQUANT_SEUL, [&] {
                  for (int essai = 0; essai < 100; ++essai) {
                      std::string nom = "client.txt.tmp-" + std::to_string(pid) + "-" +
                                        std::to_string(essai);
                      if (creer_fichier(dossier / nom, "piege\n", 0644) != 0)
                          return 1;
                  }
                  return 0;
              }),
              0);
    course.taper(CLIENT_QUITTE);
    Fin fin = course.terminer();
    ASSERT_TRUE(fin.termine) << fin.ecrans;
    EXPECT_EQ(fin.erreur.find("fopen"), std::string::npos) << fin.ecrans;
    EXPECT_NE(lire(donnee("client.txt")), CLIENTS) << "the file was not replaced";
    EXPECT_EQ(lire(donnee("client.txt.bak")), CLIENTS);
}

// The step that keeps the backup fails (strace): the previous backup is still there. The
// link is made only where the file system cannot exchange: every exchange is refused then.
struct CasEtape {
    const char* nom;
    const char* appels;  // the calls failed, the first of them with EXDEV
    bool sans_echange;
};

void PrintTo(const CasEtape& cas, std::ostream* os) { *os << cas.nom; }

class EtapeDeSauvegarde : public Securite, public ::testing::WithParamInterface<CasEtape> {};

TEST_P(EtapeDeSauvegarde, AncienneSauvegardeGardee) {
    if (trouver_programme("strace").empty())
        GTEST_SKIP() << "strace missing";
    preparer_boutique(0770);
    ecrire(donnee("client.txt.bak"), "ancienne copie\n");
    attribuer(donnee("client.txt.bak"), BOUTIQUE, BOUTIQUE, 0660);
    ecrire(bac_ / "entree", std::string(CLIENT_AU_MENU) + std::string(CLIENT_ACHETE) +
                                std::string(CLIENT_QUITTE));
    const CasEtape& cas = GetParam();
    const std::string appels = cas.appels;
    std::vector<std::string> options{"-e", "trace=" + appels, "-e",
                                     "inject=" + appels + ":error=EXDEV:when=1"};
    if (cas.sans_echange) {
        options[1] += ",renameat2";
        options.insert(options.end(), {"-e", "inject=renameat2:error=EINVAL"});
    }
    Fin fin = sous_strace(bac_.chemin(), bac_ / "entree", bac_ / "trace", options);
    ASSERT_TRUE(fin.termine) << fin.ecrans;
    EXPECT_NE(lire(bac_ / "trace").find("EXDEV (Invalid cross-device link) (INJECTED)"),
              std::string::npos)
        << "no " << appels << " call was failed\n" << lire(bac_ / "trace");
    EXPECT_EQ(lire(donnee("client.txt.bak")), "ancienne copie\n") << fin.ecrans;
    EXPECT_EQ(lire(donnee("client.txt")), CLIENTS);
}

INSTANTIATE_TEST_SUITE_P(, EtapeDeSauvegarde,
                         ::testing::Values(CasEtape{"Lien", "link,linkat", true},
                                           CasEtape{"Renommage", "rename,renameat,renameat2",
                                                    false}),
                         [](const auto& essai) { return std::string(essai.param.nom); });

}  // namespace
}  // namespace boutique::securite
