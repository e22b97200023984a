/*
 * Checks how a template plan is scaled into the design panel's preview. It also checks how the
 * overlay that marks the curve's box is dragged. PlanTemplate makes the plan, and
 * LayoutTemplatePreview turns it into an image size, a client size, a scale and an overlay
 * rectangle. VertexForOverlay maps the overlay's place back to the vertex. ClampOverlayMove keeps
 * a dragged overlay inside the image.
 */
#include "TemplatePreview.h"

#include <gtest/gtest.h>

namespace {

TemplateRequest Curve(double halfWidthMm, double heightMm)
{
    TemplateRequest request;
    request.curve = {{0.0f, 0.0f}, {float(halfWidthMm / 1000), float(heightMm / 1000)}};
    // From y = x² / (4f), f = x² / (4y); for 500 and 250 mm that is 250000 / 1000 = 250 mm, stored
    // as 0.25 m like the curve points.
    request.focalHeight = halfWidthMm * halfWidthMm / (4 * heightMm) / 1000;
    return request;
}

TEST(TemplatePreviewTest, TheGridFillsThePanelAndTheOverlayIsTheCurvesBox)
{
    const struct {
        const char* name;
        double halfWidth, height;
        bool wide;
    } cases[] = {
        {"wide", 500, 250, true},
        {"tall", 150, 900, false},
        {"huge", 60000, 30000, true},
        {"vertex only", 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The vertex-only case borrows Curve(1, 1) for its focal height and then keeps only the
        // vertex point.
        TemplateRequest request = c.halfWidth > 0 ? Curve(c.halfWidth, c.height) : Curve(1, 1);
        if (c.halfWidth == 0)
            request.curve = {{0.0f, 0.0f}};
        request.onePiece = c.halfWidth > 10000; // beyond the sheet limit otherwise
        const TemplatePlan plan = PlanTemplate(request);
        ASSERT_TRUE(plan.ready) << plan.refusal.toStdString();
        const TemplatePreview p = LayoutTemplatePreview(plan);
        // A wide box is limited by the panel's width and a tall one by its height less 2 pixels;
        // both limits always hold.
        if (c.wide)
            EXPECT_EQ(p.paperImage.width(), kDesignPanelSize.width());
        else
            EXPECT_EQ(p.paperImage.height(), kDesignPanelSize.height() - 2);
        EXPECT_LE(p.paperImage.width(), kDesignPanelSize.width());
        EXPECT_LE(p.paperImage.height(), kDesignPanelSize.height() - 2);
        EXPECT_EQ(p.clientSize.width(), kDesignPanelSize.width());
        EXPECT_GE(p.clientSize.height(), kButtonsPanelHeight + kMinPreviewHeight);
        EXPECT_TRUE(QRect(QPoint(0, 0), p.paperImage).contains(p.overlay));
        const double boxWidth = 2 * (plan.halfWidthMm + kTemplateBorderMm);
        // The box is the curve's full width plus a border on each side, times the scale, at least
        // 1 pixel, allowing 1 pixel of rounding.
        EXPECT_NEAR(p.overlay.width(), std::max(1.0, boxWidth * p.pixelsPerMm), 1.0);
        // Where the overlay is, the vertex is: the plan's own place comes back.
        EXPECT_NEAR(VertexForOverlay(plan, p, p.overlay.topLeft()).x(), plan.vertexMm.x(),
                    1.0 / p.pixelsPerMm + 0.5);
    }
    EXPECT_EQ(LayoutTemplatePreview(TemplatePlan{}).paperImage, QSize());
}

TEST(TemplatePreviewTest, DragStopsAtEveryEdge)
{
    // Overlay 100 x 50 on a 506 x 143 preview, at (20, 30), grabbed at (10, 10).
    struct Case {
        const char* name;
        QPoint pointer;
        QPoint expected;
    };
    const Case cases[] = {
        {"inside", {15, 5}, {25, 25}},
        {"past the top", {10, -100}, {20, 0}},
        {"onto the top", {10, -20}, {20, 0}},
        {"past the left", {-100, 10}, {0, 30}},
        {"past the bottom", {10, 500}, {20, 93}},
        {"exactly to the bottom", {10, 73}, {20, 93}},
        {"past the right", {900, 10}, {406, 30}},
        {"past a corner", {-900, 900}, {0, 93}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The new place is the old one plus the pointer less the grab point, clamped to 0..406
        // across and 0..93 down; for example 30 + 73 - 10 = 93 lands exactly on the bottom.
        EXPECT_EQ(ClampOverlayMove({20, 30}, {100, 50}, {506, 143}, {10, 10}, c.pointer),
                  c.expected);
    }
}

} // namespace
