// What the attack tests share: a scratch folder, processes under other user ids (the
// attacker, the shop's account), runs of the real program with capped output and a time
// limit, and a summary of a folder to tell whether anything in it changed.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace boutique::securite {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The shop's account, a second user (cashier or attacker) and the staff group.
inline constexpr uid_t BOUTIQUE = 4100;
inline constexpr uid_t ATTAQUANT = 4242;
inline constexpr gid_t PERSONNEL = 4300;

// Who a process runs as. uid 0 leaves the test's own identity (root).
struct Identite {
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groupes;
};
inline const Identite ROOT{};
inline const Identite COMPTE_BOUTIQUE{BOUTIQUE, BOUTIQUE, {}};
inline const Identite ATTAQUANT_SEUL{ATTAQUANT, ATTAQUANT, {}};

// Time limit for what a test waits to see (a prompt, a message, a watcher ready), and for
// a run where a hang is what the test is about: past it, the test fails.
inline constexpr auto DELAI = 5s;
// A run whose whole input is given and closed, or a helper process: waited for to its
// end however slow a loaded machine is, so that no verdict depends on speed. A real hang
// is still a failure, by ctest's TIMEOUT.
inline constexpr std::chrono::milliseconds JUSQU_A_LA_FIN = std::chrono::milliseconds::max();

// A fresh folder under TMPDIR (or /tmp), open to every user for traversal, removed with
// all it holds at the end.
class Bac {
public:
    Bac();
    ~Bac();
    Bac(const Bac&) = delete;
    Bac& operator=(const Bac&) = delete;
    const fs::path& chemin() const { return chemin_; }
    fs::path operator/(const char* nom) const { return chemin_ / nom; }

private:
    fs::path chemin_;
};

// Runs action in a child process under identite and waits for its end.
// Returns the child's exit status, or -1 when it did not end normally.
int en_tant_que(const Identite& identite, const std::function<int()>& action);

// A child running action under identite in the background. action tells it is ready
// (its watches set, say) by writing one byte on the descriptor it is given.
class Processus {
public:
    Processus(const Identite& identite, const std::function<int(int pret)>& action);
    ~Processus();
    Processus(const Processus&) = delete;
    Processus& operator=(const Processus&) = delete;
    bool attendre_pret(std::chrono::milliseconds delai = 5s);
    // Exit status, or -1 when it was killed after delai or ended by a signal.
    int fin(std::chrono::milliseconds delai = DELAI);

private:
    pid_t pid_ = -1;
    int pret_ = -1;
};

struct Fin {
    bool termine = false;  // false: killed after the time limit
    int code = -1;         // exit status, when it exited
    int signal = 0;
    std::string sortie, erreur;
    std::string ecrans;    // the end of both, for failure messages
};

// One run of the program in a folder, under an identity, optionally behind a wrapper
// such as strace. Standard input is a pipe the test writes to, or a file; standard
// output and standard error are read apart, each capped.
class Course {
public:
    struct Options {
        fs::path dossier;
        Identite identite = ROOT;
        std::vector<std::string> devant;  // wrapper command put before the program
        fs::path entree;                  // empty: a pipe
    };
    explicit Course(const Options& options);
    ~Course();
    Course(const Course&) = delete;
    Course& operator=(const Course&) = delete;

    pid_t pid() const { return pid_; }
    void taper(std::string_view touches);
    // Reads until texte shows on the stream after what was waited for before.
    bool attendre_sortie(std::string_view texte, std::chrono::milliseconds delai = DELAI);
    bool attendre_erreur(std::string_view texte, std::chrono::milliseconds delai = DELAI);
    // True while the program has not ended.
    bool en_cours();
    // Closes the input, reads both streams to their end and waits for the run's end
    // (delai at most: past it, the run is killed and Fin::termine is false).
    Fin terminer(std::chrono::milliseconds delai = JUSQU_A_LA_FIN);
    const std::string& sortie() const { return sortie_; }
    const std::string& erreur() const { return erreur_; }
    // Both streams, for failure messages.
    std::string ecrans() const;

private:
    bool lire(std::chrono::milliseconds attente);
    bool attendre(const std::string& flux, std::size_t& curseur, std::string_view texte,
                  std::chrono::milliseconds delai);
    void tuer();

    pid_t pid_ = -1;
    int entree_ = -1, fd_sortie_ = -1, fd_erreur_ = -1;
    std::string sortie_, erreur_;
    std::size_t curseur_sortie_ = 0, curseur_erreur_ = 0;
    bool fini_ = false;
    int statut_ = 0;
    bool trop_long_ = false;
};

// Everything lstat tells of each entry under dossier (recursively), with the bytes of
// small regular files and the targets of links: equal summaries, nothing changed.
std::string resume(const fs::path& dossier);

void ecrire(const fs::path& chemin, std::string_view contenu);
// For a child process (no test assertions): creates chemin, which must not exist, with
// contenu. Returns 0 or errno.
int creer_fichier(const fs::path& chemin, std::string_view contenu, mode_t mode);
std::string lire(const fs::path& chemin);
// For a child process: a link to cible put in place of fichier, made beside it and
// renamed over it, as any user who may write the folder can. Returns 0 on success.
int poser_lien(const fs::path& cible, const fs::path& fichier);
// chown + chmod, chmod last so that set-id bits survive.
void attribuer(const fs::path& chemin, uid_t uid, gid_t gid, mode_t mode);
// A copy of the program at copie, for the set-id and capability cases. Returns 0, EFBIG
// when the program is larger than the cap on the files a test writes (a sanitized build),
// or an errno.
int copier_le_programme(const fs::path& copie);
// The full path of a program on PATH, empty when missing.
std::string trouver_programme(const char* nom);

// The wrapper (for Course::Options::devant) that runs the program in a private mount
// namespace where passwd and group (the files' lines) stand for /etc/passwd and
// /etc/group: the machine's own files are never touched. Empty when no such namespace
// can be made here.
std::vector<std::string> avec_base_utilisateurs(const Bac& bac, std::string_view passwd,
                                                std::string_view group);

// Who a running process is, as /proc tells: real user id, real group id, and its
// supplementary groups, sorted.
struct ProcessusVu {
    uid_t uid = static_cast<uid_t>(-1);
    gid_t gid = static_cast<gid_t>(-1);
    std::vector<gid_t> groupes;
};
ProcessusVu identite_du_processus(pid_t pid);

// Tests that need other users: skipped unless the test runs as root.
class Securite : public ::testing::Test {
protected:
    void SetUp() override;
    // The shop: bac/donnee owned by the shop's account with mode_donnee, its three data
    // files (password "mdp"), and bac/racine, root's own folder holding "cible".
    void preparer_boutique(mode_t mode_donnee, gid_t groupe = BOUTIQUE);
    fs::path donnee(const char* nom = nullptr) const;
    fs::path racine(const char* nom = nullptr) const;
    // One whole run in the scratch folder, fed with entree at once.
    Fin lancer(std::string_view entree, const Identite& qui);

    Bac bac_;
};

inline constexpr std::string_view CLIENTS = "101 12.50 0\n102 0.00 0\n103 4.75 1\n";
inline constexpr std::string_view ARTICLES =
    "\t 1007\t  4.60\t 5.50\t 12.45\n"
    "\t 1011\t  12.00\t 22.00\t 34.90\n";
inline constexpr std::string_view CONTENU_ROOT = "root:x:0:0:root:/root:/bin/bash\n";

inline constexpr std::string_view RESPONSABLE_AU_MENU = "1\nmdp\n";
inline constexpr std::string_view RESPONSABLE_QUITTE = "12\n";
inline constexpr std::string_view CLIENT_AU_MENU = "2\n101\n0\n100\n50\n";
inline constexpr std::string_view CLIENT_QUITTE = "9\n";
// One article in the cart: the customer's pot, and so client.txt, changes at the checkout.
inline constexpr std::string_view CLIENT_ACHETE = "3\n1007\n1\n";
// The customer file once that purchase is saved: 101's pot credited with 10 % of 12.45.
inline constexpr std::string_view CLIENTS_APRES_ACHAT = "101 13.74 0\n102 0.00 0\n103 4.75 1\n";
inline constexpr std::string_view PREMIERE_INVITE = "Vous choisissez l'interface n°: ";
inline constexpr std::string_view MENU = "Vous choisissez: ";
inline constexpr std::string_view FIN = "Au revoir !\n";
inline constexpr std::string_view SUCCES_ARTICLES = "Sauvegarde des articles effectuée.";
inline constexpr std::string_view SUCCES_CLIENTS = "Sauvegarde des clients effectuée.";

}  // namespace boutique::securite
