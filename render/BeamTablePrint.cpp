#include "BeamTablePrint.h"

#include "FontFamilies.h"
#include "NumText.h"

#include <algorithm>
#include <vector>

namespace {
constexpr int kMargin = 300;

// The design line broken after its commas into lines no wider than width;
// a part wider than the page keeps a line of its own.
std::vector<QString> designLines(PrintSurface& surface, const QString& line, int width)
{
    std::vector<QString> lines;
    const QStringList parts = line.split(QStringLiteral(", "));
    QString current = parts.front();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        // A line that is broken again after this part ends in its comma.
        const QString longer = current + QStringLiteral(", ") + parts[i];
        const QString shown = i + 1 < parts.size() ? longer + QLatin1Char(',') : longer;
        if (surface.textExtent(shown).width() <= width) {
            current = longer;
        } else {
            lines.push_back(current + QLatin1Char(','));
            current = parts[i];
        }
    }
    lines.push_back(current);
    return lines;
}
} // namespace

BeamTableLayout MeasureBeamTable(PrintSurface& surface, std::span<const TableRow> rows)
{
    // The measured texts are the full-precision ones, not the printed ones, so
    // the columns leave room for the widest number a float can show.
    int widthMax = 0;
    int heightMax = 0;
    for (const TableRow& row : rows) {
        const QSize x = surface.textExtent(GeneralNumberText(row.x));
        const QSize y = surface.textExtent(GeneralNumberText(row.y));
        const QSize angle = surface.textExtent(GeneralNumberText(row.angle));
        widthMax = std::max({widthMax, x.width(), y.width()});
        heightMax = std::max({heightMax, x.height(), y.height(), angle.height()});
    }
    return BeamTableLayout{widthMax + 100, heightMax + heightMax / 2};
}

QString BeamTableDesignLine(const BeamTableDesign& design, Unit unit)
{
    const QString unitText = UnitName(unit);
    const auto length = [&](double value) {
        return LengthText(value, unit) + QLatin1Char(' ') + unitText;
    };
    return QStringLiteral("Sheet width %1, beam spacing %2, focal height %3, aperture %4")
        .arg(length(design.lengths[0]), length(design.lengths[1]), length(design.lengths[2]),
             length(design.lengths[3]));
}

std::array<QString, 3> BeamTableColumnNames(Unit unit)
{
    const QString unitText = UnitName(unit);
    return {QStringLiteral("X [%1]").arg(unitText), QStringLiteral("Y [%1]").arg(unitText),
            QStringLiteral("Angle [\u00b0]")};
}

bool PrintBeamTable(PrintSurface& surface, std::span<const TableRow> rows, Unit unit, int copies,
                    const BeamTableDesign& design)
{
    surface.setTitle(QStringLiteral("Parabola Samples"));
    surface.setCopies(copies);
    if (!surface.beginDoc())
        return false;
    surface.setFont(PlotFontFamily(), 10);
    if (rows.empty()) {
        // Nothing to head: the window refuses the printout before OK.
        surface.endDoc();
        return true;
    }

    const std::array<QString, 3> columns = BeamTableColumnNames(unit);
    const std::vector<QString> designText =
        designLines(surface, BeamTableDesignLine(design, unit), surface.pageWidth() - 2 * kMargin);
    BeamTableLayout layout = MeasureBeamTable(surface, rows);
    // The column names keep a gap to the next column as the numbers do.
    for (const QString& name : {columns[0], columns[1]})
        layout.columnWidth = std::max(layout.columnWidth, surface.textExtent(name).width() + 100);
    // The heading's lines share the rows' pitch.
    const int pitch = std::max(layout.linePitch, 1);
    // Title, the design, a blank line and the column names.
    const int headingHeight = pitch * int(designText.size() + 3);

    // The rows a page holds: the classic rule (lines 0 to k, k the first
    // whose next line would reach into the bottom margin) below the heading.
    const int room = surface.pageHeight() - 2 * kMargin - headingHeight;
    const size_t perPage = room < 0 ? 1 : size_t(room / pitch) + 1;
    const size_t pages = (rows.size() + perPage - 1) / perPage;
    const QString title = design.name.isEmpty()
                              ? QStringLiteral("Supporting Beams")
                              : QStringLiteral("Supporting Beams: %1").arg(design.name);

    for (size_t page = 0; page < pages; ++page) {
        if (page > 0)
            surface.newPage();
        // Each page says what it belongs to: pages of a long table come apart.
        int y = kMargin;
        surface.textOut(kMargin, y, title);
        const QString pageText = QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages);
        surface.textOut(surface.pageWidth() - kMargin - surface.textExtent(pageText).width(), y,
                        pageText);
        for (const QString& line : designText) {
            y += pitch;
            surface.textOut(kMargin, y, line);
        }
        y += 2 * pitch;
        for (int c = 0; c < 3; ++c)
            surface.textOut(kMargin + c * layout.columnWidth, y, columns[size_t(c)]);
        const size_t end = std::min(rows.size(), (page + 1) * perPage);
        for (size_t i = page * perPage; i < end; ++i) {
            const TableRow& row = rows[i];
            y += pitch;
            surface.textOut(kMargin, y, TableLengthText(row.x, unit));
            surface.textOut(kMargin + layout.columnWidth, y, TableLengthText(row.y, unit));
            surface.textOut(kMargin + 2 * layout.columnWidth, y, AngleText(row.angle));
        }
    }
    surface.endDoc();
    return true;
}
