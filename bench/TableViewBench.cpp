// How long a result table of 100,000 rows takes to fill and to scroll a page.
#include "ResultTableModel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <vector>

namespace {

// Row i holds x = i * 0.001, y = x * x / 1.2 and i % 90, so 100,000 rows end at x = 99.999 and the
// third column cycles through 0 to 89.
std::vector<TableRow> curveRows(int count)
{
    std::vector<TableRow> rows(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const float x = float(i) * 0.001f;
        rows[size_t(i)] = {x, x * x / 1.2f, float(i % 90)};
    }
    return rows;
}

// The view set up as the main window sets up its tables.
struct Table {
    // Declared before the model, so it exists when the model takes its address; members are built
    // in declaration order.
    Unit unit = Unit::Millimetres;
    ResultTableModel model{&unit};
    // Declared after the model, so the view is destroyed first and never outlives the model it
    // shows.
    QTableView view;
    Table()
    {
        view.setModel(&model);
        view.verticalHeader()->hide();
        view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view.resize(180, 340);
        // Shown so that grabbing the viewport paints its visible rows.
        view.show();
    }
};

void BM_FillTable(benchmark::State& state)
{
    Table table;
    const std::vector<TableRow> rows = curveRows(int(state.range(0)));
    for (auto _ : state) {
        table.model.setRows(rows);
        // grab() renders the viewport, which forces the painting the label names.
        benchmark::DoNotOptimize(table.view.viewport()->grab());
    }
    state.SetLabel("setRows + painting the visible rows");
}
BENCHMARK(BM_FillTable)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ScrollPage(benchmark::State& state)
{
    Table table;
    table.model.setRows(curveRows(int(state.range(0))));
    QScrollBar* bar = table.view.verticalScrollBar();
    int value = 0;
    for (auto _ : state) {
        // Steps one page down and wraps through maximum + 1 back to the top: with maximum 999 and
        // page step 300, the values run 300, 600, 900, then 200.
        value = (value + bar->pageStep()) % (bar->maximum() + 1);
        bar->setValue(value);
        benchmark::DoNotOptimize(table.view.viewport()->grab());
    }
    state.SetLabel("one page down + painting the visible rows");
}
BENCHMARK(BM_ScrollPage)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_UnitSwitchRepaint(benchmark::State& state)
{
    Table table;
    table.model.setRows(curveRows(int(state.range(0))));
    for (auto _ : state) {
        // Starts at millimetres, so the first iteration switches to metres and each later one
        // switches back.
        table.unit = table.unit == Unit::Metres ? Unit::Millimetres : Unit::Metres;
        // The model reads the unit through its pointer, so its texts are rebuilt here after the
        // switch.
        table.model.refreshTexts();
        benchmark::DoNotOptimize(table.view.viewport()->grab());
    }
}
BENCHMARK(BM_UnitSwitchRepaint)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Widgets need a QApplication before any benchmark builds a table; the platform defaults to
    // offscreen unless it is already set.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
