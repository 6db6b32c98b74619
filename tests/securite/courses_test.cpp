// Races another user runs against a save: a watcher of the folder (inotify) swaps a name
// at the moment the save has just read the file again.
#include "outils.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace boutique::securite {
namespace {

// Slow enough to read again that the watcher's swap comes before the save writes: 100
// records, a line no load takes, then a long tail the save copies along.
std::string fichier_long() {
    std::string texte;
    char ligne[64];
    for (int n = 101; n <= 200; ++n) {
        std::snprintf(ligne, sizeof ligne, "%d 1.00 0\n", n);
        texte += ligne;
    }
    texte += "illisible\n";
    const std::string queue(63, 'z');
    for (int i = 0; i < 32768; ++i)
        texte += queue + "\n";
    return texte;
}

// Calls reagir(event) for each inotify event until it returns something other than -1,
// which becomes the result; gives up with attente_max after a silence of that long.
template <class Reagir>
int guetter(int inotify, int silence_ms, int attente_max, Reagir reagir) {
    for (;;) {
        pollfd p{inotify, POLLIN, 0};
        if (::poll(&p, 1, silence_ms) <= 0)
            return attente_max;
        alignas(inotify_event) char bloc[8192];
        ssize_t n = ::read(inotify, bloc, sizeof bloc);
        if (n <= 0)
            return 12;
        for (char* q = bloc; q < bloc + n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(q);
            q += sizeof(inotify_event) + e->len;
            int r = reagir(*e);
            if (r != -1)
                return r;
        }
    }
}

bool nomme(const inotify_event& e, const char* nom) {
    return e.len > 0 && std::strcmp(e.name, nom) == 0;
}

// client.txt swapped for a link to root's file right after the save's re-read opened it
// (its second opening: the first is the load). Root's file must stay as it was.
TEST_F(Securite, LienPoseApresLaRelecture) {
    preparer_boutique(0777);
    ecrire(donnee("client.txt"), fichier_long());
    const std::string avant = resume(racine());
    const fs::path dossier = donnee(), clients = donnee("client.txt"), cible = racine("cible");

    Processus guetteur(ATTAQUANT_SEUL, [&](int pret) {
        int in = ::inotify_init1(IN_CLOEXEC);
        if (in < 0 || ::inotify_add_watch(in, dossier.c_str(), IN_OPEN) < 0)
            return 10;
        [[maybe_unused]] auto n = ::write(pret, "x", 1);
        int ouvertures = 0;
        return guetter(in, 5000, 11, [&](const inotify_event& e) {
            if (nomme(e, "client.txt") && ++ouvertures == 2)
                return poser_lien(cible, clients);
            return -1;
        });
    });
    ASSERT_TRUE(guetteur.attendre_pret());
    Fin fin = lancer(std::string(CLIENT_AU_MENU) + std::string(CLIENT_QUITTE), ROOT);
    EXPECT_EQ(guetteur.fin(), 0) << "the watcher did not see the re-read\n" << fin.ecrans;
    ASSERT_TRUE(fin.termine) << fin.ecrans;
    EXPECT_EQ(resume(racine()), avant) << "root's file was written\n" << fin.ecrans;
}

// donnee/client.txt is the shop's link into donnee/partage/. Right after the save's
// re-read, the attacker exchanges partage/ with a folder of its own holding a 0666
// client.txt of its own, and exchanges them back as soon as the save opens that folder
// (thousands of names there keep the save busy meanwhile). The shop's file must keep its
// owner and mode, and no file of root's open to all may appear.
TEST_F(Securite, DossierEchangePendantLaSauvegarde) {
    preparer_boutique(0777);
    const fs::path vrai = donnee("partage"), piege = donnee("piege");
    fs::create_directory(vrai);
    attribuer(vrai, BOUTIQUE, BOUTIQUE, 0755);
    ecrire(vrai / "client.txt", fichier_long());
    attribuer(vrai / "client.txt", BOUTIQUE, BOUTIQUE, 0660);
    fs::remove(donnee("client.txt"));
    ASSERT_EQ(::symlink("partage/client.txt", donnee("client.txt").c_str()), 0);
    ASSERT_EQ(::lchown(donnee("client.txt").c_str(), BOUTIQUE, BOUTIQUE), 0);
    ASSERT_EQ(en_tant_que(ATTAQUANT_SEUL, [&] {
                  if (::mkdir(piege.c_str(), 0777) != 0 || ::chmod(piege.c_str(), 0777) != 0)
                      return 1;
                  fs::path sien = piege / "client.txt";
                  if (creer_fichier(sien, "999 0.00 0\n", 0666) != 0 ||
                      ::chmod(sien.c_str(), 0666) != 0)
                      return 2;
                  // Named like abandoned temporaries of processes that cannot exist.
                  char nom[64];
                  for (int i = 0; i < 4000; ++i) {
                      std::snprintf(nom, sizeof nom, "client.txt.tmp-%d-%d", 99000 + i / 100,
                                    i % 100);
                      if (creer_fichier(piege / nom, "", 0644) != 0)
                          return 3;
                  }
                  return 0;
              }),
              0);
    const int fd_vrai = ::open(vrai.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd_vrai, 0);

    Processus guetteur(ATTAQUANT_SEUL, [&](int pret) {
        int in = ::inotify_init1(IN_CLOEXEC);
        int w_vrai = ::inotify_add_watch(in, vrai.c_str(), IN_OPEN);
        int w_piege = ::inotify_add_watch(in, piege.c_str(), IN_OPEN);
        if (in < 0 || w_vrai < 0 || w_piege < 0)
            return 10;
        [[maybe_unused]] auto n = ::write(pret, "x", 1);
        int ouvertures = 0;
        bool echange = false;
        auto echanger = [&] {
            return ::renameat2(AT_FDCWD, vrai.c_str(), AT_FDCWD, piege.c_str(),
                               RENAME_EXCHANGE) == 0;
        };
        // A save that never opens the attacker's folder leaves it swapped: 3.
        int r = guetter(in, 2000, 11, [&](const inotify_event& e) {
            if (!echange && e.wd == w_vrai && nomme(e, "client.txt") && ++ouvertures == 2) {
                if (!echanger())
                    return 13;
                echange = true;
            } else if (echange && e.wd == w_piege && e.len == 0) {
                return echanger() ? 0 : 14;
            }
            return -1;
        });
        return r == 11 && echange ? 3 : r;
    });
    ASSERT_TRUE(guetteur.attendre_pret());
    Fin fin = lancer(std::string(CLIENT_AU_MENU) + std::string(CLIENT_QUITTE), ROOT);
    const int guet = guetteur.fin();
    EXPECT_TRUE(guet == 0 || guet == 3) << "the watcher did not swap the folders (" << guet
                                         << ")\n" << fin.ecrans;
    ASSERT_TRUE(fin.termine) << fin.ecrans;

    struct stat info {};
    ASSERT_EQ(::fstatat(fd_vrai, "client.txt", &info, AT_SYMLINK_NOFOLLOW), 0);
    ::close(fd_vrai);
    EXPECT_EQ(info.st_uid, BOUTIQUE) << "the shop's file changed owner\n" << fin.ecrans;
    EXPECT_EQ(info.st_mode & 07777, 0660u) << "mode " << std::oct << (info.st_mode & 07777);
    for (const fs::path& d : {vrai, piege})
        for (const auto& e : fs::directory_iterator(d)) {
            struct stat f {};
            ASSERT_EQ(::lstat(e.path().c_str(), &f), 0);
            EXPECT_FALSE(f.st_uid == 0 && (f.st_mode & 0666) == 0666)
                << e.path() << " root's, mode 0666";
        }
}

// The cashier's own client.txt, which the owner may write: 0660, or 04660 on a file system without
// the exchange (refused by strace) so that no hard link may keep it and the save copies it to make
// the .bak. When the save makes its temporary, the cashier narrows the file to 0640. Or the file is
// 04640, which the owner may not write, and the cashier widens it to 04660 as soon as the save
// reads it again, before the save's write check. strace holds the check and the step after the
// temporary back a moment, so that the cashier's chmod lands in between. What the save makes must
// have the bits the file had when checked: an owner's 0640 file holding the cashier's bytes could
// become mdp.txt. The widened file may be refused, but never saved 0640.
struct CasRetreci {
    const char* nom;
    mode_t mode;
    mode_t elargi;  // the mode the cashier gives at the save's re-read, 0: none
    bool copie;     // the .bak is a copy the save makes, not the cashier's file itself
};

void PrintTo(const CasRetreci& cas, std::ostream* os) { *os << cas.nom; }

class ChmodPendantLaSauvegarde : public Securite,
                                 public ::testing::WithParamInterface<CasRetreci> {};

TEST_P(ChmodPendantLaSauvegarde, BitsDuFichierVerifie) {
    const CasRetreci& cas = GetParam();
    const std::string strace = trouver_programme("strace");
    if (strace.empty())
        GTEST_SKIP() << "strace missing";
    preparer_boutique(02770, PERSONNEL);
    ::chmod(donnee("mdp.txt").c_str(), 0600);
    const fs::path dossier = donnee(), clients = donnee("client.txt"), sien = donnee(".sien");
    const Identite caissier{ATTAQUANT, ATTAQUANT, {PERSONNEL}};
    ASSERT_EQ(en_tant_que(caissier,
                          [&] {
                              if (creer_fichier(sien, CLIENTS, 0600) != 0 ||
                                  ::chmod(sien.c_str(), cas.mode) != 0)
                                  return 1;
                              return ::rename(sien.c_str(), clients.c_str()) == 0 ? 0 : 2;
                          }),
              0);

    Processus guetteur(caissier, [&](int pret) {
        int in = ::inotify_init1(IN_CLOEXEC);
        if (in < 0 ||
            ::inotify_add_watch(in, dossier.c_str(), IN_CREATE | IN_OPEN | IN_ACCESS) < 0)
            return 10;
        [[maybe_unused]] auto n = ::write(pret, "x", 1);
        int ouvertures = 0;
        bool elargi = false;
        // The load opens the file first, the save's re-read second, and reads it once it
        // has looked at what it opened.
        const int r = guetter(in, 5000, 11, [&](const inotify_event& e) {
            if (nomme(e, "client.txt") && (e.mask & IN_OPEN) != 0)
                ++ouvertures;
            if (cas.elargi != 0 && !elargi && ouvertures == 2 && nomme(e, "client.txt") &&
                (e.mask & IN_ACCESS) != 0) {
                elargi = true;
                return ::chmod(clients.c_str(), cas.elargi) == 0 ? -1 : 1;
            }
            if ((e.mask & IN_CREATE) == 0 || e.len == 0 ||
                !std::string_view(e.name).starts_with("client.txt.tmp-"))
                return -1;
            return ::chmod(clients.c_str(), 0640) == 0 ? 0 : 1;
        });
        // No temporary: the save refused the file at its check.
        return r == 11 && elargi ? 3 : r;
    });
    ASSERT_TRUE(guetteur.attendre_pret());
    std::vector<std::string> traceur{strace, "-f", "-qq", "-o", "/dev/null", "-e",
                                     "trace=faccessat2,mkdirat,renameat2", "-e",
                                     "inject=faccessat2:delay_enter=1000000", "-e",
                                     "inject=mkdirat:delay_exit=1000000"};
    if (cas.copie)
        traceur.insert(traceur.end(), {"-e", "inject=renameat2:error=EINVAL"});
    Course course({bac_.chemin(), ROOT, traceur, {}});
    // Customer 102's card suspended: the customers' save has something to write.
    course.taper(std::string(RESPONSABLE_AU_MENU) + "9\n102\n0\n" +
                 std::string(RESPONSABLE_QUITTE));
    Fin fin = course.terminer();
    // Past the run, the watcher ends by itself after its silence.
    const int guet = guetteur.fin(JUSQU_A_LA_FIN);
    ASSERT_TRUE(fin.termine) << fin.ecrans;
    if (fin.sortie.find(SUCCES_CLIENTS) == std::string::npos) {
        ASSERT_NE(cas.elargi, 0u) << "the save failed\n" << fin.ecrans;
        EXPECT_EQ(guet, 3) << fin.ecrans;
        EXPECT_EQ(lire(clients), CLIENTS) << "refused, yet the file changed";
        return;
    }
    EXPECT_EQ(guet, 0) << "the cashier saw no temporary\n" << fin.ecrans;
    std::vector<fs::path> faits{clients};
    if (cas.copie)
        faits.push_back(donnee("client.txt.bak"));
    for (const fs::path& fait : faits) {
        struct stat info {};
        ASSERT_EQ(::lstat(fait.c_str(), &info), 0) << fait;
        EXPECT_EQ(info.st_uid, BOUTIQUE) << fait;
        EXPECT_EQ(info.st_mode & 07777, 0660u)
            << fait << " mode " << std::oct << (info.st_mode & 07777);
    }
}

INSTANTIATE_TEST_SUITE_P(, ChmodPendantLaSauvegarde,
                         ::testing::Values(CasRetreci{"NouveauFichier", 0660, 0, false},
                                           CasRetreci{"CopieDuBak", 04660, 0, true},
                                           CasRetreci{"ElargiALaRelecture", 04640, 04660, true}),
                         [](const auto& essai) { return std::string(essai.param.nom); });

struct CasTemporaire {
    const char* nom;
    const char* fichier;    // the file saved
    std::string entree;     // the whole session, root at the keyboard
    const char* echec;      // on standard error when the save fails
    std::string attendu;    // the file after the save, when done
    std::string sien;       // what the cashier would have in its place
};

void PrintTo(const CasTemporaire& cas, std::ostream* os) { *os << cas.nom; }

class TemporaireEchange : public Securite, public ::testing::WithParamInterface<CasTemporaire> {};

// A cashier of the staff group watches donnee/ and, as soon as the save makes its
// temporary, renames a file of its own over that name; when the name is a folder, it
// moves that folder aside and puts one of its own there, holding its file under the name
// a save gives the new content. The save must never put the cashier's file in place: it
// is done with its own bytes, or it says it failed and the file is as it was.
TEST_P(TemporaireEchange, LeFichierDuCaissierNEstJamaisMisEnPlace) {
    const CasTemporaire& cas = GetParam();
    preparer_boutique(02770, PERSONNEL);
    if (std::string_view(cas.fichier) == "client.txt") {
        ecrire(donnee("client.txt"), fichier_long());
        attribuer(donnee("client.txt"), BOUTIQUE, PERSONNEL, 0660);
    }
    const std::string avant = lire(donnee(cas.fichier));
    const fs::path dossier = donnee(), sien = donnee(".sien");
    const std::string prefixe = std::string(cas.fichier) + ".tmp-";
    const Identite caissier{ATTAQUANT, ATTAQUANT, {PERSONNEL}};
    ASSERT_EQ(en_tant_que(caissier, [&] { return creer_fichier(sien, cas.sien, 0666); }), 0);

    Processus guetteur(caissier, [&](int pret) {
        int in = ::inotify_init1(IN_CLOEXEC);
        if (in < 0 || ::inotify_add_watch(in, dossier.c_str(), IN_CREATE) < 0)
            return 10;
        [[maybe_unused]] auto n = ::write(pret, "x", 1);
        return guetter(in, 5000, 11, [&](const inotify_event& e) {
            if (e.len == 0 || !std::string_view(e.name).starts_with(prefixe))
                return -1;
            const fs::path nom = dossier / e.name;
            if (::rename(sien.c_str(), nom.c_str()) == 0)
                return 0;
            // Open to all, so that the save could take the file out of it.
            if (::rename(nom.c_str(), (dossier / ".ecarte").c_str()) != 0 ||
                ::mkdir(nom.c_str(), 0777) != 0 || ::chmod(nom.c_str(), 0777) != 0)
                return 1;
            return ::rename(sien.c_str(), (nom / "nouveau").c_str()) == 0 ? 2 : 3;
        });
    });
    ASSERT_TRUE(guetteur.attendre_pret());
    Fin fin = lancer(cas.entree, ROOT);
    const int guet = guetteur.fin();
    EXPECT_TRUE(guet >= 0 && guet <= 3) << "the cashier saw no temporary (" << guet << ")\n"
                                        << fin.ecrans;
    ASSERT_TRUE(fin.termine) << fin.ecrans;
    const std::string apres = lire(donnee(cas.fichier));
    EXPECT_NE(apres, cas.sien) << "the cashier's file was put in place\n" << fin.ecrans;
    const bool echec = fin.erreur.find(cas.echec) != std::string::npos;
    EXPECT_TRUE(apres == (echec ? avant : cas.attendu))
        << (echec ? "failed, yet the file changed: " : "done, yet the file is not the save's: ")
        << apres.substr(0, 40) << "\n" << fin.ecrans;
    struct stat info {};
    ASSERT_EQ(::lstat(donnee(cas.fichier).c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, BOUTIQUE);
}

// 101's pot after one article 1007 (12.45, 10 % credited): 1.00 + 1.245 in single
// precision, just below the half.
std::string clients_apres_achat() {
    std::string texte = fichier_long();
    return "101 2.24 0" + texte.substr(texte.find('\n'));
}

INSTANTIATE_TEST_SUITE_P(
    , TemporaireEchange,
    ::testing::Values(
        CasTemporaire{"Clients", "client.txt",
                      std::string(CLIENT_AU_MENU) + std::string(CLIENT_ACHETE) +
                          std::string(CLIENT_QUITTE),
                      "fopen", clients_apres_achat(), "999 0.00 0\n"},
        // "nouveau" shifted by 3.
        CasTemporaire{"MotDePasse", "mdp.txt",
                      std::string(RESPONSABLE_AU_MENU) + "11\n0\nnouveau\nnouveau\n3\n12\n",
                      "Erreur lors de l'ouverture du fichier.", "qrxyhdx 3", "pirate 0"}),
    [](const auto& essai) { return std::string(essai.param.nom); });

}  // namespace
}  // namespace boutique::securite
