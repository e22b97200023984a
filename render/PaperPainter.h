// Drawing on paper in millimetres. The template's sheets and overview, its
// preview in the print dialog (at the preview's scale), the build sheet and
// the calibration page all draw through this, so that a millimetre, a pen,
// the font and an aligned text mean the same on each.
#pragma once

#include <QColor>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

class PaperPainter {
public:
    // dotsPerMm device units to the millimetre; the place originMm lands on
    // the painter's origin. The painter must outlive this.
    PaperPainter(QPainter& painter, double dotsPerMm, QPointF originMm = QPointF())
        : painter_(painter), dpm_(dotsPerMm), origin_(originMm)
    {
    }

    QPainter& painter() const { return painter_; }

    // Millimetres to device units: a length, a place (from the origin), a
    // rectangle by its corner and size, and one between two corners each
    // placed on its own (its size is then the difference of the placed
    // corners, not the size placed, as the preview's pixels were measured).
    double dots(double mm) const { return mm * dpm_; }
    QPointF dots(QPointF mm) const { return (mm - origin_) * dpm_; }
    QRectF dots(const QRectF& mm) const
    {
        return QRectF(dots(mm.topLeft()), QSizeF(mm.width() * dpm_, mm.height() * dpm_));
    }
    QRectF dots(QPointF topLeftMm, QPointF bottomRightMm) const
    {
        return QRectF(dots(topLeftMm), dots(bottomRightMm));
    }
    double mm(double dots) const { return dots / dpm_; }

    // A pen widthMm wide: flat ends and mitred corners unless told
    // otherwise, so that a line ends and turns where it is drawn.
    QPen pen(const QColor& color, double widthMm, Qt::PenStyle style = Qt::SolidLine,
             Qt::PenCapStyle cap = Qt::FlatCap, Qt::PenJoinStyle join = Qt::MiterJoin) const
    {
        return QPen(color, dots(widthMm), style, cap, join);
    }
    // Draws outlines with that pen from now on, without a fill.
    void setPen(const QColor& color, double widthMm, Qt::PenStyle style = Qt::SolidLine,
                Qt::PenCapStyle cap = Qt::FlatCap, Qt::PenJoinStyle join = Qt::MiterJoin);

    void line(QPointF aMm, QPointF bMm);
    void rect(const QRectF& mm);
    void circle(QPointF centreMm, double radiusMm);

    // The paper font (PaperFontFamily) at points, bold or not.
    void setFont(double points, bool bold = false);
    // How long s is in the current font, measured for the painter's device.
    double textWidthMm(const QString& s) const;
    // The box text(atMm, s, align) covers: its advance and the font's ascent
    // and descent, widened to the glyphs' ink where that reaches further, mm.
    QRectF textBoxMm(QPointF atMm, const QString& s, Qt::Alignment align = Qt::AlignLeft) const;

    // Texts are drawn in this colour; an invalid colour, the default, draws
    // them with the pen as it is.
    void setTextColor(const QColor& color) { textColor_ = color; }

    // Text with its baseline through atMm: its start (AlignLeft), its end
    // (AlignRight) or its middle (AlignHCenter) at atMm.
    void text(QPointF atMm, const QString& s, Qt::Alignment align = Qt::AlignLeft);
    // The same, turned a quarter to read upwards.
    void upwardText(QPointF atMm, const QString& s, Qt::Alignment align = Qt::AlignLeft);
    // Text wrapped at words to the box's width from its top left corner;
    // returns the height it takes, mm.
    double paragraph(const QRectF& boxMm, const QString& s);

private:
    // How far an aligned text starts before its anchor, mm.
    double alignShiftMm(const QString& s, Qt::Alignment align) const;

    QPainter& painter_;
    double dpm_;
    QPointF origin_;
    QColor textColor_;
};
