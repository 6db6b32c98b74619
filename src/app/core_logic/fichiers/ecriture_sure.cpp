#include "core_logic/fichiers/ecriture_sure.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace boutique {

bool EcritureSure::echouer(int numero) {
    if (erreur_ == 0)
        erreur_ = numero != 0 ? numero : EIO;
    return false;
}

bool EcritureSure::vider_tampon() {
    if (int numero = ecrire_bloc(fichier_.fd(), tampon_, rempli_); numero != 0)
        return echouer(numero);
    rempli_ = 0;
    return true;
}

bool EcritureSure::ecrire(std::string_view octets) {
    if (erreur_ != 0)
        return false;
    while (!octets.empty()) {
        if (rempli_ == sizeof tampon_ && !vider_tampon())
            return false;
        std::size_t n = octets.size() < sizeof tampon_ - rempli_ ? octets.size()
                                                                 : sizeof tampon_ - rempli_;
        std::memcpy(tampon_ + rempli_, octets.data(), n);
        rempli_ += n;
        octets.remove_prefix(n);
    }
    return true;
}

bool EcritureSure::ecrire_format(const char* format, ...) {
    if (erreur_ != 0)
        return false;
    for (int essai = 0; essai < 2; ++essai) {
        std::size_t libre = sizeof tampon_ - rempli_;
        std::va_list args;
        va_start(args, format);
        int n = std::vsnprintf(tampon_ + rempli_, libre, format, args);
        va_end(args);
        if (n < 0)
            return echouer(EINVAL);
        if (static_cast<std::size_t>(n) < libre) {
            rempli_ += static_cast<std::size_t>(n);
            return true;
        }
        if (!vider_tampon())
            return false;
    }
    return echouer(EOVERFLOW);
}

}  // namespace boutique
