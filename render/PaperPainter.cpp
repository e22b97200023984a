/*
 * Draws on a QPainter in millimetres, turning every place and length into device units through
 * dots() before the painter sees it. setPen and setFont set the painter's state that later shapes
 * and texts use. Alignment is a shift to the left by the text's measured width, worked out in
 * alignShiftMm and shared by text, upwardText and textBoxMm.
 */
#include "PaperPainter.h"

#include "FontFamilies.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

void PaperPainter::setPen(const QColor& color, double widthMm, Qt::PenStyle style,
                          Qt::PenCapStyle cap, Qt::PenJoinStyle join)
{
    painter_.setPen(pen(color, widthMm, style, cap, join));
    // Clearing the brush keeps an earlier brush on the painter from filling rect and circle.
    painter_.setBrush(Qt::NoBrush);
}

void PaperPainter::line(QPointF aMm, QPointF bMm)
{
    painter_.drawLine(dots(aMm), dots(bMm));
}

void PaperPainter::rect(const QRectF& mm)
{
    painter_.drawRect(dots(mm));
}

void PaperPainter::circle(QPointF centreMm, double radiusMm)
{
    // The radius takes the length form of dots, so the origin is not subtracted from it.
    painter_.drawEllipse(dots(centreMm), dots(radiusMm), dots(radiusMm));
}

void PaperPainter::setFont(double points, bool bold)
{
    QFont font(PaperFontFamily());
    font.setPointSizeF(points);
    font.setBold(bold);
    painter_.setFont(font);
}

double PaperPainter::textWidthMm(const QString& s) const
{
    return QFontMetricsF(painter_.font(), painter_.device()).horizontalAdvance(s) / dpm_;
}

QRectF PaperPainter::textBoxMm(QPointF atMm, const QString& s, Qt::Alignment align) const
{
    const QFontMetricsF metrics(painter_.font(), painter_.device());
    const double left = atMm.x() - alignShiftMm(s, align);
    const QRectF advance(left, atMm.y() - metrics.ascent() / dpm_,
                         metrics.horizontalAdvance(s) / dpm_,
                         (metrics.ascent() + metrics.descent()) / dpm_);
    // The ink rectangle is relative to the baseline start, its top negative above the baseline, so
    // adding it to atMm places it.
    const QRectF ink = metrics.boundingRect(s);
    return advance.united(QRectF(left + ink.left() / dpm_, atMm.y() + ink.top() / dpm_,
                                 ink.width() / dpm_, ink.height() / dpm_));
}

double PaperPainter::alignShiftMm(const QString& s, Qt::Alignment align) const
{
    if (align & Qt::AlignRight)
        return textWidthMm(s);
    if (align & Qt::AlignHCenter)
        return textWidthMm(s) / 2;
    return 0.0;
}

void PaperPainter::text(QPointF atMm, const QString& s, Qt::Alignment align)
{
    QPointF start = atMm;
    if (align & (Qt::AlignRight | Qt::AlignHCenter))
        start.rx() -= alignShiftMm(s, align);
    if (!textColor_.isValid()) {
        painter_.drawText(dots(start), s);
        return;
    }
    painter_.save();
    painter_.setPen(textColor_);
    painter_.drawText(dots(start), s);
    painter_.restore();
}

void PaperPainter::upwardText(QPointF atMm, const QString& s, Qt::Alignment align)
{
    // The shift is in device units here because the painter is moved to the anchor and turned, so
    // start runs along the turned baseline from atMm.
    QPointF start;
    if (align & (Qt::AlignRight | Qt::AlignHCenter))
        start.rx() -= dots(alignShiftMm(s, align));
    painter_.save();
    painter_.translate(dots(atMm));
    painter_.rotate(-90);
    if (textColor_.isValid())
        painter_.setPen(textColor_);
    painter_.drawText(start, s);
    painter_.restore();
}

double PaperPainter::paragraph(const QRectF& boxMm, const QString& s)
{
    const QRectF box = dots(boxMm);
    const int flags = Qt::TextWordWrap | Qt::AlignLeft;
    // Measured with the same box and flags as the drawing, so the returned height matches the
    // wrapped lines.
    const QRectF used = painter_.boundingRect(box, flags, s);
    painter_.drawText(box, flags, s);
    return mm(used.height());
}
