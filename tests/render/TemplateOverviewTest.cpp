// The template's overview page read back from the exported PDF as a reader
// sees it: the words pdftotext finds on it, with their boxes.
#include "DesignCalc.h"
#include "PdfRaster.h"
#include "TemplatePdf.h"

#include "DesignRequest.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <map>

namespace {

using Word = PdfWord;

// The words of page 1, with their boxes.
std::vector<Word> WordsOnFirstPage(const QString& pdf)
{
    std::vector<std::vector<PdfWord>> pages = PdfWordsOnPages(pdf, 1);
    return pages.empty() ? std::vector<Word>() : std::move(pages.front());
}

// Every printed sheet's number stands on its own in its cell, large enough to
// read and clear of every other number, however many columns the grid has;
// empty cells are shaded, not labelled.
TEST(TemplateOverviewTest, EverySheetNumberReadsOnItsOwn)
{
    const struct {
        const char* name;
        TemplateRequest request;
        PaperKind paper;
    } cases[] = {
        {"start design", DesignRequest(1000, 100, 300), PaperKind::A4},
        // A grid of 4 rows of 30 on A4.
        {"6000/500/1800", DesignRequest(6000, 500, 1800), PaperKind::A4},
        {"11000/500/1500", DesignRequest(11000, 500, 1500), PaperKind::A4},
        {"2500/300/600 on Letter", DesignRequest(2500, 300, 600), PaperKind::Letter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        TemplateRequest request = c.request;
        request.paper = c.paper;
        const TemplatePlan plan = PlanTemplate(request);
        ASSERT_TRUE(plan.ready) << plan.refusal.toStdString();
        const QString pdf = dir.filePath(QStringLiteral("t.pdf"));
        ASSERT_TRUE(WriteTemplatePdf(request, pdf));
        const std::vector<Word> words = WordsOnFirstPage(pdf);
        ASSERT_FALSE(words.empty());
        // The numbers in the grid: below the heading, the first number of
        // each value from the bottom of the page up is the cell's.
        std::map<int, QRectF> numbers;
        double headingBottom = 0;
        for (const Word& w : words) {
            EXPECT_FALSE(w.text.contains(QStringLiteral("empty"))) << w.text.toStdString();
            // The last word of the steps above the grid.
            if (w.text == QStringLiteral("carries.") || w.text == QStringLiteral("printed."))
                headingBottom = std::max(headingBottom, w.box.bottom());
        }
        ASSERT_GT(headingBottom, 0);
        for (const Word& w : words) {
            bool isNumber = false;
            const int n = w.text.toInt(&isNumber);
            if (isNumber && w.box.top() > headingBottom)
                numbers.emplace(n, w.box);
        }
        ASSERT_EQ(int(numbers.size()), plan.printedCount);
        for (const auto& [n, box] : numbers) {
            EXPECT_GE(std::max(box.width(), box.height()), 4.0) << "sheet " << n;
            for (const auto& [m, other] : numbers) {
                if (m > n) {
                    EXPECT_FALSE(box.intersects(other)) << "sheets " << n << " and " << m;
                }
            }
        }
    }
}

// One sheet is "1 sheet" on the overview, as everywhere else.
TEST(TemplateOverviewTest, OneSheetIsSaidInTheSingular)
{
    TemplateRequest request = DesignRequest(300, 100, 300);
    request.paper = PaperKind::A3;
    request.landscape = true;
    const TemplatePlan plan = PlanTemplate(request);
    ASSERT_TRUE(plan.ready);
    ASSERT_EQ(plan.printedCount, 1);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("t.pdf"));
    ASSERT_TRUE(WriteTemplatePdf(request, pdf));
    QString text;
    for (const Word& w : WordsOnFirstPage(pdf))
        text += w.text + QLatin1Char(' ');
    EXPECT_TRUE(text.contains(QStringLiteral("Full-scale template: 1 sheet of A3 landscape")))
        << text.toStdString();
    EXPECT_EQ(DescribeTemplate(plan).left(8), QStringLiteral("1 sheet "));
}

} // namespace
