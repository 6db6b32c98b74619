// The account a run takes for root's drop: its primary group and its groups as the C
// library gives them to a login, for every account of this machine. (Where the program
// reads /etc/passwd and /etc/group itself, this checks that reader against the library.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <vector>

#include "core_logic/processus/identite_comptes.h"

namespace boutique {
namespace {

std::vector<gid_t> tries(const gid_t* debut, std::size_t n) {
    std::vector<gid_t> groupes(debut, debut + n);
    std::sort(groupes.begin(), groupes.end());
    return groupes;
}

TEST(CompteDUnUtilisateur, CommeLaBibliothequeCLeDonneAUneConnexion) {
    int vus = 0;
    ::setpwent();
    while (const passwd* entree = ::getpwent()) {
        const uid_t uid = entree->pw_uid;
        const gid_t groupe = entree->pw_gid;
        const std::string nom = entree->pw_name;
        std::vector<gid_t> attendus(GROUPES_MAX);
        int nb = static_cast<int>(attendus.size());
        ASSERT_GE(::getgrouplist(nom.c_str(), groupe, attendus.data(), &nb), 0) << nom;
        // The first entry for a user id is the one that counts.
        if (::getpwuid(uid) == nullptr || nom != ::getpwuid(uid)->pw_name)
            continue;
        Compte compte;
        ASSERT_EQ(chercher_compte(uid, compte), 0) << nom;
        EXPECT_EQ(compte.groupe, groupe) << nom;
        EXPECT_EQ(tries(compte.groupes, compte.nb_groupes),
                  tries(attendus.data(), static_cast<std::size_t>(nb)))
            << nom;
        ++vus;
    }
    ::endpwent();
    EXPECT_GT(vus, 0);
}

TEST(CompteDUnUtilisateur, SansEntreeNonTrouve) {
    uid_t libre = 4100;
    while (::getpwuid(libre) != nullptr)
        ++libre;
    Compte compte;
    EXPECT_EQ(chercher_compte(libre, compte), ENOENT);
}

}  // namespace
}  // namespace boutique
