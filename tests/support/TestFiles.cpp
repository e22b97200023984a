/*
 * Small file helpers for tests: ReadBytes and WriteBytes move whole files through QFile, and
 * PdfPageCount runs pdfinfo and reads its Pages line.
 */
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
}

int PdfPageCount(const QString& pdfPath)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdfPath});
    if (!info.waitForFinished(30000))
        return -1;
    // Takes the first line starting with Pages: and skips those six characters; digits that do not
    // parse give toInt's 0, while a missing line or a run past 30 s gives -1.
    for (const QString& line : QString::fromLatin1(info.readAllStandardOutput()).split('\n'))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}
