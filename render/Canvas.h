// The drawing interface that every outline, plot and printout draws through:
// an image (the on-screen preview and plot), a printer, or a PDF/SVG painter.
//
// Positions are whole device units (pixels or dots), x to the right, y down.
#pragma once

#include <QColor>
#include <QPoint>
#include <QSize>
#include <QString>

#include <vector>

class Canvas {
public:
    virtual ~Canvas() = default;

    // Lines: the pen position is kept between calls; lineTo draws from it to
    // (x, y) and leaves the pen there.
    virtual void setPenColor(const QColor& color) = 0;
    virtual void moveTo(int x, int y) = 0;
    virtual void lineTo(int x, int y) = 0;
    // Joins consecutive points by straight lines and leaves the pen on the
    // last; one point only moves the pen. The same lines as moveTo(first)
    // followed by lineTo(each other point), which is what it does unless a
    // device can draw the whole path at once.
    virtual void polyline(const std::vector<QPoint>& points);

    // Text: the font size is in points of the device's resolution; textOut
    // puts the text's top-left corner at (x, y).
    virtual void setFont(const QString& name, int pointSize) = 0;
    virtual QSize textExtent(const QString& text) = 0;
    virtual void textOut(int x, int y, const QString& text) = 0;
};
