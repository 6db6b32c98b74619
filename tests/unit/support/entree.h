// Standard input stand-ins for tests that drive a Console.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "interface/saisie/console.h"

namespace boutique::essai {

// Large enough on Windows for any test's whole input: the write must not wait for a reader.
inline int ouvrir_tube(int fds[2]) {
#ifdef _WIN32
    return ::_pipe(fds, 1 << 20, _O_BINARY);
#else
    return ::pipe(fds);
#endif
}

// A pipe already holding the whole input, then closed, so the reader sees its end.
class Entree {
public:
    explicit Entree(const std::string& texte) {
        int fds[2];
        EXPECT_EQ(ouvrir_tube(fds), 0);
        EXPECT_EQ(::write(fds[1], texte.data(), texte.size()), static_cast<ssize_t>(texte.size()));
        ::close(fds[1]);
        fd_ = fds[0];
    }
    ~Entree() { ::close(fd_); }
    Entree(const Entree&) = delete;
    Entree& operator=(const Entree&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// What a reader left unread in its stream.
inline std::string reste(Flux& flux) {
    std::string r;
    for (int c; (c = flux.lire()) != Flux::FIN;)
        r.push_back(static_cast<char>(c));
    return r;
}

}  // namespace boutique::essai
