// Reading a whole small file (a design file) in one call, safely: never from
// a pipe or device, never more than a set limit.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Design files hold a few hundred bytes; anything this big is not one.
constexpr qint64 kSmallFileLimitBytes = qint64(16) * 1024 * 1024;

enum class SmallFileRead {
    Read,    // *bytes holds the whole file
    Missing, // nothing at the path (also a link to nothing): *bytes is empty
    Failed   // *error says why; *bytes is unchanged
};

// Reads the regular file at path (or the regular file a link points to).
// Anything else (folder, pipe, device, socket) fails at once without being
// opened, and a file over maxBytes fails before a byte is read, with
// "file too large (over 16 MiB)". Other reasons come from FileErrorText
// ("permission denied", ...). Never blocks on a pipe or a terminal.
SmallFileRead ReadSmallFile(const QString& path, QByteArray* bytes, QString* error = nullptr,
                            qint64 maxBytes = kSmallFileLimitBytes);
