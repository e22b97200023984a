#include "AtomicFile.h"

#include "FileErrorText.h"
#include "SystemPath.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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

constexpr int kRandomChars = 6;

// The process's file creation mask, read without changing it (setting it to
// read it would give files that other threads create meanwhile a wrong mode).
mode_t CurrentUmask()
{
    unsigned int mask = 022;
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "Umask: %o", &mask) == 1)
                break;
        std::fclose(status);
    }
    return static_cast<mode_t>(mask);
}

// The start of the temporaries' names of the file called name in folder:
// "." + name + ".vardelo-save-", the name cut short where the whole would
// not fit the folder's limit on a name's length.
QByteArray TemporaryPrefix(const QByteArray& folder, const QByteArray& name)
{
    const QByteArray marker = QFile::encodeName(TemporaryFileSuffix()) + '-';
    long limit = ::pathconf(folder.constData(), _PC_NAME_MAX);
    if (limit <= 0)
        limit = NAME_MAX;
    const qsizetype room = qsizetype(limit) - 1 - marker.size() - kRandomChars;
    return "." + name.left(qMax<qsizetype>(room, 1)) + marker;
}

// A temporary that a save still writes is locked and, for its first moments,
// has no permission bits; one that is neither is what a killed save left.
bool IsLeftOver(int fd, const struct stat& st)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return false;
    return (st.st_mode & 07777) != 0 || std::time(nullptr) - st.st_mtime > 60;
}

// Removes the temporaries that killed saves of this target left behind.
void RemoveLeftOvers(const QByteArray& folder, const QByteArray& prefix)
{
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith(prefix) || name.size() != prefix.size() + kRandomChars)
            continue;
        const int fd = ::openat(dirFd, entry->d_name,
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        struct stat named {};
        // Only a regular file of ours that still stands under that name.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            IsLeftOver(fd, st) &&
            ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_ino == st.st_ino && named.st_dev == st.st_dev)
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

QByteArray RandomName(const QByteArray& prefix)
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 random{std::random_device{}() ^ (uint64_t(::getpid()) << 32)};
    QByteArray name = prefix;
    for (int i = 0; i < kRandomChars; ++i)
        name += kChars[random() % (sizeof kChars - 1)];
    return name;
}

// Creates this save's temporary, locked while the save writes it. Where the
// file system allows, it has no name at all until it is complete (see
// NameTemporary), so that a killed save leaves nothing; *path then stays
// empty. Elsewhere it gets a name no other save uses at once, without
// permission bits until the caller sets them, so that no other save takes it
// for a left-over in the moment before the lock.
int CreateTemporary(const QByteArray& folder, const QByteArray& prefix, QByteArray* path)
{
    path->clear();
    int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return -1;
    if (fd < 0) {
        const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            const QByteArray candidate = RandomName(prefix);
            fd = ::open(candidate.constData(), flags, 0);
            if (fd >= 0)
                *path = candidate;
            else if (errno != EEXIST)
                return -1;
        }
        if (fd < 0) {
            errno = EEXIST;
            return -1;
        }
    }
    if (::flock(fd, LOCK_EX) != 0) {
        const int errnum = errno;
        ::close(fd);
        if (!path->isEmpty())
            ::unlink(path->constData());
        errno = errnum;
        return -1;
    }
    return fd;
}

// Gives a complete unnamed temporary a name beside the target, still open
// and locked, so that it can be renamed over the target.
bool NameTemporary(int fd, const QByteArray& prefix, QByteArray* path)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = RandomName(prefix);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, candidate.constData(),
                     AT_SYMLINK_FOLLOW) == 0) {
            *path = candidate;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

// The replaced file's owner and mode, or the usual mode of a new file, for
// the temporary that is born without permissions.
void GiveModeOfTarget(int fd, const Target& target)
{
    if (target.exists) {
        // Owner first: a change of owner may clear the set-id bits of the mode.
        // Where the process may not set them, the file becomes its own.
        if (::fchown(fd, target.st.st_uid, target.st.st_gid) != 0 &&
            ::fchown(fd, static_cast<uid_t>(-1), target.st.st_gid) != 0) {
        }
        if (::fchmod(fd, target.st.st_mode & 07777) != 0) {
            // It stays private, never more open than before.
        }
    } else {
        const mode_t mask = CurrentUmask();
        if (::fchmod(fd, 0666 & ~mask) != 0) {
            // It stays private.
        }
    }
}

// Makes a rename in the folder last through a crash; the file is complete
// either way, so a failure here is no failure of the save.
void SyncFolder(const QByteArray& folder)
{
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        if (::fsync(dir) != 0) {
        }
        ::close(dir);
    }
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
    if (!FindTarget(PathToSystem(path), &target, error))
        return false;

    const qsizetype slash = target.path.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : target.path.left(qMax(slash, 1));
    const QByteArray name = target.path.mid(slash + 1);
    if (name.isEmpty())
        return Fail(error, QStringLiteral("not a regular file (a folder)"));
    const QByteArray prefix = TemporaryPrefix(folder, name);
    RemoveLeftOvers(folder, prefix);

    // Each save writes its own temporary, so that two saves of one file at
    // once never write into each other's, and a rename publishes only the
    // complete file of the save that renames it. A replaced file's content
    // is never readable by more users than before, not even for a moment:
    // it is born without permissions and gets the old file's mode, or the
    // usual mode of a new file.
    QByteArray temporary;
    const QByteArray placedPrefix = target.path.left(slash + 1) + prefix;
    const int fd = CreateTemporary(folder, placedPrefix, &temporary);
    if (fd < 0)
        return Fail(error, FileErrorText(errno));
    const auto abandon = [&](int errnum) {
        ::close(fd);
        if (!temporary.isEmpty())
            ::unlink(temporary.constData());
        return Fail(error, FileErrorText(errnum));
    };

    GiveModeOfTarget(fd, target);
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
        if (!temporary.isEmpty())
            ::unlink(temporary.constData());
        throw;
    }
    if (writeError != 0)
        return abandon(writeError);
    if (::fsync(fd) != 0)
        return abandon(errno);
    if (temporary.isEmpty() && !NameTemporary(fd, placedPrefix, &temporary))
        return abandon(errno);
    // Renamed while still open and locked, so that no other save takes the
    // finished temporary for a left-over; the sync has reported every error
    // that closing could.
    if (::rename(temporary.constData(), target.path.constData()) != 0)
        return abandon(errno);
    ::close(fd);
    SyncFolder(folder);
    return true;
}
