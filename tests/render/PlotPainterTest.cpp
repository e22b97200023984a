// Pixel-level tests of the plot canvas.
#include "PlotPainter.h"
#include "ImageCanvas.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace {

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kFace = qRgb(240, 240, 240);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kRed = qRgb(255, 0, 0);

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A cleared image with its canvas.
struct Canvas {
    explicit Canvas(int w, int h) : image(QSize(w, h)), draw(&image) { draw.Clear(); }

    QRgb at(int x, int y) const { return image.raster().pixel(x, y) | 0xff000000u; }
    int count(QRgb colour) const
    {
        int n = 0;
        for (int y = 0; y < image.raster().height(); ++y)
            for (int x = 0; x < image.raster().width(); ++x)
                n += at(x, y) == colour;
        return n;
    }
    // The extent of a label as the canvas must measure it: 8-point Arial on
    // the 96-dpi raster.
    QSize extent(const QString& text) const
    {
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(8);
        const QFontMetrics metrics(font, &image.raster());
        return QSize(metrics.horizontalAdvance(text), metrics.height());
    }
    // The label box of text with its top left corner at (x, y): its top row
    // (above every glyph) is button face from x to x + w - 1 and not beyond.
    void expectLabelBox(int x, int y, const QString& text, QRgb above = kWhite,
                        QRgb rightOutside = kWhite) const
    {
        const int w = extent(text).width();
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(at(x, y), kFace);
        EXPECT_EQ(at(x - 1, y), kWhite);
        EXPECT_EQ(at(x, y - 1), above);
        if (x + w < image.raster().width()) {
            EXPECT_EQ(at(x + w - 1, y), kFace);
            EXPECT_EQ(at(x + w, y), rightOutside);
        }
    }

    PlotImage image;
    PlotPainter draw;
};

struct LabelCase {
    float labelScale;
    float pixelsPerLabelUnit;
    const char* left;   // label at column 127
    const char* first;  // right label at column 381 and vertical label at row 145
    const char* second; // right label at column 508 and vertical label at row 18
};

class WorkedCoordinateSystem : public ::testing::TestWithParam<LabelCase> {};

TEST_P(WorkedCoordinateSystem, AxesTicksAndLabelsSitOnTheirPixels)
{
    const LabelCase& c = GetParam();
    Canvas canvas(509, 372);
    canvas.draw.DrawCoordinateSystem(-2, 2, 0, 1, 1, c.labelScale);

    EXPECT_EQ(canvas.draw.xMin(), -2);
    EXPECT_EQ(canvas.draw.xMax(), 2);
    EXPECT_EQ(canvas.draw.yMin(), 0);
    EXPECT_EQ(canvas.draw.yMax(), 1);
    EXPECT_EQ(canvas.draw.step(), 1);
    EXPECT_EQ(canvas.draw.labelScale(), c.labelScale);
    EXPECT_EQ(canvas.draw.pixelsPerStep(), 127);
    EXPECT_EQ(canvas.draw.pixelsPerLabelUnit(), c.pixelsPerLabelUnit);

    for (int x = 0; x < 509; ++x)
        ASSERT_EQ(canvas.at(x, 272), kBlack) << "horizontal axis, column " << x;

    // Vertical axis from row 0 to its end point 362, which is left out; the
    // origin label box covers it from row 274.
    const int zeroHeight = canvas.extent("0").height();
    for (int y = 0; y < 362; ++y) {
        if (y >= 274 && y < 274 + zeroHeight)
            continue;
        ASSERT_EQ(canvas.at(254, y), kBlack) << "vertical axis, row " << y;
    }
    EXPECT_NE(canvas.at(254, 362), kBlack);
    EXPECT_NE(canvas.at(254, 363), kBlack);

    // Left ticks run down from row 274 (covered by the label) to 271, right
    // ticks up from 270 to 273: the end pixel of each is left out.
    EXPECT_EQ(canvas.at(127, 270), kWhite);
    for (int x : {127, 254}) {
        for (int y = 271; y <= 273; ++y)
            EXPECT_EQ(canvas.at(x, y), kBlack) << x << "," << y;
    }
    for (int x : {381, 508}) {
        for (int y = 270; y <= 273; ++y)
            EXPECT_EQ(canvas.at(x, y), kBlack) << x << "," << y;
        for (int y = 274; y < 278; ++y)
            EXPECT_EQ(canvas.at(x, y), kWhite) << x << "," << y;
    }
    for (int y : {270, 271, 273, 274})
        EXPECT_EQ(canvas.at(0, y), kWhite) << "no tick at column 0, row " << y;

    for (int y : {145, 18}) {
        for (int x = 252; x <= 255; ++x)
            EXPECT_EQ(canvas.at(x, y), kBlack) << x << "," << y;
        EXPECT_EQ(canvas.at(251, y), kWhite);
        EXPECT_EQ(canvas.at(256, y), kWhite);
        EXPECT_EQ(canvas.at(252, y - 1), kWhite);
        EXPECT_EQ(canvas.at(252, y + 1), kWhite);
    }

    canvas.expectLabelBox(254, 274, "0", kBlack);
    canvas.expectLabelBox(127, 274, c.left, kBlack);
    canvas.expectLabelBox(381, 278, c.first);
    canvas.expectLabelBox(508, 278, c.second);
    canvas.expectLabelBox(260, 145, c.first);
    canvas.expectLabelBox(260, 18, c.second);
    // No label at row 272 or column 0.
    EXPECT_EQ(canvas.at(260, 272), kBlack);
    EXPECT_EQ(canvas.at(0, 274), kWhite);
}

INSTANTIATE_TEST_SUITE_P(PlotPainter, WorkedCoordinateSystem,
                         ::testing::Values(LabelCase{1000.0f, 0.127f, "-1000", "1000", "2000"},
                                           LabelCase{1.0f, 127.0f, "-1", "1", "2"}),
                         [](const ::testing::TestParamInfo<LabelCase>& info) {
                             return info.param.labelScale == 1.0f ? "Metres" : "Millimetres";
                         });

// The worked system in millimetres, with a curve along row 240.
struct PlotFixture : ::testing::Test {
    PlotFixture() { canvas.draw.DrawCoordinateSystem(-2, 2, 0, 1, 1, 1000.0f); }
    Canvas canvas{509, 372};
};

TEST_F(PlotFixture, CurveMapsTruncatedAndStopsOnTheSamplePastTheHalfWidth)
{
    // x = 0.5 maps to 317.5 and 190.5, y = 0.25 to row 240.25; the walk passes
    // 0.4 on the sample at 0.5 and ends there.
    const std::vector<CurvePoint> points{
        {0.0f, 0.25f}, {0.3f, 0.25f}, {0.5f, 0.25f}, {0.8f, 0.25f}};
    canvas.draw.DrawParabola(points.data(), int(points.size()), 0.3f, 0.4f);

    for (int x = 191; x <= 314; ++x)
        ASSERT_EQ(canvas.at(x, 240), kBlue) << x;
    EXPECT_EQ(canvas.at(190, 240), kWhite);
    EXPECT_EQ(canvas.at(189, 240), kWhite) << "no marker at the left end";

    // Edge marker (315,238)-(319,242): red outline over 315..318, face inside.
    for (int i = 315; i <= 318; ++i) {
        EXPECT_EQ(canvas.at(i, 238), kRed);
        EXPECT_EQ(canvas.at(i, 241), kRed);
        EXPECT_EQ(canvas.at(315, i - 77), kRed);
        EXPECT_EQ(canvas.at(318, i - 77), kRed);
    }
    EXPECT_EQ(canvas.at(316, 239), kFace);
    EXPECT_EQ(canvas.at(317, 240), kFace);
    EXPECT_EQ(canvas.at(319, 240), kWhite);
    EXPECT_EQ(canvas.at(317, 242), kWhite);

    // Edge label centred over the marker, its bottom 4 pixels above the centre.
    const QString edge = "H(500,00|250,00)";
    const QSize e = canvas.extent(edge);
    canvas.expectLabelBox(317 - e.width() / 2, 240 - e.height() - 4, edge);
    EXPECT_EQ(canvas.at(320, 236), kWhite);

    // Focal marker on row 233 (233.9 truncated) over the vertical axis, its
    // label left of the axis and ending on it.
    EXPECT_EQ(canvas.at(252, 231), kRed);
    EXPECT_EQ(canvas.at(255, 234), kRed);
    EXPECT_EQ(canvas.at(254, 233), kFace);
    EXPECT_EQ(canvas.at(253, 232), kFace);
    EXPECT_EQ(canvas.at(254, 235), kBlack);
    EXPECT_EQ(canvas.at(256, 233), kWhite);
    const QString focal = "B(0|300,00)";
    const QSize f = canvas.extent(focal);
    canvas.expectLabelBox(254 - f.width(), 233 - f.height() - 4, focal, kWhite, kBlack);
}

TEST_F(PlotFixture, EdgeLabelNearTheRightEdgeEndsOnTheMarker)
{
    // 1.9 m maps to column 495; half the label would pass column 509.
    const std::vector<CurvePoint> points{{0.0f, 0.25f}, {1.9f, 0.25f}};
    canvas.draw.DrawParabola(points.data(), 2, 0.3f, 5.0f);

    EXPECT_EQ(canvas.at(492, 240), kBlue);
    EXPECT_EQ(canvas.at(494, 240), kFace);
    EXPECT_EQ(canvas.at(493, 238), kRed);
    EXPECT_EQ(canvas.at(496, 241), kRed);
    const QString edge = "H(1900,00|250,00)";
    const QSize e = canvas.extent(edge);
    ASSERT_GT(495 + e.width() / 2, 509);
    const int top = 240 - e.height() - 4;
    canvas.expectLabelBox(495 - e.width(), top, edge);
    EXPECT_EQ(canvas.at(494, top), kFace);
    EXPECT_EQ(canvas.at(495, top), kWhite);
}

TEST_F(PlotFixture, WithoutASegmentTheEdgeIsTheFirstPoint)
{
    const CurvePoint point{0.5f, 0.25f};
    const std::vector<CurvePoint> two{{0.5f, 0.25f}, {0.8f, 0.25f}};
    struct Case {
        const CurvePoint* points;
        int count;
        float halfWidth;
    };
    for (const Case& c : {Case{&point, 1, 1.0f}, Case{two.data(), 2, 0.0f},
                          Case{two.data(), 2, -1.0f}, Case{two.data(), 2, kNaN}}) {
        Canvas fresh(509, 372);
        fresh.draw.DrawCoordinateSystem(-2, 2, 0, 1, 1, 1000.0f);
        fresh.draw.DrawParabola(c.points, c.count, 0.3f, c.halfWidth);
        SCOPED_TRACE(c.count);
        EXPECT_EQ(fresh.count(kBlue), 0);
        EXPECT_EQ(fresh.at(315, 238), kRed);
        EXPECT_EQ(fresh.at(317, 240), kFace);
        const QString edge = "H(500,00|250,00)";
        const QSize e = fresh.extent(edge);
        fresh.expectLabelBox(317 - e.width() / 2, 240 - e.height() - 4, edge);
    }
}

TEST_F(PlotFixture, WithoutPointsOnlyTheFocalMarkerIsDrawn)
{
    const CurvePoint point{0.5f, 0.25f};
    for (const CurvePoint* points : {static_cast<const CurvePoint*>(nullptr), &point}) {
        Canvas fresh(509, 372);
        fresh.draw.DrawCoordinateSystem(-2, 2, 0, 1, 1, 1000.0f);
        fresh.draw.DrawParabola(points, points ? 0 : 5, 0.3f, 1.0f);
        EXPECT_EQ(fresh.count(kBlue), 0);
        EXPECT_EQ(fresh.count(kRed), 12) << "the focal marker's outline only";
        EXPECT_EQ(fresh.at(252, 231), kRed);
    }
}

TEST_F(PlotFixture, FarAwayPointsAreClippedNotDistorted)
{
    // Both halves run off the image along row 240; the markers lie far outside.
    const std::vector<CurvePoint> points{{0.0f, 0.25f}, {1e30f, 0.25f}};
    canvas.draw.DrawParabola(points.data(), 2, 0.3f, kInf);
    for (int x = 0; x < 509; ++x)
        ASSERT_EQ(canvas.at(x, 240), kBlue) << x;
}

TEST(PlotPainter, FarEndPointsDrawTheSamePixelsAsNearOnes)
{
    // Lines of the same slope from one point, both leaving the image: the
    // far one is walked only where it crosses the image.
    struct Case {
        QPoint nearEnd, farEnd;
    };
    for (const Case& c :
         {Case{{100, 100}, {1000000, 1000000}}, Case{{300, 100}, {300000000, 100000000}},
          Case{{12, 84}, {12000000, 84000000}}, Case{{-66, 10}, {-330000000, 50000000}}}) {
        const auto draw = [](QPoint end) {
            QImage image(100, 80, QImage::Format_RGB32);
            image.fill(Qt::white);
            ImageCanvas canvas(&image);
            for (int side : {1, -1})
                canvas.line(50, 80, 50 + side * qint64(end.x()), 80 - qint64(end.y()), kBlue);
            return image;
        };
        const QImage nearImage = draw(c.nearEnd);
        EXPECT_GT(std::count(reinterpret_cast<const QRgb*>(nearImage.constBits()),
                             reinterpret_cast<const QRgb*>(nearImage.constBits()) +
                                 nearImage.width() * nearImage.height(),
                             kBlue),
                  10);
        EXPECT_TRUE(nearImage == draw(c.farEnd)) << c.farEnd.x();
    }
}

TEST(PlotPainter, DegenerateCoordinateSystemsDrawTheAxesOnly)
{
    struct Case {
        int w, h, xMin, xMax, yMin, yMax, step;
        float labelScale;
    };
    const int big = std::numeric_limits<int>::max();
    const int small = std::numeric_limits<int>::min();
    for (const Case& c : {Case{509, 372, -2, 2, 0, 1, 0, 1000.0f},  // no step
                          Case{509, 372, -2, 2, 0, 1, -1, 1000.0f}, // negative step
                          Case{509, 372, 3, 3, 0, 1, 1, 1000.0f},   // equal x bounds
                          Case{509, 372, -2, 2, 1, 1, 1, 1000.0f},  // equal y bounds
                          Case{509, 372, -600, 600, 0, 1, 1, 1.0f}, // wider than the image
                          Case{509, 90, -2, 2, 0, 1, 1, 1.0f},      // axis below the image
                          Case{509, 372, small, big, small, big, 1, 1.0f}}) {
        Canvas canvas(c.w, c.h);
        canvas.draw.DrawCoordinateSystem(c.xMin, c.xMax, c.yMin, c.yMax, c.step, c.labelScale);
        SCOPED_TRACE(testing::Message() << c.xMin << " " << c.xMax << " step " << c.step);
        EXPECT_EQ(canvas.draw.xMin(), c.xMin);
        EXPECT_EQ(canvas.draw.xMax(), c.xMax);
        EXPECT_EQ(canvas.draw.yMin(), c.yMin);
        EXPECT_EQ(canvas.draw.yMax(), c.yMax);
        EXPECT_EQ(canvas.draw.step(), c.step);
        EXPECT_EQ(canvas.draw.pixelsPerStep(), 0);
        EXPECT_EQ(canvas.draw.pixelsPerLabelUnit(), 0.0f);
        EXPECT_EQ(canvas.count(kFace), 0) << "no labels";
        EXPECT_EQ(canvas.at(254, 0), kBlack);
        if (c.h > 100) {
            EXPECT_EQ(canvas.at(0, c.h - 100), kBlack);
            EXPECT_EQ(canvas.count(kBlack), c.w + (c.h - 10) - 1);
        }

        // A curve on such a system lands on the origin and ends.
        const CurvePoint points[]{{0.0f, 0.0f}, {0.5f, 0.25f}, {kNaN, 1e30f}};
        canvas.draw.DrawParabola(points, 3, 0.3f, 1.0f);
    }
}

TEST(PlotPainter, TickStepsBeyondTheIntRangeSaturate)
{
    Canvas canvas(509, 372);
    canvas.draw.DrawCoordinateSystem(-2, 2, 0, 1, std::numeric_limits<int>::max(), 1000.0f);
    EXPECT_EQ(canvas.draw.pixelsPerStep(), std::numeric_limits<int>::max());
    canvas.expectLabelBox(254, 274, "0", kBlack);
    EXPECT_EQ(canvas.at(381, 273), kWhite);
}

TEST(PlotPainter, HostileInputsTerminateWithoutUndefinedCasts)
{
    const float huge = 1e30f;
    const std::vector<CurvePoint> points{{0.0f, 0.0f},  {kNaN, kNaN},  {huge, -huge},
                                         {-kInf, kInf}, {0.1f, 0.01f}, {-huge, huge},
                                         {0.2f, kNaN},  {kInf, -kInf}};
    for (float labelScale : {1000.0f, 0.0f, kNaN, kInf, -1e-38f, 1e38f}) {
        Canvas canvas(300, 200);
        canvas.draw.DrawCoordinateSystem(-2, 2, 0, 1, 1, labelScale);
        for (float halfWidth : {kInf, kNaN, huge, 0.15f})
            for (float focal : {0.3f, kNaN, huge, -kInf})
                canvas.draw.DrawParabola(points.data(), int(points.size()), focal, halfWidth);
    }
}

TEST(PlotPainter, ClearResizesTheRasterToTheControlAndWhitensIt)
{
    PlotImage image(QSize(120, 150));
    PlotPainter draw(&image);
    draw.Clear();
    draw.DrawCoordinateSystem(-2, 2, 0, 1, 1, 1.0f);

    // Only Clear resizes: drawing after the control grew keeps the raster.
    image.setSize(QSize(400, 300));
    draw.DrawCoordinateSystem(-2, 2, 0, 1, 1, 1.0f);
    EXPECT_EQ(image.raster().size(), QSize(120, 150));

    draw.Clear();
    const QImage& r = image.raster();
    ASSERT_EQ(r.size(), QSize(400, 300));
    EXPECT_EQ(r.format(), QImage::Format_RGB32);
    EXPECT_EQ(r.dotsPerMeterX(), 3780);
    EXPECT_EQ(r.dotsPerMeterY(), 3780);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            ASSERT_EQ(r.pixel(x, y), kWhite) << x << "," << y;

    // An empty control leaves no raster, and drawing on none is harmless.
    image.setSize(QSize(0, 10));
    draw.Clear();
    EXPECT_TRUE(image.raster().isNull());
    draw.DrawCoordinateSystem(-2, 2, 0, 1, 1, 1.0f);
    const CurvePoint points[]{{0.0f, 0.0f}, {0.1f, 0.1f}};
    draw.DrawParabola(points, 2, 0.3f, 1.0f);
    EXPECT_TRUE(image.raster().isNull());
}

} // namespace
