// A buffered character stream over a file descriptor or a block of memory, with a
// few characters of lookahead so a number can end before an incomplete exponent.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace boutique {

// FNV-1a 64 of every byte read, with their count: enough to tell whether a file changed.
struct Empreinte {
    std::uint64_t valeur = 14695981039346656037ull;
    std::uint64_t taille = 0;

    void ajouter(std::string_view octets) {
        for (char c : octets) {
            valeur ^= static_cast<unsigned char>(c);
            valeur *= 1099511628211ull;
        }
        taille += octets.size();
    }
    bool operator==(const Empreinte&) const = default;
};

class Flux {
public:
    static constexpr int FIN = -1;

    // Reads fd (not owned). Before each read that may wait, calls avant_lecture(contexte).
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

    // Reads and drops the rest of the input.
    void epuiser();

    // Reads no more than octets bytes from the descriptor: a file that grows meanwhile is
    // not followed to its end.
    void borner(std::int64_t octets) { restant_ = octets; }

    // Every byte read from now on also goes into empreinte, which must outlive the stream.
    void suivre(Empreinte& empreinte) { empreinte_ = &empreinte; }

    // 1-based line of the next character.
    std::int64_t ligne() const { return ligne_; }
    // Byte offset of the next character from the start of the input.
    std::int64_t position() const { return position_; }
    // True when a read failed for another reason than the end (EIO and the like).
    bool en_erreur() const { return erreur_; }
    // The errno of that failure.
    int numero_erreur() const { return numero_erreur_; }

private:
    bool remplir(std::size_t voulu);

    std::array<char, 1 << 16> tampon_;
    const char* debut_;
    const char* fin_;
    int fd_;
    bool termine_ = false;
    bool erreur_ = false;
    int numero_erreur_ = 0;
    std::int64_t ligne_ = 1;
    std::int64_t position_ = 0;
    std::int64_t restant_ = -1;  // bytes the descriptor may still give; -1: no bound
    Empreinte* empreinte_ = nullptr;
    void (*avant_lecture_)(void*);
    void* contexte_;
};

}  // namespace boutique
