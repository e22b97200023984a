// The beam labels of exported templates read back as a reader sees them:
// every label stands whole inside the printable window of some printed page.
#include "DesignCalc.h"
#include "NumText.h"
#include "PaperPainter.h"
#include "PdfRaster.h"
#include "TemplatePdf.h"

#include "DesignRequest.h"
#include "StartDesign.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

namespace {

struct Word {
    QRectF boxMm;
    QString text;
};

// The words of every page, with their boxes in mm from the page's corner.
std::vector<std::vector<Word>> WordsOnPages(const QString& pdf)
{
    constexpr double kMmPerPoint = 25.4 / 72;
    std::vector<std::vector<Word>> pages;
    for (const std::vector<PdfWord>& page : PdfWordsOnPages(pdf)) {
        pages.emplace_back();
        for (const PdfWord& w : page)
            pages.back().push_back(
                {QRectF(w.box.topLeft() * kMmPerPoint, w.box.bottomRight() * kMmPerPoint), w.text});
    }
    return pages;
}

TEST(TemplateLabelsTest, EveryBeamLabelStandsWholeOnAPrintedPage)
{
    const struct {
        const char* name;
        TemplateRequest request;
        PaperKind paper;
        bool onePiece;
    } cases[] = {
        {"start design, one piece", DesignRequest(1000, 100, 300), PaperKind::A4, true},
        {"2500/300/600, one piece", DesignRequest(2500, 300, 600), PaperKind::A4, true},
        {"start design, A4", DesignRequest(1000, 100, 300), PaperKind::A4, false},
        {"2500/300/600, Letter", DesignRequest(2500, 300, 600), PaperKind::Letter, false},
        {"6000/500/1800, A4", DesignRequest(6000, 500, 1800), PaperKind::A4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemplateRequest request = c.request;
        request.paper = c.paper;
        request.onePiece = c.onePiece;
        const TemplatePlan plan = PlanTemplate(request);
        ASSERT_TRUE(plan.ready) << plan.refusal.toStdString();
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("t.pdf"));
        ASSERT_TRUE(WriteTemplatePdf(request, pdf));
        const std::vector<std::vector<Word>> pages = WordsOnPages(pdf);
        const std::vector<int> printed = plan.printedSheets();
        const std::size_t first = c.onePiece ? 0 : 1;
        ASSERT_EQ(pages.size(), first + printed.size());
        // Every word that lies whole in a page's window, at its template place.
        std::vector<Word> whole;
        for (std::size_t k = 0; k < printed.size(); ++k) {
            const TemplateSheet& sheet = plan.sheets[std::size_t(printed[k])];
            for (const Word& w : pages[first + k]) {
                const QRectF box = w.boxMm.translated(sheet.paperOriginMm);
                if (sheet.windowMm.contains(box))
                    whole.push_back({box, w.text});
            }
        }
        int labels = 0;
        for (const QPointF& beam : plan.beamsMm) {
            const QString number = TenthsText(beam.x());
            for (int side : {1, -1}) {
                if (side < 0 && beam.x() <= 0)
                    continue;
                const QPointF tick = plan.onTemplate(QPointF(side * beam.x(), beam.y()));
                ++labels;
                EXPECT_TRUE(std::any_of(whole.begin(), whole.end(),
                                        [&](const Word& w) {
                                            const QPointF d = w.boxMm.center() - tick;
                                            return w.text == number &&
                                                   std::hypot(d.x(), d.y()) < 30.0;
                                        }))
                    << "beam x " << side * beam.x();
            }
        }
        EXPECT_GT(labels, 4);
    }
}

// The plan keeps room on printed sheets for the marks' labels (where it
// moves the curve to save sheets): they must fit it in the paper font.
TEST(TemplateLabelsTest, TheMarkLabelsFitTheRoomThePlanKeepsForThem)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(1200);
    QPainter painter(&writer);
    PaperPainter page(painter, 1200 / 25.4);
    page.setFont(7);
    const struct {
        const char* text;
        double widthMm;
    } labels[] = {
        {"vertex", kVertexLabelMm},
        {"focal point", kFocalPointLabelMm},
        {"axis of symmetry", kAxisLabelMm},
    };
    for (const auto& label : labels) {
        SCOPED_TRACE(label.text);
        const QRectF box = page.textBoxMm(QPointF(), QString::fromLatin1(label.text));
        EXPECT_GT(box.width(), label.widthMm / 2);
        EXPECT_LE(box.width(), label.widthMm);
        EXPECT_GE(box.top(), -kMarkLabelAscentMm);
        EXPECT_LE(box.bottom(), kMarkLabelDescentMm);
    }
}

// Moved to print fewer sheets, the curve keeps "vertex" (and "focal point"
// and "axis of symmetry", where the curve in the middle prints them) whole
// on a printed page: in these layouts they once fell on sheets that do not
// print; the axis's name moves up the axis for it.
TEST(TemplateLabelsTest, TheFewestSheetsKeepTheVertexFocalPointAndAxisLabels)
{
    const struct {
        const char* name;
        TemplateRequest request;
        PaperKind paper;
        double overlap;
        bool focal, axis; // the centred layout prints the focal point's, the axis's label
    } cases[] = {
        {"start design, Letter, edge to edge", TemplateRequestOf(StartDesign(), Unit::Millimetres),
         PaperKind::Letter, 0.0, false, false},
        {"start design, A2", TemplateRequestOf(StartDesign(), Unit::Millimetres), PaperKind::A2,
         5.0, true, false},
        {"start design, A3", TemplateRequestOf(StartDesign(), Unit::Millimetres), PaperKind::A3,
         5.0, false, true},
        {"2262/226/1161, A3, edge to edge", DesignRequest(2262, 226, 1161), PaperKind::A3, 0.0,
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemplateRequest request = c.request;
        request.paper = c.paper;
        request.overlapMm = c.overlap;
        request.chooseOrientation = true;
        const TemplatePlan plan = PlanTemplate(request);
        ASSERT_TRUE(plan.ready) << plan.refusal.toStdString();
        ASSERT_EQ(plan.layout, TemplateLayout::Fewest);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("t.pdf"));
        ASSERT_TRUE(WriteTemplatePdf(request, pdf));
        const std::vector<std::vector<Word>> pages = WordsOnPages(pdf);
        const std::vector<int> printed = plan.printedSheets();
        ASSERT_EQ(pages.size(), 1 + printed.size());
        // Whether the word lies whole in a printed page's window near place.
        const auto wholeNear = [&](const QString& text, QPointF place) {
            for (std::size_t k = 0; k < printed.size(); ++k) {
                const TemplateSheet& sheet = plan.sheets[std::size_t(printed[k])];
                for (const Word& w : pages[1 + k]) {
                    const QRectF box = w.boxMm.translated(sheet.paperOriginMm);
                    const QPointF d = box.center() - place;
                    if (w.text == text && sheet.windowMm.contains(box) &&
                        std::hypot(d.x(), d.y()) < 20.0)
                        return true;
                }
            }
            return false;
        };
        EXPECT_TRUE(wholeNear(QStringLiteral("vertex"), plan.vertexMm));
        if (c.focal) {
            EXPECT_TRUE(wholeNear(QStringLiteral("focal"),
                                  plan.onTemplate(QPointF(0, plan.focalHeightMm))));
        }
        if (c.axis) {
            EXPECT_TRUE(wholeNear(QStringLiteral("symmetry"), AxisLabelPlace(plan)));
        }
    }
}

} // namespace

namespace {

// A split template read back: no word of a piece's sheet is cut by the axis
// (the paper beyond it is cut away), each sheet names its half, every beam label stands whole
// on a sheet of its half, both pieces label the vertex, and the overview
// says how the pieces are laid out.
TEST(TemplateLabelsTest, ASplitTemplatesWordsStayWholeOnTheirHalf)
{
    const struct {
        const char* name;
        TemplateRequest request;
        PaperKind paper;
        double overlap;
    } cases[] = {
        {"1200/100/300, A3", DesignRequest(1200, 100, 300), PaperKind::A3, 5.0},
        {"4000/400/3000, A3", DesignRequest(4000, 400, 3000), PaperKind::A3, 5.0},
        {"2080/208/285, Tabloid, edge to edge", DesignRequest(2080, 208, 285), PaperKind::Tabloid,
         0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemplateRequest request = c.request;
        request.paper = c.paper;
        request.overlapMm = c.overlap;
        request.chooseOrientation = true;
        const TemplatePlan plan = PlanTemplate(request);
        ASSERT_TRUE(plan.ready && plan.split());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("t.pdf"));
        ASSERT_TRUE(WriteTemplatePdf(plan, pdf));
        const std::vector<std::vector<Word>> pages = WordsOnPages(pdf);
        ASSERT_EQ(pages.size(), std::size_t(1 + plan.printedCount));
        const auto said = [](const std::vector<Word>& words, const QString& text) {
            QStringList all;
            for (const Word& w : words)
                all << w.text;
            return all.join(QLatin1Char(' ')).contains(text);
        };
        EXPECT_TRUE(said(pages.front(), QStringLiteral("In two halves: the left on")));
        // The overview numbers the cells of both pieces.
        for (int n = 1; n <= plan.printedCount; ++n)
            EXPECT_TRUE(std::any_of(pages.front().begin(), pages.front().end(),
                                    [&](const Word& w) { return w.text == QString::number(n); }))
                << "overview cell " << n;
        std::size_t page = 1;
        for (const TemplatePlan& piece : plan.pieces) {
            const int side = piece.half == CurveHalf::Right ? 1 : -1;
            std::vector<Word> whole; // on the piece's template
            bool vertex = false;
            for (int index : piece.printedSheets()) {
                const TemplateSheet& sheet = piece.sheets[std::size_t(index)];
                SCOPED_TRACE(testing::Message() << "sheet " << sheet.number);
                const std::vector<Word>& words = pages[page++];
                EXPECT_TRUE(said(words, QStringLiteral("Sheet %1 of %2 \u2014 %3, row")
                                            .arg(sheet.number)
                                            .arg(plan.printedCount)
                                            .arg(CurveHalfName(piece.half))));
                for (const Word& w : words) {
                    const QRectF box = w.boxMm.translated(sheet.paperOriginMm);
                    const double nearEdge = side > 0 ? box.left() : box.right();
                    const double farEdge = side > 0 ? box.right() : box.left();
                    const bool kept = side * (nearEdge - piece.vertexMm.x()) >= 0;
                    // A word that reaches the piece's side lies whole on it.
                    if (side * (farEdge - piece.vertexMm.x()) > 0) {
                        EXPECT_TRUE(kept) << w.text.toStdString();
                    }
                    if (!kept || !sheet.windowMm.contains(box))
                        continue;
                    whole.push_back({box, w.text});
                    vertex = vertex || w.text == QStringLiteral("vertex");
                }
            }
            EXPECT_TRUE(vertex);
            for (const QPointF& beam : piece.beamsMm) {
                const QPointF tick = piece.onTemplate(QPointF(side * beam.x(), beam.y()));
                EXPECT_TRUE(std::any_of(whole.begin(), whole.end(),
                                        [&](const Word& w) {
                                            const QPointF d = w.boxMm.center() - tick;
                                            return w.text == TenthsText(beam.x()) &&
                                                   std::hypot(d.x(), d.y()) < 30.0;
                                        }))
                    << "beam x " << side * beam.x();
            }
        }
    }
}

} // namespace
