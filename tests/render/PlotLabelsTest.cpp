// The plot's texts: the unit's digits, never one over another or off the
// picture, and a focal point far above the curve drawn where it is.
#include "DesignCalc.h"
#include "PlotDrawing.h"
#include "PlotPainter.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <string>

namespace {

std::vector<PlotLabel> DrawLabels(const DesignInput& input, QSize size)
{
    const DesignResult r = CalculateDesign(input);
    EXPECT_EQ(r.status, DesignResult::Status::Done);
    PlotImage image(size);
    PlotPainter draw(&image);
    DrawDesignPlot(draw, r);
    return draw.labels();
}

const PlotLabel* Find(const std::vector<PlotLabel>& labels, QChar first)
{
    for (const PlotLabel& l : labels)
        if (l.text.startsWith(first))
            return &l;
    return nullptr;
}

TEST(PlotLabels, MarkerLabelsCarryTheUnitsDigits)
{
    const auto metres = DrawLabels({1.0, "0,625", "0,1", Unit::Metres}, QSize(761, 457));
    ASSERT_TRUE(Find(metres, 'B'));
    EXPECT_EQ(Find(metres, 'B')->text, "B(0|0,625)");
    EXPECT_TRUE(
        Find(metres, 'H')->text.contains(QRegularExpression("^H\\(0,\\d{3}\\|0,\\d{3}\\)$")))
        << Find(metres, 'H')->text.toStdString();
    const auto millimetres = DrawLabels({1000.0, "625", "100", Unit::Millimetres}, QSize(761, 457));
    EXPECT_EQ(Find(millimetres, 'B')->text, "B(0|625,00)");
}

// Designs and plot sizes where the edge and the focal point come close or
// the axis numbers are long, each checked for texts that cover each other.
TEST(PlotLabels, NoTextCoversAnotherOrLeavesThePicture)
{
    const struct {
        const char* name;
        DesignInput input;
        QSize size;
    } cases[] = {
        {"start design, small", {1.0, "0,3", "0,1", Unit::Metres}, QSize(300, 200)},
        {"edge at the focal height", {2.0, "0,25", "0,1", Unit::Metres}, QSize(400, 300)},
        {"edge at the focal height, mm",
         {2000.0, "250", "100", Unit::Millimetres},
         QSize(400, 300)},
        {"wide and shallow, mm", {40000.0, "20000", "1000", Unit::Millimetres}, QSize(761, 457)},
        {"long numbers, mm", {200000.0, "3000", "1000", Unit::Millimetres}, QSize(761, 457)},
        {"narrow window", {1.5, "0,3", "0,1", Unit::Metres}, QSize(200, 300)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto labels = DrawLabels(c.input, c.size);
        const PlotLabel* h = Find(labels, 'H');
        const PlotLabel* b = Find(labels, 'B');
        ASSERT_TRUE(h && b);
        for (size_t i = 0; i < labels.size(); ++i)
            for (size_t k = i + 1; k < labels.size(); ++k)
                EXPECT_FALSE(labels[i].rect.intersects(labels[k].rect))
                    << labels[i].text.toStdString() << " and " << labels[k].text.toStdString()
                    << " overlap";
        const QRect image(QPoint(0, 0), c.size);
        EXPECT_TRUE(image.contains(h->rect)) << h->text.toStdString();
        EXPECT_TRUE(image.contains(b->rect)) << b->text.toStdString();
    }
}

TEST(PlotLabels, AFocalPointFarAboveTheCurveIsDrawnWhereItIs)
{
    // 400 m over a 1 m sheet: fewer than one pixel per metre of the range.
    const auto labels = DrawLabels({1.0, "400", "0,1", Unit::Metres}, QSize(761, 457));
    const PlotLabel* h = Find(labels, 'H');
    const PlotLabel* b = Find(labels, 'B');
    ASSERT_TRUE(h && b);
    EXPECT_EQ(b->text, "B(0|400,000)");
    // Near the top of the plot, far above the curve's edge at the axis.
    EXPECT_LT(b->rect.bottom(), 100);
    EXPECT_GT(h->rect.top(), 300);
    // The vertical axis is numbered up to the focal point.
    bool numbered = false;
    for (const PlotLabel& l : labels)
        numbered = numbered || l.text == "400";
    EXPECT_TRUE(numbered);
}

} // namespace
