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
