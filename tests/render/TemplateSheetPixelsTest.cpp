// Every printed sheet of whole templates, pixel for pixel, against pictures
// recorded from the sheets that stroked the whole curve on each page: drawing
// only the part of the curve near the sheet must not change a single pixel.
#include "DesignCalc.h"
#include "TemplatePdf.h"
#include "TemplateSheets.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QImage>
#include <QPainter>

#include <string>

namespace {

// One hash over all printed sheets, each painted at dotsPerMm on white paper.
std::string sheetsHash(const TemplatePlan& plan, double dotsPerMm, int* sheets)
{
    const QSizeF paperMm = TemplatePageLayout(plan).fullRect(QPageLayout::Millimeter).size();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    *sheets = 0;
    for (int index : plan.printedSheets()) {
        QImage image((paperMm * dotsPerMm).toSize(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        PaintTemplateSheet(painter, plan, index, dotsPerMm);
        painter.end();
        for (int y = 0; y < image.height(); ++y)
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(image.constScanLine(y)),
                                        image.width() * 4));
        ++*sheets;
    }
    return hash.result().toHex().toStdString();
}

TEST(TemplateSheetPixels, WholeTemplatesPaintTheRecordedSheets)
{
    const struct {
        const char* name;
        DesignInput input;
        int sheets;
        const char* sha256;
    } cases[] = {
        // Both halves on the sheets above the vertex.
        {"start design",
         {1000.0, "300,00", "100,00", 0},
         6,
         "98f18d18b6609cd890b965899529cfd7e426665fe17697f0c74f55099fe511c0"},
        {"deep trough",
         {1000.0, "100,00", "100,00", 0},
         7,
         "edfcfe63569d6064c3ed5a03048e63c9f70939a67dbc4fb167d1fa60d1b874f0"},
        // A long, shallow curve: each sheet holds a short run of it.
        {"wide and shallow",
         {4000.0, "4000,00", "400,00", 0},
         22,
         "e81e8bf03c55ac6ee0c607107e748ed1967fb0e17994ea2a8b0e532410b34f0f"},
    };
    for (const auto& c : cases) {
        const DesignResult r = CalculateDesign(c.input);
        ASSERT_EQ(r.status, DesignResult::Status::Done) << c.name;
        const TemplatePlan plan = PlanTemplate(TemplateRequestOf(r, 0));
        ASSERT_TRUE(plan.ready) << c.name << ": " << plan.refusal.toStdString();
        int sheets = 0;
        const std::string hash = sheetsHash(plan, 3.0, &sheets);
        EXPECT_EQ(sheets, c.sheets) << c.name;
        EXPECT_EQ(hash, c.sha256) << c.name;
    }
}

} // namespace
