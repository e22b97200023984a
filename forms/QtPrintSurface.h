// The print surface over a real printer (QPrinter + QPainter).
#pragma once

#include "PainterCanvas.h"
#include "PrintSurface.h"

#include <QPainter>

class QPrinter;

// The resolution the program asks of every printer, so that dot positions
// are fine enough for a full-scale template and do not depend on the driver.
inline constexpr int kPrinterDpi = 600;

// Requests kPrinterDpi of printer; call before any dialog configures it.
void UseProgramResolution(QPrinter& printer);

// Draws from the top-left corner of the printable area (full-page mode off).
// Fonts are sized in points of the printer's resolution. The printer must
// outlive the surface; an open document is ended by the destructor.
class QtPrintSurface : public PrintSurface {
public:
    explicit QtPrintSurface(QPrinter& printer);
    ~QtPrintSurface() override;
    QtPrintSurface(const QtPrintSurface&) = delete;
    QtPrintSurface& operator=(const QtPrintSurface&) = delete;

    void setTitle(const QString& title) override;
    void setCopies(int copies) override;
    bool beginDoc() override;
    void newPage() override;
    void endDoc() override;
    int dpiX() const override;
    int dpiY() const override;
    QSize sheetSizeDots() const override;
    int pageWidth() const override;
    int pageHeight() const override;
    void setPenColor(const QColor& color) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    void polyline(const std::vector<QPoint>& points) override;
    void setFont(const QString& name, int pointSize) override;
    QSize textExtent(const QString& text) override;
    void textOut(int x, int y, const QString& text) override;
    void stretchDraw(const QRect& target, const QImage& image) override;

private:
    QPrinter& printer_;
    QPainter painter_;
    PainterCanvas canvas_;
};
