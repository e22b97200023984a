/*
 * Lays out and paints the printer calibration page, with two rulers in whole centimetres and
 * printed instructions, and writes it as a one-page PDF. CalibrationLayoutFor derives ruler
 * lengths and start points from the paper size alone. PaintCalibrationSheet takes that layout,
 * draws the rulers in millimetres through PaperPainter, then stacks paragraphs downwards.
 * WriteCalibrationPdf builds a margin-free page of the paper size and passes a painting callback
 * to WritePaintedPdf.
 */
#include "CalibrationSheet.h"

#include "PaperPainter.h"
#include "PdfFile.h"

#include "FileErrorText.h"

#include "NumText.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

namespace {

// The PDF's resolution; PaintCalibrationSheet receives it as 1200 / 25.4, about 47.24 dots per
// millimetre.
constexpr int kDotsPerInch = 1200;
constexpr double kTickLineMm = 0.2;
// Tick lengths: every millimetre, every half centimetre, every centimetre.
constexpr double kMmTickMm = 2.0;
constexpr double kHalfCmTickMm = 3.5;
constexpr double kCmTickMm = 5.0;
// The across ruler's labels sit under its ticks; the down ruler starts below them.
constexpr double kAcrossLabelsMm = 13.0;
// A ruler that would be shorter than this is left out entirely rather than printed short.
constexpr double kShortestRulerMm = 50.0;
// The rulers keep this far inside the margin, so that not even the ink of
// their first ticks reaches it.
constexpr double kRulerInsetMm = 1.0;

double wholeCentimetres(double mm)
{
    // Rounds down to whole centimetres; the 1e-9 keeps a length that is a whole centimetre up to
    // rounding error from falling to the one below. For example, 188 mm gives 180, and 43 mm gives
    // 40, which is under 50 and returns 0.
    const double length = std::floor(mm / 10.0 + 1e-9) * 10.0;
    return length >= kShortestRulerMm ? length : 0.0;
}

// One ruler from start along direction (1, 0) or (0, 1), ticks to the side
// that is the direction turned a quarter clockwise on paper.
void paintRuler(PaperPainter& paper, QPointF startMm, double lengthMm, bool across)
{
    const QPointF along = across ? QPointF(1, 0) : QPointF(0, 1);
    const QPointF side = across ? QPointF(0, 1) : QPointF(1, 0);
    paper.setPen(Qt::black, kTickLineMm);
    paper.line(startMm, startMm + lengthMm * along);
    // There is one tick per millimetre, and both ends are included, so a 180 mm ruler gets 181
    // ticks with labels 0 to 18 on every tenth.
    const int ticks = int(std::lround(lengthMm));
    paper.setFont(8);
    for (int i = 0; i <= ticks; ++i) {
        const double tick = i % 10 == 0 ? kCmTickMm : (i % 5 == 0 ? kHalfCmTickMm : kMmTickMm);
        const QPointF at = startMm + double(i) * along;
        paper.line(at, at + tick * side);
        if (i % 10 != 0)
            continue;
        const QString label = QString::number(i / 10);
        if (across)
            paper.text(at + 9.0 * side, label, Qt::AlignHCenter);
        else
            paper.text(at + 6.5 * side + QPointF(0, 1.2), label);
    }
}

} // namespace

CalibrationLayout CalibrationLayoutFor(QSizeF paperMm)
{
    CalibrationLayout layout;
    layout.paperMm = paperMm;
    // A4 worked through: m = 11, freeAcross = 188 gives a 180 mm ruler starting at (15, 11); top =
    // 24, freeDown = 262 gives a 260 mm ruler starting at (11, 25).
    const double m = kCalibrationMarginMm + kRulerInsetMm;
    const double freeAcross = paperMm.width() - 2 * m;
    layout.acrossMm = wholeCentimetres(freeAcross);
    // The leftover free width is split evenly on both sides, which centres the ruler.
    layout.acrossStartMm = QPointF(m + (freeAcross - layout.acrossMm) / 2, m);
    const double top = m + kAcrossLabelsMm;
    // The down ruler's free span runs from below the across ruler's labels to the bottom margin.
    const double freeDown = paperMm.height() - m - top;
    layout.downMm = wholeCentimetres(freeDown);
    layout.downStartMm = QPointF(m, top + (freeDown - layout.downMm) / 2);
    return layout;
}

void PaintCalibrationSheet(QPainter& painter, QSizeF paperMm, const QString& paperName,
                           double dotsPerMm)
{
    const CalibrationLayout layout = CalibrationLayoutFor(paperMm);
    // Saving and restoring around the whole sheet keeps the pen, font and render hint set here
    // from reaching the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    PaperPainter paper(painter, dotsPerMm);
    if (layout.acrossMm > 0)
        paintRuler(paper, layout.acrossStartMm, layout.acrossMm, true);
    if (layout.downMm > 0)
        paintRuler(paper, layout.downStartMm, layout.downMm, false);

    // The instructions, right of the down ruler's labels.
    const double left = kCalibrationMarginMm + 20.0;
    const double width = paperMm.width() - kCalibrationMarginMm - left;
    // Text starts 10 mm below the down ruler's first tick. Each paragraph call draws into a 200 mm
    // tall box and moves y by the height it used plus gapMm, so the calls stack in the order
    // written.
    double y = layout.downStartMm.y() + 10.0;
    const auto paragraph = [&](const QString& text, double points, bool bold, double gapMm) {
        paper.setFont(points, bold);
        y += paper.paragraph(QRectF(left, y, width, 200.0), text) + gapMm;
    };
    painter.setPen(Qt::black);
    paragraph(QStringLiteral("Printer calibration"), 14, true, 3);
    // Removes the text ",0", so a size formatted as 210,0 prints as 210, while 215,9 is left as it
    // is.
    paragraph(QStringLiteral("Paper: %1, %2 \u00d7 %3 mm")
                  .arg(paperName, FormatFixed(paperMm.width(), 1).remove(QStringLiteral(",0")),
                       FormatFixed(paperMm.height(), 1).remove(QStringLiteral(",0"))),
              10, false, 4);
    paragraph(QStringLiteral("1. Print this page at 100 % (not \u201cfit to page\u201d, no "
                             "scaling), on the printer and the paper you will print the "
                             "template on."),
              10, false, 2);
    // The quoted lengths come from the same layout as the rulers, so they match what was drawn; a
    // ruler left out is quoted as 0 mm.
    paragraph(QStringLiteral("2. Measure both rulers with a steel rule, from the first long "
                             "tick to the last: the ruler across the page is %1 mm, the ruler "
                             "down the page %2 mm.")
                  .arg(FormatFixed(layout.acrossMm, 0), FormatFixed(layout.downMm, 0)),
              10, false, 2);
    paragraph(QStringLiteral("3. Enter the two lengths you measured in File \u25b8 Printer "
                             "Calibration\u2026 and save them for this printer. Templates "
                             "printed on it are then drawn so much larger or smaller that the "
                             "paper comes out true."),
              10, false, 2);
    painter.restore();
}

bool WriteCalibrationPdf(QSizeF paperMm, const QString& paperName, const QString& path,
                         QString* error)
{
    // Zero margins put the painter's origin at the paper's top-left corner, as
    // PaintCalibrationSheet expects. FuzzyMatch lets a size close to a standard page take that
    // standard size.
    const QPageLayout layout(
        QPageSize(paperMm, QPageSize::Millimeter, paperName, QPageSize::FuzzyMatch),
        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    return WritePaintedPdf(
        path, layout, QStringLiteral("Printer calibration"), kDotsPerInch,
        [&](QPdfWriter&, QPainter& painter) {
            PaintCalibrationSheet(painter, paperMm, paperName, kDotsPerInch / 25.4);
        },
        error);
}
