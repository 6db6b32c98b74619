// One open file descriptor with a single owner, closed on every way out of its scope.
#pragma once

#include <unistd.h>

namespace boutique {

class Descripteur {
public:
    Descripteur() = default;
    // Takes fd as returned by open(2) and the like; a negative one holds nothing.
    explicit Descripteur(int fd) : fd_(fd) {}
    ~Descripteur() { fermer(); }
    Descripteur(const Descripteur&) = delete;
    Descripteur& operator=(const Descripteur&) = delete;

    bool ouvert() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // Closes the descriptor held, if any, and takes fd instead.
    void reprendre(int fd) {
        fermer();
        fd_ = fd;
    }

    // Closes now, for a caller that must know whether close(2) failed: 0, or -1 with
    // errno set. The descriptor is let go either way, so it is never closed twice.
    int fermer() {
        if (fd_ < 0)
            return 0;
        int fd = fd_;
        fd_ = -1;
        return ::close(fd);
    }

private:
    int fd_ = -1;
};

}  // namespace boutique
