// Templates for roll plotters: panels across the roll, each page within the
// side PDF readers take, read back by two readers (poppler's pdftoppm and
// mupdf's mutool).
#include "DesignCalc.h"
#include "TemplatePdf.h"

#include "DesignRequest.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// The sizes of every page as pdfinfo reports them, points.
std::vector<QSizeF> PageSizes(const QString& pdf)
{
    const auto info = [&](const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), args + QStringList{pdf});
        return p.waitForFinished(60000) && p.exitCode() == 0
                   ? QString::fromUtf8(p.readAllStandardOutput())
                   : QString();
    };
    static const QRegularExpression pages(QStringLiteral("Pages: +(\\d+)"));
    const QRegularExpressionMatch count = pages.match(info({}));
    if (!count.hasMatch())
        return {};
    static const QRegularExpression size(
        QStringLiteral("Page +\\d+ size: +([0-9.]+) x ([0-9.]+) pts"));
    std::vector<QSizeF> sizes;
    const QString text =
        info({QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), count.captured(1)});
    for (auto it = size.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        sizes.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    return sizes;
}

// Page (from 1) rendered by a reader at 10 dpi, or a null image.
QImage Rendered(const QString& reader, const QString& pdf, int page, const QString& dir)
{
    const QString out = dir + QStringLiteral("/%1-%2.png").arg(reader).arg(page);
    QStringList args;
    if (reader == QStringLiteral("mutool"))
        args = {QStringLiteral("draw"),
                QStringLiteral("-q"),
                QStringLiteral("-r"),
                QStringLiteral("10"),
                QStringLiteral("-o"),
                out,
                pdf,
                QString::number(page)};
    else
        args = {QStringLiteral("-r"),  QStringLiteral("10"),          QStringLiteral("-png"),
                QStringLiteral("-f"),  QString::number(page),         QStringLiteral("-l"),
                QString::number(page), QStringLiteral("-singlefile"), pdf,
                out.chopped(4)};
    QProcess p;
    p.start(reader, args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return QImage();
    return QImage(out);
}

// Any mark: at 10 dpi a thin line is a light grey.
bool HasInk(const QImage& image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            if (grey.constScanLine(y)[x] < 235)
                return true;
    return false;
}

TEST(TemplateRollTest, PanelsAcrossTheRollWithinThePageLimit)
{
    const struct {
        const char* name;
        TemplateRequest request;
        double rollMm;
        int rows, columns;
        bool alongX; // the roll runs across the curve, not down it
    } cases[] = {
        // 11,8 m across, 0,77 m deep: three panels of some 3,95 m.
        {"12 m on 914,4 mm", DesignRequest(12000, 1000, 12000), 914.4, 1, 3, true},
        // 2,2 m across, 0,5 m deep: one panel.
        {"2500/300/600 on 610 mm", DesignRequest(2500, 300, 600), 610, 1, 1, true},
        // Two strips of the roll, put together along their long edge.
        {"12 m on 610 mm", DesignRequest(12000, 1000, 12000), 610, 2, 3, true},
        // Deeper than wide: the roll runs down the curve.
        // 1,28 m deep and wider than the roll: two strips down the curve.
        {"deep on 1067 mm", DesignRequest(3000, 250, 50), 1067, 1, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemplateRequest request = c.request;
        request.rollWidthMm = c.rollMm;
        const TemplatePlan plan = PlanTemplate(request);
        ASSERT_TRUE(plan.ready) << plan.refusal.toStdString();
        EXPECT_TRUE(plan.roll);
        EXPECT_EQ(plan.rows, c.rows);
        EXPECT_EQ(plan.columns, c.columns);
        const bool alongX = c.alongX;
        EXPECT_EQ(alongX ? plan.paperMm.height() : plan.paperMm.width(), c.rollMm);
        const double panel = alongX ? plan.paperMm.width() : plan.paperMm.height();
        EXPECT_LE(panel, kMaxPanelMm);
        EXPECT_EQ(panel, std::round(panel)) << "whole millimetres";
        EXPECT_LE(plan.overviewPaperMm.height(), kMaxPanelMm);
        EXPECT_EQ(plan.overviewPaperMm.width(), c.rollMm);
        // Neighbouring panels carry the crosses they share.
        for (const TemplateSheet& s : plan.sheets) {
            if (!s.printed)
                continue;
            const int index = s.row * plan.columns + s.column;
            if (s.column + 1 < plan.columns && plan.sheets[std::size_t(index + 1)].printed) {
                EXPECT_TRUE(std::any_of(plan.crosses.begin(), plan.crosses.end(),
                                        [&](const AlignmentCross& x) {
                                            return x.first == index && x.second == index + 1;
                                        }));
            }
        }

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("roll.pdf"));
        QString error;
        ASSERT_TRUE(WriteTemplatePdf(request, pdf, &error)) << error.toStdString();
        const std::vector<QSizeF> sizes = PageSizes(pdf);
        ASSERT_EQ(int(sizes.size()), 1 + plan.printedCount);
        EXPECT_NEAR(sizes[0].width() * 25.4 / 72, plan.overviewPaperMm.width(), 0.36);
        for (std::size_t k = 1; k < sizes.size(); ++k) {
            EXPECT_LE(std::max(sizes[k].width(), sizes[k].height()), 14400.0);
            EXPECT_NEAR(sizes[k].width() * 25.4 / 72, plan.paperMm.width(), 0.36);
            EXPECT_NEAR(sizes[k].height() * 25.4 / 72, plan.paperMm.height(), 0.36);
        }
        // Both readers draw every page, at its size, with the curve on it.
        for (const QString& reader : {QStringLiteral("pdftoppm"), QStringLiteral("mutool")}) {
            ASSERT_FALSE(QStandardPaths::findExecutable(reader).isEmpty())
                << reader.toStdString() << " is missing: run scripts/install-deps.sh";
            for (int page = 1; page <= int(sizes.size()); ++page) {
                const QImage image = Rendered(reader, pdf, page, dir.path());
                ASSERT_FALSE(image.isNull()) << reader.toStdString() << " page " << page;
                EXPECT_NEAR(image.width(), sizes[std::size_t(page - 1)].width() * 10 / 72, 1.5)
                    << reader.toStdString() << " page " << page;
                EXPECT_TRUE(HasInk(image)) << reader.toStdString() << " page " << page;
            }
        }
    }
}

} // namespace
