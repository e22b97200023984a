/*
 * Checks where the curve printout lands on the page and what it sends to the print surface.
 * CurvePrintRect scales the picture by a whole factor per resolution and centres it on the page;
 * PrintCurve records its calls on a RecordingSurface, whose dump is compared as text.
 */
#include "CurvePrint.h"
#include "RecordingSurface.h"

#include <gtest/gtest.h>

namespace {

TEST(CurvePrint, RectangleIsCentredAndEnlargedByTheWholeDpiRatio)
{
    struct Case {
        const char* name;
        QSize picture;
        int dpi;
        QRect expected; // left, top, width, height
    };
    // Page 4760 x 6816 dots: centre (2380, 3408).
    const Case cases[] = {
        {"600 dpi: factor 6, not 6.25", {509, 372}, 600, QRect(853, 2292, 3054, 2232)},
        {"300 dpi: odd product halved", {101, 51}, 300, QRect(2229, 3332, 302, 152)},
        {"72 dpi: factor 0, empty at the centre", {509, 372}, 72, QRect(2380, 3408, 0, 0)},
        {"no picture", {0, 0}, 600, QRect(2380, 3408, 0, 0)},
        {"larger than the page stays centred", {1000, 1200}, 600, QRect(-620, -192, 6000, 7200)},
    };
    // At 600 dpi the factor is 6: 509 × 6 = 3054, half 1527, left 2380 − 1527 = 853. At 300 dpi,
    // 101 × 3 = 303 halves to 151, giving left 2229 and width 302.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CurvePrintRect(c.picture, c.dpi, c.dpi, 4760, 6816), c.expected);
    }
}

TEST(CurvePrint, AcrossAndDownUseTheirOwnResolution)
{
    // 100 × 6 = 600 across, centred at 500 − 300 = 200; 100 × 3 = 300 down, centred at 500 − 150 =
    // 350.
    EXPECT_EQ(CurvePrintRect({100, 100}, 600, 300, 1000, 1000), QRect(200, 350, 600, 300));
}

TEST(CurvePrint, PrintsOnePageWithTheStretchedPicture)
{
    RecordingSurface s;
    QImage picture(509, 372, QImage::Format_RGB32);
    ASSERT_TRUE(PrintCurve(s, picture, 2));
    // stretchDraw takes corners, not sizes: 853 + 3054 = 3907 and 2292 + 2232 = 4524, which is the
    // 600 dpi rectangle from the first test.
    EXPECT_EQ(s.dump(), "title Parabola Plot\n"
                        "copies 2\n"
                        "begin\n"
                        "stretchDraw 853 2292 3907 4524 image 509x372\n"
                        "end\n");
}

TEST(CurvePrint, LowResolutionStillBeginsAndEnds)
{
    RecordingSurface s;
    // At 72 dpi the factor is 0, so the picture is drawn into an empty rectangle at the centre;
    // the job still has its begin and end.
    s.dpiAcross = s.dpiDown = 72;
    ASSERT_TRUE(PrintCurve(s, QImage(509, 372, QImage::Format_RGB32), 1));
    EXPECT_EQ(s.dump(), "title Parabola Plot\ncopies 1\nbegin\n"
                        "stretchDraw 2380 3408 2380 3408 image 509x372\nend\n");
}

} // namespace
