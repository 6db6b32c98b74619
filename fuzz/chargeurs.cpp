// Fuzz target: the catalogue and customer loaders fed arbitrary file contents.
//
// Input layout: byte 0 picks the file (bit 0: catalogue or customers) and the capacity
// handed to the loader (bits 1-2); the rest is the file. Properties checked:
// - the count is between 0 and the capacity, and no byte outside the loaded rows of a
//   column moves (each column sits between guard bytes, and starts filled with a mark);
// - saving writes exactly the records "%d" / "%.2f" make of the rows, then the part of the
//   file the load did not take, byte for byte; keeps the old file as the .bak copy and
//   leaves no temporary file;
// - loading that file with the same capacity gives the same count and, field by field,
//   what "%.2f" wrote;
// - saving again gives the same bytes.
// Each run works in a private folder under /dev/shm (or /tmp): give libFuzzer an absolute
// -artifact_prefix so that a crash input is written where it can be found.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core_logic/client/client.h"
#include "core_logic/responsable/responsable.h"
#include "core_logic/tables/tables.h"

using boutique::CAPACITE;
using boutique::Colonne;

namespace {

// The caller's folder: the loaders work relative to the current folder, so each run
// steps into the private folder and back, and the fuzzer's own files land where it expects.
int dossier_appelant = -1;

[[noreturn]] void echec(const char* quoi) {
    if (dossier_appelant >= 0 && ::fchdir(dossier_appelant) != 0)
        std::perror("fchdir");
    std::fprintf(stderr, "chargeurs: %s\n", quoi);
    std::abort();
}

void verifier(bool condition, const char* quoi) {
    if (!condition)
        echec(quoi);
}

constexpr std::size_t GARDE = 64;
constexpr unsigned char CANARI = 0x5a;
constexpr unsigned char MARQUE = 0xc3;

template <class T>
struct Gardee {
    std::array<unsigned char, GARDE> avant;
    Colonne<T> colonne;
    std::array<unsigned char, GARDE> apres;

    void preparer() {
        avant.fill(CANARI);
        apres.fill(CANARI);
        std::memset(colonne.data(), MARQUE, sizeof colonne);
    }
    // Guards intact and rows from n on still hold the mark.
    void controler(std::int32_t n) const {
        for (unsigned char c : avant)
            verifier(c == CANARI, "written before a column");
        for (unsigned char c : apres)
            verifier(c == CANARI, "written after a column");
        const auto* octets = reinterpret_cast<const unsigned char*>(colonne.data());
        for (std::size_t i = static_cast<std::size_t>(n) * sizeof(T); i < sizeof colonne; ++i)
            verifier(octets[i] == MARQUE, "written past the loaded rows");
    }
};

struct Articles {
    Gardee<std::int32_t> ref;
    Gardee<float> poids, volume, prix;
    boutique::ChargementArticles charge;
    void preparer() {
        ref.preparer();
        poids.preparer();
        volume.preparer();
        prix.preparer();
    }
    void controler(std::int32_t n) const {
        ref.controler(n);
        poids.controler(n);
        volume.controler(n);
        prix.controler(n);
    }
    std::int32_t charger(std::int32_t capacite) {
        return boutique::chargementArticles(boutique::DossierDonnee("donnee"), ref.colonne,
                                            poids.colonne, volume.colonne, prix.colonne, capacite,
                                            charge);
    }
    // Saved right after the load, whose rows are the save's base.
    std::int32_t sauver(std::int32_t n) const {
        return boutique::sauvegardArticles(boutique::DossierDonnee("donnee"), ref.colonne,
                                           poids.colonne, volume.colonne, prix.colonne, n, charge);
    }
    std::string texte(std::int32_t n) const {
        std::string t;
        char ligne[256];
        for (std::int32_t i = 0; i < n; ++i) {
            std::snprintf(ligne, sizeof ligne, "\t %d\t  %.2f\t %.2f\t %.2f\n", ref.colonne[i],
                          static_cast<double>(poids.colonne[i]), static_cast<double>(volume.colonne[i]),
                          static_cast<double>(prix.colonne[i]));
            t += ligne;
        }
        return t;
    }
};

struct Clients {
    Gardee<std::int32_t> num_client;
    Gardee<float> cagnotte;
    Gardee<std::int32_t> etat;
    boutique::ChargementClients charge;
    void preparer() {
        num_client.preparer();
        cagnotte.preparer();
        etat.preparer();
    }
    void controler(std::int32_t n) const {
        num_client.controler(n);
        cagnotte.controler(n);
        etat.controler(n);
    }
    std::int32_t charger(std::int32_t capacite) {
        return boutique::charger_clients(boutique::DossierDonnee("donnee"), num_client.colonne,
                                         cagnotte.colonne, etat.colonne, capacite, charge);
    }
    // Saved right after the load, whose rows are the save's base.
    std::int32_t sauver(std::int32_t n) const {
        return boutique::sauvegarde_clients(boutique::DossierDonnee("donnee"), num_client.colonne,
                                            cagnotte.colonne, etat.colonne, n, charge);
    }
    std::string texte(std::int32_t n) const {
        std::string t;
        char ligne[128];
        for (std::int32_t i = 0; i < n; ++i) {
            std::snprintf(ligne, sizeof ligne, "%d %.2f %d\n", num_client.colonne[i],
                          static_cast<double>(cagnotte.colonne[i]), etat.colonne[i]);
            t += ligne;
        }
        return t;
    }
};

// What "%.2f" writes, read back in single precision.
float arrondi(float x) {
    char t[64];
    std::snprintf(t, sizeof t, "%.2f", static_cast<double>(x));
    return std::strtof(t, nullptr);
}

bool meme_reel(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void comparer(const Articles& premier, const Articles& second, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        verifier(second.ref.colonne[i] == premier.ref.colonne[i], "reference changed by a save");
        verifier(meme_reel(second.poids.colonne[i], arrondi(premier.poids.colonne[i])) &&
                     meme_reel(second.volume.colonne[i], arrondi(premier.volume.colonne[i])) &&
                     meme_reel(second.prix.colonne[i], arrondi(premier.prix.colonne[i])),
                 "decimal changed by a save beyond its rounding");
    }
}

void comparer(const Clients& premier, const Clients& second, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        verifier(second.num_client.colonne[i] == premier.num_client.colonne[i] &&
                     second.etat.colonne[i] == premier.etat.colonne[i],
                 "integer changed by a save");
        verifier(meme_reel(second.cagnotte.colonne[i], arrondi(premier.cagnotte.colonne[i])),
                 "pot changed by a save beyond its rounding");
    }
}

bool ecrire_fichier(const char* chemin, const std::uint8_t* octets, std::size_t taille) {
    int fd = ::open(chemin, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    std::size_t fait = 0;
    while (fait < taille) {
        ssize_t n = ::write(fd, octets + fait, taille - fait);
        if (n <= 0)
            break;
        fait += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return fait == taille;
}

std::string lire_fichier(const char* chemin) {
    std::string t;
    FILE* f = std::fopen(chemin, "rb");
    verifier(f != nullptr, "saved file missing");
    char bloc[4096];
    std::size_t n;
    while ((n = std::fread(bloc, 1, sizeof bloc, f)) > 0)
        t.append(bloc, n);
    std::fclose(f);
    return t;
}

std::set<std::string> contenu_dossier() {
    std::set<std::string> noms;
    DIR* d = ::opendir("donnee");
    verifier(d != nullptr, "data folder missing");
    while (dirent* e = ::readdir(d)) {
        std::string nom = e->d_name;
        if (nom != "." && nom != "..")
            noms.insert(nom);
    }
    ::closedir(d);
    return noms;
}

void vider_dossier() {
    for (const std::string& nom : contenu_dossier())
        ::unlink(("donnee/" + nom).c_str());
}

template <class Table>
void cycle(const char* chemin, const std::uint8_t* octets, std::size_t taille, std::int32_t capacite) {
    vider_dossier();
    verifier(ecrire_fichier(chemin, octets, taille), "cannot write the input file");
    std::string original(reinterpret_cast<const char*>(octets), taille);
    const std::string nom = std::string(chemin).substr(sizeof "donnee/" - 1);

    auto* premier = new Table;
    premier->preparer();
    std::int32_t n = premier->charger(capacite);
    verifier(n >= 0 && n <= capacite && n <= CAPACITE, "count out of range");
    premier->controler(n);

    verifier(premier->sauver(n) == 0, "save failed");
    std::string sauve = lire_fichier(chemin);
    // The rows, then what the load did not take, as it was.
    const std::int64_t reste = premier->charge.releve.reste;
    verifier(reste >= -1 && reste <= static_cast<std::int64_t>(taille), "rest out of the file");
    std::string attendu = premier->texte(n);
    if (reste >= 0)
        attendu += original.substr(static_cast<std::size_t>(reste));
    verifier(sauve == attendu, "saved bytes are not the records' format and the rest");
    // A save that would write the very bytes of the file writes nothing, not even a backup.
    const std::set<std::string> apres = sauve == original
                                            ? std::set<std::string>{nom}
                                            : std::set<std::string>{nom, nom + ".bak"};
    if (sauve != original)
        verifier(lire_fichier((std::string(chemin) + ".bak").c_str()) == original,
                 "old file not kept");
    verifier(contenu_dossier() == apres, "stray file after a save");

    auto* second = new Table;
    second->preparer();
    verifier(second->charger(capacite) == n, "reload gives another count");
    second->controler(n);
    comparer(*premier, *second, n);

    verifier(second->sauver(n) == 0, "second save failed");
    verifier(lire_fichier(chemin) == sauve, "second save differs");
    verifier(contenu_dossier() == apres, "stray file after a save");
    delete second;
    delete premier;
}

char dossier_prive[64];

void nettoyer_dossier() {
    if (::chdir(dossier_prive) != 0)
        return;
    vider_dossier();
    ::rmdir("donnee");
    if (::fchdir(dossier_appelant) == 0)
        ::rmdir(dossier_prive);
}

// A private folder for the data files, made once and removed at exit.
bool preparer_dossier() {
    const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::snprintf(dossier_prive, sizeof dossier_prive, "%s/fuzz_chargeurs.XXXXXX", base);
    dossier_appelant = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dossier_appelant < 0 || ::mkdtemp(dossier_prive) == nullptr)
        return false;
    std::string donnee = std::string(dossier_prive) + "/donnee";
    if (::mkdir(donnee.c_str(), 0755) != 0)
        return false;
    std::atexit(nettoyer_dossier);
    return true;
}

constexpr std::array<std::int32_t, 4> CAPACITES = {CAPACITE, 0, 1, 7};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    static const bool pret = preparer_dossier();
    verifier(pret, "cannot prepare the data folder");
    if (taille == 0)
        return 0;
    std::int32_t capacite = CAPACITES[(donnees[0] >> 1) & 3];
    verifier(::chdir(dossier_prive) == 0, "cannot enter the data folder");
    if (donnees[0] & 1)
        cycle<Clients>("donnee/client.txt", donnees + 1, taille - 1, capacite);
    else
        cycle<Articles>("donnee/articles.txt", donnees + 1, taille - 1, capacite);
    verifier(::fchdir(dossier_appelant) == 0, "cannot go back to the caller's folder");
    return 0;
}
