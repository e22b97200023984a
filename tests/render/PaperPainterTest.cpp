// Drawing on paper in millimetres: texts aligned on their anchor across and
// upwards, measured in the ink they leave on an image.
#include "PaperPainter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <utility>

namespace {

// The box around every pixel that is not white, or an empty rectangle.
QRect inkBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(PaperPainterTest, TextStartsEndsOrCentresOnItsAnchorAcrossAndUpwards)
{
    // 4 pixels to the millimetre from a page origin at (10, 10) mm: a text
    // aligned in device units instead of millimetres, or placed without the
    // origin, misses its anchor by tens of pixels.
    constexpr double kDpm = 4.0;
    const QPointF originMm(10, 10);
    const QPointF anchorMm(60, 40);
    const QPointF anchor = (anchorMm - originMm) * kDpm; // (200, 120) pixels
    const QString text = QStringLiteral("HHHHHH");
    // Where the ink must reach, pixels; NaN where the alignment says nothing.
    const double none = std::nan("");
    const struct {
        const char* name;
        bool upward;
        Qt::Alignment align;
        double left, right, top, bottom, middleX, middleY;
    } cases[] = {
        {"left", false, Qt::AlignLeft, anchor.x(), none, none, anchor.y(), none, none},
        {"right", false, Qt::AlignRight, none, anchor.x(), none, anchor.y(), none, none},
        {"centre", false, Qt::AlignHCenter, none, none, none, anchor.y(), anchor.x(), none},
        // Turned a quarter, the baseline is the ink's right edge and the text
        // reads from the bottom up.
        {"upward", true, Qt::AlignLeft, none, anchor.x(), none, anchor.y(), none, none},
        {"upward right", true, Qt::AlignRight, none, anchor.x(), anchor.y(), none, none, none},
        {"upward centre", true, Qt::AlignHCenter, none, anchor.x(), none, none, none, anchor.y()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(400, 240, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        PaperPainter paper(painter, kDpm, originMm);
        paper.setFont(12);
        if (c.upward)
            paper.upwardText(anchorMm, text, c.align);
        else
            paper.text(anchorMm, text, c.align);
        painter.end();
        const QRect ink = inkBox(image);
        ASSERT_FALSE(ink.isEmpty());
        // Long way along the text, short across it: it runs the way it should.
        EXPECT_GT(c.upward ? ink.height() : ink.width(),
                  3 * (c.upward ? ink.width() : ink.height()));
        // Two pixels for the glyphs' side bearings and the antialiased edge.
        constexpr double kSlack = 2.5;
        const double right = ink.x() + ink.width();
        const double bottom = ink.y() + ink.height();
        const auto expectAt = [&](double got, double want, const char* edge) {
            if (!std::isnan(want)) {
                EXPECT_NEAR(got, want, kSlack) << edge;
            }
        };
        expectAt(ink.x(), c.left, "left");
        expectAt(right, c.right, "right");
        expectAt(ink.y(), c.top, "top");
        expectAt(bottom, c.bottom, "bottom");
        expectAt((ink.x() + right) / 2, c.middleX, "middle across");
        expectAt((ink.y() + bottom) / 2, c.middleY, "middle down");
    }
}

TEST(PaperPainterTest, TextTakesItsOwnColourAndLeavesThePen)
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaperPainter paper(painter, 2.0);
    paper.setPen(Qt::blue, 0.5);
    paper.setFont(14);
    // Without a text colour the pen's is used; with one, only the text has it.
    paper.text(QPointF(5, 20), QStringLiteral("H"));
    paper.setTextColor(Qt::red);
    paper.text(QPointF(30, 20), QStringLiteral("H"));
    paper.upwardText(QPointF(70, 40), QStringLiteral("H"));
    EXPECT_EQ(painter.pen().color(), QColor(Qt::blue));
    EXPECT_EQ(painter.pen().widthF(), 1.0);
    painter.end();
    const auto inkColours = [&](int x0, int x1) {
        bool blue = false, red = false;
        for (int y = 0; y < image.height(); ++y)
            for (int x = x0; x < x1; ++x) {
                const QRgb p = image.pixel(x, y);
                blue |= qBlue(p) > 200 && qRed(p) < 100;
                red |= qRed(p) > 200 && qBlue(p) < 100;
            }
        return std::pair(blue, red);
    };
    EXPECT_EQ(inkColours(0, 50), std::pair(true, false));
    EXPECT_EQ(inkColours(50, 120), std::pair(false, true));
    EXPECT_EQ(inkColours(120, 200), std::pair(false, true));
}

} // namespace
