/*
 * Turns errno values and file types into short English reasons, and builds the one message for a
 * failed write. Common errno values get fixed wordings. Any other value falls to the C library's
 * English description, lower-cased at its first letter, or else to "error N". CannotWrite puts
 * that message into the caller's string and returns false in one step.
 */
#include "FileErrorText.h"

#include <QDir>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

QString FileErrorText(int errnum)
{
    switch (errnum) {
    case ENOSPC:
        return QStringLiteral("the disk is full");
    case EDQUOT:
        return QStringLiteral("the disk quota is exceeded");
    case EFBIG:
        return QStringLiteral("the file size limit is exceeded");
    case EACCES:
    case EPERM:
        return QStringLiteral("permission denied");
    case EROFS:
        return QStringLiteral("the disk is read-only");
    case ENOENT:
        return QStringLiteral("the folder does not exist");
    case ENOTDIR:
        return QStringLiteral("a part of the path is not a folder");
    case EISDIR:
        return QStringLiteral("not a regular file (a folder)");
    case ELOOP:
        return QStringLiteral("too many levels of symbolic links");
    case ENAMETOOLONG:
        return QStringLiteral("the name is too long");
    case EIO:
        return QStringLiteral("an input/output error occurred");
    case ENOMEM:
        return QStringLiteral("out of memory");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("too many open files");
    default:
        break;
    }
    // strerror would follow the user's locale; this one stays English.
    const char* description = ::strerrordesc_np(errnum);
    if (!description)
        return QStringLiteral("error %1").arg(errnum);
    QString text = QString::fromLatin1(description);
    // The first letter is lowered so that the description reads on after the colon in "could not
    // be written: ...".
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

QString FileTypeProblem(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return QStringLiteral("not a regular file (a folder)");
    if (S_ISFIFO(mode))
        return QStringLiteral("not a regular file (a pipe)");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("not a regular file (a device)");
    if (S_ISSOCK(mode))
        return QStringLiteral("not a regular file (a socket)");
    // Any mode not matched above, for example a symbolic link's own mode, gets the plain wording
    // without a kind.
    return QStringLiteral("not a regular file");
}

QString CannotWriteText(const QString& path, const QString& reason)
{
    return QStringLiteral("The file %1 could not be written: %2")
        .arg(QDir::toNativeSeparators(path), reason);
}

bool CannotWrite(const QString& path, const QString& reason, QString* error)
{
    if (error)
        *error = CannotWriteText(path, reason);
    return false;
}
