/*
 * Lays out and paints a small line chart. The ranges come from the data or from the caller, and
 * ChooseChartTicks widens them to whole ticks. SmallChartFrame sets aside room around the plot for
 * the tick labels, the titles and the legend. PaintSmallChart works out the ticks and the frame
 * from the same chart, so the two agree. It then paints the grid and tick labels, the y title, the
 * clipped marks and series, the plot border and the legend, all between one save and restore. One
 * 11-pixel font both measures the layout and draws the text, so the room set aside fits the
 * labels.
 */
#include "SmallChart.h"

#include "FontFamilies.h"
#include "NumText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The x axis asks for five intervals; the y axis passes four directly.
constexpr int kTickIntervals = 5;

// When empty, the range stays at +inf and -inf, which pick treats as no data. Non-finite values
// are skipped, so NaN lines and gaps in a series never widen it.
struct Range {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    void add(double v)
    {
        if (std::isfinite(v)) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
};

QFont chartFont()
{
    QFont font(PaperFontFamily());
    font.setPixelSize(11);
    return font;
}

// The data's ranges, or those asked for, each widened to whole ticks.
void chooseRanges(const SmallChart& chart, ChartTicks* xTicks, ChartTicks* yTicks)
{
    Range x;
    Range y;
    for (const ChartSeries& s : chart.series)
        for (const QPointF& p : s.points) {
            x.add(p.x());
            y.add(p.y());
        }
    // Marks and the emphasised lines widen the range so that they land inside the plot; a NaN line
    // adds nothing.
    for (double m : chart.xMarks)
        x.add(m);
    x.add(chart.xLine);
    y.add(chart.yLine);
    // Asked bounds win, then the data's, then 0 to 1. For example, xMin NaN, xMax 10 and data from
    // 2 to 7 give 2 to 10.
    const auto pick = [](double asked, double data, double fallback) {
        return std::isfinite(asked) ? asked : (std::isfinite(data) ? data : fallback);
    };
    const double x0 = pick(chart.xMin, x.low, 0.0);
    const double x1 = pick(chart.xMax, x.high, 1.0);
    const double y0 = pick(chart.yMin, y.low, 0.0);
    const double y1 = pick(chart.yMax, y.high, 1.0);
    *xTicks = ChooseChartTicks(x0, x1, kTickIntervals);
    *yTicks = ChooseChartTicks(y0, y1, 4);
}

QString tickText(double value, int decimals)
{
    // No "-0" on the zero tick.
    if (std::fabs(value) < 1e-300)
        value = 0.0;
    return FormatFixed(value, decimals);
}

} // namespace

ChartTicks ChooseChartTicks(double low, double high, int count)
{
    ChartTicks t;
    // Non-finite bounds fall back to 0 to 1, and reversed bounds are swapped.
    if (!std::isfinite(low) || !std::isfinite(high))
        low = 0.0, high = 1.0;
    if (high < low)
        std::swap(low, high);
    // A range within a trillionth of its magnitude counts as one value. At zero the pad is 1, so
    // 0..0 becomes -1..1; otherwise the pad is 10%, so 5..5 becomes 4.5..5.5.
    if (high - low <= std::max(std::fabs(low), std::fabs(high)) * 1e-12) {
        // One value: a small range around it.
        const double pad = low == 0.0 ? 1.0 : std::fabs(low) * 0.1;
        low -= pad;
        high += pad;
    }
    count = std::max(count, 1);
    // The step is the smallest of 1, 2 or 5 times raw's power of ten that covers raw, else ten
    // times it. For example, 0.3..7.8 in 5 intervals gives raw 1.5, decade 1 and step 2.
    const double raw = (high - low) / count;
    const double decade = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10.0 * decade;
    for (double m : {1.0, 2.0, 5.0})
        if (m * decade >= raw * (1 - 1e-9)) {
            step = m * decade;
            break;
        }
    t.step = step;
    // The 1e-9 nudges stop a bound already on a tick from moving by a whole step. For 0.3..7.8,
    // first is 0 and count is ceil(3.9) = 4, so the ticks run 0, 2, 4, 6, 8.
    t.first = std::floor(low / step + 1e-9) * step;
    t.count = std::max(1, int(std::ceil((high - t.first) / step - 1e-9)));
    // Decimals are just enough to show the step: step 2 needs 0, step 0.2 needs 1 and step 0.05
    // needs 2.
    t.decimals = std::max(0, -int(std::floor(std::log10(step) + 1e-9)));
    return t;
}

ChartFrame SmallChartFrame(const QPainter& painter, const QRectF& area, const SmallChart& chart)
{
    (void)painter;
    ChartTicks xt;
    ChartTicks yt;
    chooseRanges(chart, &xt, &yt);
    const QFontMetricsF metrics(chartFont());
    double labelWidth = 0;
    // The widest y tick label sets the room on the left.
    for (int i = 0; i <= yt.count; ++i)
        labelWidth = std::max(
            labelWidth, metrics.horizontalAdvance(tickText(yt.first + i * yt.step, yt.decimals)));
    const double line = metrics.height();
    // Left gets the widest y label plus 8, right the width of "00", top one line for the y title,
    // and bottom two lines for the x labels and the title with the legend, plus gaps.
    ChartFrame frame;
    // Room for the y title above the plot, the legend and the x labels and title below.
    frame.plot =
        QRectF(area.left() + labelWidth + 8, area.top() + line + 4,
               area.width() - labelWidth - 8 - metrics.horizontalAdvance(QStringLiteral("00")),
               area.height() - 3 * line - 10);
    // The ranges are the outer ticks rather than the data's, so map puts them on the plot's edges.
    // Since count is at least 1, map never divides by zero.
    frame.xMin = xt.first;
    frame.xMax = xt.first + xt.count * xt.step;
    frame.yMin = yt.first;
    frame.yMax = yt.first + yt.count * yt.step;
    return frame;
}

namespace {

void paintGridAndTicks(QPainter& painter, const ChartFrame& frame, const ChartTicks& xt,
                       const ChartTicks& yt)
{
    const QFontMetricsF metrics(painter.font());
    const QRectF& plot = frame.plot;
    // A pen of width 0 is cosmetic: one device pixel at any scale.
    painter.setPen(QPen(QColor(225, 225, 225), 0));
    for (int i = 0; i <= xt.count; ++i) {
        const double x = frame.map(xt.first + i * xt.step, 0).x();
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
    for (int i = 0; i <= yt.count; ++i) {
        const double y = frame.map(0, yt.first + i * yt.step).y();
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    painter.setPen(Qt::black);
    for (int i = 0; i <= xt.count; ++i) {
        const QString text = tickText(xt.first + i * xt.step, xt.decimals);
        const double x = frame.map(xt.first + i * xt.step, 0).x();
        const double w = metrics.horizontalAdvance(text);
        // Each x label is centred on its tick, 3 below the plot; each y label is right-aligned 4
        // left of the plot, roughly centred on its line.
        painter.drawText(QPointF(x - w / 2, plot.bottom() + 3 + metrics.ascent()), text);
    }
    for (int i = 0; i <= yt.count; ++i) {
        const QString text = tickText(yt.first + i * yt.step, yt.decimals);
        const double y = frame.map(0, yt.first + i * yt.step).y();
        const double w = metrics.horizontalAdvance(text);
        painter.drawText(QPointF(plot.left() - 4 - w, y + metrics.ascent() / 2 - 1), text);
    }
}

// The marks, then the emphasised lines, then the data on top, clipped to the plot.
void paintMarksAndSeries(QPainter& painter, const ChartFrame& frame, const SmallChart& chart)
{
    const QRectF& plot = frame.plot;
    // The clip is widened by one so that lines on the plot's edge show whole. It is switched off
    // at the end so that the border and legend can draw outside it.
    painter.setClipRect(plot.adjusted(-1, -1, 1, 1));
    painter.setPen(QPen(QColor(150, 150, 150), 0, Qt::DotLine));
    for (double m : chart.xMarks) {
        const double x = frame.map(m, 0).x();
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
    painter.setPen(QPen(QColor(90, 90, 90), 1, Qt::DashLine));
    if (std::isfinite(chart.xLine)) {
        const double x = frame.map(chart.xLine, 0).x();
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
    if (std::isfinite(chart.yLine)) {
        const double y = frame.map(0, chart.yLine).y();
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    for (const ChartSeries& s : chart.series) {
        QPainterPath path;
        bool started = false;
        for (const QPointF& p : s.points) {
            // A non-finite point breaks the line, and the next finite point starts a new subpath,
            // so gaps in the data show as gaps.
            if (!std::isfinite(p.x()) || !std::isfinite(p.y())) {
                started = false;
                continue;
            }
            const QPointF q = frame.map(p.x(), p.y());
            if (started)
                path.lineTo(q);
            else
                path.moveTo(q);
            started = true;
        }
        painter.setPen(QPen(s.colour, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    painter.setClipping(false);
}

// Below the x labels: the x title on the left, the legend to its right.
void paintTitleAndLegend(QPainter& painter, const ChartFrame& frame, const SmallChart& chart)
{
    const QFontMetricsF metrics(painter.font());
    const QRectF& plot = frame.plot;
    // The baseline sits one line below the x tick labels' row.
    const double baseline = plot.bottom() + 6 + metrics.height() + metrics.ascent();
    painter.drawText(QPointF(plot.left(), baseline), chart.xTitle);
    double x = plot.left() + metrics.horizontalAdvance(chart.xTitle) + 16;
    const auto legendEntry = [&](const QPen& pen, const QString& name) {
        const double y = baseline - metrics.ascent() / 2 + 1;
        painter.setPen(pen);
        painter.drawLine(QPointF(x, y), QPointF(x + 16, y));
        painter.setPen(Qt::black);
        painter.drawText(QPointF(x + 20, baseline), name);
        // Each entry is a 16-wide sample of its pen, its name 4 after that, and 14 of space before
        // the next entry.
        x += 20 + metrics.horizontalAdvance(name) + 14;
    };
    for (const ChartSeries& s : chart.series)
        if (!s.name.isEmpty())
            legendEntry(QPen(s.colour, 1.5), s.name);
    if (!chart.xMarks.empty() && !chart.xMarksName.isEmpty())
        legendEntry(QPen(QColor(150, 150, 150), 0, Qt::DotLine), chart.xMarksName);
}

} // namespace

void PaintSmallChart(QPainter& painter, const QRectF& area, const SmallChart& chart)
{
    // Ticks are chosen again here from the same chart as in SmallChartFrame, so the grid and
    // labels land on the frame's range.
    ChartTicks xt;
    ChartTicks yt;
    chooseRanges(chart, &xt, &yt);
    const ChartFrame frame = SmallChartFrame(painter, area, chart);
    // A plot under 10 in either direction draws nothing at all, titles included.
    if (frame.plot.width() < 10 || frame.plot.height() < 10)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setFont(chartFont());
    paintGridAndTicks(painter, frame, xt, yt);
    const QFontMetricsF metrics(painter.font());
    painter.drawText(QPointF(area.left(), area.top() + metrics.ascent()), chart.yTitle);
    paintMarksAndSeries(painter, frame, chart);
    painter.setPen(Qt::black);
    // The border is drawn after the series so that it lies on top of them.
    painter.drawRect(frame.plot);
    paintTitleAndLegend(painter, frame, chart);
    painter.restore();
}
