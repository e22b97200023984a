// A small line chart for results beside the numbers: the bent sheet's
// deviation across the sheet, the intercept against the tube diameter. Drawn
// with any QPainter (a widget, an image, a PDF page) into a given rectangle.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QtNumeric>

#include <vector>

class QPainter;

struct ChartSeries {
    QString name; // in the legend; empty: not listed
    QColor colour;
    std::vector<QPointF> points; // in the chart's units, x rising
};

struct SmallChart {
    QString xTitle; // e.g. "x [mm]"
    QString yTitle;
    std::vector<ChartSeries> series;
    // Thin vertical lines across the plot area, e.g. the beams, and their
    // name in the legend.
    std::vector<double> xMarks;
    QString xMarksName;
    // One emphasised vertical and one horizontal line (e.g. the chosen tube
    // and the target share); NaN: none.
    double xLine = qQNaN();
    double yLine = qQNaN();
    // The ranges; NaN takes the data's, widened to whole ticks.
    double xMin = qQNaN(), xMax = qQNaN(), yMin = qQNaN(), yMax = qQNaN();
};

// Ticks for a range: a 1, 2 or 5 times a power of ten step giving about
// `count` intervals, the first and last tick enclosing [low, high], and
// the decimals their labels need.
struct ChartTicks {
    double first = 0;
    double step = 1;
    int count = 0; // intervals from first
    int decimals = 0;
};
ChartTicks ChooseChartTicks(double low, double high, int count);

// Paints the chart into area: axes with labelled ticks (decimal comma), the
// marks, the lines, each series as a polyline clipped to the plot area, and
// a legend of the named series.
void PaintSmallChart(QPainter& painter, const QRectF& area, const SmallChart& chart);

// The plot area PaintSmallChart leaves inside area for the data, and the
// data's ranges it chose, so that a caller can find a value's position.
struct ChartFrame {
    QRectF plot;
    double xMin = 0, xMax = 1, yMin = 0, yMax = 1;
    QPointF map(double x, double y) const
    {
        return {plot.left() + (x - xMin) / (xMax - xMin) * plot.width(),
                plot.bottom() - (y - yMin) / (yMax - yMin) * plot.height()};
    }
};
ChartFrame SmallChartFrame(const QPainter& painter, const QRectF& area, const SmallChart& chart);
