#include "core_logic/erreurs/description.h"

#include <cerrno>
#include <cstring>

namespace boutique {

namespace {

struct Texte {
    int echec;
    const char* texte;
};

// The C runtime has no ESTALE: winsock's number for it.
constexpr int PERIME = 10070;

// The C runtime's own wording differs from the GNU one for several values ("Not enough
// space", "Filename too long"...) and has none for some: every value a file operation can
// give is worded here.
constexpr Texte TEXTES[] = {
    {EPERM, "Operation not permitted"},
    {ENOENT, "No such file or directory"},
    {ESRCH, "No such process"},
    {EINTR, "Interrupted system call"},
    {EIO, "Input/output error"},
    {ENXIO, "No such device or address"},
    {EBADF, "Bad file descriptor"},
    {EAGAIN, "Resource temporarily unavailable"},
    {EWOULDBLOCK, "Resource temporarily unavailable"},
    {ENOMEM, "Cannot allocate memory"},
    {EACCES, "Permission denied"},
    {EFAULT, "Bad address"},
    {EBUSY, "Device or resource busy"},
    {EEXIST, "File exists"},
    {EXDEV, "Invalid cross-device link"},
    {ENODEV, "No such device"},
    {ENOTDIR, "Not a directory"},
    {EISDIR, "Is a directory"},
    {EINVAL, "Invalid argument"},
    {ENFILE, "Too many open files in system"},
    {EMFILE, "Too many open files"},
    {ENOTTY, "Inappropriate ioctl for device"},
    {ETXTBSY, "Text file busy"},
    {EFBIG, "File too large"},
    {ENOSPC, "No space left on device"},
    {ESPIPE, "Illegal seek"},
    {EROFS, "Read-only file system"},
    {EMLINK, "Too many links"},
    {EPIPE, "Broken pipe"},
    {EDEADLK, "Resource deadlock avoided"},
    {ENAMETOOLONG, "File name too long"},
    {ENOLCK, "No locks available"},
    {ENOSYS, "Function not implemented"},
    {ENOTEMPTY, "Directory not empty"},
    {ELOOP, "Too many levels of symbolic links"},
    {EOVERFLOW, "Value too large for defined data type"},
    {ENOTSUP, "Operation not supported"},
    {EOPNOTSUPP, "Operation not supported"},
    {ECANCELED, "Operation canceled"},
    {EILSEQ, "Invalid or incomplete multibyte or wide character"},
    {ERANGE, "Numerical result out of range"},
    {EDOM, "Numerical argument out of domain"},
    {PERIME, "Stale file handle"},
};

}  // namespace

const char* description_erreur(int echec) {
    for (const Texte& t : TEXTES)
        if (t.echec == echec)
            return t.texte;
    return std::strerror(echec);
}

int echec_perime() { return PERIME; }

}  // namespace boutique
