#include "PdfFile.h"

#include "AtomicFile.h"
#include "FileErrorText.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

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
    QString reason;
    if (!WriteFileAtomically(path, buffer.data(), &reason))
        return CannotWrite(path, reason, error);
    return true;
}
