// Every printed sheet of whole templates, pixel for pixel, against pictures
// recorded from the sheets that stroked the whole curve on each page: drawing
// only the part of the curve near the sheet must not change a single pixel.
// The overview and the print dialog's curve picture likewise, as recorded
// before they took their cells and curve from the pieces they share.
// Re-recorded when the centred axis moved off the strip where two columns
// meet (start design, wide and shallow: the crosses there sat on the axis)
// and when the overview shaded the cells it does not print and sized its
// numbers to the cells.
#include "DesignCalc.h"
#include "TemplatePdf.h"
#include "TemplatePreview.h"
#include "TemplatePreviewImage.h"
#include "TemplateSheets.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QImage>
#include <QPainter>

#include <string>

namespace {

void addPixels(QCryptographicHash& hash, const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(image.constScanLine(y)),
                                    image.width() * 4));
}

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
        addPixels(hash, image);
        ++*sheets;
    }
    return hash.result().toHex().toStdString();
}

// The overview painted at dotsPerMm on white paper.
std::string overviewHash(const TemplatePlan& plan, double dotsPerMm)
{
    const QSizeF paperMm = TemplatePageLayout(plan).fullRect(QPageLayout::Millimeter).size();
    QImage image((paperMm * dotsPerMm).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintTemplateOverview(painter, plan, dotsPerMm);
    painter.end();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    addPixels(hash, image);
    return hash.result().toHex().toStdString();
}

// The curve's box of the print dialog's preview. (The grid beside it labels
// its cells in the desktop's font, which no recorded picture can hold.)
std::string previewCurveHash(const TemplatePlan& plan)
{
    const QImage image = TemplateCurveImage(plan, LayoutTemplatePreview(plan));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    addPixels(hash, image.convertToFormat(QImage::Format_RGB32));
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
         {1000.0, "300,00", "100,00", Unit::Millimetres},
         6,
         "d1beae35a98e881180ed3f28d8fff2bb512d94bd049f7ddc25cff1c9c45f80e1"},
        {"deep trough",
         {1000.0, "100,00", "100,00", Unit::Millimetres},
         7,
         "edfcfe63569d6064c3ed5a03048e63c9f70939a67dbc4fb167d1fa60d1b874f0"},
        // A long, shallow curve: each sheet holds a short run of it.
        {"wide and shallow",
         {4000.0, "4000,00", "400,00", Unit::Millimetres},
         22,
         "505e0df6efbef30d831e43c7ac73071ebc64624965b34db1173ca12002196d57"},
    };
    for (const auto& c : cases) {
        const DesignResult r = CalculateDesign(c.input);
        ASSERT_EQ(r.status, DesignResult::Status::Done) << c.name;
        // The recorded pictures are of the centred layout.
        TemplateRequest request = TemplateRequestOf(r, Unit::Millimetres);
        request.layout = TemplateLayout::Centred;
        const TemplatePlan plan = PlanTemplate(request);
        ASSERT_TRUE(plan.ready) << c.name << ": " << plan.refusal.toStdString();
        int sheets = 0;
        const std::string hash = sheetsHash(plan, 3.0, &sheets);
        EXPECT_EQ(sheets, c.sheets) << c.name;
        EXPECT_EQ(hash, c.sha256) << c.name;
    }
}

TEST(TemplateSheetPixels, OverviewAndPreviewCurvePaintTheRecordedPictures)
{
    const struct {
        const char* name;
        DesignInput input;
        bool landscape;
        double overlapMm;
        const char* overview;
        const char* previewCurve;
    } cases[] = {
        {"start design",
         {1000.0, "300,00", "100,00", Unit::Millimetres},
         false,
         5.0,
         "1a955662411b4774e14c005b52a8d602ede752744d54823eb81c9e70a1e53469",
         "10c3c8e09db37c9de6a865ce4729722cbd06fd1ce60841b93d425a05db4cdb25"},
        // Two rows of three, one cell empty.
        {"deep trough, landscape, edge to edge",
         {1000.0, "100,00", "100,00", Unit::Millimetres},
         true,
         0.0,
         "3b035362f96a1d2e9a4a80467f44f7bb35bdfe9c2fbe41b9873de9f9b34abe06",
         "657f2e3fd7f584b66c4eed86eee1c15628fb39559eb866faecdc23c97ab17134"},
        {"wide and shallow",
         {4000.0, "4000,00", "400,00", Unit::Millimetres},
         false,
         5.0,
         "3176fdaea1f2028c7f3104389b36856490933ce1b8b3f1de2faff980aa3f41ef",
         "db1da48ec17537b3f136ceed7f10dffea003b4f0a4ff788d2a4112643cb4be59"},
    };
    for (const auto& c : cases) {
        const DesignResult r = CalculateDesign(c.input);
        ASSERT_EQ(r.status, DesignResult::Status::Done) << c.name;
        TemplateRequest request = TemplateRequestOf(r, Unit::Millimetres);
        request.landscape = c.landscape;
        request.overlapMm = c.overlapMm;
        request.layout = TemplateLayout::Centred;
        const TemplatePlan plan = PlanTemplate(request);
        ASSERT_TRUE(plan.ready) << c.name << ": " << plan.refusal.toStdString();
        EXPECT_EQ(overviewHash(plan, 3.0), c.overview) << c.name;
        EXPECT_EQ(previewCurveHash(plan), c.previewCurve) << c.name;
    }
}

} // namespace
