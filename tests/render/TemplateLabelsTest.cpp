// The beam labels of exported templates read back as a reader sees them:
// every label stands whole inside the printable window of some printed page.
#include "DesignCalc.h"
#include "NumText.h"
#include "PdfRaster.h"
#include "TemplatePdf.h"

#include "DesignRequest.h"

#include <gtest/gtest.h>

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

} // namespace
