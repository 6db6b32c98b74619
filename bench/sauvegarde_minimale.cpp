// The least a durable atomic save does, as the reference of bench/sauvegarde.sh: write a
// temporary beside the file, sync it, link the file as its ".bak", rename the temporary
// over the file, sync the folder. "rien" does none of it, so that a run's start and end
// can be taken away.
//   sauvegarde_minimale FOLDER FILE CONTENT | rien
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "rien") == 0)
        return 0;
    if (argc != 4)
        return 2;
    const int dossier = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    char temporaire[512], bak[512];
    std::snprintf(temporaire, sizeof temporaire, "%s.tmp", argv[2]);
    std::snprintf(bak, sizeof bak, "%s.bak", argv[2]);
    const int fd = ::openat(dossier, temporaire, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const std::size_t taille = std::strlen(argv[3]);
    if (dossier < 0 || fd < 0 || ::write(fd, argv[3], taille) != static_cast<ssize_t>(taille) ||
        ::fsync(fd) != 0 || ::close(fd) != 0)
        return 1;
    ::unlinkat(dossier, bak, 0);
    if (::linkat(dossier, argv[2], dossier, bak, 0) != 0 ||
        ::renameat(dossier, temporaire, dossier, argv[2]) != 0 || ::fsync(dossier) != 0)
        return 1;
    return 0;
}
