// What the template's overview and its preview share: the visible part of
// each sheet, the cells' labels and the whole curve.
#include "TemplateShapes.h"

#include "DesignCalc.h"

#include <gtest/gtest.h>

namespace {

// Three designs are each planned in the centred layout and walked cell by cell, checking that the
// visible cells meet their right and lower neighbours exactly, so together they cover templateMm
// with no gap or overlap.
TEST(TemplateShapesTest, VisibleCellsTileTheAssembledTemplateOnce)
{
    const DesignInput start{1000.0, "300,00", "100,00", Unit::Millimetres};
    const DesignInput deep{1000.0, "100,00", "100,00", Unit::Millimetres};
    const struct {
        const char* name;
        DesignInput design;
        bool landscape;
        double overlapMm;
        PrinterCorrection correction;
    } cases[] = {
        {"start design, landscape, 5 mm overlap", start, true, 5.0, {}},
        {"deep trough, landscape, edge to edge", deep, true, 0.0, {}},
        {"deep trough, 12 mm overlap, corrected", deep, false, 12.0, {0.4, -0.3}},
    };
    // Gathered over every case, so the final check fails unless at least one case exercises the
    // "empty" label branch.
    bool someEmpty = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DesignResult design = CalculateDesign(c.design);
        ASSERT_EQ(design.status, DesignResult::Status::Done);
        TemplateRequest request = TemplateRequestOf(design, Unit::Millimetres);
        // The centred layout: no cell's curve lies only under a neighbour.
        request.layout = TemplateLayout::Centred;
        request.landscape = c.landscape;
        request.overlapMm = c.overlapMm;
        request.correction = c.correction;
        const TemplatePlan plan = PlanTemplate(request);
        ASSERT_TRUE(plan.ready) << plan.refusal.toStdString();
        // At least two columns and two rows are needed so the neighbour lookups for the right and
        // bottom edges run in both directions.
        ASSERT_GT(plan.columns, 1);
        ASSERT_GT(plan.rows, 1);
        // Sheets are stored row by row: with 3 columns, row 1 column 2 is sheet 1*3+2 = 5.
        const auto cellAt = [&](int row, int column) {
            return VisibleCell(plan, plan.sheets[std::size_t(row * plan.columns + column)]);
        };
        // Counts only printed sheets, so labels skip empty cells: if the second sheet of a row is
        // empty, the third is labelled "2".
        int printed = 0;
        for (int r = 0; r < plan.rows; ++r)
            for (int col = 0; col < plan.columns; ++col) {
                const TemplateSheet& sheet = plan.sheets[std::size_t(r * plan.columns + col)];
                const SheetCell cell = cellAt(r, col);
                // Each cell starts where its sheet's window does and ends where
                // the next sheet's window starts, or at the template's edge.
                EXPECT_EQ(cell.topLeftMm, sheet.windowMm.topLeft());
                // The last column and the last row end at the template's own width and height; the
                // 1e-9 tolerance only absorbs floating-point rounding.
                const double right = col + 1 < plan.columns ? cellAt(r, col + 1).topLeftMm.x()
                                                            : plan.templateMm.width();
                const double bottom =
                    r + 1 < plan.rows ? cellAt(r + 1, col).topLeftMm.y() : plan.templateMm.height();
                EXPECT_NEAR(cell.bottomRightMm.x(), right, 1e-9) << "row " << r << " col " << col;
                EXPECT_NEAR(cell.bottomRightMm.y(), bottom, 1e-9) << "row " << r << " col " << col;
                // Printed sheets are numbered as they print, row by row.
                EXPECT_EQ(CellLabel(sheet),
                          sheet.printed ? QString::number(++printed) : QStringLiteral("empty"));
                someEmpty |= !sheet.printed;
            }
        // The first cell is anchored at the template's origin, which pins the whole tiling.
        EXPECT_EQ(cellAt(0, 0).topLeftMm, QPointF(0, 0));
        EXPECT_EQ(printed, plan.printedCount);
    }
    EXPECT_TRUE(someEmpty) << "no case shows an empty cell";
}

// The whole curve puts the half's points mirrored to negative x in reverse order, then the half
// itself; a point on the axis appears once, and vertexIndex is where the half begins, e.g. three
// half points give five whole points with the vertex at 2.
TEST(TemplateShapesTest, WholeCurveMirrorsTheRightHalfAndHoldsTheVertexOnce)
{
    const struct {
        const char* name;
        std::vector<QPointF> half;
        std::vector<QPointF> whole;
        std::ptrdiff_t vertex;
    } cases[] = {
        {"half of three points",
         {{0, 0}, {1, 0.25}, {2, 1}},
         {{-2, 1}, {-1, 0.25}, {0, 0}, {1, 0.25}, {2, 1}},
         2},
        {"the vertex alone", {{0, 0}}, {{0, 0}}, 0},
        {"no points", {}, {}, 0},
        {"no point on the axis",
         {{0.5, 0.1}, {1, 0.4}},
         {{-1, 0.4}, {-0.5, 0.1}, {0.5, 0.1}, {1, 0.4}},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only curveMm is filled in on an otherwise default plan.
        TemplatePlan plan;
        plan.curveMm = c.half;
        const WholeCurve curve(plan);
        // Asserted rather than expected so the point loop below stays within c.whole.
        ASSERT_EQ(curve.size(), std::ptrdiff_t(c.whole.size()));
        EXPECT_EQ(curve.vertexIndex(), c.vertex);
        for (std::ptrdiff_t k = 0; k < curve.size(); ++k)
            EXPECT_EQ(curve[k], c.whole[std::size_t(k)]) << "point " << k;
    }
}

} // namespace
