// Standard input stand-ins for tests that drive a Console.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "interface/saisie/console.h"

namespace boutique::essai {

// A pipe already holding the whole input, then closed, so the reader sees its end.
class Entree {
public:
    explicit Entree(const std::string& texte) {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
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
