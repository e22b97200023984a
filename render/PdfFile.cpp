#include "PdfFile.h"

#include "AtomicFile.h"
#include "FileErrorText.h"

#include <QBuffer>
#include <QDateTime>
#include <QPainter>
#include <QPdfWriter>

namespace {

// Qt stamps the time of writing; with SOURCE_DATE_EPOCH set (seconds since
// 1970, as reproducible builds define it) the same export gives the same
// bytes. The stamp has a fixed width, so no offset of the file moves.
void StampSourceDate(QByteArray& pdf)
{
    const QByteArray epoch = qgetenv("SOURCE_DATE_EPOCH");
    bool ok = false;
    const qlonglong seconds = epoch.toLongLong(&ok);
    // Up to the year 9999, so the stamp keeps its width.
    if (!ok || seconds < 0 || seconds > 253402300799LL)
        return;
    const QByteArray key = "/CreationDate (D:";
    const qsizetype at = pdf.indexOf(key);
    const QByteArray stamp =
        QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString("yyyyMMddHHmmss").toLatin1() +
        "Z)";
    if (at < 0 || pdf.mid(at + key.size() + stamp.size() - 2, 2) != "Z)")
        return;
    pdf.replace(at + key.size(), stamp.size(), stamp);
}

} // namespace

bool WritePaintedPdf(const QString& path, const QPageLayout& layout, const QString& title,
                     int dotsPerInch, const std::function<void(QPdfWriter&, QPainter&)>& paint,
                     QString* error)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(dotsPerInch);
        writer.setPageLayout(layout);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Vardelo"));
        QPainter painter;
        if (!painter.begin(&writer))
            return CannotWrite(path, QStringLiteral("the PDF could not be started."), error);
        paint(writer, painter);
        if (!painter.end())
            return CannotWrite(path, QStringLiteral("the PDF could not be finished."), error);
    }
    StampSourceDate(buffer.buffer());
    QString reason;
    if (!WriteFileAtomically(path, buffer.data(), &reason))
        return CannotWrite(path, reason, error);
    return true;
}
