// File names as the system gives them. A Linux name is any bytes, not always
// UTF-8, and Qt decodes them lossily: a name holding the byte 0xff would come
// back as U+FFFD and be written to another file. Each byte that is not part of
// valid UTF-8 is kept as the lone surrogate U+DC00 + byte (as Python's
// "surrogateescape" does), so the name survives the round trip exactly.
#pragma once

#include <QByteArray>
#include <QString>

QString PathFromSystem(const QByteArray& bytes);
QByteArray PathToSystem(const QString& path);

// A path as Qt's own decoding gives it back (a file dialog's choice), where
// each byte that is not UTF-8 became U+FFFD, made the name the system holds.
// When the path names nothing as it stands, each of its components holding
// U+FFFD that names nothing is looked up in its folder: the one entry that
// Qt decodes to that text gives its bytes (as PathFromSystem holds them).
// A path that exists, a component that matches no entry (a new name) or
// several (which one is unknowable) stay as given.
QString PathFromDecoded(const QString& path);
