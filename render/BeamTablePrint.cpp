#include "BeamTablePrint.h"

#include "FontFamilies.h"
#include "NumText.h"

#include <algorithm>

namespace {
constexpr int kMargin = 300;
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

bool PrintBeamTable(PrintSurface& surface, std::span<const TableRow> rows, Unit unit, int copies)
{
    surface.setTitle(QStringLiteral("Parabola Samples"));
    surface.setCopies(copies);
    if (!surface.beginDoc())
        return false;
    surface.setFont(PlotFontFamily(), 10);

    const BeamTableLayout layout = MeasureBeamTable(surface, rows);
    const int pageHeight = surface.pageHeight();
    int line = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TableRow& row = rows[i];
        const int y0 = layout.linePitch * line + kMargin;
        surface.textOut(kMargin, y0, TableLengthText(row.x, unit));
        surface.textOut(kMargin + layout.columnWidth, y0, TableLengthText(row.y, unit));
        surface.textOut(kMargin + 2 * layout.columnWidth, y0, AngleText(row.angle));
        if (pageHeight < layout.linePitch * (line + 1) + 2 * kMargin) {
            // Only when a row is left to print, so the document never ends on
            // an empty page.
            if (i + 1 < rows.size())
                surface.newPage();
            line = 0;
        } else {
            ++line;
        }
    }
    surface.endDoc();
    return true;
}
