#include "AtomicFile.h"

#include "FileErrorText.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

// Writes everything, across short writes and interruptions; 0 or an errno.
int WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

// The file that a write to path would replace: path itself, or what its
// links lead to, so that the links stay links.
struct Target {
    QByteArray path;
    bool exists = false;
    struct stat st {};
};

bool FindTarget(const QByteArray& path, Target* target, QString* error)
{
    target->path = path;
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) {
        if (errno == ENOENT)
            return true; // a new file, or a missing folder: creating tells which
        return Fail(error, FileErrorText(errno));
    }
    if (S_ISLNK(st.st_mode)) {
        // Creating a file at wherever a dangling link points would put the
        // design somewhere the user did not choose.
        if (::stat(path.constData(), &st) != 0)
            return Fail(error, errno == ENOENT ? QStringLiteral("a link to a missing file")
                                               : FileErrorText(errno));
        char* resolved = ::realpath(path.constData(), nullptr);
        if (!resolved)
            return Fail(error, FileErrorText(errno));
        target->path = resolved;
        std::free(resolved);
    }
    if (const QString problem = FileTypeProblem(st.st_mode); !problem.isEmpty())
        return Fail(error, problem);
    // The rename would succeed in a writable folder even so; a read-only
    // file is the owner's wish that it stay as it is.
    if (::faccessat(AT_FDCWD, target->path.constData(), W_OK, AT_EACCESS) != 0)
        return Fail(error, errno == EACCES ? QStringLiteral("the file is read-only")
                                           : FileErrorText(errno));
    target->exists = true;
    target->st = st;
    return true;
}

// Creates the temporary file; an earlier one of the same name was left by an
// interrupted save of this target and goes first.
int CreateTemporary(const QByteArray& path, mode_t mode)
{
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(path.constData(), flags, mode);
    if (fd < 0 && errno == EEXIST) {
        if (::unlink(path.constData()) != 0 && errno != ENOENT)
            return -1;
        fd = ::open(path.constData(), flags, mode);
    }
    return fd;
}

} // namespace

QString TemporaryFileSuffix()
{
    return QStringLiteral(".vardelo-save");
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    return WriteStreamAtomically(
        path, [&bytes](const AtomicWrite& write) { write(bytes.constData(), bytes.size()); },
        error);
}

bool WriteStreamAtomically(const QString& path,
                           const std::function<void(const AtomicWrite& write)>& produce,
                           QString* error)
{
    if (path.isEmpty())
        return Fail(error, QStringLiteral("no file name"));
    Target target;
    if (!FindTarget(QFile::encodeName(path), &target, error))
        return false;

    const qsizetype slash = target.path.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : target.path.left(qMax(slash, 1));
    const QByteArray name = target.path.mid(slash + 1);
    if (name.isEmpty())
        return Fail(error, QStringLiteral("not a regular file (a folder)"));
    const QByteArray temporary =
        target.path.left(slash + 1) + "." + name + QFile::encodeName(TemporaryFileSuffix());

    // A replaced file's content is never readable by more users than before,
    // not even for a moment: private until its mode is copied.
    const int fd = CreateTemporary(temporary, target.exists ? 0600 : 0666);
    if (fd < 0)
        return Fail(error, FileErrorText(errno));
    const auto abandon = [&](int errnum) {
        ::close(fd);
        ::unlink(temporary.constData());
        return Fail(error, FileErrorText(errnum));
    };

    if (target.exists) {
        // Owner first: a change of owner may clear the set-id bits of the mode.
        // Where the process may not set them, the file becomes its own.
        if (::fchown(fd, target.st.st_uid, target.st.st_gid) != 0 &&
            ::fchown(fd, static_cast<uid_t>(-1), target.st.st_gid) != 0) {
        }
        if (::fchmod(fd, target.st.st_mode & 07777) != 0) {
            // It stays private, never more open than before.
        }
    }
    // Every byte must reach the disk before the rename: a full disk may show
    // only at the sync, and a rename of a short file would lose the old one.
    int writeError = 0;
    try {
        produce([fd, &writeError](const char* data, qsizetype size) {
            if (writeError == 0 && size > 0)
                writeError = WriteAll(fd, data, static_cast<size_t>(size));
            return writeError == 0;
        });
    } catch (...) {
        // No half-written temporary stays behind a failed producer either.
        ::close(fd);
        ::unlink(temporary.constData());
        throw;
    }
    if (writeError != 0)
        return abandon(writeError);
    if (::fsync(fd) != 0)
        return abandon(errno);
    if (::close(fd) != 0) {
        const int errnum = errno;
        ::unlink(temporary.constData());
        return Fail(error, FileErrorText(errnum));
    }
    if (::rename(temporary.constData(), target.path.constData()) != 0) {
        const int errnum = errno;
        ::unlink(temporary.constData());
        return Fail(error, FileErrorText(errnum));
    }
    // Makes the rename itself last through a crash; the file is complete
    // either way, so a failure here is no failure of the save.
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        if (::fsync(dir) != 0) {
        }
        ::close(dir);
    }
    return true;
}
