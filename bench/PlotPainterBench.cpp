// Drawing cost of the plot canvas for ordinary and far-away coordinates.
#include "DesignCalc.h"
#include "PlotDrawing.h"
#include "PlotPainter.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <limits>
#include <vector>

namespace {

// Makes 461 points, x from 0 to 0.46 * scale in steps of 0.001 * scale, with y = x * x / 1.2. At
// scale 1e30 the second point already has x near 1e27, and x * x overflows float to infinity, so
// every point but the first has an infinite y.
std::vector<CurvePoint> sampledCurve(float scale)
{
    std::vector<CurvePoint> points;
    for (int i = 0; i <= 460; ++i) {
        const float x = i * 0.001f * scale;
        points.push_back({x, x * x / 1.2f});
    }
    return points;
}

void plotCurve(benchmark::State& state, float scale)
{
    // The image and painter are made once outside the loop, so only the clearing and drawing are
    // timed.
    PlotImage image(QSize(800, 600));
    PlotPainter draw(&image);
    const std::vector<CurvePoint> points = sampledCurve(scale);
    for (auto _ : state) {
        draw.Clear();
        draw.DrawCoordinateSystem(-2, 2, 0, 1, 1, 1000.0f);
        // The last argument is 0.459 * scale, just under the last sample's x of 0.46 * scale, at
        // either scale.
        draw.DrawParabola(points.data(), int(points.size()), 0.3f, 0.459f * scale);
    }
}

void BM_PlotOrdinaryCurve(benchmark::State& state)
{
    plotCurve(state, 1.0f);
}
void BM_PlotCurveFarOutside(benchmark::State& state)
{
    plotCurve(state, 1e30f);
}

// The plot of the largest design: 1,024,000 samples on a few hundred pixels.
void BM_PlotLargestDesign(benchmark::State& state)
{
    const DesignResult r =
        CalculateDesign({2046.0, QStringLiteral("1000000"), QStringLiteral("0"), Unit::Metres});
    // With no finished design there is nothing to draw, so the run is marked failed and its loop
    // never runs.
    if (r.status != DesignResult::Status::Done) {
        state.SkipWithError("the largest design is not computed");
        return;
    }
    PlotImage image(QSize(800, 600));
    PlotPainter draw(&image);
    for (auto _ : state)
        DrawDesignPlot(draw, r);
}

BENCHMARK(BM_PlotOrdinaryCurve);
BENCHMARK(BM_PlotLargestDesign)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlotCurveFarOutside);

} // namespace

int main(int argc, char** argv)
{
    // Text measuring and drawing need a GUI application; offscreen is enough.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application is built before the library reads the command line, and painting in every
    // benchmark needs it to exist.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
