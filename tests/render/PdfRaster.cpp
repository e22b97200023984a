/*
 * Measures rendered PDF pages for tests through three external tools run with QProcess: pdftoppm
 * rasterises a page to a grey PGM that RenderPage parses by hand, pdfinfo gives the page size, and
 * pdftotext -bbox gives word boxes. InkCentre and InkEdge scan a pixel box, clamped to the image,
 * for pixels darker than kMarkInk. MeasureScaleBar and FindCross convert millimetre places with Px
 * and combine InkCentre readings, so a missing mark shows up as NaN.
 */
#include "PdfRaster.h"

#include "TemplateSheets.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <cmath>
#include <cstring>

QImage RenderPage(const QString& pdf, int page, const QString& dir)
{
    // With -gray and -singlefile, pdftoppm writes exactly one file, stem plus ".pgm", which is
    // read below.
    const QString stem = dir + QStringLiteral("/page");
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-gray"),
             QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
             QString::number(page), QStringLiteral("-singlefile"), pdf, stem});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return QImage();
    // Read here, as a page at 600 dpi is beyond the image readers' allocation limit.
    QFile file(stem + QStringLiteral(".pgm"));
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    const QByteArray bytes = file.readAll();
    // Removing the file lets the next call reuse the same directory.
    file.remove();
    // "P5", width, height, maxval 255, each followed by one blank, then the rows.
    static const QRegularExpression header(QStringLiteral("^P5\\s+(\\d+)\\s+(\\d+)\\s+255\\s"));
    // Only the first 64 bytes are decoded, and as Latin-1, so each character is one byte and the
    // match length below is also a byte offset.
    const QRegularExpressionMatch m = header.match(QString::fromLatin1(bytes.left(64)));
    if (!m.hasMatch())
        return QImage();
    const int width = m.captured(1).toInt(), height = m.captured(2).toInt();
    const qsizetype start = m.capturedLength(0);
    // The pixel data must fill the rest exactly, one byte per pixel; the product is widened before
    // multiplying.
    if (bytes.size() - start != qsizetype(width) * height)
        return QImage();
    QImage image(width, height, QImage::Format_Grayscale8);
    // Rows are copied one by one because QImage pads each scanline to four bytes, so a single copy
    // would shear any width not divisible by 4.
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), bytes.constData() + start + qsizetype(y) * width,
                    std::size_t(width));
    return image;
}

QSizeF PdfPageSizePoints(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    // No exit-code check: a failed run simply leaves no "Page size" line to match.
    if (!p.waitForFinished(60000))
        return QSizeF();
    static const QRegularExpression size(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    const QRegularExpressionMatch m = size.match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

int Px(double mm)
{
    // Rounds half away from zero: 1 mm is 23.6 pixels and gives 24.
    return int(std::lround(mm * kPxPerMm));
}

double InkCentre(const QImage& image, int x0, int y0, int x1, int y1, bool alongX)
{
    double sum = 0, weight = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, image.height()); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = std::max(x0, 0); x < std::min(x1, image.width()); ++x) {
            if (line[x] >= kMarkInk)
                continue;
            // Weight is darkness: black counts 255 and grey 169 counts 86, and the + 0.5 places
            // each pixel at its middle, so a lone black pixel in column 10 gives 10.5.
            const double w = 255 - line[x];
            sum += w * ((alongX ? x : y) + 0.5);
            weight += w;
        }
    }
    return weight > 0 ? sum / weight : std::nan("");
}

double InkEdge(const QImage& image, int x0, int y0, int x1, int y1, bool alongX, bool towardsEnd)
{
    double edge = std::nan("");
    for (int y = std::max(y0, 0); y < std::min(y1, image.height()); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = std::max(x0, 0); x < std::min(x1, image.width()); ++x) {
            if (line[x] >= kMarkInk)
                continue;
            // The far edge adds one, so ink in columns 10 to 14 gives 15 towards the end and 10
            // otherwise.
            const double at = (alongX ? x : y) + (towardsEnd ? 1.0 : 0.0);
            if (std::isnan(edge) || (towardsEnd ? at > edge : at < edge))
                edge = at;
        }
    }
    return edge;
}

double MeasureScaleBar(const QImage& image, QPointF labelMm)
{
    const double barY = labelMm.y() + 17.0;
    // Only the end ticks, 4 mm tall, reach this band above the bar.
    const int y0 = Px(barY - 3.7), y1 = Px(barY - 2.8);
    const double left = InkCentre(image, Px(labelMm.x() - 2), y0, Px(labelMm.x() + 2), y1, true);
    const double right = InkCentre(image, Px(labelMm.x() + kScaleBarMm - 2), y0,
                                   Px(labelMm.x() + kScaleBarMm + 2), y1, true);
    return (right - left) / kPxPerMm;
}

QPointF FindCross(const QImage& image, QPointF nominalMm, double overlapMm)
{
    const double cx = nominalMm.x(), cy = nominalMm.y();
    // The band read across an arm stays inside the overlap strip, whose edges
    // carry lines of their own.
    const double band = std::clamp(overlapMm / 2 - 0.3, 0.25, 1.5);
    const auto centre = [&](bool alongX) {
        double sum = 0;
        int parts = 0;
        for (int side : {-1, 1}) {
            // Each arm is read from 3.2 to 4.5 mm off the centre on both sides, and only the sides
            // that hold ink are averaged.
            const double near = side * 3.2, far = side * 4.5;
            const double lo = std::min(near, far), hi = std::max(near, far);
            const double c = alongX ? InkCentre(image, Px(cx - band), Px(cy + lo), Px(cx + band),
                                                Px(cy + hi), true)
                                    : InkCentre(image, Px(cx + lo), Px(cy - band), Px(cx + hi),
                                                Px(cy + band), false);
            if (!std::isnan(c)) {
                sum += c;
                ++parts;
            }
        }
        return parts ? sum / parts : std::nan("");
    };
    return QPointF(centre(true), centre(false));
}

std::vector<std::vector<PdfWord>> PdfWordsOnPages(const QString& pdf, int lastPage)
{
    QStringList args{QStringLiteral("-bbox"), pdf, QStringLiteral("-")};
    // The -l option must come before the file names, so it is put in front.
    if (lastPage > 0)
        args = QStringList{QStringLiteral("-l"), QString::number(lastPage)} + args;
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    static const QRegularExpression token(QStringLiteral(
        "<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">"
        "([^<]*)</word>"));
    std::vector<std::vector<PdfWord>> pages;
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    for (auto it = token.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0) == QStringLiteral("<page ")) {
            pages.emplace_back();
            continue;
        }
        // A word before any page marker has no page to go in and is dropped; its text is kept
        // exactly as it appears in the output.
        if (pages.empty())
            continue;
        pages.back().push_back({QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                       QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                                m.captured(5)});
    }
    return pages;
}
