// An exclusive lock on a data folder for the length of one save, so two runs never
// rewrite the same file at once. No lock file: the folder itself is locked.
#pragma once

namespace boutique {

class VerrouDossier {
public:
    // Waits for the lock. Where the folder cannot be opened or locked (a file system
    // without locks), holds nothing and the save goes on unguarded.
    explicit VerrouDossier(const char* dossier);
    ~VerrouDossier();
    VerrouDossier(const VerrouDossier&) = delete;
    VerrouDossier& operator=(const VerrouDossier&) = delete;

    bool tenu() const { return fd_ >= 0; }

private:
    int fd_;
};

}  // namespace boutique
