// A buffered character stream over a file descriptor or a block of memory, with a
// few characters of lookahead so a number can end before an incomplete exponent.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace boutique {

class Flux {
public:
    static constexpr int FIN = -1;

    // Reads fd (not owned). Before each read(2) that may wait, calls avant_lecture(contexte).
    explicit Flux(int fd, void (*avant_lecture)(void*) = nullptr, void* contexte = nullptr);
    // Reads the given bytes, which must outlive the stream, then ends.
    explicit Flux(std::string_view texte);

    Flux(const Flux&) = delete;
    Flux& operator=(const Flux&) = delete;

    // The character decalage places ahead (0 = next), or FIN; reads more input if needed.
    int regarder(std::size_t decalage = 0);
    // Consumes n characters already seen with regarder.
    void avancer(std::size_t n = 1);
    // Consumes and returns the next character, or FIN.
    int lire();

    // 1-based line of the next character.
    std::int64_t ligne() const { return ligne_; }
    // True when a read failed for another reason than the end (EIO and the like).
    bool en_erreur() const { return erreur_; }

private:
    bool remplir(std::size_t voulu);

    std::array<char, 1 << 16> tampon_;
    const char* debut_;
    const char* fin_;
    int fd_;
    bool termine_ = false;
    bool erreur_ = false;
    std::int64_t ligne_ = 1;
    void (*avant_lecture_)(void*);
    void* contexte_;
};

}  // namespace boutique
