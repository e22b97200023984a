#include "QtPrintSurface.h"

#include <QFontMetrics>
#include <QPageLayout>
#include <QPen>
#include <QPrinter>

void UseProgramResolution(QPrinter& printer)
{
    printer.setResolution(kPrinterDpi);
}

QtPrintSurface::QtPrintSurface(QPrinter& printer) : printer_(printer) {}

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
    printer_.setFullPage(false);
    if (!painter_.begin(&printer_))
        return false;
    // One dot wide, like the default pen of a printer canvas.
    painter_.setPen(QPen(penColor_, 1));
    pen_ = QPoint();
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
    penColor_ = color;
    if (painter_.isActive())
        painter_.setPen(QPen(penColor_, 1));
}

void QtPrintSurface::moveTo(int x, int y)
{
    pen_ = QPoint(x, y);
}

void QtPrintSurface::lineTo(int x, int y)
{
    const QPoint to(x, y);
    if (painter_.isActive())
        painter_.drawLine(pen_, to);
    pen_ = to;
}

void QtPrintSurface::setFont(const QString& name, int pointSize)
{
    font_ = QFont(name);
    font_.setPointSize(pointSize);
    if (painter_.isActive())
        painter_.setFont(font_);
}

QSize QtPrintSurface::textExtent(const QString& text)
{
    const QFontMetrics metrics(font_, &printer_);
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

void QtPrintSurface::textOut(int x, int y, const QString& text)
{
    if (!painter_.isActive())
        return;
    const QFontMetrics metrics(font_, &printer_);
    painter_.setPen(QPen(Qt::black, 1));
    painter_.drawText(QPoint(x, y + metrics.ascent()), text);
    painter_.setPen(QPen(penColor_, 1));
}

void QtPrintSurface::stretchDraw(const QRect& target, const QImage& image)
{
    if (!painter_.isActive() || target.isEmpty() || image.isNull())
        return;
    painter_.drawImage(target, image);
}
