#include "SmallFile.h"

#include "FileErrorText.h"
#include "SystemPath.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

SmallFileRead Fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return SmallFileRead::Failed;
}

QString TooLarge(qint64 maxBytes)
{
    constexpr qint64 mib = 1024 * 1024;
    if (maxBytes % mib == 0)
        return QStringLiteral("file too large (over %1 MiB)").arg(maxBytes / mib);
    return QStringLiteral("file too large (over %1 bytes)").arg(maxBytes);
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

SmallFileRead ReadSmallFile(const QString& path, QByteArray* bytes, QString* error, qint64 maxBytes)
{
    const QByteArray name = PathToSystem(path);
    // Looked at before opening: opening a device can have effects of its own.
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            bytes->clear();
            return SmallFileRead::Missing;
        }
        return Fail(error, FileErrorText(errno));
    }
    if (const QString problem = FileTypeProblem(st.st_mode); !problem.isEmpty())
        return Fail(error, problem);
    if (st.st_size > maxBytes)
        return Fail(error, TooLarge(maxBytes));

    // O_NONBLOCK: should a pipe have taken the file's place since the stat,
    // the open returns at once and the fstat below refuses it.
    const Descriptor fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT) {
            bytes->clear();
            return SmallFileRead::Missing;
        }
        return Fail(error, FileErrorText(errno));
    }
    if (::fstat(fd.get(), &st) != 0)
        return Fail(error, FileErrorText(errno));
    if (const QString problem = FileTypeProblem(st.st_mode); !problem.isEmpty())
        return Fail(error, problem);
    if (st.st_size > maxBytes)
        return Fail(error, TooLarge(maxBytes));

    // The size is only a hint: the file may grow while it is read, and some
    // files report 0. Reading one byte past the limit tells a file that is
    // too large from one that is exactly at it.
    QByteArray data;
    data.resize(qMin<qint64>(qMax<qint64>(st.st_size, 4096), maxBytes) + 1);
    qint64 total = 0;
    for (;;) {
        if (total == data.size()) {
            if (total > maxBytes)
                return Fail(error, TooLarge(maxBytes));
            data.resize(qMin<qint64>(data.size() * 2, maxBytes + 1));
        }
        const ssize_t n =
            ::read(fd.get(), data.data() + total, static_cast<size_t>(data.size() - total));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Fail(error, FileErrorText(errno));
        if (n == 0)
            break;
        total += n;
    }
    if (total > maxBytes)
        return Fail(error, TooLarge(maxBytes));
    data.resize(total);
    *bytes = std::move(data);
    return SmallFileRead::Read;
}
