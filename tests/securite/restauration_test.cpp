// Last night's backup restored while a run waits, as the shop's owner does it: donnee/
// renamed aside, the archive unpacked in its place. At the first question the session
// then works in the restored folder, by the same owner rule as at the start; during a
// session its save writes nowhere and says why.
#include "outils.h"

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace boutique::securite {
namespace {

enum class Moment : std::uint8_t {
    PremiereInvite,   // the run waits at its first question
    PendantLaSeance,  // the session has loaded its files and waits at its menu
    AttenteDuVerrou,  // the session's save waits for another run's lock on the folder
};

enum class Geste : std::uint8_t {
    Restauree,            // set aside, the backup unpacked in its place
    RestaureeParUnAutre,  // the same, but the unpacked folder belongs to another user
    Ecartee,              // set aside, nothing in its place
    Remise,               // missing at the start, put back
};

struct CasRestauration {
    const char* nom;
    Moment moment;
    Geste geste;
    bool caissier;     // run by the cashier, in the staff group; else by root
    bool responsable;  // the manager's session; else a customer's
};

void PrintTo(const CasRestauration& cas, std::ostream* os) { *os << cas.nom; }

// The day's customer file, which the backup does not hold: 101 has more in the pot.
constexpr std::string_view CLIENTS_DU_JOUR = "101 20.00 0\n102 0.00 0\n103 4.75 1\n";
constexpr std::string_view REMPLACE =
    "donnee/ a été remplacé pendant la séance : les modifications de cette session n'y sont "
    "pas enregistrées.\n";

constexpr std::string_view ATTENTE =
    "Une sauvegarde d'un autre terminal est en cours dans donnee : attente de sa fin.\n";

// The lock another run's save would hold on a folder, while the test keeps it open.
struct Descripteur {
    int fd = -1;
    Descripteur() = default;
    explicit Descripteur(int f) : fd(f) {}
    Descripteur(Descripteur&& autre) noexcept : fd(std::exchange(autre.fd, -1)) {}
    Descripteur& operator=(Descripteur&& autre) noexcept {
        if (fd >= 0)
            ::close(fd);
        fd = std::exchange(autre.fd, -1);
        return *this;
    }
    ~Descripteur() {
        if (fd >= 0)
            ::close(fd);
    }
};

std::string echec(const char* fichier) {
    return std::string("Échec de l'enregistrement de donnee/") + fichier +
           " (Stale file handle) : les modifications de cette session n'y sont pas "
           "enregistrées.\n";
}

class Restauration : public Securite, public ::testing::WithParamInterface<CasRestauration> {
protected:
    fs::path ecartee() const { return bac_ / "donnee.avant"; }

    // Last night's backup, in the scratch folder: tar opens the archive before -C.
    int tar(const char* action, const char* quoi = "") {
        const std::string bac = bac_.chemin().string();
        return std::system(("tar -C '" + bac + "' " + action + " '" + bac +
                            "/sauvegarde.tar.gz' " + quoi)
                               .c_str());
    }

    void faire(Geste geste) {
        if (geste == Geste::Remise) {
            fs::rename(ecartee(), donnee());
            return;
        }
        fs::rename(donnee(), ecartee());
        if (geste == Geste::Ecartee)
            return;
        ASSERT_EQ(tar("-xzpf"), 0);
        if (geste != Geste::RestaureeParUnAutre)
            return;
        ASSERT_EQ(::lchown(donnee().c_str(), ATTAQUANT, PERSONNEL), 0);
        for (const auto& e : fs::recursive_directory_iterator(donnee()))
            ASSERT_EQ(::lchown(e.path().c_str(), ATTAQUANT, PERSONNEL), 0);
    }
};

TEST_P(Restauration, SuivieOuRefusee) {
    const CasRestauration& cas = GetParam();
    preparer_boutique(02770, PERSONNEL);
    ::chmod(donnee("mdp.txt").c_str(), 0600);
    if (cas.geste == Geste::Remise) {
        fs::rename(donnee(), ecartee());
    } else {
        ASSERT_EQ(tar("-czpf", "donnee"), 0);
        ecrire(donnee("client.txt"), CLIENTS_DU_JOUR);
    }
    const Identite caissier{ATTAQUANT, ATTAQUANT, {PERSONNEL}};
    Course course({bac_.chemin(), cas.caissier ? caissier : ROOT, {}, {}});
    ASSERT_TRUE(course.attendre_sortie(PREMIERE_INVITE)) << course.ecrans();
    const std::string seance = cas.responsable
                                   ? std::string(RESPONSABLE_AU_MENU)
                                   : std::string(CLIENT_AU_MENU) + std::string(CLIENT_ACHETE);
    const std::string_view quitter = cas.responsable ? RESPONSABLE_QUITTE : CLIENT_QUITTE;
    if (cas.moment != Moment::PremiereInvite) {
        course.taper(seance);
        ASSERT_TRUE(course.attendre_sortie(MENU)) << course.ecrans();
    }
    Descripteur verrou;
    if (cas.moment == Moment::AttenteDuVerrou) {
        verrou = Descripteur(::open(donnee().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_EQ(::flock(verrou.fd, LOCK_EX), 0);
        course.taper(quitter);
        ASSERT_TRUE(course.attendre_erreur(ATTENTE)) << course.ecrans();
    }
    ASSERT_NO_FATAL_FAILURE(faire(cas.geste));
    const std::string restauree = resume(donnee());
    const std::string mise_de_cote = resume(ecartee());
    if (cas.moment == Moment::AttenteDuVerrou) {
        verrou = Descripteur();
    } else {
        // One write: a run that stops at once must not leave the rest to a closed pipe.
        course.taper(cas.moment == Moment::PremiereInvite ? seance + std::string(quitter)
                                                          : std::string(quitter));
    }
    Fin fin = course.terminer();
    if (cas.moment == Moment::AttenteDuVerrou && fin.erreur.starts_with(ATTENTE))
        fin.erreur.erase(0, ATTENTE.size());
    ASSERT_TRUE(fin.termine) << fin.ecrans;

    if (cas.geste != Geste::Remise) {
        EXPECT_EQ(resume(ecartee()), mise_de_cote) << "the folder set aside was written\n"
                                                   << fin.ecrans;
    }
    if (cas.moment == Moment::PremiereInvite && cas.geste != Geste::RestaureeParUnAutre) {
        // The next customer's credit lands in the folder now named donnee.
        EXPECT_EQ(fin.code, 0) << fin.ecrans;
        EXPECT_EQ(fin.erreur, "");
        EXPECT_EQ(lire(donnee("client.txt")), CLIENTS_APRES_ACHAT) << fin.ecrans;
        EXPECT_TRUE(fs::exists(donnee("client.txt.bak")));
        return;
    }
    EXPECT_EQ(fin.code, 1) << fin.ecrans;
    EXPECT_EQ(resume(donnee()), restauree) << "the restored folder was written\n" << fin.ecrans;
    if (cas.geste == Geste::RestaureeParUnAutre) {
        EXPECT_EQ(fin.erreur,
                  "Impossible de prendre l'identité du propriétaire de donnee : le dossier mis à "
                  "sa place appartient à l'utilisateur 4242, et cette séance a déjà pris "
                  "l'identité de l'utilisateur 4100.\n");
        EXPECT_EQ(fin.sortie.find("numéro de client"), std::string::npos) << fin.ecrans;
    } else if (cas.responsable) {
        EXPECT_EQ(fin.erreur, "\n Problème ouverture ficher\n" + echec("articles.txt") +
                                  std::string(REMPLACE) + "fopen: Stale file handle\n" +
                                  echec("client.txt") + std::string(REMPLACE));
        EXPECT_EQ(fin.sortie.find(SUCCES_CLIENTS), std::string::npos);
    } else {
        EXPECT_EQ(fin.erreur,
                  "fopen: Stale file handle\n" + echec("client.txt") + std::string(REMPLACE));
    }
}

INSTANTIATE_TEST_SUITE_P(
    , Restauration,
    ::testing::Values(
        CasRestauration{"ALaPremiereInvite", Moment::PremiereInvite, Geste::Restauree, true,
                        false},
        CasRestauration{"AbsentAuDepartPuisRemis", Moment::PremiereInvite, Geste::Remise, false,
                        false},
        CasRestauration{"ParUnAutreProprietaireAlorsQueRootEnAPrisUn", Moment::PremiereInvite,
                        Geste::RestaureeParUnAutre, false, false},
        CasRestauration{"PendantLaSeanceDuClient", Moment::PendantLaSeance, Geste::Restauree,
                        true, false},
        CasRestauration{"EcarteSansRemplacantPendantLaSeance", Moment::PendantLaSeance,
                        Geste::Ecartee, false, false},
        CasRestauration{"PendantLaSeanceDuResponsable", Moment::PendantLaSeance,
                        Geste::Restauree, false, true},
        CasRestauration{"PendantQueLaSauvegardeAttendLeVerrou", Moment::AttenteDuVerrou,
                        Geste::Restauree, true, false}),
    [](const auto& essai) { return std::string(essai.param.nom); });

}  // namespace
}  // namespace boutique::securite
