// The narrow windows of a load and a save, hit on purpose: the program runs under strace,
// whose trace the test reads as it comes. strace writes a call's line when the call
// returns and only then lets a delay_exit hold the program, so a test that sees the line
// of a given call on a given name acts inside the window that follows it. A lock held by
// the test opens the window between a save's path walk and its re-read.
#include "outils.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <ostream>
#include <poll.h>
#include <set>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace boutique::securite {
namespace {

constexpr std::string_view ACHAT = "3\n1007\n1\n";
constexpr std::string_view APRES_ACHAT = "Charge restante";
constexpr std::string_view ATTENTE = "autre terminal";

// The program under strace -f -y, its trace read line by line into memory by a thread
// as strace writes it into a FIFO.
class Traceur {
public:
    Traceur(const fs::path& bac, const Identite& qui, const std::vector<std::string>& options,
            const fs::path& entree = {})
        : fifo_(bac / ("trace-" + std::to_string(++numero_))) {
        // strace runs as the run's user: that user writes the trace.
        if (::mkfifo(fifo_.c_str(), 0600) != 0 || ::chown(fifo_.c_str(), qui.uid, qui.gid) != 0) {
            ADD_FAILURE() << "mkfifo: " << std::strerror(errno);
            return;
        }
        lecture_ = ::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        // Ours until strace opens its own: the reader never sees an end before that.
        ecriture_ = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        std::vector<std::string> devant{trouver_programme("strace"), "-f", "-qq", "-y", "-o",
                                        fifo_.string()};
        devant.insert(devant.end(), options.begin(), options.end());
        lecteur_ = std::thread([this] { lire(); });
        course_.emplace(Course::Options{bac, qui, devant, entree});
    }

    ~Traceur() {
        course_.reset();
        fermer_ecriture();
        arret_ = true;
        if (lecteur_.joinable())
            lecteur_.join();
        if (lecture_ >= 0)
            ::close(lecture_);
    }

    Traceur(const Traceur&) = delete;
    Traceur& operator=(const Traceur&) = delete;

    Course& course() { return *course_; }

    // The number of lines strace has written so far, every one of them read.
    std::size_t repere() {
        for (;;) {
            {
                std::lock_guard verrou(mutex_);
                int en_attente = 0;
                if (::ioctl(lecture_, FIONREAD, &en_attente) != 0 || en_attente == 0)
                    return lignes_.size();
            }
            std::this_thread::sleep_for(2ms);
        }
    }

    // The index of the first line from depuis on for which accepte holds, waiting for it
    // delai at most; nullopt when none came.
    template <class Accepte>
    std::optional<std::size_t> attendre(std::size_t depuis, Accepte accepte,
                                        std::chrono::milliseconds delai = DELAI) {
        std::unique_lock verrou(mutex_);
        const auto limite = std::chrono::steady_clock::now() + delai;
        for (std::size_t i = depuis;;) {
            for (; i < lignes_.size(); ++i)
                if (accepte(lignes_[i]))
                    return i;
            if (fini_ || std::chrono::steady_clock::now() >= limite)
                return std::nullopt;
            cv_.wait_until(verrou, limite);
        }
    }

    // Ends the run (Course::terminer), then the trace.
    Fin terminer() {
        Fin fin = course_->terminer();
        fermer_ecriture();
        return fin;
    }

    // Line i, empty when not read yet.
    std::string ligne(std::size_t i) {
        std::lock_guard verrou(mutex_);
        return i < lignes_.size() ? lignes_[i] : std::string();
    }

    // Every line, once the run is over.
    std::vector<std::string> lignes() {
        for (int i = 0; i < 500 && !fini(); ++i)
            std::this_thread::sleep_for(10ms);
        std::lock_guard verrou(mutex_);
        return lignes_;
    }

private:
    bool fini() {
        std::lock_guard verrou(mutex_);
        return fini_;
    }

    void fermer_ecriture() {
        if (ecriture_ >= 0)
            ::close(ecriture_);
        ecriture_ = -1;
    }

    // Reads under the lock, so that what the FIFO no longer holds is in lignes_.
    void lire() {
        std::string reste;
        while (!arret_) {
            pollfd p{lecture_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            std::lock_guard verrou(mutex_);
            char bloc[65536];
            ssize_t n = ::read(lecture_, bloc, sizeof bloc);
            if (n < 0 && errno == EAGAIN)
                continue;
            if (n <= 0) {
                fini_ = true;
                cv_.notify_all();
                return;
            }
            reste.append(bloc, static_cast<std::size_t>(n));
            for (std::size_t fin; (fin = reste.find('\n')) != std::string::npos;) {
                lignes_.push_back(reste.substr(0, fin));
                reste.erase(0, fin + 1);
            }
            cv_.notify_all();
        }
    }

    static inline int numero_ = 0;
    fs::path fifo_;
    int lecture_ = -1, ecriture_ = -1;
    std::thread lecteur_;
    std::atomic<bool> arret_ = false;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::string> lignes_;
    bool fini_ = false;
    std::optional<Course> course_;
};

// A line of the trace for the call appel on the name nom (given as a string argument).
auto appel_sur(std::string appel, std::string nom) {
    return [appel = appel + "(", nom = "\"" + nom + "\""](const std::string& ligne) {
        const std::size_t debut = ligne.find_first_not_of("0123456789 ");
        return debut != std::string::npos && ligne.compare(debut, appel.size(), appel) == 0 &&
               ligne.find(nom) != std::string::npos;
    };
}

// The folder's lock, as another run's save holds it.
class VerrouTenu {
public:
    explicit VerrouTenu(const fs::path& dossier)
        : fd_(::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        EXPECT_GE(fd_, 0) << dossier;
        EXPECT_EQ(::flock(fd_, LOCK_EX), 0);
    }
    ~VerrouTenu() { liberer(); }
    VerrouTenu(const VerrouTenu&) = delete;
    VerrouTenu& operator=(const VerrouTenu&) = delete;
    void liberer() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// The names in a folder, sorted.
std::set<std::string> noms_dans(const fs::path& dossier) {
    std::set<std::string> noms;
    for (const auto& e : fs::directory_iterator(dossier))
        noms.insert(e.path().filename().string());
    return noms;
}

const std::set<std::string> NOMS_APRES_SAUVEGARDE{"articles.txt", "client.txt", "client.txt.bak",
                                                  "mdp.txt"};

class Fenetre : public Securite {
protected:
    void SetUp() override {
        Securite::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (trouver_programme("strace").empty())
            GTEST_SKIP() << "strace missing";
    }
    std::string achat_complet() const {
        return std::string(CLIENT_AU_MENU) + std::string(ACHAT) + std::string(CLIENT_QUITTE);
    }
};

struct CasAttente {
    const char* nom;
    std::chrono::milliseconds maintien;  // how long the other run holds the lock
    bool annonce;                        // whether the save says that it waits
};

void PrintTo(const CasAttente& cas, std::ostream* os) { *os << cas.nom; }

class AttenteDuVerrou : public Securite, public ::testing::WithParamInterface<CasAttente> {};

// Another save holding the folder's lock a moment delays this one without a word; only
// one that lasts about a second is worth a line, and not before.
TEST_P(AttenteDuVerrou, AnnonceeSeulementApresUneSeconde) {
    const CasAttente& cas = GetParam();
    preparer_boutique(0770);
    Course course({bac_.chemin(), ROOT, {}, {}});
    course.taper(std::string(CLIENT_AU_MENU) + std::string(ACHAT));
    ASSERT_TRUE(course.attendre_sortie(APRES_ACHAT)) << course.ecrans();
    ASSERT_TRUE(course.attendre_sortie(MENU)) << course.ecrans();
    VerrouTenu verrou(donnee());
    const auto debut = std::chrono::steady_clock::now();
    course.taper(CLIENT_QUITTE);

    if (cas.annonce) {
        EXPECT_FALSE(course.attendre_erreur(ATTENTE, 900ms)) << "said before a second";
        EXPECT_TRUE(course.attendre_erreur(ATTENTE, 1600ms)) << "never said";
    } else {
        EXPECT_FALSE(course.attendre_sortie(FIN, cas.maintien - 100ms))
            << "the save did not wait for the lock";
    }
    EXPECT_TRUE(course.en_cours()) << "the save did not wait for the lock";
    std::this_thread::sleep_until(debut + cas.maintien);
    verrou.liberer();
    Fin fin = course.terminer();
    ASSERT_TRUE(fin.termine) << fin.ecrans;
    EXPECT_EQ(fin.erreur.find(ATTENTE) != std::string::npos, cas.annonce) << fin.ecrans;
    EXPECT_TRUE(fin.sortie.ends_with(FIN)) << fin.ecrans;
    EXPECT_EQ(lire(donnee("client.txt")), CLIENTS_APRES_ACHAT) << fin.ecrans;
}

INSTANTIATE_TEST_SUITE_P(
    , AttenteDuVerrou,
    ::testing::Values(CasAttente{"TresCourte", 300ms, false}, CasAttente{"Longue", 2000ms, true}),
    [](const auto& essai) { return std::string(essai.param.nom); });

// The folder's sync after the rename fails (and that one only, not the file's): the new
// file is in place, so the save is not reported lost, but the run says the disk did not
// confirm it and ends with status 1.
TEST_F(Fenetre, SynchronisationDuDossierEnEchec) {
    preparer_boutique(0770);
    const std::string dossier = fs::canonical(donnee()).string();
    ecrire(bac_ / "entree", std::string(RESPONSABLE_AU_MENU) + "8\n106\n" +
                                std::string(RESPONSABLE_QUITTE));
    Traceur traceur(bac_.chemin(), ROOT,
                    {"-P", dossier, "-e", "trace=fsync,fdatasync", "-e",
                     "inject=fsync,fdatasync:error=EIO"},
                    bac_ / "entree");
    Fin fin = traceur.terminer();
    ASSERT_TRUE(fin.termine) << fin.ecrans;
    int injectes = 0;
    for (const std::string& ligne : traceur.lignes()) {
        if (ligne.find("INJECTED") == std::string::npos)
            continue;
        ++injectes;
        EXPECT_NE(ligne.find("<" + dossier + ">)"), std::string::npos)
            << "not the folder: " << ligne;
    }
    ASSERT_GT(injectes, 0) << "the folder was never synced";
    // The catalogue is unchanged: its save writes nothing, so syncs nothing.
    EXPECT_EQ(fin.erreur,
              "donnee/client.txt est enregistré, mais son écriture sur le disque n'a pas pu "
              "être confirmée (Input/output error).\n")
        << fin.ecrans;
    EXPECT_NE(fin.sortie.find(SUCCES_CLIENTS), std::string::npos) << fin.ecrans;
    EXPECT_EQ(fin.code, 1) << fin.ecrans;
}

class SansLienPhysique : public Fenetre, public ::testing::WithParamInterface<const char*> {};

// A file system without hard links (nor the exchange, which would keep the backup without
// one): the backup is made by a copy, with the file's owner and bits, and the save
// completes, leaving nothing behind.
TEST_P(SansLienPhysique, SauvegardeParCopie) {
    preparer_boutique(0770);
    ecrire(bac_ / "entree", achat_complet());
    const std::string erreur = GetParam();
    Traceur traceur(bac_.chemin(), ROOT,
                    {"-e", "trace=link,linkat,renameat2", "-e", "inject=renameat2:error=EINVAL",
                     "-e", "inject=link,linkat:error=" + erreur},
                    bac_ / "entree");
    Fin fin = traceur.terminer();
    ASSERT_TRUE(fin.termine) << fin.ecrans;
    bool injecte = false;
    for (const std::string& ligne : traceur.lignes())
        injecte = injecte || ((ligne.find("link(") != std::string::npos ||
                               ligne.find("linkat(") != std::string::npos) &&
                              ligne.find("INJECTED") != std::string::npos);
    EXPECT_TRUE(injecte) << "no link was tried";
    EXPECT_EQ(fin.erreur, "");
    EXPECT_EQ(lire(donnee("client.txt")), CLIENTS_APRES_ACHAT);
    EXPECT_EQ(lire(donnee("client.txt.bak")), CLIENTS);
    struct stat copie {};
    ASSERT_EQ(::lstat(donnee("client.txt.bak").c_str(), &copie), 0);
    EXPECT_EQ(copie.st_uid, BOUTIQUE);
    EXPECT_EQ(copie.st_mode & 07777, 0660u) << std::oct << (copie.st_mode & 07777);
    EXPECT_EQ(noms_dans(donnee()), NOMS_APRES_SAUVEGARDE);
}

INSTANTIATE_TEST_SUITE_P(, SansLienPhysique, ::testing::Values("EOPNOTSUPP", "EPERM"),
                         [](const auto& essai) { return std::string(essai.param); });

// While the save waits for the lock, the shop's account puts in place of client.txt its
// own link to a file of its own in another folder: once the lock is free, the save sees
// the name changed, starts again from the path and writes through the link, merged with
// what the file there holds, the backup beside that file.
TEST_F(Securite, DevenuLienPendantLAttente) {
    preparer_boutique(0770);
    const fs::path ailleurs = donnee("ailleurs");
    const std::string leur = std::string(CLIENTS) + "107 2.00 0\n";
    Course course({bac_.chemin(), ROOT, {}, {}});
    course.taper(std::string(CLIENT_AU_MENU) + std::string(ACHAT));
    ASSERT_TRUE(course.attendre_sortie(APRES_ACHAT)) << course.ecrans();
    ASSERT_TRUE(course.attendre_sortie(MENU)) << course.ecrans();
    VerrouTenu verrou(donnee());
    course.taper(CLIENT_QUITTE);
    ASSERT_TRUE(course.attendre_erreur(ATTENTE, 2500ms)) << course.ecrans();
    ASSERT_EQ(en_tant_que(COMPTE_BOUTIQUE, [&] {
                  if (::mkdir(ailleurs.c_str(), 0770) != 0)
                      return 1;
                  if (creer_fichier(ailleurs / "client.txt", leur, 0660) != 0)
                      return 2;
                  return poser_lien("ailleurs/client.txt", donnee("client.txt")) == 0 ? 0 : 3;
              }),
              0);
    verrou.liberer();
    Fin fin = course.terminer();
    ASSERT_TRUE(fin.termine) << fin.ecrans;
    EXPECT_EQ(fin.erreur.find("fopen"), std::string::npos) << fin.ecrans;
    EXPECT_TRUE(fs::is_symlink(donnee("client.txt"))) << "the link was replaced";
    EXPECT_EQ(lire(ailleurs / "client.txt"), std::string(CLIENTS_APRES_ACHAT) + "107 2.00 0\n");
    EXPECT_EQ(lire(ailleurs / "client.txt.bak"), leur);
    EXPECT_FALSE(fs::exists(fs::symlink_status(donnee("client.txt.bak"))));
}

// Every sync held half a second after it returns: the window in which another hand acts.
const std::vector<std::string> SYNCS_RETENUES = {"-e", "trace=fsync,fdatasync", "-e",
                                                 "inject=fsync,fdatasync:delay_exit=500000"};

// Whether a line of the trace is a sync of something other than the folder itself.
auto synchronisation_hors_de(const std::string& dossier) {
    return [fin = "<" + dossier + ">)"](const std::string& ligne) {
        return (ligne.find(" fsync(") != std::string::npos ||
                ligne.find(" fdatasync(") != std::string::npos) &&
               ligne.find(fin) == std::string::npos;
    };
}

// Another hand removes client.txt once the save has written and synced its new content:
// the save sees the name changed before its rename, starts again and writes the whole
// table anew, leaving nothing behind.
TEST_F(Fenetre, SupprimePendantLEcriture) {
    preparer_boutique(0770);
    const std::string dossier = fs::canonical(donnee()).string();
    Traceur traceur(bac_.chemin(), ROOT, SYNCS_RETENUES);
    Course& course = traceur.course();
    course.taper(achat_complet());
    ASSERT_TRUE(traceur.attendre(0, synchronisation_hors_de(dossier)))
        << "the new content was never synced\n" << course.ecrans();
    ASSERT_EQ(::unlink(donnee("client.txt").c_str()), 0);
    Fin fin = traceur.terminer();
    ASSERT_TRUE(fin.termine) << fin.ecrans;
    EXPECT_EQ(fin.erreur, "");
    EXPECT_EQ(lire(donnee("client.txt")), CLIENTS_APRES_ACHAT);
    EXPECT_EQ(noms_dans(donnee()),
              (std::set<std::string>{"articles.txt", "client.txt", "mdp.txt"}));
}

// What another user puts in place of fichier inside a window: made beside it, given to
// that user and renamed over it. Done by the test itself, at once: a process started
// under that user could miss a window on a loaded machine.
enum class Remplacant : std::uint8_t { Fifo, Lien, Fichier };

void remplacer(const fs::path& fichier, Remplacant par, uid_t uid, const std::string& texte = {}) {
    const fs::path provisoire = fichier.parent_path() / ".remplacant";
    switch (par) {
    case Remplacant::Fifo:
        ASSERT_EQ(::mkfifo(provisoire.c_str(), 0666), 0) << std::strerror(errno);
        break;
    case Remplacant::Lien:
        ASSERT_EQ(::symlink(texte.c_str(), provisoire.c_str()), 0) << std::strerror(errno);
        break;
    case Remplacant::Fichier:
        ASSERT_EQ(creer_fichier(provisoire, texte, 0660), 0);
        break;
    }
    ASSERT_EQ(::lchown(provisoire.c_str(), uid, uid), 0) << std::strerror(errno);
    ASSERT_EQ(::rename(provisoire.c_str(), fichier.c_str()), 0) << std::strerror(errno);
}

// client.txt becomes a FIFO between the re-read's check of the name and its open: the open
// must not wait for a writer, and what it opened is refused with its line.
TEST_F(Fenetre, FifoJusteAvantLaRelecture) {
    preparer_boutique(0777);
    Traceur traceur(bac_.chemin(), ROOT,
                    {"-P", "client.txt", "-e", "trace=newfstatat,openat", "-e",
                     "inject=newfstatat:delay_exit=500000"});
    Course& course = traceur.course();
    course.taper(std::string(CLIENT_AU_MENU) + std::string(ACHAT));
    ASSERT_TRUE(course.attendre_sortie(APRES_ACHAT)) << course.ecrans();
    ASSERT_TRUE(course.attendre_sortie(MENU)) << course.ecrans();
    VerrouTenu verrou(donnee());
    course.taper(CLIENT_QUITTE);
    ASSERT_TRUE(course.attendre_erreur(ATTENTE, 2500ms)) << course.ecrans();
    // Past the path walk, waiting for the lock: the next look at the name is the re-read's.
    const std::size_t avant = traceur.repere();
    verrou.liberer();
    const auto controle = traceur.attendre(avant, appel_sur("newfstatat", "client.txt"));
    ASSERT_TRUE(controle) << course.ecrans();
    ASSERT_NE(traceur.ligne(*controle).find("S_IFREG"), std::string::npos)
        << traceur.ligne(*controle);
    ASSERT_NO_FATAL_FAILURE(remplacer(donnee("client.txt"), Remplacant::Fifo, ATTAQUANT));
    Fin fin = traceur.terminer();

    ASSERT_TRUE(fin.termine) << "the run hung on the FIFO\n" << fin.ecrans;
    EXPECT_TRUE(traceur.attendre(*controle + 1, appel_sur("openat", "client.txt"), 0ms))
        << "the re-read did not open the name after its check";
    EXPECT_NE(fin.erreur.find("donnee/client.txt n'est pas un fichier ordinaire : il n'est pas "
                              "utilisé.\n"),
              std::string::npos)
        << fin.ecrans;
    struct stat info {};
    ASSERT_EQ(::lstat(donnee("client.txt").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the FIFO was replaced";
}

enum class Echange : std::uint8_t { DossierEnLien, FichierEnLien, FichierEnFifo };

struct CasChargement {
    const char* nom;
    Echange echange;
    const char* controle;             // the name whose check is followed by the swap
    std::vector<const char*> refus;   // one of these on standard error
};

void PrintTo(const CasChargement& cas, std::ostream* os) { *os << cas.nom; }

class EchangeAuChargement : public Fenetre, public ::testing::WithParamInterface<CasChargement> {};

// The customer's run loads the catalogue; between the check of a name on the path and its
// open, another user's link to root's folder (or a FIFO) takes that name's place. The load
// refuses it with a line and reads nothing through the link.
TEST_P(EchangeAuChargement, RienNEstLuParLeLien) {
    const CasChargement& cas = GetParam();
    preparer_boutique(0777);
    ecrire(racine("articles.txt"), "\t 999\t  1.00\t 1.00\t 1.00\n");
    ecrire(racine("client.txt"), CLIENTS);
    ecrire(racine("mdp.txt"), "mdp 0");
    for (const char* nom : {"articles.txt", "client.txt", "mdp.txt"})
        ::chmod(racine(nom).c_str(), 0644);
    // Appended rather than prefixed: g++ 12 at -O2 warns falsely on "<" + string.
    std::string chez_root = "<";
    chez_root += fs::canonical(racine()).string();
    ecrire(bac_ / "entree", std::string(CLIENT_AU_MENU) + "2\n");
    const auto controle = appel_sur("newfstatat", cas.controle);
    const auto ouverture = appel_sur("openat", cas.controle);

    // A first run finds which check of the name comes right before its first open.
    std::size_t rang = 0;
    {
        Traceur sonde(bac_.chemin(), COMPTE_BOUTIQUE,
                      {"-P", cas.controle, "-e", "trace=newfstatat,openat"}, bac_ / "entree");
        ASSERT_TRUE(sonde.terminer().termine);
        for (const std::string& ligne : sonde.lignes()) {
            if (ouverture(ligne))
                break;
            rang += controle(ligne) ? 1 : 0;
        }
        ASSERT_GT(rang, 0u) << "no check before the open";
    }
    Traceur traceur(bac_.chemin(), COMPTE_BOUTIQUE,
                    {"-P", cas.controle, "-e", "trace=newfstatat,openat", "-e",
                     "inject=newfstatat:delay_exit=500000"},
                    bac_ / "entree");
    std::size_t ligne = 0;
    for (std::size_t vus = 0; vus < rang; ++vus, ++ligne) {
        auto trouvee = traceur.attendre(ligne, controle);
        ASSERT_TRUE(trouvee) << traceur.course().ecrans();
        ligne = *trouvee;
    }
    switch (cas.echange) {
    case Echange::DossierEnLien: {
        const fs::path lien = bac_ / "lien";
        ASSERT_EQ(::symlink(racine().c_str(), lien.c_str()), 0);
        ASSERT_EQ(::lchown(lien.c_str(), ATTAQUANT, ATTAQUANT), 0);
        ASSERT_EQ(::renameat2(AT_FDCWD, lien.c_str(), AT_FDCWD, donnee().c_str(),
                              RENAME_EXCHANGE),
                  0)
            << std::strerror(errno);
        break;
    }
    case Echange::FichierEnLien:
        ASSERT_NO_FATAL_FAILURE(remplacer(donnee("articles.txt"), Remplacant::Lien, ATTAQUANT,
                                          racine("articles.txt")));
        break;
    case Echange::FichierEnFifo:
        ASSERT_NO_FATAL_FAILURE(remplacer(donnee("articles.txt"), Remplacant::Fifo, ATTAQUANT));
        break;
    }
    Fin fin = traceur.terminer();

    ASSERT_TRUE(fin.termine) << "the run hung\n" << fin.ecrans;
    bool refuse = false;
    for (const char* texte : cas.refus)
        refuse = refuse || fin.erreur.find(texte) != std::string::npos;
    EXPECT_TRUE(refuse) << fin.ecrans;
    EXPECT_EQ(fin.sortie.find("999"), std::string::npos) << "root's catalogue was shown";
    for (const std::string& l : traceur.lignes())
        EXPECT_EQ(l.find(chez_root), std::string::npos) << "opened through the link: " << l;
}

INSTANTIATE_TEST_SUITE_P(
    , EchangeAuChargement,
    ::testing::Values(
        CasChargement{"DossierEnLien", Echange::DossierEnLien, "donnee",
                      {"fopen: ", "Lien symbolique refusé"}},
        CasChargement{"FichierEnLien", Echange::FichierEnLien, "articles.txt",
                      {"fopen: ", "Lien symbolique refusé"}},
        CasChargement{"FichierEnFifo", Echange::FichierEnFifo, "articles.txt",
                      {"donnee/articles.txt n'est pas un fichier ordinaire"}}),
    [](const auto& essai) { return std::string(essai.param.nom); });

// The random part every name of the save gets, forced through getrandom: 0x0123456789abcdef,
// whose first hexadecimal digit is a zero.
constexpr const char* ALEATOIRE_FORCE = "inject=getrandom:poke_exit=@arg1=efcdab8967452301";
constexpr std::string_view CHIFFRES_FORCES = "0123456789abcdef";

// Whether this strace can write into the program's memory (poke_exit, strace 5.16 on).
bool strace_ecrit_en_memoire() {
    const std::string commande = trouver_programme("strace") +
                                 " -qq -o /dev/null -e trace=getrandom -e "
                                 "inject=getrandom:poke_exit=@arg1=00 /bin/true 2>/dev/null";
    return std::system(commande.c_str()) == 0;
}

// The process id strace puts in front of a line of its trace.
std::string processus_de(const std::string& ligne) {
    return ligne.substr(0, ligne.find_first_not_of("0123456789"));
}

// A save killed once its new content is written leaves its temporary behind, named with
// all 16 digits of the random part, leading zero included, so that the next save, which
// sees its process gone, sweeps it away.
TEST_F(Fenetre, TemporaireDUneSauvegardeTueeBalaye) {
    if (!strace_ecrit_en_memoire())
        GTEST_SKIP() << "this strace cannot force the random part (poke_exit)";
    preparer_boutique(0770);
    const std::string dossier = fs::canonical(donnee()).string();
    {
        Traceur traceur(bac_.chemin(), ROOT,
                        {"-e", "trace=getrandom,fsync,fdatasync", "-e", ALEATOIRE_FORCE, "-e",
                         "inject=fsync,fdatasync:delay_exit=1000000"});
        traceur.course().taper(achat_complet());
        const auto sync = traceur.attendre(0, synchronisation_hors_de(dossier));
        ASSERT_TRUE(sync) << traceur.course().ecrans();
        const std::string pid = processus_de(traceur.ligne(*sync));
        ASSERT_EQ(::kill(std::stoi(pid), SIGKILL), 0);
        traceur.terminer();
        std::set<std::string> restes = noms_dans(donnee());
        for (const char* nom : {"articles.txt", "client.txt", "mdp.txt"})
            EXPECT_EQ(restes.erase(nom), 1u) << nom;
        EXPECT_EQ(restes, std::set<std::string>{"client.txt.tmp-" + pid + "-" +
                                                std::string(CHIFFRES_FORCES)});
        ASSERT_EQ(lire(donnee("client.txt")), CLIENTS);
    }
    Fin fin = lancer(achat_complet(), ROOT);
    ASSERT_TRUE(fin.termine) << fin.ecrans;
    EXPECT_EQ(lire(donnee("client.txt")), CLIENTS_APRES_ACHAT) << fin.ecrans;
    EXPECT_EQ(noms_dans(donnee()), NOMS_APRES_SAUVEGARDE) << "the killed save's temporary stayed";
}

// Where another user's file stands: planted beside the data file, or inside a folder
// planted under the name of the save's private folder.
enum class Piege : std::uint8_t { Fichier, DansUnDossier };

void PrintTo(Piege piege, std::ostream* os) { *os << static_cast<int>(piege); }

class NomDejaPris : public Fenetre, public ::testing::WithParamInterface<Piege> {};

// Every file the save creates is created exclusively, and a file already under the name
// the save chose (another user knowing its process id and, here, its random part) is
// never written into: the save is done under another name or reported failed.
TEST_P(NomDejaPris, JamaisEcritDedans) {
    if (!strace_ecrit_en_memoire())
        GTEST_SKIP() << "this strace cannot force the random part (poke_exit)";
    preparer_boutique(0777);
    Traceur traceur(bac_.chemin(), ROOT,
                    {"-e", "trace=execve,getrandom,openat,mkdirat", "-e", ALEATOIRE_FORCE});
    Course& course = traceur.course();
    course.taper(std::string(CLIENT_AU_MENU) + std::string(ACHAT));
    ASSERT_TRUE(course.attendre_sortie(APRES_ACHAT)) << course.ecrans();
    ASSERT_TRUE(course.attendre_sortie(MENU)) << course.ecrans();
    const auto debut = traceur.attendre(0, [](const std::string& l) {
        return l.find(" execve(") != std::string::npos;
    });
    ASSERT_TRUE(debut);
    const std::string pid = processus_de(traceur.ligne(*debut));
    const std::string nom = "client.txt.tmp-" + pid + "-" + std::string(CHIFFRES_FORCES);
    const fs::path piege = donnee(nom.c_str());
    ASSERT_EQ(en_tant_que(ATTAQUANT_SEUL, [&] {
                  if (GetParam() == Piege::Fichier)
                      return creer_fichier(piege, "piege\n", 0666) == 0 &&
                                     ::chmod(piege.c_str(), 0666) == 0
                                 ? 0
                                 : 1;
                  if (::mkdir(piege.c_str(), 0777) != 0 || ::chmod(piege.c_str(), 0777) != 0)
                      return 2;
                  for (const char* dedans : {"nouveau", "ancien", "client.txt"}) {
                      if (creer_fichier(piege / dedans, "piege\n", 0666) != 0 ||
                          ::chmod((piege / dedans).c_str(), 0666) != 0)
                          return 3;
                  }
                  return 0;
              }),
              0);
    const std::string avant = resume(piege);
    course.taper(CLIENT_QUITTE);
    Fin fin = traceur.terminer();
    ASSERT_TRUE(fin.termine) << fin.ecrans;

    EXPECT_EQ(resume(piege), avant) << "the planted file was written\n" << fin.ecrans;
    const std::string donnees = lire(donnee("client.txt"));
    EXPECT_TRUE(donnees == CLIENTS || donnees == CLIENTS_APRES_ACHAT) << donnees;
    std::set<std::string> restes = noms_dans(donnee());
    restes.erase(nom);
    restes.erase("client.txt.bak");
    EXPECT_EQ(restes, (std::set<std::string>{"articles.txt", "client.txt", "mdp.txt"}));
    bool essaye = false;
    for (const std::string& l : traceur.lignes())
        essaye = essaye || l.find("\"" + nom + "\"") != std::string::npos;
    EXPECT_TRUE(essaye) << "the save never tried the planted name";
}

// Every file a manager's session creates (both data files saved, the password changed)
// is created exclusively, never opened over one already there.
TEST_F(Fenetre, CreationsExclusives) {
    preparer_boutique(0770);
    ecrire(bac_ / "entree", std::string(RESPONSABLE_AU_MENU) + "8\n106\n11\n0\nNeuf\nNeuf\n2\n" +
                                std::string(RESPONSABLE_QUITTE));
    // No exchange and no hard links: the backup is then a copy, one more file created.
    Traceur traceur(bac_.chemin(), ROOT,
                    {"-e", "trace=open,openat,creat,link,linkat,renameat2", "-e",
                     "inject=renameat2:error=EINVAL", "-e", "inject=link,linkat:error=EPERM"},
                    bac_ / "entree");
    Fin fin = traceur.terminer();
    ASSERT_TRUE(fin.termine) << fin.ecrans;
    ASSERT_NE(fin.sortie.find("Mot de passe modifié"), std::string::npos) << fin.ecrans;
    ASSERT_NE(fin.sortie.find(SUCCES_CLIENTS), std::string::npos) << fin.ecrans;
    int creations = 0;
    for (const std::string& l : traceur.lignes()) {
        if (l.find(" creat(") == std::string::npos && l.find("O_CREAT") == std::string::npos)
            continue;
        ++creations;
        EXPECT_NE(l.find("O_EXCL"), std::string::npos) << "created without O_EXCL: " << l;
    }
    EXPECT_GE(creations, 3) << "fewer creations than files written";
}

INSTANTIATE_TEST_SUITE_P(, NomDejaPris, ::testing::Values(Piege::Fichier, Piege::DansUnDossier),
                         [](const auto& essai) {
                             return std::string(essai.param == Piege::Fichier ? "Fichier"
                                                                              : "DansUnDossier");
                         });

// Where the save stands when another hand replaces client.txt, just after its last look
// at the name.
enum class Moment : std::uint8_t {
    AvantLEchange,  // before the exchange that puts the new file in place
    AvantLeLien,    // on a file system without the exchange, before the link that keeps
                    // the backup
};

void PrintTo(Moment moment, std::ostream* os) { *os << static_cast<int>(moment); }

class RemplaceAvantLaMiseEnPlace : public Fenetre, public ::testing::WithParamInterface<Moment> {};

// The shop's account replaces client.txt, adding a customer, while the save puts its file
// in place: the exchange, or the link, is checked; the save notices and merges again, and
// the new customer is kept.
TEST_P(RemplaceAvantLaMiseEnPlace, LaFusionGardeLeNouveauClient) {
    preparer_boutique(0770);
    ecrire(bac_ / "entree", achat_complet());
    const bool sans_echange = GetParam() == Moment::AvantLeLien;
    const auto regard = appel_sur("newfstatat", "client.txt");
    const auto etape = appel_sur(sans_echange ? "linkat" : "renameat2", "client.txt");
    std::vector<std::string> options{"-P", "client.txt", "-e", "trace=newfstatat,linkat,renameat2"};
    if (sans_echange)
        options.insert(options.end(), {"-e", "inject=renameat2:error=EINVAL"});
    // A first run finds how many looks at the name come before that step.
    std::size_t rang = 0;
    {
        Traceur sonde(bac_.chemin(), ROOT, options, bac_ / "entree");
        ASSERT_TRUE(sonde.terminer().termine);
        bool atteinte = false;
        for (const std::string& ligne : sonde.lignes()) {
            if ((atteinte = etape(ligne)))
                break;
            rang += regard(ligne) ? 1 : 0;
        }
        ASSERT_TRUE(atteinte && rang > 0) << "no look at the name before that step";
    }
    fs::remove_all(donnee());
    preparer_boutique(0770);
    options.insert(options.end(), {"-e", "inject=newfstatat:delay_exit=400000"});
    Traceur traceur(bac_.chemin(), ROOT, options, bac_ / "entree");
    std::optional<std::size_t> ligne;
    for (std::size_t vus = 0, i = 0; vus < rang; ++vus, i = *ligne + 1) {
        ligne = traceur.attendre(i, regard);
        ASSERT_TRUE(ligne) << traceur.course().ecrans();
    }
    const std::string leur = std::string(CLIENTS) + "107 2.00 0\n";
    ASSERT_NO_FATAL_FAILURE(remplacer(donnee("client.txt"), Remplacant::Fichier, BOUTIQUE, leur));
    Fin fin = traceur.terminer();
    ASSERT_TRUE(fin.termine) << fin.ecrans;
    EXPECT_EQ(fin.erreur.find("fopen"), std::string::npos) << fin.ecrans;
    EXPECT_EQ(lire(donnee("client.txt")), std::string(CLIENTS_APRES_ACHAT) + "107 2.00 0\n")
        << "the other hand's customer was lost";
    EXPECT_EQ(lire(donnee("client.txt.bak")), leur);
    EXPECT_EQ(noms_dans(donnee()), NOMS_APRES_SAUVEGARDE);
}

INSTANTIATE_TEST_SUITE_P(, RemplaceAvantLaMiseEnPlace,
                         ::testing::Values(Moment::AvantLEchange, Moment::AvantLeLien),
                         [](const auto& essai) {
                             return std::string(essai.param == Moment::AvantLEchange
                                                    ? "AvantLEchange"
                                                    : "AvantLeLien");
                         });

// mdp.txt put back by another hand (the same owner, a new file) once the new password is
// written and synced: the save starts again from the path, and the word it stores is the
// new one shifted once, which the next login takes.
TEST_F(Fenetre, MotDePasseRemplacePendantLEcriture) {
    preparer_boutique(0770);
    const std::string dossier = fs::canonical(donnee()).string();
    Traceur traceur(bac_.chemin(), ROOT, SYNCS_RETENUES);
    Course& course = traceur.course();
    course.taper(std::string(RESPONSABLE_AU_MENU) + "11\n0\nnouveau\nnouveau\n3\n");
    const auto sync = traceur.attendre(0, synchronisation_hors_de(dossier));
    ASSERT_TRUE(sync) << "the new password was never synced\n" << course.ecrans();
    ASSERT_NE(traceur.ligne(*sync).find("/mdp.txt.tmp-"), std::string::npos)
        << traceur.ligne(*sync);
    ASSERT_NO_FATAL_FAILURE(remplacer(donnee("mdp.txt"), Remplacant::Fichier, BOUTIQUE, "mdp 0"));
    ASSERT_TRUE(course.attendre_sortie("Mot de passe modifié")) << course.ecrans();
    course.taper(RESPONSABLE_QUITTE);
    Fin fin = traceur.terminer();
    ASSERT_TRUE(fin.termine) << fin.ecrans;
    EXPECT_EQ(fin.erreur, "");
    int ecrits = 0;
    for (const std::string& ligne : traceur.lignes())
        ecrits += synchronisation_hors_de(dossier)(ligne) &&
                  ligne.find("/mdp.txt.tmp-") != std::string::npos;
    EXPECT_GE(ecrits, 2) << "the save did not start again";
    // "nouveau" shifted by 3.
    EXPECT_EQ(lire(donnee("mdp.txt")), "qrxyhdx 3");
    Fin suivante = lancer("1\nnouveau\n12\n", ROOT);
    ASSERT_TRUE(suivante.termine) << suivante.ecrans;
    EXPECT_NE(suivante.sortie.find("Mot de passe correct, bienvenue patron !"), std::string::npos)
        << suivante.ecrans;
}

// The save's private folder opened to everyone by the run's own user between its creation
// and the save's look at it: refused, the new file made in a folder of its own, and the
// save done.
TEST_F(Fenetre, DossierPriveOuvertAvantSonControle) {
    preparer_boutique(0770);
    constexpr std::string_view PRIVE = "\"client.txt.tmp-";
    Traceur traceur(bac_.chemin(), ROOT,
                    {"-e", "trace=mkdirat,openat", "-e",
                     "inject=mkdirat:delay_exit=1000000:when=1"});
    Course& course = traceur.course();
    course.taper(achat_complet());
    const auto creation = traceur.attendre(0, [&](const std::string& ligne) {
        return ligne.find(" mkdirat(") != std::string::npos &&
               ligne.find(PRIVE) != std::string::npos;
    });
    ASSERT_TRUE(creation) << "no private folder made\n" << course.ecrans();
    const std::string ligne = traceur.ligne(*creation);
    const std::size_t debut = ligne.find(PRIVE) + 1;
    const std::string nom = ligne.substr(debut, ligne.find('"', debut) - debut);
    ASSERT_EQ(::chmod(donnee(nom.c_str()).c_str(), 0777), 0) << nom << ": " << std::strerror(errno);
    Fin fin = traceur.terminer();
    ASSERT_TRUE(fin.termine) << fin.ecrans;
    EXPECT_EQ(fin.erreur, "");
    EXPECT_EQ(lire(donnee("client.txt")), CLIENTS_APRES_ACHAT) << fin.ecrans;
    EXPECT_EQ(lire(donnee("client.txt.bak")), CLIENTS);
    int nouveaux = 0;
    for (const std::string& l : traceur.lignes()) {
        if (l.find(" openat(") == std::string::npos || l.find("\"nouveau\"") == std::string::npos)
            continue;
        ++nouveaux;
        EXPECT_EQ(l.find("/" + nom + ">"), std::string::npos) << "written in the open folder: " << l;
    }
    EXPECT_GT(nouveaux, 0) << "no new file made";
    std::set<std::string> restes = noms_dans(donnee());
    if (restes.erase(nom) != 0) {
        EXPECT_TRUE(fs::is_empty(donnee(nom.c_str()))) << nom;
    }
    EXPECT_EQ(restes, NOMS_APRES_SAUVEGARDE);
}

}  // namespace
}  // namespace boutique::securite
