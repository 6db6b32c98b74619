// A data folder once opened is the one read: a folder put in its place, or one that
// appears later, is read only when the run opens the name anew (at the interface choice).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "core_logic/client/client.h"
#include "support/donnees.h"

namespace boutique {
namespace {

namespace fs = std::filesystem;

class DossierDonneeOuvert : public essai::AvecTables {};

TEST_F(DossierDonneeOuvert, AbsentAuDepartIlLeResteJusquALaFin) {
    fs::remove_all("donnee");
    const DossierDonnee donnee("donnee");
    fs::create_directory("donnee");
    ecrire("donnee/client.txt", "7 1.00 0\n");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(charger_clients(donnee, c_.num_client, c_.cagnotte, c_.etat, CAPACITE), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "fopen: No such file or directory\n");
}

// Where the system lets the open folder be renamed (POSIX), the run keeps reading it under
// its new name; elsewhere (Windows) nobody can rename it while the run holds it.
TEST_F(DossierDonneeOuvert, UnAutreMisASaPlaceNEstPasLu) {
    ecrire("donnee/client.txt", "7 1.00 0\n");
    const DossierDonnee donnee("donnee");
    std::error_code erreur;
    fs::rename("donnee", "ailleurs", erreur);
    if (erreur) {
        EXPECT_TRUE(fs::exists("donnee/client.txt"));
    } else {
        fs::create_directory("donnee");
        ecrire("donnee/client.txt", "8 2.00 0\n");
    }
    ASSERT_EQ(charger_clients(donnee, c_.num_client, c_.cagnotte, c_.etat, CAPACITE), 1);
    EXPECT_EQ(c_.num_client[0], 7);
}

}  // namespace
}  // namespace boutique
