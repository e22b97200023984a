// The bent sheet over the plot and the small charts of the Build tab.
#include "BentSheetPlot.h"
#include "DesignCalc.h"
#include "Parabola.h"
#include "PlotDrawing.h"
#include "PlotPainter.h"
#include "SmallChart.h"
#include "WorkshopData.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Pixels are compared exactly against this colour, so only the overlay's unblended pixels count.
const QRgb kSheetGreen = qRgb(0, 140, 0);

// Builds the solved sheet of the start design shared by the first tests, filling design so the
// plot under it can be drawn too.
BentSheetResult startDesignSheet(DesignResult* design)
{
    *design = CalculateDesign({1000.0, "300,00", "100,00", Unit::Millimetres});
    const WorkshopInput w = WorkshopInputOf(*design, 0, 0.05, 0);
    return SolveBentSheet({w.focalHeight, w.sheetWidth, w.beamX});
}

// A null area means the whole image; both bounds are inclusive because QRect's right and bottom
// are the last pixels.
int countColour(const QImage& image, QRgb colour, QRect area = {})
{
    if (area.isNull())
        area = image.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

TEST(BentSheetPlot, EnlargesTheDeviationToAFewPercentOfTheAperture)
{
    DesignResult design;
    const BentSheetResult sheet = startDesignSheet(&design);
    ASSERT_EQ(sheet.status, BentSheetResult::Status::Solved);
    // 0,108 mm on a 918 mm aperture: 340 would be 4 %, the step below is 200.
    EXPECT_EQ(BentSheetExaggeration(sheet), 200.0);
    EXPECT_EQ(BentSheetLegend(sheet), QString::fromUtf8("Bent sheet, deviation \u00d7 200"));

    // A sheet that was not solved is drawn at scale 1 and its legend carries the refusal message
    // instead of the factor.
    BentSheetResult refused;
    refused.status = BentSheetResult::Status::NoBeams;
    refused.message = "Nothing holds the sheet.";
    EXPECT_EQ(BentSheetExaggeration(refused), 1.0);
    EXPECT_EQ(BentSheetLegend(refused), "Bent sheet: Nothing holds the sheet.");
}

TEST(BentSheetPlot, DrawsBothHalvesThroughThePinsAndKeepsThePlotBelow)
{
    DesignResult design;
    const BentSheetResult sheet = startDesignSheet(&design);
    ASSERT_EQ(sheet.status, BentSheetResult::Status::Solved);
    PlotImage image(QSize(1522, 914));
    PlotPainter plot(&image);
    DrawDesignPlot(plot, design);
    // A copy taken before the overlay lets the last check see exactly which pixels the sheet
    // changed.
    const QImage before = image.raster().copy();
    DrawBentSheetOverlay(plot, sheet, design.focalHeight);
    const QImage& after = image.raster();

    // Green on both halves, symmetric in count, and a legend in the corner.
    const int w = after.width();
    // Both halves start at y 40 and leave 100 px at the bottom, keeping the corner legend out;
    // their counts may differ by a twentieth.
    const int left = countColour(after, kSheetGreen, QRect(0, 40, w / 2, after.height() - 140));
    const int right =
        countColour(after, kSheetGreen, QRect(w / 2 + 1, 40, w / 2 - 1, after.height() - 140));
    EXPECT_GT(left, 200);
    EXPECT_NEAR(left, right, left / 20);
    EXPECT_GT(countColour(after, kSheetGreen, QRect(0, 0, 40, 20)), 20);

    // Every pin sits on its beam's pixel of the plot.
    for (const BentSheetPin& pin : sheet.pins)
        for (int side : {1, -1}) {
            // Each pin is mirrored to the left half, and its mapped pixel must be green on both
            // sides.
            const QPoint p = plot.MapPoint(side * static_cast<long double>(pin.x), pin.y);
            EXPECT_EQ(after.pixel(p), kSheetGreen) << pin.x;
        }

    // Where the sheet departs most (in the outer span, towards the focus),
    // the enlarged sheet runs 200 times its deviation off the parabola.
    const long double x = sheet.maxDeviationX;
    const long double f = design.focalHeight;
    // y = x²/(4f) is the parabola of focal height f, so onCurve is where the undeformed curve
    // crosses the point of largest deviation.
    const QPoint onCurve = plot.MapPoint(x, x * x / (4.0L * f));
    const ParabolaPoint moved = Parabola(f).offsetPoint(x, -200.0L * sheet.maxDeviation);
    const QPoint offCurve = plot.MapPoint(moved.x, moved.y);
    ASSERT_GT(std::hypot(offCurve.x() - onCurve.x(), offCurve.y() - onCurve.y()), 7.0);
    EXPECT_GT(sheet.maxDeviation, 0.0);
    EXPECT_LT(offCurve.x(), onCurve.x());
    // A 3×3 neighbourhood absorbs the rounding between the test's mapping and the overlay's.
    int near = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            near += after.pixel(offCurve + QPoint(dx, dy)) == kSheetGreen;
    EXPECT_GT(near, 0);
    EXPECT_NE(after.pixel(onCurve), kSheetGreen);

    // Nothing of the plot's own drawing but where the sheet passes changes.
    int changed = 0;
    // The 300×24 strip in the top-left corner is where the legend is drawn, so changes there are
    // allowed.
    for (int yy = 0; yy < after.height(); ++yy)
        for (int xx = 0; xx < after.width(); ++xx)
            if (after.pixel(xx, yy) != before.pixel(xx, yy) && after.pixel(xx, yy) != kSheetGreen &&
                !QRect(0, 0, 300, 24).contains(xx, yy))
                ++changed;
    EXPECT_EQ(changed, 0);
}

TEST(BentSheetPlot, WithoutAShapeOnlyTheLegendShows)
{
    DesignResult design;
    BentSheetResult sheet = startDesignSheet(&design);
    // The pins of the solved sheet are still present; only the status tells the overlay to draw
    // nothing but the legend.
    sheet.status = BentSheetResult::Status::Refused;
    sheet.message = "The sheet cannot be modelled.";
    PlotImage image(QSize(400, 300));
    PlotPainter plot(&image);
    DrawDesignPlot(plot, design);
    DrawBentSheetOverlay(plot, sheet, design.focalHeight);
    EXPECT_GT(countColour(image.raster(), kSheetGreen, QRect(0, 0, 40, 20)), 20);
    EXPECT_EQ(countColour(image.raster(), kSheetGreen, QRect(0, 30, 400, 270)), 0);
}

TEST(SmallChart, TicksAreWholeStepsThatEncloseTheRange)
{
    const struct {
        double low, high;
        double first, step;
        int count, decimals;
    } cases[] = {
        {0, 1, 0, 0.2, 5, 1},
        {-0.108, 0.02, -0.15, 0.05, 4, 2},
        {0, 22.4, 0, 5, 5, 0},
        {3, 3, 2.6, 0.2, 4, 1}, // one value: widened around it
        {0, 0.000108, 0, 0.00005, 3, 5},
        {-459, 459, -600, 200, 6, 0},
    };
    for (const auto& c : cases) {
        // For {-0.108, 0.02} the step is 0.05 and the first tick -0.15, and -0.15 + 4 × 0.05 =
        // 0.05 covers 0.02; a single value 3 is widened to 2.6 + 4 × 0.2 = 3.4.
        const ChartTicks t = ChooseChartTicks(c.low, c.high, 5);
        EXPECT_NEAR(t.first, c.first, 1e-12) << c.low << " " << c.high;
        EXPECT_NEAR(t.step, c.step, 1e-12) << c.low << " " << c.high;
        EXPECT_EQ(t.count, c.count) << c.low << " " << c.high;
        EXPECT_EQ(t.decimals, c.decimals) << c.low << " " << c.high;
        EXPECT_LE(t.first, c.low);
        EXPECT_GE(t.first + t.count * t.step, c.high - 1e-12);
    }
}

TEST(SmallChart, DrawsTheSeriesWhereTheFrameMapsThem)
{
    QImage image(400, 220, QImage::Format_RGB32);
    image.fill(Qt::white);
    SmallChart chart;
    chart.xTitle = "x [mm]";
    chart.yTitle = "Deviation [mm]";
    chart.series.push_back({"Sheet", QColor(0, 0, 255), {{0, 0}, {50, 0.5}, {100, 0}}});
    chart.xMarks = {0, 100};
    chart.xMarksName = "Beams";
    QPainter painter(&image);
    PaintSmallChart(painter, QRectF(image.rect()), chart);
    // The frame is computed with the same painter and rectangle as the paint, so map() gives the
    // pixels the series was drawn at.
    const ChartFrame frame = SmallChartFrame(painter, QRectF(image.rect()), chart);
    painter.end();
    EXPECT_TRUE(QRectF(image.rect()).contains(frame.plot));
    EXPECT_EQ(frame.xMin, 0);
    EXPECT_EQ(frame.xMax, 100);
    const QPoint peak = frame.map(50, 0.5).toPoint();
    int blue = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const QColor c = image.pixelColor(peak + QPoint(dx, dy));
            // Strong blue with little red tolerates antialiased edges while rejecting black text
            // and grey axes.
            blue += c.blue() > 200 && c.red() < 120;
        }
    EXPECT_GT(blue, 2);
    // No blue far from the line.
    const QColor away = image.pixelColor(frame.map(50, 0.05).toPoint());
    EXPECT_FALSE(away.blue() > 200 && away.red() < 120);
}

} // namespace
