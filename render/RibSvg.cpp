#include "RibSvg.h"

#include "DecimalText.h"
#include "FileErrorText.h"
#include "TextChunks.h"

#include "AtomicFile.h"

#include <algorithm>
#include <cmath>
#include <string_view>

// Written as text rather than with QSvgGenerator: the generator prints
// coordinates with six significant digits, which loses the cut's 0.02 mm
// from ten metres on, ends a polygon as an open path that merely returns to
// its start, and cannot name the cut and mark groups. Nor with an XML
// writer: the file holds numbers and fixed names only, nothing to escape,
// and an XML writer's strings per attribute cost more than the disk.

namespace {

constexpr double kLineWidthMm = 0.1;

// An SVG number: a full stop whatever the locale, a tenth of a micrometre,
// no trailing zeros, "0" for any zero. A value halfway between two tenths
// of a micrometre rounds away from zero, as QString::number rounded the
// files' numbers before.
char* svgNumber(double value, char* out)
{
    char* end = FixedDecimals(value, 4, Halves::AwayFromZero, out);
    while (end > out && end[-1] == '0')
        --end;
    if (end > out && end[-1] == '.')
        --end;
    if (end - out == 2 && out[0] == '-' && out[1] == '0')
        return std::copy_n("0", 1, out);
    return end;
}

class SvgText {
public:
    explicit SvgText(const AtomicWrite& write) : out_(write) {}

    SvgText& operator<<(std::string_view text)
    {
        out_.append(text);
        return *this;
    }
    SvgText& operator<<(double value)
    {
        out_.wrote(svgNumber(value, out_.room(kFixedDecimalsRoom)));
        return *this;
    }
    bool finish() { return out_.finish(); }

private:
    TextChunks out_;
};

void startGroup(SvgText& svg, const char* id, const char* color)
{
    svg << "\n    <g id=\"" << id << "\" fill=\"none\" stroke=\"" << color << "\" stroke-width=\""
        << kLineWidthMm << "\">";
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

    QString reason;
    const bool written = WriteStreamAtomically(
        path,
        [&](const AtomicWrite& write) {
            SvgText svg(write);
            svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\""
                << widthMm << "mm\" height=\"" << heightMm << "mm\" viewBox=\"0 0 " << widthMm
                << " " << heightMm << "\">"
                << "\n    <title>Rib</title>"
                   "\n    <desc>Rib outline (red, cut) and marks (blue), millimetres</desc>";

            startGroup(svg, "CUT", kRibSvgCutColor);
            svg << "\n        <polygon points=\"";
            bool first = true;
            for (const QPointF& p : rib.outline) {
                const QPointF q = toPage(p);
                svg << (first ? "" : " ") << q.x() << "," << q.y();
                first = false;
            }
            svg << "\"/>\n    </g>";

            startGroup(svg, "MARK", kRibSvgMarkColor);
            const auto line = [&](const QLineF& l) {
                const QPointF a = toPage(l.p1()), b = toPage(l.p2());
                svg << "\n        <line x1=\"" << a.x() << "\" y1=\"" << a.y() << "\" x2=\""
                    << b.x() << "\" y2=\"" << b.y() << "\"/>";
            };
            for (const QLineF& l : rib.beamTicks)
                line(l);
            for (const QLineF& l : RibAxisAndFocusLines(rib))
                line(l);
            svg << "\n    </g>\n</svg>\n";
            svg.finish();
        },
        &reason);
    if (!written)
        return CannotWrite(path, reason, error);
    return true;
}
