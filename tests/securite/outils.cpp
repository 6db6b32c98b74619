/*
 * Builds throwaway shop folders, runs the shop program or small actions in them under chosen user
 * ids, and gathers what the tests compare. A test's path goes from Securite::SetUp to
 * preparer_boutique, then to en_tant_que or Processus for another user's moves and to Course for
 * the program itself. Course forks, feeds and drains the child through pipes, and terminer turns
 * its output and wait status into a Fin. Children change identity after fork, so the test process
 * stays root and can still set up, inspect and delete files. Each long-lived child leads its own
 * process group, which lets a kill reach its descendants too.
 */
#include "outils.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <algorithm>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <map>
#include <poll.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace boutique::securite {

namespace {

// Past this much from one stream the run is taken as running away.
constexpr std::size_t SORTIE_MAX = 4u << 20;

// In a child: becomes identite for good, or ends at once. Root keeps its user id, with
// the groups given if any.
void devenir(const Identite& identite) {
    // Without groups given, root keeps the supplementary groups inherited from the test process.
    if (identite.uid == 0) {
        if (!identite.groupes.empty() &&
            ::setgroups(identite.groupes.size(), identite.groupes.data()) != 0)
            ::_exit(125);
        return;
    }
    // The order matters: once setresuid has dropped root, the kernel would refuse setgroups and
    // setresgid. Setting the real, effective and saved ids together leaves no saved 0 to return
    // to. _exit, unlike exit, does not flush the parent's copied stdio buffers or run its exit
    // handlers a second time.
    if (::setgroups(identite.groupes.size(), identite.groupes.data()) != 0 ||
        ::setresgid(identite.gid, identite.gid, identite.gid) != 0 ||
        ::setresuid(identite.uid, identite.uid, identite.uid) != 0)
        ::_exit(125);
}

// When a wait of delai started now ends; never for JUSQU_A_LA_FIN.
std::chrono::steady_clock::time_point echeance(std::chrono::milliseconds delai) {
    // The clock never reaches max(), so loops comparing now() with it go on until the child ends.
    if (delai == JUSQU_A_LA_FIN)
        return std::chrono::steady_clock::time_point::max();
    return std::chrono::steady_clock::now() + delai;
}

// Waits for pid until delai, then kills its process group; returns the wait status or -1.
int attendre_enfant(pid_t pid, std::chrono::milliseconds delai, bool& tue) {
    auto limite = echeance(delai);
    int statut = 0;
    tue = false;
    for (;;) {
        // WNOHANG gives 0 while the child still runs, which falls through to the time check and
        // the 2 ms sleep.
        pid_t p = ::waitpid(pid, &statut, WNOHANG);
        if (p == pid)
            return statut;
        if (p < 0 && errno != EINTR)
            return -1;
        if (std::chrono::steady_clock::now() >= limite) {
            // The caller needs tue because the status alone cannot tell this SIGKILL from one sent
            // by somebody else. The child itself calls setpgid, perhaps not yet, so its pid is
            // killed as well as its group.
            tue = true;
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            // A blocking wait reaps the killed child, so no zombie stays behind; a signal arriving
            // meanwhile only restarts it.
            while (::waitpid(pid, &statut, 0) < 0 && errno == EINTR) {
            }
            return statut;
        }
        std::this_thread::sleep_for(2ms);
    }
}

// sous_traceur: the leak checker cannot run under ptrace; a sanitized build still checks
// the rest there.
std::vector<std::string> environnement(bool sous_traceur) {
    // The environment starts from nothing but PATH, so the tester's own variables cannot sway a
    // run; only the sanitizers' options are passed on.
    std::vector<std::string> env{"PATH=/usr/bin:/bin"};
    for (const char* nom : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        const char* valeur = std::getenv(nom);
        std::string texte = valeur != nullptr ? valeur : "";
        // Options are joined by colons: under a tracer "abort_on_error=1" becomes
        // "abort_on_error=1:detect_leaks=0", and an unset variable becomes "detect_leaks=0" alone.
        if (sous_traceur && std::string_view(nom) == "ASAN_OPTIONS")
            texte += texte.empty() ? "detect_leaks=0" : ":detect_leaks=0";
        if (valeur != nullptr || !texte.empty())
            env.push_back(std::string(nom) + "=" + texte);
    }
    return env;
}

// Writes one line per entry, then recurses into folders. The inode number is included so that a
// file replaced by an identical copy still shows as a change. Times are left out, so merely
// touching a file does not show.
void resumer(const fs::path& base, const fs::path& chemin, std::ostringstream& texte) {
    // lstat describes a link itself; with stat, a link would pass for its target and a link to a
    // folder would be walked into.
    struct stat info {};
    if (::lstat(chemin.c_str(), &info) != 0) {
        texte << fs::relative(chemin, base).string() << ": " << std::strerror(errno) << "\n";
        return;
    }
    texte << fs::relative(chemin, base).string() << " mode " << std::oct << info.st_mode
          << std::dec << " uid " << info.st_uid << " gid " << info.st_gid << " ino "
          << info.st_ino << " liens " << info.st_nlink << " taille " << info.st_size;
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        texte << " peripherique " << major(info.st_rdev) << "," << minor(info.st_rdev);
    if (S_ISLNK(info.st_mode))
        texte << " -> " << fs::read_symlink(chemin).string();
    // Only regular files are opened, since reading a device or a FIFO could block or never end.
    // From 4096 bytes on, size and inode stand in for the contents.
    if (S_ISREG(info.st_mode) && info.st_size < 4096)
        texte << " [" << lire(chemin) << "]";
    texte << "\n";
    if (S_ISDIR(info.st_mode)) {
        std::map<std::string, fs::path> entrees;  // sorted: the order of readdir varies
        for (const auto& e : fs::directory_iterator(chemin))
            entrees.emplace(e.path().filename().string(), e.path());
        for (const auto& [nom, p] : entrees)
            resumer(base, p, texte);
    }
}

}  // namespace

// mkdtemp fills in the X's in place, hence the writable data(). It creates the folder 0700, and
// the chmod to 0755 lets the other user ids pass through it. On failure chemin_ stays empty, which
// the destructor and SetUp both check.
Bac::Bac() {
    const char* tmp = std::getenv("TMPDIR");
    std::string modele = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                         "/boutique-securite-XXXXXX";
    if (::mkdtemp(modele.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp " << modele << ": " << std::strerror(errno);
        return;
    }
    chemin_ = modele;
    ::chmod(chemin_.c_str(), 0755);
}

Bac::~Bac() {
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::error_code ignoree;
    if (!chemin_.empty())
        fs::remove_all(chemin_, ignoree);
}

// Runs action in a forked child and returns its exit status. Variables that action changes keep
// their old values in the test, and only the low 8 bits of its result come back, so it should
// return 0 to 124: 125 also means the identity could not be taken. A child ended by a signal gives
// -1.
int en_tant_que(const Identite& identite, const std::function<int()>& action) {
    pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        ::setpgid(0, 0);
        devenir(identite);
        ::_exit(action());
    }
    bool tue = false;
    int statut = attendre_enfant(pid, JUSQU_A_LA_FIN, tue);
    if (tue || statut == -1 || !WIFEXITED(statut))
        return -1;
    return WEXITSTATUS(statut);
}

// Starts action in the background under identite and hands it the pipe's write end, on which it
// writes one byte once it is ready.
Processus::Processus(const Identite& identite, const std::function<int(int)>& action) {
    int tube[2];
    if (::pipe2(tube, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2";
        return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        ::setpgid(0, 0);
        ::close(tube[0]);
        devenir(identite);
        ::_exit(action(tube[1]));
    }
    ::close(tube[1]);
    // The parent has closed its own write end, so if the child dies before writing, the pipe
    // reports end of file instead of staying silent.
    pret_ = tube[0];
    EXPECT_GT(pid_, 0);
}

Processus::~Processus() {
    if (pid_ > 0) {
        ::kill(-pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (pret_ >= 0)
        ::close(pret_);
}

bool Processus::attendre_pret(std::chrono::milliseconds delai) {
    pollfd p{pret_, POLLIN, 0};
    char octet = 0;
    // End of file also wakes poll, but read then returns 0, so a child that died early counts as
    // not ready.
    return ::poll(&p, 1, static_cast<int>(delai.count())) == 1 && ::read(pret_, &octet, 1) == 1;
}

int Processus::fin(std::chrono::milliseconds delai) {
    if (pid_ <= 0)
        return -1;
    bool tue = false;
    int statut = attendre_enfant(pid_, delai, tue);
    // The child is reaped by now and its number may be reused, so the destructor must not signal
    // it. A second call returns -1.
    pid_ = -1;
    if (tue || statut == -1 || !WIFEXITED(statut))
        return -1;
    return WEXITSTATUS(statut);
}

Course::Course(const Options& o) {
    // The words of devant come first, so a tracer or wrapper receives the program as its last
    // argument. execve searches no PATH, so the first word must be a path.
    std::vector<std::string> mots = o.devant;
    mots.emplace_back(BOUTIQUE_PROGRAMME);
    // The argument and environment arrays are built before fork, leaving the child little to do
    // before execve. They point into mots and env, which must not be resized after this.
    std::vector<char*> argv;
    for (auto& m : mots)
        argv.push_back(m.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = environnement(!o.devant.empty());
    std::vector<char*> envp;
    for (auto& v : env)
        envp.push_back(v.data());
    envp.push_back(nullptr);

    // With an input file, in keeps its -1 values: entree_ is then -1, taper fails its assertion
    // and terminer has nothing to close.
    int in[2] = {-1, -1}, out[2], err[2];
    if (o.entree.empty() && ::pipe2(in, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2";
        return;
    }
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2";
        return;
    }
    const std::string fichier_entree = o.entree.string();
    const std::string dossier = o.dossier.string();
    pid_ = ::fork();
    if (pid_ == 0) {
        ::setpgid(0, 0);
        // SetUp ignores SIGPIPE, and an ignored signal stays ignored across execve, so the
        // defaults are put back for the program.
        for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP})
            ::signal(s, SIG_DFL);
        int fd_in = o.entree.empty() ? in[0] : ::open(fichier_entree.c_str(), O_RDONLY);
        // The input file is opened before devenir, so the run's identity need not be able to read
        // it. dup2's copies lose O_CLOEXEC, so 0, 1 and 2 survive execve while the pipes' original
        // descriptors close. Status 126 means a failed set-up, 125 a refused identity and 127 a
        // failed execve.
        if (fd_in < 0 || ::dup2(fd_in, 0) < 0 || ::dup2(out[1], 1) < 0 || ::dup2(err[1], 2) < 0)
            ::_exit(126);
        ::umask(022);
        devenir(o.identite);
        if (::chdir(dossier.c_str()) != 0)
            ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    // The parent drops the child's ends. If it kept the write ends of out and err, reading would
    // never meet end of file and terminer would wait out its whole delay.
    if (in[0] >= 0)
        ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    entree_ = in[1];
    fd_sortie_ = out[0];
    fd_erreur_ = err[0];
    EXPECT_GT(pid_, 0);
}

Course::~Course() {
    tuer();
    for (int fd : {entree_, fd_sortie_, fd_erreur_})
        if (fd >= 0)
            ::close(fd);
}

void Course::tuer() {
    // fini_ means the child has been reaped. Testing it makes repeated calls harmless and keeps a
    // reused pid from being killed.
    if (pid_ > 0 && !fini_) {
        ::kill(-pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &statut_, 0);
        fini_ = true;
    }
}

void Course::taper(std::string_view touches) {
    ASSERT_GE(entree_, 0) << "no pipe to type into";
    EXPECT_EQ(::write(entree_, touches.data(), touches.size()),
              static_cast<ssize_t>(touches.size()))
        << "the program stopped reading\n" << ecrans();
}

// One round of reading both streams, waiting attente at most; false once both are closed.
bool Course::lire(std::chrono::milliseconds attente) {
    // poll skips negative descriptors and sets their revents to 0, so a closed stream can keep its
    // place in the array.
    pollfd p[2] = {{fd_sortie_, POLLIN, 0}, {fd_erreur_, POLLIN, 0}};
    if (fd_sortie_ < 0 && fd_erreur_ < 0)
        return false;
    // A timeout or an interrupted poll counts as still open; the callers watch the time.
    if (::poll(p, 2, static_cast<int>(attente.count())) <= 0)
        return true;
    int* fds[2] = {&fd_sortie_, &fd_erreur_};
    std::string* textes[2] = {&sortie_, &erreur_};
    for (int i = 0; i < 2; ++i) {
        if (*fds[i] < 0 || p[i].revents == 0)
            continue;
        char bloc[65536];
        // Both streams are read in each round, so the program cannot block on a full stderr pipe
        // while a test waits for stdout.
        ssize_t n = ::read(*fds[i], bloc, sizeof bloc);
        if (n <= 0) {
            ::close(*fds[i]);
            *fds[i] = -1;
            continue;
        }
        textes[i]->append(bloc, static_cast<std::size_t>(n));
        if (textes[i]->size() > SORTIE_MAX && !trop_long_) {
            // Set before the failure is reported, so the limit of 4194304 bytes is reported once
            // even if the pipes still hold more.
            trop_long_ = true;
            ADD_FAILURE() << "more than " << SORTIE_MAX << " bytes on one stream: killed";
            tuer();
        }
    }
    return true;
}

bool Course::attendre(const std::string& flux, std::size_t& curseur, std::string_view texte,
                      std::chrono::milliseconds delai) {
    auto limite = std::chrono::steady_clock::now() + delai;
    for (;;) {
        // The search covers text already received before reading more, and starts after the
        // previous match. If the menu was printed twice, two waits match one printing each. Text
        // split between two reads is found too, since flux keeps everything; on failure curseur
        // does not move.
        std::size_t trouve = flux.find(texte, curseur);
        if (trouve != std::string::npos) {
            curseur = trouve + texte.size();
            return true;
        }
        auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(
            limite - std::chrono::steady_clock::now());
        if (reste.count() <= 0 || trop_long_ || !lire(std::min(reste, 50ms)))
            return false;
    }
}

bool Course::attendre_sortie(std::string_view texte, std::chrono::milliseconds delai) {
    return attendre(sortie_, curseur_sortie_, texte, delai);
}

bool Course::attendre_erreur(std::string_view texte, std::chrono::milliseconds delai) {
    return attendre(erreur_, curseur_erreur_, texte, delai);
}

bool Course::en_cours() {
    if (fini_ || pid_ <= 0)
        return false;
    // This call also reaps an ended child, and statut_ then holds the status that terminer
    // decodes.
    pid_t p = ::waitpid(pid_, &statut_, WNOHANG);
    if (p == pid_)
        fini_ = true;
    return !fini_;
}

Fin Course::terminer(std::chrono::milliseconds delai) {
    // Closing the pipe gives the program end of file on its input, after whatever was typed
    // earlier.
    if (entree_ >= 0) {
        ::close(entree_);
        entree_ = -1;
    }
    auto limite = echeance(delai);
    // The streams are drained before the exit is awaited, because a program blocked on a full pipe
    // would never end. Both loops share one limit.
    while ((fd_sortie_ >= 0 || fd_erreur_ >= 0) && !trop_long_ &&
           std::chrono::steady_clock::now() < limite)
        lire(20ms);
    Fin fin;
    fin.sortie = sortie_;
    fin.erreur = erreur_;
    fin.ecrans = ecrans();
    while (en_cours() && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(2ms);
    // Still running at the limit: the child is killed, and fin goes back with its output but
    // without termine being set.
    if (!fini_) {
        tuer();
        return fin;
    }
    // A run killed for too much output is reaped as well, but does not count as having ended by
    // itself.
    fin.termine = !trop_long_;
    if (WIFEXITED(statut_))
        fin.code = WEXITSTATUS(statut_);
    else if (WIFSIGNALED(statut_))
        fin.signal = WTERMSIG(statut_);
    return fin;
}

std::string Course::ecrans() const {
    auto fin_de = [](const std::string& t) {
        // Failure messages stay short: of 2000 bytes, "..." and the last 1500 are shown.
        return t.size() > 1500 ? "..." + t.substr(t.size() - 1500) : t;
    };
    return "--- stdout (end):\n" + fin_de(sortie_) + "\n--- stderr:\n" + fin_de(erreur_);
}

// Tests take this text before and after a run and compare the two. Paths are relative to dossier,
// which appears itself as the first line.
std::string resume(const fs::path& dossier) {
    std::ostringstream texte;
    resumer(dossier, dossier, texte);
    return texte.str();
}

void ecrire(const fs::path& chemin, std::string_view contenu) {
    // Truncating an existing file keeps its inode, owner and mode.
    std::ofstream f(chemin, std::ios::binary | std::ios::trunc);
    f.write(contenu.data(), static_cast<std::streamsize>(contenu.size()));
    EXPECT_TRUE(f.good()) << "cannot write " << chemin;
}

int creer_fichier(const fs::path& chemin, std::string_view contenu, mode_t mode) {
    // O_EXCL refuses a name already taken, even by a dangling link. The umask still applies: 0660
    // under umask 022 creates 0640.
    int fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return errno;
    ssize_t n = ::write(fd, contenu.data(), contenu.size());
    // A short write sets no errno, so it is reported as EIO. Like the others, this small number
    // fits the exit status that en_tant_que returns.
    int numero = n == static_cast<ssize_t>(contenu.size()) ? 0 : EIO;
    if (::close(fd) != 0 && numero == 0)
        numero = errno;
    return numero;
}

int poser_lien(const fs::path& cible, const fs::path& fichier) {
    // symlink cannot replace an existing name, so the link is made beside the file and renamed
    // over it. The swap is atomic: a running program finds either the old file or the link, never
    // a gap. Results 1 and 2 tell which step failed.
    fs::path provisoire = fichier.parent_path() / ".lien-attaquant";
    if (::symlink(cible.c_str(), provisoire.c_str()) != 0)
        return 1;
    return ::rename(provisoire.c_str(), fichier.c_str()) == 0 ? 0 : 2;
}

std::string lire(const fs::path& chemin) {
    std::ifstream f(chemin, std::ios::binary);
    // A file that cannot be opened gives an empty string, the same as an empty file.
    return {std::istreambuf_iterator<char>(f), {}};
}

void attribuer(const fs::path& chemin, uid_t uid, gid_t gid, mode_t mode) {
    // The owner changes first, because chown clears set-id bits on executable files: a mode such
    // as 07754 set earlier would lose them.
    EXPECT_EQ(::lchown(chemin.c_str(), uid, gid), 0) << chemin << ": " << std::strerror(errno);
    EXPECT_EQ(::chmod(chemin.c_str(), mode), 0) << chemin << ": " << std::strerror(errno);
}

int copier_le_programme(const fs::path& copie) {
    std::error_code erreur;
    const auto taille = fs::file_size(BOUTIQUE_PROGRAMME, erreur);
    if (erreur)
        return erreur.value();
    // The cap on the files a test writes is meant for the runs' output; a sanitized program
    // outgrows it. It is a soft limit, lifted for this one copy and put back.
    rlimit plafond{};
    const bool plafonne = ::getrlimit(RLIMIT_FSIZE, &plafond) == 0 &&
                          plafond.rlim_cur != RLIM_INFINITY && taille > plafond.rlim_cur;
    if (plafonne && (plafond.rlim_max != RLIM_INFINITY && taille > plafond.rlim_max))
        return EFBIG;
    // A process may raise its soft limit up to its hard one without privilege, so only the soft
    // value changes.
    const rlimit leve{plafond.rlim_max, plafond.rlim_max};
    if (plafonne && ::setrlimit(RLIMIT_FSIZE, &leve) != 0)
        return EFBIG;
    // An existing copie is not overwritten but reported as an error. Since errors go to erreur
    // rather than being thrown, the limit is put back after a failed copy too.
    fs::copy_file(BOUTIQUE_PROGRAMME, copie, erreur);
    if (plafonne)
        ::setrlimit(RLIMIT_FSIZE, &plafond);
    return erreur.value();
}

std::string trouver_programme(const char* nom) {
    for (const char* dossier : {"/usr/bin", "/bin", "/usr/local/bin"}) {
        std::string chemin = std::string(dossier) + "/" + nom;
        if (::access(chemin.c_str(), X_OK) == 0)
            return chemin;
    }
    return {};
}

void Securite::SetUp() {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to run the attacker and the shop under other user ids";
    // A run that ends early must fail the test, not kill it on the next write.
    std::signal(SIGPIPE, SIG_IGN);
    ASSERT_FALSE(bac_.chemin().empty());
}

void Securite::preparer_boutique(mode_t mode_donnee, gid_t groupe) {
    fs::create_directory(donnee());
    ecrire(donnee("mdp.txt"), "mdp 0");
    ecrire(donnee("articles.txt"), ARTICLES);
    ecrire(donnee("client.txt"), CLIENTS);
    // The password file is the manager's alone; the data files are the staff's.
    attribuer(donnee("mdp.txt"), BOUTIQUE, groupe, 0600);
    for (const char* nom : {"articles.txt", "client.txt"})
        attribuer(donnee(nom), BOUTIQUE, groupe, 0660);
    // The folder comes last, its mode set explicitly so that the umask plays no part.
    attribuer(donnee(), BOUTIQUE, groupe, mode_donnee);
    fs::create_directory(racine());
    ::chmod(racine().c_str(), 0755);
    // Created by the test process and never handed over, racine/ and its file stay root's: others
    // may read them, but only root may write.
    ecrire(racine("cible"), CONTENU_ROOT);
    ::chmod(racine("cible").c_str(), 0644);
}

fs::path Securite::donnee(const char* nom) const {
    return nom == nullptr ? bac_ / "donnee" : bac_ / "donnee" / nom;
}

fs::path Securite::racine(const char* nom) const {
    return nom == nullptr ? bac_ / "racine" : bac_ / "racine" / nom;
}

std::vector<std::string> avec_base_utilisateurs(const Bac& bac, std::string_view passwd,
                                                std::string_view group) {
    // The wrapper is tried with a harmless command first, so callers can skip the test on an empty
    // result where mount namespaces are not allowed.
    if (std::system("unshare -m --propagation private true 2>/dev/null") != 0)
        return {};
    const fs::path dossier = bac / "base";
    fs::create_directory(dossier);
    ecrire(dossier / "passwd", passwd);
    ecrire(dossier / "group", group);
    // Lookups are limited to the two files, so no other source can supply an account the test left
    // out.
    ecrire(dossier / "nsswitch.conf", "passwd: files\ngroup: files\n");
    std::string script;
    for (const char* nom : {"passwd", "group", "nsswitch.conf"})
        script += "mount --bind '" + (dossier / nom).string() + "' /etc/" + nom + " && ";
    // Course appends the program after the script, and sh -c takes that word as $0. The && chain
    // means the program starts only if all three mounts succeeded.
    script += "exec \"$0\"";
    return {trouver_programme("unshare"), "-m", "--propagation", "private", "sh", "-c", script};
}

ProcessusVu identite_du_processus(pid_t pid) {
    ProcessusVu vu;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string ligne;
    while (std::getline(status, ligne)) {
        std::istringstream champs(ligne);
        std::string nom;
        champs >> nom;
        // Each of these lines lists the real id first, and that is the one kept. If the process is
        // gone, nothing is read and vu stays as constructed.
        if (nom == "Uid:")
            champs >> vu.uid;
        else if (nom == "Gid:")
            champs >> vu.gid;
        else if (nom == "Groups:")
            for (gid_t g = 0; champs >> g;)
                vu.groupes.push_back(g);
    }
    // Sorted so that tests can compare the groups whatever their order.
    std::sort(vu.groupes.begin(), vu.groupes.end());
    return vu;
}

Fin Securite::lancer(std::string_view entree, const Identite& qui) {
    // The whole input is typed at once and waits in the pipe until the program reads it. A test
    // that must act in the middle of a run uses Course and attendre_sortie directly.
    Course course({bac_.chemin(), qui, {}, {}});
    course.taper(entree);
    return course.terminer();
}

}  // namespace boutique::securite
