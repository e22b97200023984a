/*
 * Implements PrintSurface on a QPrinter. Document settings go straight to the printer, drawing and
 * text go through a PainterCanvas that shares the surface's QPainter, and sizes come from the page
 * layout at the printer's resolution. beginDoc must succeed before drawing, and endDoc or the
 * destructor closes the painter.
 */
#include "QtPrintSurface.h"

#include <QPageLayout>
#include <QPrinter>

void UseProgramResolution(QPrinter& printer)
{
    printer.setResolution(kPrinterDpi);
}

// canvas_ is built from painter_, which is declared before it, so the painter already exists at
// that point.
QtPrintSurface::QtPrintSurface(QPrinter& printer) : printer_(printer), canvas_(painter_, printer) {}

QtPrintSurface::~QtPrintSurface()
{
    if (painter_.isActive())
        painter_.end();
}

void QtPrintSurface::setTitle(const QString& title)
{
    printer_.setDocName(title);
}

void QtPrintSurface::setCopies(int copies)
{
    printer_.setCopyCount(copies);
}

bool QtPrintSurface::beginDoc()
{
    // With full-page mode off, the origin is the printable area's top-left, the same area that
    // pageWidth and pageHeight measure.
    printer_.setFullPage(false);
    if (!painter_.begin(&printer_))
        return false;
    canvas_.beginPainting();
    return true;
}

void QtPrintSurface::newPage()
{
    printer_.newPage();
}

void QtPrintSurface::endDoc()
{
    if (painter_.isActive())
        painter_.end();
}

int QtPrintSurface::dpiX() const
{
    return printer_.resolution();
}

int QtPrintSurface::dpiY() const
{
    return printer_.resolution();
}

QSize QtPrintSurface::sheetSizeDots() const
{
    // This is the whole sheet, margins included, while pageWidth and pageHeight give only the
    // paint rectangle inside the margins.
    return printer_.pageLayout().fullRectPixels(printer_.resolution()).size();
}

int QtPrintSurface::pageWidth() const
{
    return printer_.pageLayout().paintRectPixels(printer_.resolution()).width();
}

int QtPrintSurface::pageHeight() const
{
    return printer_.pageLayout().paintRectPixels(printer_.resolution()).height();
}

void QtPrintSurface::setPenColor(const QColor& color)
{
    canvas_.setPenColor(color);
}

void QtPrintSurface::moveTo(int x, int y)
{
    canvas_.moveTo(x, y);
}

void QtPrintSurface::lineTo(int x, int y)
{
    canvas_.lineTo(x, y);
}

void QtPrintSurface::polyline(const std::vector<QPoint>& points)
{
    canvas_.polyline(points);
}

void QtPrintSurface::setFont(const QString& name, int pointSize)
{
    canvas_.setFont(name, pointSize);
}

QSize QtPrintSurface::textExtent(const QString& text)
{
    return canvas_.textExtent(text);
}

void QtPrintSurface::textOut(int x, int y, const QString& text)
{
    canvas_.textOut(x, y, text);
}

void QtPrintSurface::stretchDraw(const QRect& target, const QImage& image)
{
    // Without an active painter, with an empty target or with a null image nothing is drawn, so a
    // call before beginDoc does nothing.
    if (!painter_.isActive() || target.isEmpty() || image.isNull())
        return;
    painter_.drawImage(target, image);
}
