// What the two loaders share: opening a data file for reading and reporting where a
// record could not be read.
#pragma once

#include <cstdint>

namespace boutique {

// A data file opened for reading, closed when it goes out of scope.
class FichierLu {
public:
    // On failure prints "fopen: <reason>" on standard error; ouvert() is then false.
    explicit FichierLu(const char* chemin);
    ~FichierLu();
    FichierLu(const FichierLu&) = delete;
    FichierLu& operator=(const FichierLu&) = delete;

    bool ouvert() const { return fd_ >= 0; }
    int fd() const { return fd_; }

private:
    int fd_;
};

// Tells that the rest of the file from this line on is not loaded.
void signaler_ligne_illisible(const char* chemin, std::int64_t ligne);

}  // namespace boutique
