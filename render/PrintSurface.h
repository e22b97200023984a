// The drawing surface that every printout draws on: a printer, or a recorder in tests.
// It is a canvas with pages, a resolution and a sheet size.
//
// All positions and sizes are printer dots, measured from the top-left corner
// of the page's printable area, x to the right, y downwards.
#pragma once

#include "Canvas.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

class PrintSurface : public Canvas {
public:
    // Document settings; they take effect at the next beginDoc().
    virtual void setTitle(const QString& title) = 0;
    virtual void setCopies(int copies) = 0;

    // Starts the document on its first page; false when the printer refuses
    // (then nothing may be drawn and endDoc() need not be called).
    virtual bool beginDoc() = 0;
    virtual void newPage() = 0;
    virtual void endDoc() = 0;

    // Resolution in dots per inch, across and down.
    virtual int dpiX() const = 0;
    virtual int dpiY() const = 0;
    // The whole sheet in dots, margins included.
    virtual QSize sheetSizeDots() const = 0;
    // The printable area of a page in dots.
    virtual int pageWidth() const = 0;
    virtual int pageHeight() const = 0;

    // Scales image to fill target; an empty target draws nothing.
    virtual void stretchDraw(const QRect& target, const QImage& image) = 0;
};
