// The build sheet: the design, the build numbers, the beam list and a drawing
// of the rib on A4 pages of a PDF (QPdfWriter).
#pragma once

#include "PaperPainter.h"
#include "RibOutline.h"
#include "SheetAnalysis.h"
#include "Unit.h"
#include "WorkshopData.h"

#include <QDate>
#include <QLineF>
#include <QPolygonF>
#include <QRectF>
#include <QString>

#include <vector>

struct BuildSheetContent {
    WorkshopData data;
    RibOutline rib;
    double beamSpacing = 0.0;      // metres, the design's spacing of the beams
    Unit unit = Unit::Millimetres; // the display unit
    QDate date;                    // printed as yyyy-MM-dd; an invalid date prints nothing
    QString title;                 // e.g. the design's name; empty: none
    // The bent sheet and the light on the tube (core/SheetAnalysis), held by
    // the caller while the sheet is written (a million beams' profile is not
    // copied); none: their sections are left out.
    const SheetAnalysis* sheet = nullptr;
    const OpticsAnalysis* optics = nullptr;
};

// The rib's drawing on the build sheet, laid out in millimetres from the
// page's top left corner: the outline, the marks (beam ticks, axis, focal
// cross), the dimension lines, and the labels, each placed where its box
// (with a little room) meets no line and no other label.
struct RibSketchLabel {
    QString text;
    QPointF at; // the baseline's anchor
    Qt::Alignment align = Qt::AlignLeft;
    QRectF box; // what the text covers, PaperPainter::textBoxMm
};
struct RibSketch {
    QPolygonF outline;
    std::vector<QLineF> marks;
    std::vector<QLineF> dimensions;
    std::vector<RibSketchLabel> labels;
    double bottomMm = 0; // below the drawing and its labels
};

// Lays out the rib of content below topMm; paper measures the texts.
RibSketch LayoutRibSketch(const BuildSheetContent& content, PaperPainter& paper, double topMm);

// Paints a laid-out rib: its lines, its labels or both.
void PaintRibSketch(PaperPainter& paper, const RibSketch& sketch, bool lines = true,
                    bool labels = true);

// Writes the build sheet: page 1 holds the design (sheet width, beam spacing,
// focal height, unit), every build number and the rib with its dimensions;
// then the bent sheet's numbers with a plot of its distance from the
// parabola across the sheet (beams marked), and the light on the tube with a
// plot of the intercept against the tube diameter, when given; the beam
// list follows, on further pages when it does not fit: whole up to 150
// beams, else the first and last 50 with a line naming the beam marks
// export (core/TableCsv, WriteBeamMarksCsv) for the rest. Texts use the
// decimal comma. The file is replaced in one step (WriteFileAtomically).
// Returns false, with a message naming the file and the reason in *error
// when given; the file is then as it was.
bool WriteBuildSheetPdf(const BuildSheetContent& content, const QString& path,
                        QString* error = nullptr);
