// The full-scale template PDF of designs that need about 1x, 4x and 16x the
// sheets: each written by a fresh process, timed and its peak memory taken.
// Prints, per size, the sheets, time and memory, and the cost per sheet
// between sizes: equal costs per added sheet mean time and memory grow
// linearly with the sheets.
#include "ChildRun.h"
#include "DesignCalc.h"
#include "TemplatePdf.h"
#include "TemplateSheets.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>

namespace {

// A 1000 mm sheet bent to a focus 250 mm up, made factor times as wide with
// the focus factor squared as high: the trough keeps its depth, so the
// sheets along the curve grow with factor.
TemplateRequest requestFor(int factor)
{
    const DesignResult r = CalculateDesign({1000.0 * factor, QString::number(250 * factor * factor),
                                            QString::number(100 * factor), 0});
    if (r.status != DesignResult::Status::Done)
        return {};
    return TemplateRequestOf(r, 0);
}

int childWrite(int argc, char** argv, int factor, const char* path)
{
    QGuiApplication app(argc, argv);
    const TemplateRequest request = requestFor(factor);
    if (request.curve.empty())
        std::_Exit(2);
    QString error;
    std::_Exit(WriteTemplatePdf(request, QString::fromLocal8Bit(path), &error) ? 0 : 3);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 3 && std::strcmp(argv[1], "--child-write") == 0)
        return childWrite(argc, argv, std::atoi(argv[2]), argv[3]);

    QTemporaryDir dir;
    const std::string pdf = dir.filePath(QStringLiteral("template.pdf")).toStdString();
    struct Size {
        int factor;
        int sheets;
        ChildMeasure m;
    };
    std::vector<Size> sizes;
    for (int factor : {1, 4, 16}) {
        const int sheets = PlanTemplate(requestFor(factor)).printedCount;
        const ChildMeasure m = MedianOfRuns({"--child-write", std::to_string(factor), pdf}, 3);
        if (sheets <= 0 || !m.ok) {
            std::fprintf(stderr, "the template of factor %d failed\n", factor);
            return 1;
        }
        sizes.push_back({factor, sheets, m});
        std::printf(
            "template PDF, design x%d: %d sheets, CPU %.0f ms, wall %.0f ms, peak %.1f MiB\n",
            factor, sheets, m.cpuSeconds * 1e3, m.wallSeconds * 1e3, m.peakMiB);
    }
    // Cost per added sheet from the smallest to each larger size.
    for (size_t i = 1; i < sizes.size(); ++i) {
        const Size& a = sizes.front();
        const Size& b = sizes[i];
        const double added = b.sheets - a.sheets;
        std::printf("x%d -> x%d: %.2f ms CPU and %.3f MiB per added sheet\n", a.factor, b.factor,
                    (b.m.cpuSeconds - a.m.cpuSeconds) * 1e3 / added,
                    (b.m.peakMiB - a.m.peakMiB) / added);
    }
    if (sizes.size() == 3) {
        const double perSheet4 =
            (sizes[1].m.cpuSeconds - sizes[0].m.cpuSeconds) / (sizes[1].sheets - sizes[0].sheets);
        const double perSheet16 =
            (sizes[2].m.cpuSeconds - sizes[0].m.cpuSeconds) / (sizes[2].sheets - sizes[0].sheets);
        std::printf("CPU per added sheet, x1..x16 / x1..x4 = %.2f (1 is linear)\n",
                    perSheet16 / perSheet4);
    }
    return 0;
}
