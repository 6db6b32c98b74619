/*
 * Serves characters from a window between debut_ and fin_, which lies in tampon_ for a descriptor
 * and in the caller's own bytes for a text. regarder has remplir widen the window as far as it
 * needs to look, avancer shrinks it from the front while counting lines and bytes, and lire does
 * both. Once termine_ is set no further read is made, but what is left in the window can still be
 * consumed.
 */
#include "core_logic/lecture/flux.h"

#include <cerrno>
#include <cstring>

#include "core_logic/lecture/lecture_systeme.h"

namespace boutique {

Flux::Flux(int fd, void (*avant_lecture)(void*), void* contexte)
    : debut_(nullptr), fin_(nullptr), fd_(fd), avant_lecture_(avant_lecture),
      contexte_(contexte) {
    debut_ = fin_ = tampon_.data();
}

Flux::Flux(std::string_view texte)
    : debut_(texte.data()), fin_(texte.data() + texte.size()), fd_(-1), termine_(true),
      avant_lecture_(nullptr), contexte_(nullptr) {}

// Makes at least voulu characters available, unless the input ends first.
bool Flux::remplir(std::size_t voulu) {
    while (static_cast<std::size_t>(fin_ - debut_) < voulu) {
        if (termine_ || fd_ < 0)
            return false;
        std::size_t reste = static_cast<std::size_t>(fin_ - debut_);
        // Unread bytes slide to the front so the read gets the rest of the array: with 3 left,
        // place is 65536 - 3 = 65533.
        if (debut_ != tampon_.data()) {
            std::memmove(tampon_.data(), debut_, reste);
            debut_ = tampon_.data();
            fin_ = debut_ + reste;
        }
        if (avant_lecture_ != nullptr)
            avant_lecture_(contexte_);
        std::size_t place = tampon_.size() - reste;
        if (restant_ >= 0 && static_cast<std::uint64_t>(restant_) < place)
            place = static_cast<std::size_t>(restant_);
        std::int64_t n = 0;
        // A used-up bound gives place 0, so n stays 0 and the stream ends as at a real end of
        // file.
        if (place > 0)
            n = lire_descripteur(fd_, tampon_.data() + reste, place);
        if (n > 0 && restant_ >= 0)
            restant_ -= n;
        if (n <= 0) {
            // A terminal may give more after an end-of-file keystroke, but the program
            // treats the first end as final so no read loop can spin on it.
            termine_ = true;
            erreur_ = n < 0;
            numero_erreur_ = n < 0 ? errno : 0;
            return static_cast<std::size_t>(fin_ - debut_) >= voulu;
        }
        if (empreinte_ != nullptr)
            empreinte_->ajouter(std::string_view(fin_, static_cast<std::size_t>(n)));
        fin_ += n;
    }
    return true;
}

int Flux::regarder(std::size_t decalage) {
    if (!remplir(decalage + 1))
        return FIN;
    // Through unsigned char, byte 0xFF gives 255 and not -1, which would pass for FIN.
    return static_cast<unsigned char>(debut_[decalage]);
}

void Flux::avancer(std::size_t n) {
    for (std::size_t i = 0; i < n && debut_ < fin_; ++i) {
        if (*debut_ == '\n')
            ++ligne_;
        ++debut_;
        ++position_;
    }
}

void Flux::epuiser() {
    // Dropped bytes still pass through remplir, so they count in position_ and empreinte_; ligne_
    // stays where it was.
    while (remplir(1)) {
        position_ += fin_ - debut_;
        debut_ = fin_;
    }
}

int Flux::lire() {
    int c = regarder();
    if (c != FIN)
        avancer();
    return c;
}

}  // namespace boutique
