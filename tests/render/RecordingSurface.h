// A print surface for tests: records every call with its arguments.
#pragma once

#include "PrintSurface.h"

#include <QMap>

#include <string>
#include <vector>

struct SurfaceCall {
    enum Kind {
        Title,
        Copies,
        Begin,
        NewPage,
        End,
        PenColor,
        MoveTo,
        LineTo,
        Font,
        TextOut,
        StretchDraw
    };
    Kind kind = Title;
    int a = 0, b = 0, c = 0, d = 0; // copies; x, y; font size; rect left, top, right, bottom
    QString text;                   // title, font name, text
    QColor color;
    QSize imageSize;

    // One readable line, e.g. "textOut 300 300 250,0", for failure messages.
    std::string toString() const;
};

// Dots per inch, sheet and page sizes are plain fields. A text measures
// charWidth dots per character across and lineHeight dots down, unless the
// extents table holds the text.
class RecordingSurface : public PrintSurface {
public:
    int dpiAcross = 600;
    int dpiDown = 600;
    QSize sheetDots{4960, 7016};
    QSize pageDots{4760, 6816};
    int charWidth = 20;
    int lineHeight = 80;
    QMap<QString, QSize> extents;
    bool refuseBegin = false;

    std::vector<SurfaceCall> calls;

    void setTitle(const QString& title) override;
    void setCopies(int copies) override;
    bool beginDoc() override;
    void newPage() override;
    void endDoc() override;
    int dpiX() const override { return dpiAcross; }
    int dpiY() const override { return dpiDown; }
    QSize sheetSizeDots() const override { return sheetDots; }
    int pageWidth() const override { return pageDots.width(); }
    int pageHeight() const override { return pageDots.height(); }
    void setPenColor(const QColor& color) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    void setFont(const QString& name, int pointSize) override;
    QSize textExtent(const QString& text) override;
    void textOut(int x, int y, const QString& text) override;
    void stretchDraw(const QRect& target, const QImage& image) override;

    // The calls of one kind, in order.
    std::vector<SurfaceCall> only(SurfaceCall::Kind kind) const;
    int count(SurfaceCall::Kind kind) const;
    // The pages of the document: the calls between Begin, NewPage and End.
    std::vector<std::vector<SurfaceCall>> pages() const;
    // The whole record, one call per line.
    std::string dump() const;
};
