/*
 * Runs a program in a child process and returns its two output streams and how it ended. executer
 * prepares the strings and pointer arrays before the fork, since enfant may not allocate; enfant
 * sets up the process and execs, and attendre polls for its end or kills it at the limit. The
 * streams go through two files in the captures folder, truncated at each run, so runs that overlap
 * in time need separate folders.
 */
#include "execution.h"

#include "plafond.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace harnais {

namespace {

// A run-away writer must not fill the disk before the time limit stops it: past the cap
// its next write kills it (SIGXFSZ).
constexpr rlim_t TAILLE_MAX_FICHIER = boutique::essai::PLAFOND_SORTIE;

// A file that cannot be opened reads as an empty string, so a missing capture looks like a program
// that printed nothing.
std::string lire_tout(const std::filesystem::path& chemin) {
    std::ifstream flux(chemin, std::ios::binary);
    std::ostringstream contenu;
    contenu << flux.rdbuf();
    return contenu.str();
}

// The program reads no environment; only the search path and the sanitizers' own
// settings (which the sanitizer build must honour in the child too) go through, and a
// launcher's own (wine's prefix and log settings, and the home it falls back on).
std::vector<std::string> environnement(bool lanceur) {
    const char* path = std::getenv("PATH");
    std::vector<std::string> env{std::string("PATH=") + (path ? path : "/usr/bin:/bin")};
    for (const char* nom : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* valeur = std::getenv(nom))
            env.push_back(std::string(nom) + "=" + valeur);
    if (lanceur)
        for (const char* nom : {"WINEPREFIX", "WINEDEBUG", "WINESERVER", "HOME", "TMPDIR"})
            if (const char* valeur = std::getenv(nom))
                env.push_back(std::string(nom) + "=" + valeur);
    return env;
}

// In the child: only async-signal-safe calls. Reports errno through the pipe on failure.
[[noreturn]] void enfant(const Lancement& l, const char* entree, const char* sortie,
                         const char* erreur, char* const argv[], char* const envp[], int rapport) {
    ::setpgid(0, 0);
    // The signal mask and ignored signals survive an exec, so what the test runner had set would
    // otherwise reach the program.
    sigset_t vide;
    sigemptyset(&vide);
    ::sigprocmask(SIG_SETMASK, &vide, nullptr);
    for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE})
        ::signal(s, SIG_DFL);
    rlimit limite{TAILLE_MAX_FICHIER, TAILLE_MAX_FICHIER};
    ::setrlimit(RLIMIT_FSIZE, &limite);
    // Opened before the chdir, so relative paths still refer to the parent's folder. The program's
    // own path is different: execve resolves it after the chdir, and without searching PATH.
    int in = ::open(entree, O_RDONLY);
    int out = ::open(sortie, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(erreur, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in >= 0 && out >= 0 && err >= 0 && ::dup2(in, 0) >= 0 && ::dup2(out, 1) >= 0 &&
        ::dup2(err, 2) >= 0 && ::chdir(l.dossier.c_str()) == 0)
        ::execve(argv[0], argv, envp);
    int e = errno;
    [[maybe_unused]] auto n = ::write(rapport, &e, sizeof e);
    ::_exit(127);
}

// Waits for the child until the limit, then kills its whole process group.
void attendre(pid_t pid, std::chrono::milliseconds delai, Resultat& r) {
    auto fin = std::chrono::steady_clock::now() + delai;
    int statut = 0;
    for (;;) {
        pid_t p = ::waitpid(pid, &statut, WNOHANG);
        if (p == pid)
            break;
        if (p < 0 && errno != EINTR) {
            r.probleme = std::string("waitpid: ") + std::strerror(errno);
            return;
        }
        // The child leads its own group, so the negative pid also reaches processes it started
        // that stayed in that group.
        if (std::chrono::steady_clock::now() >= fin) {
            r.delai_depasse = true;
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            // Blocks until the killed child is reaped, so no zombie stays behind and statut holds
            // its real ending.
            while (::waitpid(pid, &statut, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (WIFEXITED(statut))
        r.code = WEXITSTATUS(statut);
    else if (WIFSIGNALED(statut))
        r.signal = WTERMSIG(statut);
}

}  // namespace

Resultat executer(const Lancement& l) {
    Resultat r;
    // With /dev/null a read ends at once instead of waiting on the runner's own input.
    const std::string entree = l.entree.empty() ? "/dev/null" : l.entree.string();
    const std::string sortie = (l.captures / "sortie").string();
    const std::string erreur = (l.captures / "erreur").string();
    std::string programme = l.programme.string();
    std::string lanceur = l.lanceur.string();
    std::vector<std::string> env = environnement(!lanceur.empty());
    std::vector<char*> envp;
    // envp and argv only point into these strings, which must stay unchanged until the child has
    // called execve.
    for (auto& v : env)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    if (!lanceur.empty())
        argv.push_back(lanceur.data());
    argv.push_back(programme.data());
    argv.push_back(nullptr);

    int tube[2];
    if (::pipe2(tube, O_CLOEXEC) != 0) {
        r.probleme = std::string("pipe2: ") + std::strerror(errno);
        return r;
    }
    pid_t pid = ::fork();
    if (pid == 0)
        enfant(l, entree.c_str(), sortie.c_str(), erreur.c_str(), argv.data(), envp.data(),
               tube[1]);
    ::close(tube[1]);
    if (pid < 0) {
        ::close(tube[0]);
        r.probleme = std::string("fork: ") + std::strerror(errno);
        return r;
    }
    int errno_enfant = 0;
    // A successful exec closes the child's write end, so this reads 0 bytes; a failed launch sends
    // an errno instead. It blocks until one or the other, which is why the parent closes its own
    // write end first and why the time limit starts only after the launch.
    ssize_t lu = ::read(tube[0], &errno_enfant, sizeof errno_enfant);
    ::close(tube[0]);
    attendre(pid, l.delai, r);
    if (lu == static_cast<ssize_t>(sizeof errno_enfant)) {
        r.probleme = "lancement de " + std::string(argv[0]) + " : " + std::strerror(errno_enfant);
        return r;
    }
    r.demarre = r.probleme.empty();
    // Both calls are made before the ||, which would otherwise skip them once the signal matched.
    // They also catch a cap hit by a process the program started, when the program itself did not
    // die of SIGXFSZ.
    bool sortie_pleine = boutique::essai::rogner_si_plafond(sortie);
    bool erreur_pleine = boutique::essai::rogner_si_plafond(erreur);
    r.plafond_atteint = r.signal == SIGXFSZ || sortie_pleine || erreur_pleine;
    r.sortie = lire_tout(sortie);
    r.erreur = lire_tout(erreur);
    return r;
}

// The signal is tested first because code stays 0 when a signal ends the program, which would read
// as success.
std::string fin_en_texte(const Resultat& r) {
    return r.signal != 0 ? "signal " + std::to_string(r.signal) : std::to_string(r.code);
}

}  // namespace harnais
