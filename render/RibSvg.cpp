#include "RibSvg.h"

#include "FileErrorText.h"

#include "AtomicFile.h"

#include <QIODevice>
#include <QXmlStreamWriter>

#include <cmath>

// Written with QXmlStreamWriter rather than QSvgGenerator: the generator
// prints coordinates with six significant digits, which loses the cut's
// 0.02 mm from ten metres on, ends a polygon as an open path that merely
// returns to its start, and cannot name the cut and mark groups.

namespace {

constexpr double kLineWidthMm = 0.1;

// SVG numbers: a full stop whatever the locale, a tenth of a micrometre, no trailing zeros.
QString number(double value)
{
    QString text = QString::number(value, 'f', 4);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// Hands what the XML writer makes to the file being saved, 64 KiB at a
// time: the marks of a million beams are never held whole.
class AtomicWriteDevice final : public QIODevice {
public:
    explicit AtomicWriteDevice(const AtomicWrite& write) : write_(write)
    {
        buffer_.reserve(kChunk + 4096);
        open(QIODevice::WriteOnly);
    }

    // Hands over what is left; false when a write failed.
    bool finish()
    {
        pass();
        return ok_;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        buffer_.append(data, size);
        if (buffer_.size() >= kChunk)
            pass();
        return ok_ ? size : -1;
    }

private:
    static constexpr qsizetype kChunk = 1 << 16;

    void pass()
    {
        if (ok_ && !buffer_.isEmpty())
            ok_ = write_(buffer_.constData(), buffer_.size());
        buffer_.clear();
    }

    const AtomicWrite& write_;
    QByteArray buffer_;
    bool ok_ = true;
};

void startGroup(QXmlStreamWriter& xml, const char* id, const char* color)
{
    xml.writeStartElement(QStringLiteral("g"));
    xml.writeAttribute(QStringLiteral("id"), QString::fromLatin1(id));
    xml.writeAttribute(QStringLiteral("fill"), QStringLiteral("none"));
    xml.writeAttribute(QStringLiteral("stroke"), QString::fromLatin1(color));
    xml.writeAttribute(QStringLiteral("stroke-width"), number(kLineWidthMm));
}

} // namespace

bool WriteRibSvg(const RibOutline& rib, const QString& path, QString* error)
{
    if (rib.outline.size() < 3)
        return CannotWrite(path, QStringLiteral("the rib has no outline."), error);

    const QRectF box = RibBounds(rib);
    // Whole tenths of a millimetre keep the page size short and exact.
    const double widthMm = std::ceil((box.width() + 2 * kRibSvgMarginMm) * 10) / 10;
    const double heightMm = std::ceil((box.height() + 2 * kRibSvgMarginMm) * 10) / 10;
    if (!std::isfinite(widthMm) || !std::isfinite(heightMm))
        return CannotWrite(path, QStringLiteral("the rib is too large for an SVG page."), error);
    const auto toPage = [&](const QPointF& p) {
        return QPointF(p.x() - box.left() + kRibSvgMarginMm,
                       box.bottom() - p.y() + kRibSvgMarginMm);
    };

    // The writer is gone, everything handed over, before the device finishes.
    const auto drawSvg = [&](QIODevice& out) {
        QXmlStreamWriter xml(&out);
        xml.setAutoFormatting(true);
        xml.writeStartDocument();
        xml.writeStartElement(QStringLiteral("svg"));
        xml.writeDefaultNamespace(QStringLiteral("http://www.w3.org/2000/svg"));
        xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
        xml.writeAttribute(QStringLiteral("width"), number(widthMm) + QStringLiteral("mm"));
        xml.writeAttribute(QStringLiteral("height"), number(heightMm) + QStringLiteral("mm"));
        xml.writeAttribute(QStringLiteral("viewBox"),
                           QStringLiteral("0 0 %1 %2").arg(number(widthMm), number(heightMm)));
        xml.writeTextElement(QStringLiteral("title"), QStringLiteral("Rib"));
        xml.writeTextElement(
            QStringLiteral("desc"),
            QStringLiteral("Rib outline (red, cut) and marks (blue), millimetres"));

        startGroup(xml, "CUT", kRibSvgCutColor);
        QString points;
        points.reserve(qsizetype(rib.outline.size()) * 24);
        for (const QPointF& p : rib.outline) {
            const QPointF q = toPage(p);
            if (!points.isEmpty())
                points += QLatin1Char(' ');
            points += number(q.x()) + QLatin1Char(',') + number(q.y());
        }
        xml.writeEmptyElement(QStringLiteral("polygon"));
        xml.writeAttribute(QStringLiteral("points"), points);
        xml.writeEndElement();

        startGroup(xml, "MARK", kRibSvgMarkColor);
        const auto line = [&](const QLineF& l) {
            const QPointF a = toPage(l.p1()), b = toPage(l.p2());
            xml.writeEmptyElement(QStringLiteral("line"));
            xml.writeAttribute(QStringLiteral("x1"), number(a.x()));
            xml.writeAttribute(QStringLiteral("y1"), number(a.y()));
            xml.writeAttribute(QStringLiteral("x2"), number(b.x()));
            xml.writeAttribute(QStringLiteral("y2"), number(b.y()));
        };
        for (const QLineF& l : rib.beamTicks)
            line(l);
        for (const QLineF& l : RibAxisAndFocusLines(rib))
            line(l);
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndDocument();
    };

    QString reason;
    const bool written = WriteStreamAtomically(
        path,
        [&](const AtomicWrite& write) {
            AtomicWriteDevice device(write);
            drawSvg(device);
            device.finish();
        },
        &reason);
    if (!written)
        return CannotWrite(path, reason, error);
    return true;
}
