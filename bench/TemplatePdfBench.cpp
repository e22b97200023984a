// The full-scale template PDF against its sheets and its beams, each written
// by a fresh process, timed and its peak memory taken (median of three).
//
// Sheets: a 1000 mm sheet bent to a focus 250 mm up, made factor times as
// wide with the focus factor squared as high, keeps its depth, so the sheets
// along the curve grow with factor; its beam spacing grows with factor too,
// so the beams stay as many. Beams: at a fixed factor the spacing halves.
// A template linear in sheets + beams costs the same per added sheet at any
// number of beams and the same per added beam at any number of sheets; one
// that draws every beam on every sheet costs per beam in proportion to its
// sheets.
#include "ChildRun.h"
#include "DesignCalc.h"
#include "TemplatePdf.h"
#include "TemplateSheets.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

TemplateRequest requestFor(int factor, int spacingMm)
{
    const DesignResult r = CalculateDesign({1000.0 * factor, QString::number(250 * factor * factor),
                                            QString::number(spacingMm), Unit::Millimetres});
    if (r.status != DesignResult::Status::Done)
        return {};
    return TemplateRequestOf(r, Unit::Millimetres);
}

int childWrite(int argc, char** argv, int factor, int spacingMm, const char* path)
{
    QGuiApplication app(argc, argv);
    const TemplateRequest request = requestFor(factor, spacingMm);
    if (request.curve.empty())
        std::_Exit(2);
    QString error;
    std::_Exit(WriteTemplatePdf(request, QString::fromLocal8Bit(path), &error) ? 0 : 3);
}

struct Run {
    Run(int factor, int spacingMm) : factor(factor), spacingMm(spacingMm) {}
    int factor;
    int spacingMm;
    int sheets = 0;
    int ticks = 0; // beam ticks drawn on the template, both halves
    ChildMeasure m;
};

bool measure(Run* run, const std::string& pdf)
{
    const TemplatePlan plan = PlanTemplate(requestFor(run->factor, run->spacingMm));
    run->sheets = plan.printedCount;
    run->ticks = 0;
    for (const QPointF& beam : plan.beamsMm)
        run->ticks += beam.x() > 0 ? 2 : 1;
    run->m = MedianOfRuns(
        {"--child-write", std::to_string(run->factor), std::to_string(run->spacingMm), pdf}, 3);
    if (run->sheets <= 0 || !run->m.ok) {
        std::fprintf(stderr, "the template of factor %d, spacing %d mm failed\n", run->factor,
                     run->spacingMm);
        return false;
    }
    std::printf("  x%d, spacing %3d mm: %4d sheets, %5d ticks: CPU %6.0f ms, wall %6.0f ms, "
                "peak %5.1f MiB\n",
                run->factor, run->spacingMm, run->sheets, run->ticks, run->m.cpuSeconds * 1e3,
                run->m.wallSeconds * 1e3, run->m.peakMiB);
    std::fflush(stdout);
    return true;
}

// The runs of a series, each against the one before: the ratio of their
// times and of what doubled.
bool series(const char* title, std::vector<Run>& runs, const std::string& pdf)
{
    std::printf("%s\n", title);
    for (Run& run : runs)
        if (!measure(&run, pdf))
            return false;
    for (size_t i = 1; i < runs.size(); ++i)
        std::printf("  step %zu: sheets x%.2f, ticks x%.2f -> CPU x%.2f\n", i,
                    double(runs[i].sheets) / runs[i - 1].sheets,
                    double(runs[i].ticks) / runs[i - 1].ticks,
                    runs[i].m.cpuSeconds / runs[i - 1].m.cpuSeconds);
    return true;
}

// CPU per added tick from the first run of a series to its last.
double perTick(const std::vector<Run>& runs)
{
    return (runs.back().m.cpuSeconds - runs.front().m.cpuSeconds) /
           (runs.back().ticks - runs.front().ticks);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 4 && std::strcmp(argv[1], "--child-write") == 0)
        return childWrite(argc, argv, std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);

    QTemporaryDir dir;
    const std::string pdf = dir.filePath(QStringLiteral("template.pdf")).toStdString();

    // About 225 beams a half throughout.
    std::vector<Run> sheets = {{1, 2}, {2, 4}, {4, 8}, {8, 16}};
    if (!series("Sheets doubling, beams fixed:", sheets, pdf))
        return 1;
    const Run& a = sheets.front();
    const Run& b = sheets.back();
    std::printf("  %.2f ms CPU and %.3f MiB per added sheet\n",
                (b.m.cpuSeconds - a.m.cpuSeconds) * 1e3 / (b.sheets - a.sheets),
                (b.m.peakMiB - a.m.peakMiB) / (b.sheets - a.sheets));

    std::vector<Run> fewSheets = {{2, 4}, {2, 2}, {2, 1}};
    if (!series("Beams doubling on a few sheets (x2):", fewSheets, pdf))
        return 1;
    std::vector<Run> manySheets = {{8, 16}, {8, 8}, {8, 4}, {8, 2}};
    if (!series("Beams doubling on many sheets (x8):", manySheets, pdf))
        return 1;
    const double few = perTick(fewSheets);
    const double many = perTick(manySheets);
    std::printf("CPU per added tick: %.3f ms on %d sheets, %.3f ms on %d sheets; ratio %.2f "
                "(1 is linear in sheets + beams, %.2f would be sheets x beams)\n",
                few * 1e3, fewSheets.front().sheets, many * 1e3, manySheets.front().sheets,
                many / few, double(manySheets.front().sheets) / fewSheets.front().sheets);
    return 0;
}
