// Each template sheet paints only the beams that can show on it, so that a
// template costs sheets plus beams, not sheets times beams, and its pixels
// stay those of the sheets that painted every beam and let the clip remove
// what fell off (recorded from them, on designs dense in beams).
#include "DesignCalc.h"
#include "NumText.h"
#include "TemplatePdf.h"
#include "TemplateSheets.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <string>

namespace {

TemplatePlan planOf(const DesignInput& input)
{
    const DesignResult r = CalculateDesign(input);
    EXPECT_EQ(r.status, DesignResult::Status::Done);
    // The recorded pictures are of the centred layout.
    TemplateRequest request = TemplateRequestOf(r, Unit::Millimetres);
    request.layout = TemplateLayout::Centred;
    return PlanTemplate(request);
}

const struct {
    const char* name;
    DesignInput input;
    const char* sha256; // all printed sheets at 3 dots per mm
} kDenseDesigns[] = {
    // A long, shallow curve, one sheet row: a beam every 20 mm, labels
    // across every sheet edge.
    {"wide and shallow, 20 mm",
     {4000.0, "4000,00", "20,00", Unit::Millimetres},
     "8491e159bfb1be9079e5cb553c1137de840988ef97cb5d716a82b4da92007348"},
    // A deep curve, sheets in rows above each other: the beams of a column
    // stand on several of its sheets.
    {"deep trough, 10 mm",
     {1000.0, "100,00", "10,00", Unit::Millimetres},
     "3768d400a1fea79bc7885f37704b16eda0d90d6996266b7c34bc2d623aa2669d"},
};

TEST(TemplateBeamsNearSheet, SheetsPaintTheRecordedPixels)
{
    for (const auto& c : kDenseDesigns) {
        SCOPED_TRACE(c.name);
        const TemplatePlan plan = planOf(c.input);
        ASSERT_TRUE(plan.ready) << plan.refusal.toStdString();
        constexpr double kDotsPerMm = 3.0;
        const QSizeF paperMm = TemplatePageLayout(plan).fullRect(QPageLayout::Millimeter).size();
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (int index : plan.printedSheets()) {
            QImage image((paperMm * kDotsPerMm).toSize(), QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            PaintTemplateSheet(painter, plan, index, kDotsPerMm);
            painter.end();
            for (int y = 0; y < image.height(); ++y)
                hash.addData(QByteArrayView(reinterpret_cast<const char*>(image.constScanLine(y)),
                                            image.width() * 4));
        }
        EXPECT_EQ(hash.result().toHex().toStdString(), c.sha256);
    }
}

// A paint device that keeps the texts drawn on it and draws nothing.
class TextEngine final : public QPaintEngine {
public:
    TextEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override
    {
        texts.push_back(item.text());
    }
    Type type() const override { return QPaintEngine::User; }

    std::vector<QString> texts;
};

class TextDevice final : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable TextEngine engine;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 1200;
        case PdmWidth:
        case PdmHeight:
            return 20000;
        case PdmWidthMM:
        case PdmHeightMM:
            return 423;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }
};

TEST(TemplateBeamsNearSheet, EachSheetPaintsOnlyTheBeamsNearIt)
{
    for (const auto& c : kDenseDesigns) {
        SCOPED_TRACE(c.name);
        const TemplatePlan plan = planOf(c.input);
        ASSERT_TRUE(plan.ready) << plan.refusal.toStdString();
        // Each beam's label text, and where its two ticks stand on the template.
        std::map<QString, std::vector<QPointF>> ticks;
        int labels = 0;
        for (const QPointF& beam : plan.beamsMm) {
            auto& at = ticks[QStringLiteral("beam x %1").arg(TenthsText(beam.x()))];
            for (int side : {1, -1})
                if (side > 0 || beam.x() > 0) {
                    at.push_back(plan.onTemplate(QPointF(side * beam.x(), beam.y())));
                    ++labels;
                }
        }
        int painted = 0;
        for (int index : plan.printedSheets()) {
            const QRectF window = plan.sheets[std::size_t(index)].windowMm;
            TextDevice device;
            QPainter painter(&device);
            PaintTemplateSheet(painter, plan, index, 1200 / 25.4);
            painter.end();
            for (const QString& text : device.engine.texts) {
                const auto beam = ticks.find(text);
                if (beam == ticks.end())
                    continue;
                ++painted;
                // Within the reach of a label (a few cm) of the sheet's window.
                const QRectF near = window.adjusted(-80, -80, 80, 80);
                EXPECT_TRUE(std::any_of(beam->second.begin(), beam->second.end(),
                                        [&](QPointF p) { return near.contains(p); }))
                    << text.toStdString() << " on sheet " << index;
            }
        }
        // Each label on its own sheet and a neighbour or two, not on every sheet.
        EXPECT_GE(painted, labels);
        EXPECT_LE(painted, 4 * labels) << plan.printedCount << " sheets";
    }
}

} // namespace
