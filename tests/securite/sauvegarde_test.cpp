// What a save leaves in the shop's folder (shared group layout, root running the program):
// nothing at all when the session changed nothing, the previous version kept when a
// backup is one file with the data file, the access rights of the file it replaces.
#include "outils.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <sstream>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace boutique::securite {
namespace {

constexpr std::string_view ANCIENNE_COPIE = "ancienne copie\n";

// inode, change and modification times: any write, rename or new link shows.
std::string empreinte(const fs::path& chemin) {
    struct stat info {};
    if (::lstat(chemin.c_str(), &info) != 0)
        return std::string(chemin.filename()) + ": " + std::strerror(errno);
    return std::string(chemin.filename()) + " ino " + std::to_string(info.st_ino) + " mtime " +
           std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) +
           " ctime " + std::to_string(info.st_ctim.tv_sec) + "." +
           std::to_string(info.st_ctim.tv_nsec);
}

struct CasConsultation {
    const char* nom;
    const char* entree;
    bool clients_changes;  // the session changes a customer record
};

void PrintTo(const CasConsultation& cas, std::ostream* os) { *os << cas.nom; }

class Consultation : public Securite, public ::testing::WithParamInterface<CasConsultation> {};

// A file whose records did not change keeps its inode, times, bits and the older backup;
// the folder itself is not touched (no temporary made and removed). A file that did
// change is replaced, its old version the backup.
TEST_P(Consultation, FichierInchangeNonReecrit) {
    const CasConsultation& cas = GetParam();
    preparer_boutique(02770, PERSONNEL);
    for (const char* nom : {"articles.txt.bak", "client.txt.bak"}) {
        ecrire(donnee(nom), ANCIENNE_COPIE);
        attribuer(donnee(nom), BOUTIQUE, PERSONNEL, 0660);
    }
    // Times of files written just now could repeat within the clock's step.
    ::usleep(20000);
    const std::string articles = resume(donnee("articles.txt")) +
                                 resume(donnee("articles.txt.bak")) +
                                 empreinte(donnee("articles.txt"));
    const std::string clients = resume(donnee("client.txt")) +
                                resume(donnee("client.txt.bak")) +
                                empreinte(donnee("client.txt"));
    const std::string dossier = empreinte(donnee());

    Fin fin = lancer(cas.entree, ROOT);
    ASSERT_TRUE(fin.termine) << fin.ecrans;
    EXPECT_EQ(fin.code, 0) << fin.ecrans;
    EXPECT_TRUE(fin.sortie.ends_with(FIN)) << fin.ecrans;
    EXPECT_EQ(resume(donnee("articles.txt")) + resume(donnee("articles.txt.bak")) +
                  empreinte(donnee("articles.txt")),
              articles);
    if (cas.clients_changes) {
        EXPECT_NE(lire(donnee("client.txt")), CLIENTS);
        EXPECT_EQ(lire(donnee("client.txt.bak")), CLIENTS);
    } else {
        EXPECT_EQ(resume(donnee("client.txt")) + resume(donnee("client.txt.bak")) +
                      empreinte(donnee("client.txt")),
                  clients);
        EXPECT_EQ(empreinte(donnee()), dossier) << "something was made in donnee/";
    }
    std::vector<std::string> noms;
    for (const auto& e : fs::directory_iterator(donnee()))
        noms.push_back(e.path().filename().string());
    std::sort(noms.begin(), noms.end());
    EXPECT_EQ(noms, (std::vector<std::string>{"articles.txt", "articles.txt.bak", "client.txt",
                                              "client.txt.bak", "mdp.txt"}));
}

INSTANTIATE_TEST_SUITE_P(
    , Consultation,
    ::testing::Values(
        // Listings, then choice 12: both saves have nothing to change.
        CasConsultation{"ResponsableQuiRegarde", "1\nmdp\n1\n4\n12\n", false},
        // Customer 102's card suspended: the catalogue is saved unchanged.
        CasConsultation{"ResponsableChangeUnClient", "1\nmdp\n9\n102\n0\n12\n", true},
        // A customer who buys nothing.
        CasConsultation{"ClientSansAchat", "2\n101\n0\n100\n50\n9\n", false}),
    [](const auto& essai) { return std::string(essai.param.nom); });

// client.txt.bak a second link to client.txt (as a user may make it): the save completes,
// the old version is the backup, and nothing is left beside them.
TEST_F(Securite, SauvegardeQuiEstLeFichierLuiMeme) {
    preparer_boutique(02770, PERSONNEL);
    ASSERT_EQ(::link(donnee("client.txt").c_str(), donnee("client.txt.bak").c_str()), 0);
    Fin fin = lancer("1\nmdp\n8\n106\n4\n12\n", ROOT);
    ASSERT_TRUE(fin.termine) << fin.ecrans;
    EXPECT_NE(fin.sortie.find(SUCCES_CLIENTS), std::string::npos) << fin.ecrans;
    EXPECT_NE(lire(donnee("client.txt")).find("\n106 "), std::string::npos);
    EXPECT_EQ(lire(donnee("client.txt.bak")), CLIENTS);
    struct stat info {};
    ASSERT_EQ(::lstat(donnee("client.txt.bak").c_str(), &info), 0);
    EXPECT_EQ(info.st_nlink, 1u);
    std::vector<std::string> noms;
    for (const auto& e : fs::directory_iterator(donnee()))
        noms.push_back(e.path().filename().string());
    std::sort(noms.begin(), noms.end());
    EXPECT_EQ(noms, (std::vector<std::string>{"articles.txt", "client.txt", "client.txt.bak",
                                              "mdp.txt"}));
}

// An access ACL as the kernel stores it: a version, then (tag, permissions, id) entries
// sorted by tag and id.
using EntreeAcl = std::tuple<std::uint16_t, std::uint16_t, std::uint32_t>;
std::string acl(std::initializer_list<EntreeAcl> entrees) {
    std::string octets;
    auto ajouter = [&](auto valeur) {
        octets.append(reinterpret_cast<const char*>(&valeur), sizeof valeur);
    };
    ajouter(std::uint32_t{2});
    for (auto [etiquette, droits, id] : entrees) {
        ajouter(etiquette);
        ajouter(droits);
        ajouter(id);
    }
    return octets;
}

constexpr std::uint16_t PROPRIETAIRE = 0x01, UTILISATEUR = 0x02, GROUPE = 0x04, MASQUE = 0x10,
                        AUTRES = 0x20;
constexpr std::uint32_t SANS_ID = 0xffffffffu;
constexpr const char* ACL_ACCES = "system.posix_acl_access";

std::string acl_de(const fs::path& chemin) {
    char octets[4096];
    ssize_t n = ::getxattr(chemin.c_str(), ACL_ACCES, octets, sizeof octets);
    return n < 0 ? std::string("none: ") + std::strerror(errno) : std::string(octets, n);
}

const std::string REFUS_ET_ACCORD = acl({{PROPRIETAIRE, 6, SANS_ID},
                                         {UTILISATEUR, 0, ATTAQUANT},
                                         {UTILISATEUR, 6, 65534},
                                         {GROUPE, 6, SANS_ID},
                                         {MASQUE, 6, SANS_ID},
                                         {AUTRES, 0, SANS_ID}});

struct CasDroits {
    const char* nom;
    mode_t mode;              // client.txt's bits before the owner's save
    std::string acces;        // its access ACL (empty: none)
    mode_t apres;             // its bits after
    std::string acces_apres;  // its access ACL after (empty: none)
};

void PrintTo(const CasDroits& cas, std::ostream* os) { *os << cas.nom; }

class DroitsDuFichier : public Securite, public ::testing::WithParamInterface<CasDroits> {};

// A cashier made client.txt 0777 with a script as its unread rest, or the owner gave it
// an ACL: after the owner's save the file may not be run, and the ACL is the same.
TEST_P(DroitsDuFichier, GardesSansExecution) {
    const CasDroits& cas = GetParam();
    preparer_boutique(02770, PERSONNEL);
    const std::string script = "#!/bin/sh\necho pris\n";
    ecrire(donnee("client.txt"), std::string(CLIENTS) + script);
    attribuer(donnee("client.txt"), BOUTIQUE, PERSONNEL, cas.mode);
    if (!cas.acces.empty() && ::setxattr(donnee("client.txt").c_str(), ACL_ACCES, cas.acces.data(),
                                         cas.acces.size(), 0) != 0)
        GTEST_SKIP() << "no ACLs in " << bac_.chemin() << ": " << std::strerror(errno);

    Fin fin = lancer(std::string(CLIENT_AU_MENU) + std::string(CLIENT_ACHETE) +
                         std::string(CLIENT_QUITTE),
                     ROOT);
    ASSERT_TRUE(fin.termine) << fin.ecrans;
    EXPECT_EQ(fin.erreur.find("fopen"), std::string::npos) << fin.ecrans;
    const std::string apres = lire(donnee("client.txt"));
    EXPECT_NE(apres.substr(0, CLIENTS.size()), CLIENTS) << "the file was not replaced";
    EXPECT_TRUE(apres.ends_with(script));
    struct stat info {};
    ASSERT_EQ(::lstat(donnee("client.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, cas.apres) << "mode " << std::oct << (info.st_mode & 07777);
    EXPECT_EQ(info.st_uid, BOUTIQUE);
    EXPECT_EQ(acl_de(donnee("client.txt")),
              cas.acces_apres.empty() ? "none: " + std::string(std::strerror(ENODATA))
                                      : cas.acces_apres);
}

INSTANTIATE_TEST_SUITE_P(
    , DroitsDuFichier,
    ::testing::Values(
        CasDroits{"OuvertATous", 0777, "", 0666, ""},
        // A deny for the cashier, a grant for another user.
        CasDroits{"ListeDAcces", 0660, REFUS_ET_ACCORD, 0660, REFUS_ET_ACCORD},
        // An ACL that lets the group run it: the owner and the mask lose their execute
        // bits with the mode; the entries under the mask stay as they were.
        CasDroits{"ListeDAccesExecutable", 0770,
                  acl({{PROPRIETAIRE, 7, SANS_ID},
                       {UTILISATEUR, 7, 65534},
                       {GROUPE, 7, SANS_ID},
                       {MASQUE, 7, SANS_ID},
                       {AUTRES, 0, SANS_ID}}),
                  0660,
                  acl({{PROPRIETAIRE, 6, SANS_ID},
                       {UTILISATEUR, 7, 65534},
                       {GROUPE, 7, SANS_ID},
                       {MASQUE, 6, SANS_ID},
                       {AUTRES, 0, SANS_ID}})}),
    [](const auto& essai) { return std::string(essai.param.nom); });


class BitsSpeciaux : public Securite, public ::testing::WithParamInterface<mode_t> {};

// client.txt set-id or sticky: a save gives it a data file's bits even when no record
// changed (a customer who buys nothing), so it is written again, the old one its backup.
TEST_P(BitsSpeciaux, RetiresSansChangement) {
    preparer_boutique(02770, PERSONNEL);
    attribuer(donnee("client.txt"), BOUTIQUE, PERSONNEL, GetParam());
    Fin fin = lancer(std::string(CLIENT_AU_MENU) + std::string(CLIENT_QUITTE), ROOT);
    ASSERT_TRUE(fin.termine) << fin.ecrans;
    EXPECT_EQ(fin.code, 0) << fin.ecrans;
    EXPECT_EQ(fin.erreur, "");
    struct stat info {};
    ASSERT_EQ(::lstat(donnee("client.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0660u) << "mode " << std::oct << (info.st_mode & 07777);
    EXPECT_EQ(info.st_uid, BOUTIQUE);
    EXPECT_EQ(info.st_gid, PERSONNEL);
    EXPECT_EQ(lire(donnee("client.txt")), CLIENTS);
    EXPECT_EQ(lire(donnee("client.txt.bak")), CLIENTS);
}

INSTANTIATE_TEST_SUITE_P(, BitsSpeciaux, ::testing::Values(06660, 01660),
                         [](const auto& essai) {
                             std::ostringstream nom;
                             nom << "Mode0" << std::oct << essai.param;
                             return nom.str();
                         });

// donnee/ has a default ACL, which whatever is made inside it takes: client.txt, which had
// no ACL, has none after its save, and its bits are what they were.
TEST_F(Securite, AclParDefautDuDossierNonPrise) {
    preparer_boutique(02770, PERSONNEL);
    const std::string defaut = acl({{PROPRIETAIRE, 7, SANS_ID},
                                    {UTILISATEUR, 6, ATTAQUANT},
                                    {GROUPE, 7, SANS_ID},
                                    {MASQUE, 7, SANS_ID},
                                    {AUTRES, 5, SANS_ID}});
    if (::setxattr(donnee().c_str(), "system.posix_acl_default", defaut.data(), defaut.size(),
                   0) != 0)
        GTEST_SKIP() << "no ACLs in " << bac_.chemin() << ": " << std::strerror(errno);
    Fin fin = lancer(std::string(CLIENT_AU_MENU) + std::string(CLIENT_ACHETE) +
                         std::string(CLIENT_QUITTE),
                     ROOT);
    ASSERT_TRUE(fin.termine) << fin.ecrans;
    EXPECT_EQ(fin.erreur, "");
    EXPECT_NE(lire(donnee("client.txt")), CLIENTS) << "the file was not replaced";
    EXPECT_EQ(acl_de(donnee("client.txt")), "none: " + std::string(std::strerror(ENODATA)));
    struct stat info {};
    ASSERT_EQ(::lstat(donnee("client.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0660u) << "mode " << std::oct << (info.st_mode & 07777);
}

}  // namespace
}  // namespace boutique::securite
