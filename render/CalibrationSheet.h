// The printer calibration page: a ruler across and one down the paper, as
// long as the paper allows in whole centimetres, and how to use them. It is
// always drawn true: it measures the printer, so no correction applies.
#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>

class QPainter;

// Kept free on every side, so that a printer's unprintable edge cuts no tick.
inline constexpr double kCalibrationMarginMm = 10.0;

struct CalibrationLayout {
    QSizeF paperMm;
    double acrossMm = 0.0; // the ruler across the paper, whole centimetres
    double downMm = 0.0;   // the ruler down the paper
    QPointF acrossStartMm; // its first tick, on its line, from the top left corner
    QPointF downStartMm;
};

// The rulers on paper of that size (mm, as printed); lengths of 0 when the
// paper is too small for a ruler of 5 cm.
CalibrationLayout CalibrationLayoutFor(QSizeF paperMm);

// Paints the page of that paper on a painter whose origin is the paper's top
// left corner, dotsPerMm device units to the millimetre; paperName is named
// on the page.
void PaintCalibrationSheet(QPainter& painter, QSizeF paperMm, const QString& paperName,
                           double dotsPerMm);

// Writes the page as a one-page vector PDF of that paper, replaced in one
// step (WriteFileAtomically). False, with "Cannot write FILE: reason" in
// *error when given; the file is then as it was.
bool WriteCalibrationPdf(QSizeF paperMm, const QString& paperName, const QString& path,
                         QString* error = nullptr);
