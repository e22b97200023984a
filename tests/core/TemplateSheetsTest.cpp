#include "TemplateSheets.h"
#include "StartDesign.h"

#include "DesignCalc.h"

#include "DesignRequest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace {

// A parabola y = x^2 / (4f), sampled every millimetre up to halfWidthMm.
TemplateRequest Parabola(double focalMm, double halfWidthMm)
{
    TemplateRequest request;
    for (int i = 0; i <= int(halfWidthMm); ++i) {
        const double x = i;
        request.curve.push_back(CurvePoint{float(x / 1000), float(x * x / (4 * focalMm) / 1000)});
    }
    request.focalHeight = focalMm / 1000;
    request.designLine = QStringLiteral("test");
    return request;
}

// The request on this paper with this overlap; its orientation given, or
// (nothing) left to the plan.
TemplateRequest OnPaper(TemplateRequest request, PaperKind paper, std::optional<bool> landscape,
                        double overlapMm)
{
    request.paper = paper;
    request.landscape = landscape.value_or(false);
    request.chooseOrientation = !landscape;
    request.overlapMm = overlapMm;
    return request;
}

// Whether the parabola (on a piece, its half), sampled every 0.05 mm, has a
// point in rect.
bool CurveInside(const TemplatePlan& plan, const QRectF& rect)
{
    const double from = plan.half == CurveHalf::Right ? 0.0 : -plan.halfWidthMm;
    const double to = plan.half == CurveHalf::Left ? 0.0 : plan.halfWidthMm;
    for (double x = from; x <= to; x += 0.05) {
        const double y = x * x / (4 * plan.focalHeightMm);
        if (rect.contains(plan.onTemplate(QPointF(x, y))))
            return true;
    }
    return false;
}

TEST(TemplateSheetsTest, StartDesignRequestEndsAtTheHalfWidth)
{
    const DesignResult result = StartDesign();
    ASSERT_EQ(result.status, DesignResult::Status::Done);
    const TemplateRequest request = TemplateRequestOf(result, Unit::Millimetres);
    ASSERT_FALSE(request.curve.empty());
    EXPECT_EQ(request.curve.front().x, 0.0f);
    EXPECT_EQ(request.curve.back().x, result.halfWidth);
    EXPECT_NEAR(request.curve.back().y * 1000.0, 175.5675, 0.001);
    for (std::size_t i = 1; i < request.curve.size(); ++i)
        ASSERT_LT(request.curve[i - 1].x, request.curve[i].x);
    ASSERT_EQ(request.beamX.size(), 6u);
    EXPECT_NEAR(request.beamX[1] * 1000.0, 91.8, 0.001);
    EXPECT_NEAR(request.beamX[5] * 1000.0, 459.0, 0.001);
    EXPECT_EQ(request.designLine, QStringLiteral("Focal height 300,00 mm, aperture 918,00 mm"));
    EXPECT_EQ(TemplateRequestOf(result, Unit::Metres).designLine,
              QStringLiteral("Focal height 0,300 m, aperture 0,918 m"));
}

// The start design is a box 948 x 205.5675 mm: its curve, 918 x 175.5675 mm,
// with a 15 mm border. A sheet's window is the paper less the margins; each
// further sheet starts the window less the overlap further on.
TEST(TemplateSheetsTest, GridForPaperOrientationAndOverlap)
{
    const struct {
        const char* name;
        PaperKind paper;
        bool landscape;
        double overlap;
        QSizeF paper_;
        int rows, columns, printed;
        QSizeF templateMm;
        QPointF vertex;
        std::vector<int> emptyCells;
    } cases[] = {
        // 6 columns: 190 + 5 * 185 = 1115 >= 948 > 190 + 4 * 185.
        {"A4 portrait",
         PaperKind::A4,
         false,
         5,
         {210, 297},
         1,
         6,
         6,
         {1115, 277},
         // Off the middle of the grid, where columns 3 and 4 meet, by what
         // keeps their crosses clear of the axis.
         {547.5, 226.28375},
         {}},
        // Two rows: 205.5675 > 190. Row 0 meets only the two arms: the curve
        // is 85.28 mm or more above the vertex there, |x| >= 319.9 mm.
        {"A4 landscape",
         PaperKind::A4,
         true,
         5,
         {297, 210},
         2,
         4,
         6,
         {1093, 375},
         {536.5, 275.28375},
         {1, 2}},
        {"A4 portrait, no overlap",
         PaperKind::A4,
         false,
         0,
         {210, 297},
         1,
         5,
         5,
         {950, 277},
         {475, 226.28375},
         {}},
        // 195.9 + 4 * 190.9 = 959.5.
        {"Letter portrait",
         PaperKind::Letter,
         false,
         5,
         {215.9, 279.4},
         1,
         5,
         5,
         {959.5, 259.4},
         {479.75, 217.48375},
         {}},
        {"A3 landscape",
         PaperKind::A3,
         true,
         5,
         {420, 297},
         1,
         3,
         3,
         {1190, 277},
         {595, 226.28375},
         {}},
    };
    const TemplateRequest start = TemplateRequestOf(StartDesign(), Unit::Millimetres);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemplateRequest request = start;
        request.paper = c.paper;
        request.landscape = c.landscape;
        request.overlapMm = c.overlap;
        request.layout = TemplateLayout::Centred;
        const TemplatePlan plan = PlanTemplate(request);
        ASSERT_TRUE(plan.ready) << plan.refusal.toStdString();
        EXPECT_DOUBLE_EQ(plan.paperMm.width(), c.paper_.width());
        EXPECT_DOUBLE_EQ(plan.paperMm.height(), c.paper_.height());
        EXPECT_EQ(plan.rows, c.rows);
        EXPECT_EQ(plan.columns, c.columns);
        EXPECT_EQ(plan.printedCount, c.printed);
        EXPECT_NEAR(plan.templateMm.width(), c.templateMm.width(), 1e-9);
        EXPECT_NEAR(plan.templateMm.height(), c.templateMm.height(), 1e-9);
        EXPECT_NEAR(plan.vertexMm.x(), c.vertex.x(), 1e-3);
        EXPECT_NEAR(plan.vertexMm.y(), c.vertex.y(), 1e-3);
        EXPECT_NEAR(plan.halfWidthMm, 459.0, 1e-3);
        EXPECT_NEAR(plan.curveHeightMm, 175.5675, 1e-3);
        ASSERT_EQ(plan.sheets.size(), std::size_t(c.rows * c.columns));

        const double windowW = c.paper_.width() - 20, windowH = c.paper_.height() - 20;
        int number = 0;
        for (std::size_t i = 0; i < plan.sheets.size(); ++i) {
            const TemplateSheet& s = plan.sheets[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(s.row, int(i) / c.columns);
            EXPECT_EQ(s.column, int(i) % c.columns);
            EXPECT_DOUBLE_EQ(s.windowMm.left(), s.column * (windowW - c.overlap));
            EXPECT_DOUBLE_EQ(s.windowMm.top(), s.row * (windowH - c.overlap));
            EXPECT_DOUBLE_EQ(s.windowMm.width(), windowW);
            EXPECT_DOUBLE_EQ(s.windowMm.height(), windowH);
            EXPECT_EQ(s.paperOriginMm, s.windowMm.topLeft() - QPointF(10, 10));
            const bool empty =
                std::find(c.emptyCells.begin(), c.emptyCells.end(), int(i)) != c.emptyCells.end();
            EXPECT_EQ(s.printed, !empty);
            EXPECT_EQ(s.printed, CurveInside(plan, s.windowMm));
            EXPECT_EQ(s.number, s.printed ? ++number : 0);
        }
        // Both ends and the vertex lie inside a window, off its edges.
        for (QPointF p : {plan.vertexMm, plan.onTemplate(QPointF(-459, 175.5675)),
                          plan.onTemplate(QPointF(459, 175.5675))}) {
            EXPECT_GE(p.x(), 15.0 - 1e-9);
            EXPECT_LE(p.x(), plan.templateMm.width() - 15.0 + 1e-9);
            EXPECT_GE(p.y(), 15.0 - 1e-9);
            EXPECT_LE(p.y(), plan.templateMm.height() - 15.0 + 1e-9);
        }
    }
}

TEST(TemplateSheetsTest, NeighboursShareCrossesAndCutEdges)
{
    for (const double overlap : {0.0, 5.0}) {
        for (const bool landscape : {false, true}) {
            SCOPED_TRACE(testing::Message() << "overlap " << overlap << " landscape " << landscape);
            TemplateRequest request = TemplateRequestOf(StartDesign(), Unit::Millimetres);
            request.overlapMm = overlap;
            request.landscape = landscape;
            const TemplatePlan plan = PlanTemplate(request);
            ASSERT_TRUE(plan.ready);
            const auto printed = [&](int r, int c) {
                return r >= 0 && c >= 0 && r < plan.rows && c < plan.columns &&
                       plan.sheets[std::size_t(r * plan.columns + c)].printed;
            };
            for (std::size_t i = 0; i < plan.sheets.size(); ++i) {
                const TemplateSheet& s = plan.sheets[i];
                if (!s.printed)
                    continue;
                const bool right = printed(s.row, s.column + 1);
                const bool below = printed(s.row + 1, s.column);
                EXPECT_EQ(s.cutLeft, printed(s.row, s.column - 1));
                EXPECT_EQ(s.cutTop, printed(s.row - 1, s.column));
                EXPECT_EQ(s.cutRight, overlap == 0 && right);
                EXPECT_EQ(s.cutBottom, overlap == 0 && below);
                EXPECT_EQ(s.underRight, overlap > 0 && right);
                EXPECT_EQ(s.underBottom, overlap > 0 && below);
                int toRight = 0, toBelow = 0;
                for (const AlignmentCross& x : plan.crosses) {
                    if (x.first != int(i))
                        continue;
                    const TemplateSheet& other = plan.sheets[std::size_t(x.second)];
                    toRight += x.second == int(i) + 1;
                    toBelow += x.second == int(i) + plan.columns;
                    // On both sheets, in the strip they share, clear of the curve.
                    EXPECT_TRUE(s.windowMm.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(x.atMm));
                    EXPECT_TRUE(other.windowMm.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(x.atMm));
                    for (double t = -plan.halfWidthMm; t <= plan.halfWidthMm; t += 0.5) {
                        const QPointF p = plan.onTemplate(QPointF(t, t * t / 1200));
                        ASSERT_GT(std::hypot(p.x() - x.atMm.x(), p.y() - x.atMm.y()),
                                  kCrossArmMm + 2);
                    }
                }
                EXPECT_GE(toRight, right ? 1 : 0);
                EXPECT_LE(toRight, right ? 2 : 0);
                EXPECT_GE(toBelow, below ? 1 : 0);
                EXPECT_LE(toBelow, below ? 2 : 0);
                // The label block stays in the window, away from the curve.
                const QRectF block(s.labelMm, QSizeF(kLabelBlockWidthMm, kLabelBlockHeightMm));
                EXPECT_TRUE(s.windowMm.contains(block));
                for (double t = -plan.halfWidthMm; t <= plan.halfWidthMm; t += 0.5)
                    ASSERT_FALSE(block.adjusted(-5, -5, 5, 5)
                                     .contains(plan.onTemplate(QPointF(t, t * t / 1200))));
            }
        }
    }
}

TEST(TemplateSheetsTest, DeepDesignTakesTwoRowsOfPortraitSheets)
{
    // f 200 mm, half width 600 mm: 450 mm deep, a box of 1230 x 480 mm; on A4
    // portrait 7 columns (190 + 6 * 185) and 2 rows (277 + 272).
    TemplateRequest request = Parabola(200, 600);
    const TemplatePlan plan = PlanTemplate(request);
    ASSERT_TRUE(plan.ready);
    EXPECT_EQ(plan.columns, 7);
    EXPECT_EQ(plan.rows, 2);
    EXPECT_NEAR(plan.curveHeightMm, 450.0, 1e-3);
    int printed = 0;
    for (const TemplateSheet& s : plan.sheets) {
        EXPECT_EQ(s.printed, CurveInside(plan, s.windowMm)) << s.row << "," << s.column;
        printed += s.printed;
    }
    EXPECT_EQ(printed, plan.printedCount);
    EXPECT_LT(plan.printedCount, 14); // the upper middle cells hold no curve
}

TEST(TemplateSheetsTest, OnePieceIsOnePageAroundTheCurve)
{
    TemplateRequest request = TemplateRequestOf(StartDesign(), Unit::Millimetres);
    request.onePiece = true;
    const TemplatePlan plan = PlanTemplate(request);
    ASSERT_TRUE(plan.ready);
    EXPECT_EQ(plan.rows, 1);
    EXPECT_EQ(plan.columns, 1);
    EXPECT_EQ(plan.printedCount, 1);
    EXPECT_NEAR(plan.paperMm.width(), 948 + 20, 1e-3);
    EXPECT_NEAR(plan.paperMm.height(), 205.5675 + 30 + 20, 1e-3);
    EXPECT_NEAR(plan.vertexMm.x(), 474.0, 1e-3);
    EXPECT_NEAR(plan.vertexMm.y(), 190.5675, 1e-3);
    EXPECT_TRUE(plan.crosses.empty());
    const TemplateSheet& s = plan.sheets.front();
    EXPECT_FALSE(s.cutLeft || s.cutTop || s.cutRight || s.cutBottom);
    EXPECT_TRUE(
        s.windowMm.contains(QRectF(s.labelMm, QSizeF(kLabelBlockWidthMm, kLabelBlockHeightMm))));
}

TEST(TemplateSheetsTest, RefusesWhatCannotBePrinted)
{
    const TemplateRequest start = TemplateRequestOf(StartDesign(), Unit::Millimetres);
    const struct {
        const char* name;
        TemplateRequest request;
        const char* message;
    } cases[] = {
        {"no curve", TemplateRequest{}, "There is no curve to print."},
        {"negative margin",
         [&] {
             auto r = start;
             r.marginMm = -1;
             return r;
         }(),
         "The margin must be from 0 to 50 mm."},
        {"margin not a number",
         [&] {
             auto r = start;
             r.marginMm = std::nan("");
             return r;
         }(),
         "The margin must be from 0 to 50 mm."},
        {"overlap too large",
         [&] {
             auto r = start;
             r.overlapMm = 50.5;
             return r;
         }(),
         "The overlap must be from 0 to 50 mm."},
        {"no room left",
         [&] {
             auto r = start;
             r.marginMm = 45;
             r.overlapMm = 30;
             return r;
         }(),
         "A margin of 45 mm and an overlap of 30 mm leave too little of the A4 sheet to print "
         "on."},
        {"curve not a number",
         [&] {
             auto r = start;
             r.curve.back().y = std::nanf("");
             return r;
         }(),
         "The curve holds a point that is not a number."},
        // 24030 x 120030 mm: 130 columns (190 + 129 * 185), 442 rows (277 + 441 * 272);
        // each arm climbs through every row.
        {"too many sheets", Parabola(300, 12000),
         "The template would print 1014 sheets of A4 (a grid of 442 rows of 130); the most is "
         "500. Export it as one piece instead: one page sized to the curve."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TemplatePlan plan = PlanTemplate(c.request);
        EXPECT_FALSE(plan.ready);
        EXPECT_EQ(plan.refusal.toStdString(), c.message);
        EXPECT_TRUE(plan.sheets.empty());
    }
    TemplateRequest huge = Parabola(300, 12000);
    huge.onePiece = true;
    EXPECT_TRUE(PlanTemplate(huge).ready);
}

// The widest margin a paper takes is one the plan accepts, and a tenth of a
// millimetre more is refused, for every paper, orientation, overlap and a
// printer correction.
TEST(TemplateSheetsTest, LargestMarginIsTheOneThePlanStillAccepts)
{
    for (const PaperKind paper : {PaperKind::A4, PaperKind::A3, PaperKind::A2, PaperKind::Letter,
                                  PaperKind::Legal, PaperKind::Tabloid})
        for (const bool landscape : {false, true})
            for (const double overlap : {0.0, 5.0, 50.0})
                for (const double correction : {0.0, -5.0}) {
                    TemplateRequest request = TemplateRequestOf(StartDesign(), Unit::Millimetres);
                    request.paper = paper;
                    request.landscape = landscape;
                    request.overlapMm = overlap;
                    request.correction.xPercent = correction;
                    request.correction.yPercent = correction;
                    const double largest = LargestTemplateMarginMm(request);
                    const std::string name = PaperName(paper).toStdString() +
                                             (landscape ? " landscape" : "") + " overlap " +
                                             std::to_string(overlap) + " correction " +
                                             std::to_string(correction);
                    if (largest >= 0 && largest <= kMaxTemplateMarginMm) {
                        request.marginMm = largest;
                        const TemplatePlan plan = PlanTemplate(request);
                        EXPECT_TRUE(plan.ready)
                            << name << " at " << largest << ": " << plan.refusal.toStdString();
                    }
                    if (largest + 0.1 >= 0 && largest + 0.1 <= kMaxTemplateMarginMm) {
                        request.marginMm = largest + 0.1;
                        EXPECT_TRUE(PlanTemplate(request).refusal.contains("too little"))
                            << name << " at " << largest;
                    }
                }
}

TEST(TemplateSheetsTest, PaperNames)
{
    EXPECT_EQ(PaperKindNamed(u"a4"), PaperKind::A4);
    EXPECT_EQ(PaperKindNamed(u"TABLOID"), PaperKind::Tabloid);
    EXPECT_EQ(PaperKindNamed(u"Legal"), PaperKind::Legal);
    EXPECT_EQ(PaperKindNamed(u"A5"), std::nullopt);
    EXPECT_EQ(PaperKindNamed(u""), std::nullopt);
    EXPECT_EQ(PaperSizeMm(PaperKind::Legal), QSizeF(215.9, 355.6));
    EXPECT_EQ(PaperSizeMm(PaperKind::Tabloid), QSizeF(279.4, 431.8));
    EXPECT_EQ(PaperSizeMm(PaperKind::A2), QSizeF(420, 594));
    EXPECT_EQ(PaperName(PaperKind::Letter), QStringLiteral("Letter"));
}

} // namespace

namespace {

TEST(TemplateSheetsTest, PlacedVertexStaysWhereTheCurveFitsOnTheGrid)
{
    TemplateRequest request = Parabola(250.0, 500.0);
    const TemplatePlan centred = PlanTemplate(request);
    ASSERT_TRUE(centred.ready);
    const double lowX = centred.halfWidthMm + kTemplateBorderMm;
    const double highX = centred.templateMm.width() - lowX;
    const double lowY = centred.curveHeightMm + kTemplateBorderMm;
    const double highY = centred.templateMm.height() - kTemplateBorderMm;
    const struct {
        QPointF asked, placed;
    } cases[] = {
        {{lowX + 3, lowY + 2}, {lowX + 3, lowY + 2}}, // inside: taken as it is
        {{-1e6, -1e6}, {lowX, lowY}},                 // kept on the grid
        {{1e6, 1e6}, {highX, highY}},
    };
    for (const auto& c : cases) {
        request.vertexMm = c.asked;
        const TemplatePlan plan = PlanTemplate(request);
        ASSERT_TRUE(plan.ready);
        EXPECT_EQ(plan.vertexMm, c.placed);
        EXPECT_EQ(plan.rows, centred.rows);
        EXPECT_EQ(plan.columns, centred.columns);
        // Both ends and the vertex print.
        for (double x : {-plan.halfWidthMm, 0.0, plan.halfWidthMm}) {
            const QPointF at = plan.onTemplate(QPointF(x, x * x / 1000.0));
            EXPECT_TRUE(std::any_of(
                plan.sheets.begin(), plan.sheets.end(),
                [&](const TemplateSheet& s) { return s.printed && s.windowMm.contains(at); }))
                << "x " << x;
        }
    }
    // Not a number: centred.
    request.vertexMm = QPointF(std::nan(""), 0);
    EXPECT_EQ(PlanTemplate(request).vertexMm, centred.vertexMm);
}

TEST(TemplateSheetsTest, APrintersOwnPaperAndTheOneLineDescription)
{
    TemplateRequest request = Parabola(250.0, 500.0);
    request.customPaperMm = QSizeF(210, 148); // A5 lying
    request.customPaperName = QStringLiteral("A5");
    TemplatePlan plan = PlanTemplate(request);
    ASSERT_TRUE(plan.ready);
    EXPECT_EQ(plan.paperName, "A5");
    EXPECT_TRUE(plan.landscape);
    EXPECT_EQ(plan.paperMm, QSizeF(210, 148));
    EXPECT_EQ(plan.sheets.front().windowMm.size(), QSizeF(190, 128));

    request.customPaperMm = QSizeF(0, 148);
    EXPECT_EQ(PlanTemplate(request).refusal, "The printer's paper has no usable size.");

    request.customPaperMm.reset();
    plan = PlanTemplate(request);
    const int empty = plan.rows * plan.columns - plan.printedCount;
    ASSERT_GT(empty, 1);
    ASSERT_EQ(plan.layout, TemplateLayout::Fewest);
    EXPECT_EQ(DescribeTemplate(plan),
              QStringLiteral("%1 sheets of A4 portrait, %2 rows of %3 (%4 cells not printed), "
                             "and an overview. Fewest sheets: %1 instead of %5 centred.")
                  .arg(plan.printedCount)
                  .arg(plan.rows)
                  .arg(plan.columns)
                  .arg(empty)
                  .arg(plan.centredCount));
    request.layout = TemplateLayout::Centred;
    const TemplatePlan centred = PlanTemplate(request);
    EXPECT_TRUE(DescribeTemplate(centred).endsWith(
        QStringLiteral("and an overview. Fewest sheets would print %1.").arg(plan.printedCount)))
        << DescribeTemplate(centred).toStdString();
    request.layout = TemplateLayout::Fewest;
    request.onePiece = true;
    EXPECT_EQ(DescribeTemplate(PlanTemplate(request)),
              QStringLiteral("One page of 1050 \u00d7 330 mm."));
    request.marginMm = 99;
    EXPECT_EQ(DescribeTemplate(PlanTemplate(request)), "The margin must be from 0 to 50 mm.");
}

} // namespace

namespace {

TEST(TemplateSheetsTest, LargeTemplatesThatFitKeepBothEndsOnPrintedSheets)
{
    const struct {
        const char* name;
        double focalMm, halfWidthMm;
        PaperKind paper;
        bool onePiece;
    } cases[] = {
        {"5 m on A4", 2000, 2500, PaperKind::A4, false},
        {"12 m on A2", 6000, 6000, PaperKind::A2, false},
        {"150 m in one piece", 60000, 75000, PaperKind::A4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemplateRequest request = Parabola(c.focalMm, c.halfWidthMm);
        request.paper = c.paper;
        request.onePiece = c.onePiece;
        const TemplatePlan plan = PlanTemplate(request);
        ASSERT_TRUE(plan.ready) << plan.refusal.toStdString();
        EXPECT_LE(plan.rows * plan.columns, kMaxTemplateSheets);
        const double depth = c.halfWidthMm * c.halfWidthMm / (4 * c.focalMm);
        for (const QPointF end :
             {QPointF(-c.halfWidthMm, depth), QPointF(0, 0), QPointF(c.halfWidthMm, depth)}) {
            const QPointF at = plan.onTemplate(end);
            EXPECT_TRUE(std::any_of(
                plan.sheets.begin(), plan.sheets.end(),
                [&](const TemplateSheet& s) { return s.printed && s.windowMm.contains(at); }))
                << "x " << end.x();
        }
    }
}

} // namespace

namespace {

// What stays visible of a sheet once its right and lower neighbours lie over it.
QRectF VisiblePart(const TemplatePlan& plan, const TemplateSheet& s)
{
    QRectF r = s.windowMm;
    if (s.column + 1 < plan.columns)
        r.setRight(r.right() - plan.overlapMm);
    if (s.row + 1 < plan.rows)
        r.setBottom(r.bottom() - plan.overlapMm);
    return r;
}

// A sheet prints when some curve shows on it once the sheets lie together; one
// whose curve all lies under a neighbour's overlap is not printed but marked
// covered, and the sheets that print still hold every point of the curve.
TEST(TemplateSheetsTest, NoSheetIsPrintedForCurveThatANeighbourCovers)
{
    const struct {
        const char* name;
        TemplateRequest request;
        PaperKind paper;
        double marginMm;
        int printed, covered;
    } cases[] = {
        {"Letter, 2500/300/600", DesignRequest(2500, 300, 600), PaperKind::Letter, 10, 16, 2},
        {"A4, 5 mm margin, 2500/300/600", DesignRequest(2500, 300, 600), PaperKind::A4, 5, 14, 1},
        {"start design on A4", TemplateRequestOf(StartDesign(), Unit::Millimetres), PaperKind::A4,
         10, 6, 0},
        {"deep, A4", Parabola(200, 600), PaperKind::A4, 10, 9, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemplateRequest request = c.request;
        request.paper = c.paper;
        request.marginMm = c.marginMm;
        request.layout = TemplateLayout::Centred;
        const TemplatePlan plan = PlanTemplate(request);
        ASSERT_TRUE(plan.ready) << plan.refusal.toStdString();
        int covered = 0;
        for (const TemplateSheet& s : plan.sheets) {
            SCOPED_TRACE(testing::Message() << "row " << s.row << " column " << s.column);
            EXPECT_EQ(s.printed, CurveInside(plan, VisiblePart(plan, s)));
            EXPECT_EQ(s.covered, !s.printed && CurveInside(plan, s.windowMm));
            covered += s.covered;
        }
        EXPECT_EQ(plan.printedCount, c.printed);
        EXPECT_EQ(covered, c.covered);
        for (double x = -plan.halfWidthMm; x <= plan.halfWidthMm; x += 0.25) {
            const QPointF p = plan.onTemplate(QPointF(x, x * x / (4 * plan.focalHeightMm)));
            ASSERT_TRUE(std::any_of(
                plan.sheets.begin(), plan.sheets.end(),
                [&](const TemplateSheet& s) { return s.printed && s.windowMm.contains(p); }))
                << "x " << x;
        }
    }
}

// The limit counts the sheets that print, not the cells of the grid, and the
// refusal names that number: a long curve crosses few of a great many cells.
TEST(TemplateSheetsTest, TheLimitCountsPrintedSheets)
{
    // 11000/500/1500 mm: a grid of 564 cells of A4, of which 69 print centred.
    TemplateRequest centred = DesignRequest(11000, 500, 1500);
    centred.layout = TemplateLayout::Centred;
    TemplatePlan plan = PlanTemplate(centred);
    ASSERT_TRUE(plan.ready) << plan.refusal.toStdString();
    EXPECT_EQ(plan.rows * plan.columns, 564);
    EXPECT_EQ(plan.printedCount, 69);
    EXPECT_TRUE(DescribeTemplate(plan).startsWith(QStringLiteral("69 sheets of A4 portrait")));

    // Just over the limit: the refusal counts what would print, as a plan
    // with room for it counts it.
    TemplateRequest request = Parabola(300, 9000);
    plan = PlanTemplate(request);
    ASSERT_FALSE(plan.ready);
    request.paper = PaperKind::A3;
    const TemplatePlan onA3 = PlanTemplate(request);
    ASSERT_TRUE(onA3.ready) << onA3.refusal.toStdString();
    EXPECT_TRUE(plan.refusal.startsWith(QStringLiteral("The template would print ")))
        << plan.refusal.toStdString();
    EXPECT_LE(onA3.printedCount, kMaxTemplateSheets);
    EXPECT_EQ(SheetCountText(1), QStringLiteral("1 sheet"));
    EXPECT_EQ(SheetCountText(0), QStringLiteral("0 sheets"));
    EXPECT_EQ(SheetCountText(2), QStringLiteral("2 sheets"));
}

} // namespace

namespace {

// No cross lies on the axis's line, nor near it: centred on an even number of
// columns, and placed by hand on the strip two columns share.
TEST(TemplateSheetsTest, CrossesKeepClearOfTheAxis)
{
    const TemplateRequest start = TemplateRequestOf(StartDesign(), Unit::Millimetres);
    int layouts = 0;
    for (const PaperKind paper : {PaperKind::A4, PaperKind::Letter, PaperKind::A3}) {
        for (const bool landscape : {false, true}) {
            for (const double overlap : {0.0, 5.0}) {
                for (const bool placed : {false, true}) {
                    SCOPED_TRACE(testing::Message()
                                 << PaperName(paper).toStdString() << " " << landscape << " "
                                 << overlap << " " << placed);
                    TemplateRequest request = start;
                    request.paper = paper;
                    request.landscape = landscape;
                    request.overlapMm = overlap;
                    request.layout = TemplateLayout::Centred;
                    TemplatePlan plan = PlanTemplate(request);
                    ASSERT_TRUE(plan.ready);
                    if (placed) {
                        if (plan.columns < 2)
                            continue;
                        // The vertex dropped on the middle of the first strip
                        // two columns share, as far right as the curve allows.
                        const double strip = plan.sheets[1].windowMm.left() + overlap / 2;
                        request.vertexMm =
                            QPointF(std::max(strip, plan.halfWidthMm + 15.0) +
                                        (strip < plan.halfWidthMm + 15.0
                                             ? plan.stepMm.width() *
                                                   std::ceil((plan.halfWidthMm + 15.0 - strip) /
                                                             plan.stepMm.width())
                                             : 0.0),
                                    plan.vertexMm.y());
                        plan = PlanTemplate(request);
                        ASSERT_TRUE(plan.ready);
                    }
                    ++layouts;
                    ASSERT_FALSE(plan.crosses.empty());
                    for (const AlignmentCross& cross : plan.crosses)
                        EXPECT_GE(std::abs(cross.atMm.x() - plan.vertexMm.x()),
                                  kCrossArmMm + 5.0 - 1e-9)
                            << cross.atMm.x() << " " << plan.vertexMm.x();
                }
            }
        }
    }
    EXPECT_GE(layouts, 18);
}

} // namespace

namespace {

// Fewest sheets over a table of designs and papers: never more sheets than
// the centred layout (which it names), every point of the curve on a printed
// sheet, crosses clear of the axis, the orientation asked for kept; and on
// real designs it saves sheets.
TEST(TemplateSheetsTest, FewestSheetsNeverPrintsMoreThanCentredAndKeepsTheCurve)
{
    const struct {
        const char* name;
        TemplateRequest request;
    } designs[] = {
        {"start 1000/100/300", TemplateRequestOf(StartDesign(), Unit::Millimetres)},
        {"2500/300/600", DesignRequest(2500, 300, 600)},
        {"3000/300/500", DesignRequest(3000, 300, 500)},
        {"6000/500/1800", DesignRequest(6000, 500, 1800)},
        {"1500/150/200 deep", DesignRequest(1500, 150, 200)},
        {"deep parabola 200/600", Parabola(200, 600)},
    };
    int plans = 0, saving = 0, sheetsSaved = 0, centredSheets = 0;
    for (const auto& d : designs) {
        for (const PaperKind paper : {PaperKind::A4, PaperKind::Letter, PaperKind::A3}) {
            // 0: the orientation chosen; 1 portrait, 2 landscape asked for.
            for (const int orientation : {0, 1, 2}) {
                for (const double overlap : {0.0, 5.0, 20.0}) {
                    SCOPED_TRACE(testing::Message()
                                 << d.name << " " << PaperName(paper).toStdString()
                                 << " orientation " << orientation << " overlap " << overlap);
                    TemplateRequest request = d.request;
                    request.paper = paper;
                    request.chooseOrientation = orientation == 0;
                    request.landscape = orientation == 2;
                    request.overlapMm = overlap;
                    request.layout = TemplateLayout::Centred;
                    const TemplatePlan centred = PlanTemplate(request);
                    request.layout = TemplateLayout::Fewest;
                    const TemplatePlan plan = PlanTemplate(request);
                    ASSERT_TRUE(plan.ready) << plan.refusal.toStdString();
                    ASSERT_TRUE(centred.ready);
                    ++plans;
                    EXPECT_EQ(centred.layout, TemplateLayout::Centred);
                    EXPECT_EQ(plan.centredCount, centred.printedCount);
                    EXPECT_EQ(centred.fewestCount, plan.printedCount);
                    EXPECT_LE(plan.printedCount, centred.printedCount);
                    if (orientation != 0) {
                        EXPECT_EQ(plan.landscape, orientation == 2);
                        EXPECT_EQ(centred.landscape, orientation == 2);
                    }
                    if (plan.printedCount < centred.printedCount) {
                        ++saving;
                        sheetsSaved += centred.printedCount - plan.printedCount;
                        EXPECT_EQ(plan.layout, TemplateLayout::Fewest);
                        EXPECT_EQ(LayoutSavingText(plan),
                                  QStringLiteral("Fewest sheets: %1 instead of %2 centred.")
                                      .arg(plan.printedCount)
                                      .arg(centred.printedCount));
                        EXPECT_EQ(
                            LayoutSavingText(centred),
                            QStringLiteral("Fewest sheets would print %1.").arg(plan.printedCount));
                    } else {
                        // Nothing saved: the centred layout itself.
                        EXPECT_EQ(plan.layout, TemplateLayout::Centred);
                        EXPECT_EQ(plan.vertexMm, centred.vertexMm);
                        EXPECT_EQ(plan.landscape, centred.landscape);
                        EXPECT_TRUE(LayoutSavingText(plan).isEmpty());
                    }
                    centredSheets += centred.printedCount;
                    for (const TemplateSheet& s : plan.sheets)
                        EXPECT_EQ(s.printed, CurveInside(plan, VisiblePart(plan, s)))
                            << "row " << s.row << " column " << s.column;
                    for (double x = -plan.halfWidthMm; x <= plan.halfWidthMm; x += 0.25) {
                        const QPointF p =
                            plan.onTemplate(QPointF(x, x * x / (4 * plan.focalHeightMm)));
                        ASSERT_TRUE(std::any_of(plan.sheets.begin(), plan.sheets.end(),
                                                [&](const TemplateSheet& s) {
                                                    return s.printed && s.windowMm.contains(p);
                                                }))
                            << "x " << x;
                    }
                    // Crosses keep clear of the axis: the search keeps it off
                    // the strips where columns meet. (A grid too tight to move
                    // the curve may leave it on one, centred as before.)
                    const auto onAxis = [](const TemplatePlan& p) {
                        return std::count_if(p.crosses.begin(), p.crosses.end(),
                                             [&](const AlignmentCross& cross) {
                                                 return std::abs(cross.atMm.x() - p.vertexMm.x()) <
                                                        kCrossAxisClearanceMm - 1e-9;
                                             });
                    };
                    if (const auto axisCrosses = onAxis(plan); axisCrosses > 0) {
                        TemplateRequest same = request;
                        same.chooseOrientation = false;
                        same.landscape = plan.landscape;
                        same.layout = TemplateLayout::Centred;
                        EXPECT_LE(axisCrosses, onAxis(PlanTemplate(same)));
                    }
                    // The curve's box with its border stays on the grid.
                    EXPECT_GE(plan.vertexMm.x() - plan.halfWidthMm, kTemplateBorderMm - 1e-9);
                    EXPECT_LE(plan.vertexMm.x() + plan.halfWidthMm,
                              plan.templateMm.width() - kTemplateBorderMm + 1e-9);
                    EXPECT_GE(plan.vertexMm.y() - plan.curveHeightMm, kTemplateBorderMm - 1e-9);
                    EXPECT_LE(plan.vertexMm.y(),
                              plan.templateMm.height() - kTemplateBorderMm + 1e-9);
                }
            }
        }
    }
    EXPECT_EQ(plans, 6 * 3 * 3 * 3);
    EXPECT_GT(saving, 0);
    std::printf("[ measured ] fewest sheets: %d of %d layouts save, %d of %d sheets saved\n",
                saving, plans, sheetsSaved, centredSheets);
}

} // namespace

namespace {

// Where it saves, and the orientation: one chosen is kept, one left to the
// plan turns the paper where that prints fewer sheets.
TEST(TemplateSheetsTest, FewestSheetsSavesOnRealDesignsAndTurnsOnlyWhenFree)
{
    const TemplateRequest start = TemplateRequestOf(StartDesign(), Unit::Millimetres);
    const struct {
        const char* name;
        TemplateRequest request;
        PaperKind paper;
        std::optional<bool> landscape; // nothing: left to the plan
        double overlap;
        int centred, fewest;
        bool turned; // the fewest sheets are landscape
    } cases[] = {
        // Two rows of four cells either way; moved on a grid of one more
        // column, the curve meets four.
        {"start, A4 landscape, edge to edge", start, PaperKind::A4, true, 0, 6, 4, true},
        {"start, Letter landscape", start, PaperKind::Letter, true, 5, 6, 4, true},
        {"start, Letter portrait kept", start, PaperKind::Letter, false, 5, 5, 5, false},
        // Centred, portrait prints fewer (5 against 6); moved, landscape (4).
        {"start, Letter, either way", start, PaperKind::Letter, std::nullopt, 5, 5, 4, true},
        {"3000/300/500, Letter landscape", DesignRequest(3000, 300, 500), PaperKind::Letter, true,
         0, 18, 16, true},
        // Long and shallow: turning the paper saves most; centred stays portrait.
        {"16000/1600/64000, A4, either way", DesignRequest(16000, 1600, 64000), PaperKind::A4,
         std::nullopt, 5, 89, 61, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemplateRequest request = OnPaper(c.request, c.paper, c.landscape, c.overlap);
        const TemplatePlan plan = PlanTemplate(request);
        ASSERT_TRUE(plan.ready) << plan.refusal.toStdString();
        EXPECT_EQ(plan.centredCount, c.centred);
        EXPECT_EQ(plan.printedCount, c.fewest);
        EXPECT_EQ(plan.landscape, c.turned);
        request.layout = TemplateLayout::Centred;
        const TemplatePlan centred = PlanTemplate(request);
        EXPECT_EQ(centred.printedCount, c.centred);
        EXPECT_EQ(centred.landscape, c.landscape.value_or(false));
    }
    // A vertex placed by hand wins over the layout, and the plan says so.
    TemplateRequest request = start;
    request.paper = PaperKind::Letter;
    request.landscape = true;
    const TemplatePlan fewest = PlanTemplate(request);
    ASSERT_EQ(fewest.layout, TemplateLayout::Fewest);
    request.layout = TemplateLayout::Centred;
    request.vertexMm = PlanTemplate(request).vertexMm;
    request.layout = TemplateLayout::Fewest;
    const TemplatePlan placed = PlanTemplate(request);
    EXPECT_TRUE(placed.placedByHand);
    EXPECT_EQ(placed.printedCount, 6);
    EXPECT_TRUE(LayoutSavingText(placed).isEmpty());
    EXPECT_EQ(TemplateLayoutNamed(u"Centred"), TemplateLayout::Centred);
    EXPECT_EQ(TemplateLayoutNamed(u"FEWEST"), TemplateLayout::Fewest);
    EXPECT_EQ(TemplateLayoutNamed(u"middle"), std::nullopt);
}

} // namespace

namespace {

// Whether the vertex's, the focal point's and the axis's labels each lie
// whole on a printed sheet, where the sheets draw them: "vertex" 4 mm below
// the vertex, "focal point" beside the focus, each right of its mark or else
// left; the axis's name upwards from AxisLabelPlace.
std::array<bool, 3> MarksOnPrintedSheets(const TemplatePlan& plan)
{
    // Split: each piece its own side's vertex and focal point; the axis's
    // name is the left piece's.
    if (plan.split()) {
        const std::array<bool, 3> left = MarksOnPrintedSheets(plan.pieces.front());
        const std::array<bool, 3> right = MarksOnPrintedSheets(plan.pieces.back());
        return {left[0] && right[0], left[1] && right[1], left[2]};
    }
    const auto line = [&](double left, double width, double y) {
        return QRectF(plan.vertexMm.x() + left, plan.vertexMm.y() + y - kMarkLabelAscentMm, width,
                      kMarkLabelAscentMm + kMarkLabelDescentMm);
    };
    const auto either = [&](const QRectF& right, const QRectF& left) {
        return plan.wholeOnAPrintedSheet(right) || plan.wholeOnAPrintedSheet(left);
    };
    const double f = plan.focalHeightMm;
    const QPointF axisPlace = AxisLabelPlace(plan);
    const QRectF axis(axisPlace.x() - kMarkLabelAscentMm, axisPlace.y() - kAxisLabelMm,
                      kMarkLabelAscentMm + kMarkLabelDescentMm, kAxisLabelMm);
    return {either(line(2, kVertexLabelMm, 4), line(-2 - kVertexLabelMm, kVertexLabelMm, 4)),
            either(line(4, kFocalPointLabelMm, -f - 1.5),
                   line(-4 - kFocalPointLabelMm, kFocalPointLabelMm, -f - 1.5)),
            plan.wholeOnAPrintedSheet(axis)};
}

// On a grid of one more column or row the curve can take any offset against
// the sheets' edges: fewer sheets print, the grid says how much wider it is,
// and a vertex moved by hand on that grid keeps it.
TEST(TemplateSheetsTest, FewestSheetsOnAWiderGrid)
{
    const TemplateRequest start = TemplateRequestOf(StartDesign(), Unit::Millimetres);
    const struct {
        const char* name;
        TemplateRequest request;
        PaperKind paper;
        std::optional<bool> landscape; // nothing: left to the plan
        double overlap;
        int centred, fewest;
        bool turned;
        int extraColumns, extraRows;
    } cases[] = {
        {"start, A4, either way", start, PaperKind::A4, std::nullopt, 5, 6, 4, true, 0, 1},
        {"start, A4 portrait kept", start, PaperKind::A4, false, 5, 6, 5, false, 1, 0},
        {"start, A4 landscape, edge to edge", start, PaperKind::A4, true, 0, 6, 4, true, 0, 1},
        {"1200/200/800, A3, either way", DesignRequest(1200, 200, 800), PaperKind::A3, std::nullopt,
         5, 5, 3, true, 1, 0},
        {"2000/200/1000, Letter portrait, edge to edge", DesignRequest(2000, 200, 1000),
         PaperKind::Letter, false, 0, 12, 10, false, 1, 0},
        {"16000/1600/64000, Tabloid, either way", DesignRequest(16000, 1600, 64000),
         PaperKind::Tabloid, std::nullopt, 0, 62, 39, true, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemplateRequest request = OnPaper(c.request, c.paper, c.landscape, c.overlap);
        const TemplatePlan plan = PlanTemplate(request);
        ASSERT_TRUE(plan.ready) << plan.refusal.toStdString();
        EXPECT_EQ(plan.centredCount, c.centred);
        EXPECT_EQ(plan.printedCount, c.fewest);
        EXPECT_EQ(plan.landscape, c.turned);
        EXPECT_EQ(plan.extraColumns, c.extraColumns);
        EXPECT_EQ(plan.extraRows, c.extraRows);
        EXPECT_EQ(LayoutSavingText(plan), QStringLiteral("Fewest sheets: %1 instead of %2 centred.")
                                              .arg(c.fewest)
                                              .arg(c.centred));
        // The same paper centred: the grid its curve's box needs.
        TemplateRequest same = request;
        same.chooseOrientation = false;
        same.landscape = plan.landscape;
        same.layout = TemplateLayout::Centred;
        const TemplatePlan centred = PlanTemplate(same);
        EXPECT_EQ(plan.columns, centred.columns + c.extraColumns);
        EXPECT_EQ(plan.rows, centred.rows + c.extraRows);

        // Placed by hand where the layout put it, on the grid it was shown
        // on: the same sheets print.
        same.vertexMm = plan.vertexMm;
        same.extraColumns = plan.extraColumns;
        same.extraRows = plan.extraRows;
        const TemplatePlan placed = PlanTemplate(same);
        EXPECT_TRUE(placed.placedByHand);
        EXPECT_EQ(placed.vertexMm, plan.vertexMm);
        EXPECT_EQ(placed.columns, plan.columns);
        EXPECT_EQ(placed.rows, plan.rows);
        EXPECT_EQ(placed.printedSheets(), plan.printedSheets());
        // Without them the grid is the centred one and the curve stays on it.
        same.extraColumns = same.extraRows = 0;
        const TemplatePlan narrow = PlanTemplate(same);
        EXPECT_EQ(narrow.columns, centred.columns);
        EXPECT_EQ(narrow.rows, centred.rows);
        EXPECT_LE(narrow.vertexMm.x() + narrow.halfWidthMm,
                  narrow.templateMm.width() - kTemplateBorderMm + 1e-9);
        EXPECT_LE(narrow.vertexMm.y(), narrow.templateMm.height() - kTemplateBorderMm + 1e-9);
    }
}

// The fewest sheets keep the vertex's label on a printed sheet, and the
// focal point's and the axis's wherever the centred layout prints them (the
// axis's name may move up the axis for it): moved to save sheets, they once
// fell on sheets that do not print (the first cases). A label is never
// bought with a sheet: printed sheets are those the curve shows on.
TEST(TemplateSheetsTest, FewestSheetsKeepTheMarksTheCentredLayoutPrints)
{
    const struct {
        const char* name;
        TemplateRequest request;
    } designs[] = {
        {"start 1000/100/300", TemplateRequestOf(StartDesign(), Unit::Millimetres)},
        {"2262/226/1161", DesignRequest(2262, 226, 1161)},
        {"2080/208/285", DesignRequest(2080, 208, 285)},
        {"649/65/222", DesignRequest(649, 65, 222)},
        {"deep parabola 200/600", Parabola(200, 600)},
    };
    int focalKept = 0, axisKept = 0;
    for (const auto& d : designs) {
        for (const PaperKind paper : {PaperKind::Letter, PaperKind::A3, PaperKind::A2,
                                      PaperKind::Legal, PaperKind::Tabloid}) {
            for (const double overlap : {0.0, 5.0, 20.0}) {
                SCOPED_TRACE(testing::Message() << d.name << " " << PaperName(paper).toStdString()
                                                << " overlap " << overlap);
                TemplateRequest request = d.request;
                request.paper = paper;
                request.chooseOrientation = true;
                request.overlapMm = overlap;
                const TemplatePlan plan = PlanTemplate(request);
                request.layout = TemplateLayout::Centred;
                const TemplatePlan centred = PlanTemplate(request);
                ASSERT_TRUE(plan.ready && centred.ready);
                const std::array<bool, 3> kept = MarksOnPrintedSheets(plan);
                const std::array<bool, 3> centredKept = MarksOnPrintedSheets(centred);
                // Centred, the axis's name stays 45 mm below the top of its line.
                const double top = std::min(-centred.focalHeightMm, -centred.curveHeightMm) - 5.0;
                EXPECT_EQ(AxisLabelPlace(centred),
                          QPointF(centred.vertexMm.x() - 1.5, centred.vertexMm.y() + top + 45.0));
                EXPECT_TRUE(kept[0]) << "vertex";
                EXPECT_TRUE(kept[1] || !centredKept[1]) << "focal point";
                EXPECT_TRUE(kept[2] || !centredKept[2]) << "axis";
                focalKept += centredKept[1];
                axisKept += centredKept[2];
                for (const TemplatePlan& piece : plan.split() ? plan.pieces : std::vector{plan})
                    for (const TemplateSheet& s : piece.sheets)
                        EXPECT_EQ(s.printed, CurveInside(piece, VisiblePart(piece, s)))
                            << "row " << s.row << " column " << s.column;
            }
        }
    }
    // The table holds layouts where the centred one prints those labels.
    EXPECT_GT(focalKept, 0);
    EXPECT_GT(axisKept, 0);
}

} // namespace

namespace {

// What a split plan promises its builder, piece by piece: the sheets that
// print are those its half shows on; every point of its half lies on one;
// crosses and label blocks stay on its side of the axis, the crosses clear
// of it; its vertex lands on the joined vertex; the sheets are numbered on
// from the left piece through the right.
void ExpectPiecesJoinAtTheAxis(const TemplatePlan& plan)
{
    ASSERT_EQ(plan.pieces.size(), 2u);
    const TemplatePlan& left = plan.pieces.front();
    const TemplatePlan& right = plan.pieces.back();
    EXPECT_EQ(left.half, CurveHalf::Left);
    EXPECT_EQ(right.half, CurveHalf::Right);
    EXPECT_TRUE(plan.sheets.empty());
    EXPECT_EQ(left.printedCount + right.printedCount, plan.printedCount);
    int number = 0;
    for (const TemplatePlan* piece : {&left, &right}) {
        const int side = piece == &right ? 1 : -1;
        const double axis = piece->vertexMm.x();
        EXPECT_EQ(piece->sheetsInTemplate, plan.printedCount);
        EXPECT_EQ(piece->vertexMm + piece->pieceOffsetMm, plan.vertexMm);
        for (const TemplateSheet& s : piece->sheets) {
            SCOPED_TRACE(testing::Message()
                         << "side " << side << " row " << s.row << " column " << s.column);
            EXPECT_EQ(s.printed, CurveInside(*piece, VisiblePart(*piece, s)));
            if (!s.printed)
                continue;
            EXPECT_EQ(s.number, ++number);
            const QRectF block(s.labelMm, QSizeF(kLabelBlockWidthMm, piece->labelHeightMm));
            EXPECT_TRUE(s.windowMm.contains(block));
            EXPECT_GE(side * ((side > 0 ? block.left() : block.right()) - axis), 0.0);
        }
        for (const AlignmentCross& cross : piece->crosses)
            EXPECT_GE(side * (cross.atMm.x() - axis), kCrossAxisClearanceMm);
        for (double x = 0; x <= piece->halfWidthMm; x += 0.25) {
            const QPointF p =
                piece->onTemplate(QPointF(side * x, x * x / (4 * piece->focalHeightMm)));
            ASSERT_TRUE(std::any_of(
                piece->sheets.begin(), piece->sheets.end(),
                [&](const TemplateSheet& s) { return s.printed && s.windowMm.contains(p); }))
                << "x " << side * x;
        }
    }
    EXPECT_EQ(number, plan.printedCount);
    EXPECT_TRUE(MarksOnPrintedSheets(plan)[0]) << "vertex";
}

// The two halves go onto pieces of their own, joined at the axis, only where
// that prints fewer sheets than any placement of the whole curve; never more
// than the centred layout, and whole-curve layouts stay as they were.
TEST(TemplateSheetsTest, SplitAtTheAxisOnlyWhereItPrintsFewerSheets)
{
    const struct {
        const char* name;
        TemplateRequest request;
    } designs[] = {
        {"start 1000/100/300", TemplateRequestOf(StartDesign(), Unit::Millimetres)},
        {"1200/100/300", DesignRequest(1200, 100, 300)},
        {"2080/208/285", DesignRequest(2080, 208, 285)},
        {"2400/300/400", DesignRequest(2400, 300, 400)},
        {"4000/400/3000", DesignRequest(4000, 400, 3000)},
        {"deep parabola 200/600", Parabola(200, 600)},
    };
    int plans = 0, splits = 0;
    for (const auto& d : designs)
        for (const PaperKind paper :
             {PaperKind::A4, PaperKind::A3, PaperKind::A2, PaperKind::Legal, PaperKind::Tabloid})
            for (const double overlap : {0.0, 5.0, 20.0}) {
                SCOPED_TRACE(testing::Message() << d.name << " " << PaperName(paper).toStdString()
                                                << " overlap " << overlap);
                TemplateRequest request = OnPaper(d.request, paper, std::nullopt, overlap);
                const TemplatePlan plan = PlanTemplate(request);
                request.layout = TemplateLayout::Centred;
                const TemplatePlan centred = PlanTemplate(request);
                ASSERT_TRUE(plan.ready && centred.ready);
                ++plans;
                EXPECT_LE(plan.printedCount, plan.wholeFewestCount);
                EXPECT_LE(plan.printedCount, centred.printedCount);
                EXPECT_LE(plan.wholeFewestCount, plan.centredCount);
                EXPECT_EQ(plan.centredCount, centred.printedCount);
                EXPECT_EQ(plan.split(), plan.printedCount < plan.wholeFewestCount);
                EXPECT_EQ(centred.fewestCount, plan.printedCount);
                EXPECT_EQ(centred.fewestSplit, plan.split());
                if (!plan.split())
                    continue;
                ++splits;
                EXPECT_EQ(LayoutSavingText(plan),
                          QStringLiteral("Fewest sheets: %1 instead of %2 centred, in two halves "
                                         "joined at the axis.")
                              .arg(plan.printedCount)
                              .arg(plan.centredCount));
                EXPECT_EQ(LayoutSavingText(centred),
                          QStringLiteral("Fewest sheets would print %1, in two halves joined at "
                                         "the axis.")
                              .arg(plan.printedCount));
                ExpectPiecesJoinAtTheAxis(plan);
            }
    EXPECT_GT(splits, 0);
    std::printf("[ measured ] split at the axis: %d of %d layouts\n", splits, plans);
}

// Where the split is chosen on real designs, by how much, and what overrides
// it: a vertex placed by hand, a roll, one piece.
TEST(TemplateSheetsTest, SplitOnRealDesignsAndWhatOverridesIt)
{
    const struct {
        const char* name;
        TemplateRequest request;
        PaperKind paper;
        std::optional<bool> landscape;
        double overlap;
        int centred, whole, split, left;
        bool turned;
    } cases[] = {
        {"1200/100/300, A3 portrait", DesignRequest(1200, 100, 300), PaperKind::A3, false, 5, 5, 5,
         4, 2, false},
        {"4000/400/3000, A3, either way", DesignRequest(4000, 400, 3000), PaperKind::A3,
         std::nullopt, 5, 15, 13, 12, 6, true},
        {"2080/208/285, Tabloid, edge to edge", DesignRequest(2080, 208, 285), PaperKind::Tabloid,
         std::nullopt, 0, 9, 9, 8, 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemplateRequest request = OnPaper(c.request, c.paper, c.landscape, c.overlap);
        const TemplatePlan plan = PlanTemplate(request);
        ASSERT_TRUE(plan.ready && plan.split());
        EXPECT_EQ(plan.centredCount, c.centred);
        EXPECT_EQ(plan.wholeFewestCount, c.whole);
        EXPECT_EQ(plan.printedCount, c.split);
        EXPECT_EQ(plan.pieces.front().printedCount, c.left);
        EXPECT_EQ(plan.landscape, c.turned);
        for (const TemplatePlan& piece : plan.pieces)
            EXPECT_EQ(piece.landscape, plan.landscape);
        ExpectPiecesJoinAtTheAxis(plan);

        // A vertex dragged in Print 1:1 places the whole curve.
        TemplateRequest placed = request;
        placed.chooseOrientation = false;
        placed.landscape = plan.landscape;
        placed.vertexMm = plan.vertexMm;
        const TemplatePlan byHand = PlanTemplate(placed);
        EXPECT_TRUE(byHand.ready && byHand.placedByHand && !byHand.split());
        EXPECT_TRUE(LayoutSavingText(byHand).isEmpty());
        // A roll's panels and one piece are never split.
        TemplateRequest roll = request;
        roll.rollWidthMm = 914;
        EXPECT_FALSE(PlanTemplate(roll).split());
        TemplateRequest onePiece = request;
        onePiece.onePiece = true;
        EXPECT_FALSE(PlanTemplate(onePiece).split());
    }
    const TemplatePlan plan =
        PlanTemplate(OnPaper(DesignRequest(1200, 100, 300), PaperKind::A3, false, 5));
    EXPECT_EQ(DescribeTemplate(plan),
              "4 sheets of A3 portrait in two halves joined at the axis: the left on 1 row of 3, "
              "the right on 1 row of 3 (2 cells not printed), and an overview. Fewest sheets: 4 "
              "instead of 5 centred, in two halves joined at the axis.");
    EXPECT_EQ(CurveHalfName(CurveHalf::Left), "left half");
    EXPECT_EQ(CurveHalfName(CurveHalf::Right), "right half");
}

} // namespace
