// Runs one screen on a given input and keeps what it printed and what it left unread.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "interface/saisie/console.h"
#include "support/entree.h"

namespace boutique::essai {

struct Dialogue {
    std::string sortie;
    std::string erreur;  // empty when both streams were merged into sortie
    std::string reste;   // input the screen left unread
};

enum class Flots : std::uint8_t {
    Separes,   // standard output and standard error apart
    Melanges,  // both into one file, as on a terminal, so their relative order shows
};

// The console ends the run at the end of the input; inside a test that exit must not
// pass for a success.
inline bool& ecran_en_cours() {
    static bool en_cours = false;
    return en_cours;
}

inline void refuser_sortie_prematuree() {
    if (ecran_en_cours()) {
        static constexpr char message[] = "\nthe screen read past the end of its input\n";
        [[maybe_unused]] auto n = ::write(2, message, sizeof message - 1);
        ::_exit(1);
    }
}

// Both streams go to one temporary file until the object goes away.
class FlotsMelanges {
public:
    FlotsMelanges() {
        std::fflush(stdout);
        std::fflush(stderr);
        sortie_ = ::dup(1);
        erreur_ = ::dup(2);
        fichier_ = std::tmpfile();
        ::dup2(::fileno(fichier_), 1);
        ::dup2(::fileno(fichier_), 2);
    }
    ~FlotsMelanges() {
        ::dup2(sortie_, 1);
        ::dup2(erreur_, 2);
        ::close(sortie_);
        ::close(erreur_);
        std::fclose(fichier_);
    }
    FlotsMelanges(const FlotsMelanges&) = delete;
    FlotsMelanges& operator=(const FlotsMelanges&) = delete;

    std::string texte() {
        std::fflush(stdout);
        std::string t;
        std::rewind(fichier_);
        for (int c; (c = std::fgetc(fichier_)) != EOF;)
            t.push_back(static_cast<char>(c));
        return t;
    }

private:
    int sortie_;
    int erreur_;
    std::FILE* fichier_;
};

// Runs ecran(console) with standard input holding exactly entree.
template <class Ecran>
Dialogue dialoguer(const std::string& entree, Ecran&& ecran, Flots flots = Flots::Separes) {
    static const bool garde = (std::atexit(refuser_sortie_prematuree), true);
    (void)garde;
    Entree tube(entree);
    Dialogue d;
    Console console(tube.fd());
    if (flots == Flots::Melanges) {
        FlotsMelanges melange;
        ecran_en_cours() = true;
        ecran(console);
        ecran_en_cours() = false;
        d.sortie = melange.texte();
    } else {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        ecran_en_cours() = true;
        ecran(console);
        ecran_en_cours() = false;
        std::fflush(stdout);
        d.sortie = ::testing::internal::GetCapturedStdout();
        d.erreur = ::testing::internal::GetCapturedStderr();
    }
    d.reste = reste(console.flux());
    return d;
}

}  // namespace boutique::essai
