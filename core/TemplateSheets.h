// The full-scale template's geometry in fractional millimetres: the paper,
// the grid of sheets, where the curve lies on the assembled template and
// which sheets carry any of it.
//
// Template coordinates: millimetres from the top left corner of the
// assembled template, x to the right, y downwards. The curve opens upwards,
// its vertex at TemplatePlan::vertexMm.
#pragma once

#include "CurveTypes.h"
#include "PrinterCorrection.h"
#include "Unit.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

struct DesignResult;

enum class PaperKind { A4, A3, A2, Letter, Legal, Tabloid };
// Every paper, in the order the choices list them.
inline constexpr PaperKind kPaperKinds[] = {PaperKind::A4,    PaperKind::A3,
                                            PaperKind::A2,    PaperKind::Letter,
                                            PaperKind::Legal, PaperKind::Tabloid};

// The portrait size of the paper, mm (Letter 215.9 x 279.4).
QSizeF PaperSizeMm(PaperKind paper);
// "A4", "Letter", ...
QString PaperName(PaperKind paper);
// The paper of that name, any case; nothing for an unknown name.
std::optional<PaperKind> PaperKindNamed(QStringView name);

inline constexpr double kDefaultTemplateMarginMm = 10.0;
inline constexpr double kDefaultTemplateOverlapMm = 5.0;
// Margins and overlaps from 0 up to these are accepted.
inline constexpr double kMaxTemplateMarginMm = 50.0;
inline constexpr double kMaxTemplateOverlapMm = 50.0;
// More printed sheets than this are refused; the one-piece PDF has no limit.
inline constexpr int kMaxTemplateSheets = 500;
// A roll: its width, and the longest panel cut from it, the longest page
// side PDF readers take (14,400 points).
inline constexpr double kMinRollWidthMm = 150.0;
inline constexpr double kMaxRollWidthMm = 5000.0;
inline constexpr double kMaxPanelMm = 14400.0 * 25.4 / 72.0;
// Free paper around the curve's box, so that its ends and its vertex lie
// inside printable windows and not on a trimmed edge.
inline constexpr double kTemplateBorderMm = 15.0;
// The label block of a sheet: sheet number, design line and scale bar.
inline constexpr double kLabelBlockWidthMm = 112.0;
inline constexpr double kLabelBlockHeightMm = 24.0;
// A corrected template's label block carries one more line: the correction.
inline constexpr double kCorrectionLineMm = 4.5;
inline constexpr double kScaleBarMm = 100.0;
// Half the length of an alignment cross's arm.
inline constexpr double kCrossArmMm = 5.0;
// A cross keeps this far from the axis of symmetry, so that it never reads
// as a piece of it.
inline constexpr double kCrossAxisClearanceMm = kCrossArmMm + 5.0;
// The marks' labels at their size on paper (7 points) are at most this
// wide: "vertex", "focal point", "axis of symmetry"; and reach this far
// above and below their baseline.
inline constexpr double kVertexLabelMm = 8.0;
inline constexpr double kFocalPointLabelMm = 13.0;
inline constexpr double kAxisLabelMm = 21.0;
inline constexpr double kMarkLabelAscentMm = 2.6;
inline constexpr double kMarkLabelDescentMm = 0.8;

// Where the curve goes on the grid of sheets when the user has not placed it.
enum class TemplateLayout {
    // Fewest sheets: the offset on the grid (and, with chooseOrientation, the
    // orientation) that prints the fewest sheets, on a grid of one more
    // column and/or row than the curve's box needs where that saves more
    // (one more lets the curve take every offset against the cells); the
    // vertex keeps its mark and label on a printed sheet, the focal point and
    // the axis theirs wherever the centred layout prints them; the centred
    // layout wherever that saves none against it. Where it prints fewer
    // still, the two halves on pieces of their own, joined at the axis.
    Fewest,
    // The curve in the middle of the grid.
    Centred,
};

// The half of the curve a plan carries: both, or, on a piece of a template
// split at the axis, the one left or right of it.
enum class CurveHalf { Both, Left, Right };

struct TemplateRequest {
    PaperKind paper = PaperKind::A4;
    bool landscape = false;
    // The orientation is left to the plan: the fewest-sheets layout turns
    // the paper where that prints fewer sheets, the centred one (and the
    // count the fewest sheets are set against) is portrait; landscape is
    // then not read. Not for a roll, a printer's own paper or a vertex
    // placed by hand.
    bool chooseOrientation = false;
    TemplateLayout layout = TemplateLayout::Fewest;
    double marginMm = kDefaultTemplateMarginMm;
    double overlapMm = kDefaultTemplateOverlapMm;
    bool onePiece = false; // one page sized to the curve plus margins
    // Above 0: panels across a roll this wide (mm) in place of sheets, each
    // panel as long as needed up to kMaxPanelMm; paper and landscape are
    // then not read. One piece wins over it.
    double rollWidthMm = 0.0;
    // The right half of the curve, metres, vertex first, y upright (>= 0).
    std::vector<CurvePoint> curve;
    std::vector<float> beamX; // metres from the axis, >= 0
    double focalHeight = 0.0; // metres above the vertex
    QString designLine;       // e.g. "Focal height 300,00 mm, aperture 918,00 mm"
    // A printer's own paper that is none of the kinds above: its size as it
    // lies (orientation applied) and its name; paper and landscape are then
    // not read.
    std::optional<QSizeF> customPaperMm;
    QString customPaperName;
    // Where the vertex goes on the assembled template (template mm), as the
    // user placed it; it is kept so far inside that the curve's box with its
    // border stays on the grid. Nothing: the curve is centred. Not read for
    // one piece.
    std::optional<QPointF> vertexMm;
    // With a vertex placed by hand: the grid holds this many columns and rows
    // (0 or 1) more than the curve's box needs, so that a fewest-sheets
    // layout's grid stays as it was when its curve is moved.
    int extraColumns = 0, extraRows = 0;
    // The printer's stretch to undo: the paper is drawn on scaled by its
    // factors. Lengths in the template stay true; margins stay as given on
    // paper, and tiles still fit the real paper.
    PrinterCorrection correction;
};

// The choices of a template export: paper, orientation, margin, overlap and
// whether it comes in one piece.
struct TemplateOptions {
    PaperKind paper = PaperKind::A4;
    bool landscape = false;
    double marginMm = kDefaultTemplateMarginMm;
    double overlapMm = kDefaultTemplateOverlapMm;
    bool onePiece = false;
    double rollWidthMm = 0.0; // above 0: a roll this wide
    // No orientation chosen: left to the layout (TemplateRequest::chooseOrientation).
    bool chooseOrientation = true;
    TemplateLayout layout = TemplateLayout::Fewest;
};

void ApplyTemplateOptions(TemplateRequest& request, const TemplateOptions& options);

// The request for a calculated design (status Done): the curve up to the
// half width, ending exactly at it, the beams and the design line in the
// display unit. Paper and options keep their defaults.
TemplateRequest TemplateRequestOf(const DesignResult& result, Unit unit);

struct TemplateSheet {
    int row = 0;    // from 0, top to bottom
    int column = 0; // from 0, left to right
    bool printed = false;
    // Not printed, though the curve crosses its window: all of that lies in
    // the strip a right or lower neighbour covers, and that neighbour prints it.
    bool covered = false;
    int number = 0;        // 1.. among printed sheets, row by row; 0 when not printed
    QRectF windowMm;       // the printable window on the template
    QPointF paperOriginMm; // the paper's top left corner on the template
    QPointF labelMm;       // the label block's top left corner on the template
    // Edges to trim off: the paper beyond them lies under the neighbour or,
    // without overlap, is cut away.
    bool cutLeft = false, cutTop = false, cutRight = false, cutBottom = false;
    // Where the cut edge of the next sheet comes to lie on this one (overlap > 0).
    bool underRight = false, underBottom = false;
};

// A cross that two neighbouring sheets both carry at the same template place.
struct AlignmentCross {
    QPointF atMm;
    int first = 0;              // index into sheets (left or upper sheet)
    int second = 0;             // the right or lower neighbour
    bool acrossColumns = false; // the sheets share a vertical edge (left and right)
};

struct TemplatePlan {
    bool ready = false;
    // A piece of a split template: the half it carries. Its sheets end at the
    // axis, along which the piece is cut and butted against the other piece;
    // nothing of it is drawn beyond the axis.
    CurveHalf half = CurveHalf::Both;
    // A split template: the left and the right half each on a piece of
    // sheets of its own, in that order, each a plan with its own grid, vertex
    // and sheets, numbered on through both. This plan then holds no sheets;
    // its counts are the whole template's, and its templateMm and vertexMm
    // those of the two pieces cut at the axis and joined there, on which a
    // piece's place is its own plus its pieceOffsetMm.
    std::vector<TemplatePlan> pieces;
    QPointF pieceOffsetMm;
    // A piece: the printed sheets of the whole template, for "sheet n of N".
    int sheetsInTemplate = 0;
    // The fewest sheets are those of the split (for a centred plan: would be).
    bool fewestSplit = false;
    bool split() const { return !pieces.empty(); }
    QString refusal; // why not, when not ready
    QString paperName;
    bool landscape = false;
    bool onePiece = false;
    QSizeF paperMm;    // as printed, orientation applied; the one piece's page as corrected
    bool roll = false; // panels across a roll of paperMm's width or height
    double rollWidthMm = 0.0;
    QSizeF overviewPaperMm; // the overview's page: the paper, or a piece of the roll
    double marginMm = 0.0;
    double overlapMm = 0.0;
    int rows = 0;
    int columns = 0;
    // Columns and rows beyond those the curve's box needs (0 or 1: the
    // fewest-sheets layout's wider grid).
    int extraColumns = 0, extraRows = 0;
    int printedCount = 0;
    QSizeF templateMm;                 // the assembled grid
    QSizeF stepMm;                     // from one sheet's window to the next, across and down
    std::vector<TemplateSheet> sheets; // every cell, row by row
    std::vector<AlignmentCross> crosses;

    QPointF vertexMm;
    // How the vertex was placed: Fewest only where that saves sheets against
    // the centred layout; placedByHand where the request gave the vertex.
    TemplateLayout layout = TemplateLayout::Centred;
    bool placedByHand = false;
    // Sheets the centred and the fewest-sheets layouts print (the same
    // orientation rule); 0 for one piece and a vertex placed by hand.
    int centredCount = 0;
    int fewestCount = 0;
    // Sheets the fewest-sheets placement of the whole curve prints, which a
    // split must beat (0 where none was searched).
    int wholeFewestCount = 0;
    double halfWidthMm = 0.0;
    double curveHeightMm = 0.0;
    double focalHeightMm = 0.0;
    // Right half of the curve, mm from the vertex, y upright; mirror for the left.
    std::vector<QPointF> curveMm;
    std::vector<QPointF> beamsMm; // on the curve, mm from the vertex, y upright
    QString designLine;
    // Template lengths are drawn on paper times its factors.
    PrinterCorrection correction;
    double labelHeightMm = kLabelBlockHeightMm;

    // Where a template place (mm) lands on the sheet's paper (mm from its top
    // left corner), the correction applied.
    QPointF onPaper(const TemplateSheet& sheet, QPointF templateMm) const
    {
        const QPointF d = templateMm - sheet.paperOriginMm;
        return QPointF(d.x() * correction.xFactor(), d.y() * correction.yFactor());
    }
    // Template place of a point given in mm from the vertex, y upright.
    QPointF onTemplate(QPointF fromVertex) const
    {
        return QPointF(vertexMm.x() + fromVertex.x(), vertexMm.y() - fromVertex.y());
    }
    // Whether a box (template mm) lies whole inside the window of a printed
    // sheet (on a piece, on its side of the axis), so that a text in it is
    // printed uncut on that sheet.
    bool wholeOnAPrintedSheet(const QRectF& boxMm) const;
    // The printed sheets in order, as indices into sheets.
    std::vector<int> printedSheets() const;
};

// "1 sheet", "6 sheets": every text that counts sheets says it so.
QString SheetCountText(int count);
// What prints, for headings and summaries: "6 sheets of A4 portrait",
// "2 panels of 4210 mm on a roll 914 mm wide".
QString PrintedSheetsText(const TemplatePlan& plan);

// What the layout saves: "Fewest sheets: 12 instead of 16 centred." for a
// fewest-sheets plan that saves some, "Fewest sheets would print 12." for a
// centred one that could (a roll's: "Fewest panels: ..."), either followed
// by ", in two halves joined at the axis" where the split does it; empty
// otherwise.
QString LayoutSavingText(const TemplatePlan& plan);
// Where the axis's name starts (the lower end of its upward baseline): 45 mm
// below the top of the axis line; in a fewest-sheets layout, where that is
// not whole on a printed sheet, the first place up the axis from just above
// the vertex that is.
QPointF AxisLabelPlace(const TemplatePlan& plan);
// "fewest", "centred" and back (any case); nothing for another name.
QString TemplateLayoutName(TemplateLayout layout);
std::optional<TemplateLayout> TemplateLayoutNamed(QStringView name);

// One line for a plan: "6 sheets of A4 portrait, 2 rows of 4 (2 cells not
// printed), and an overview.",
// "one page of 1168 × 420 mm", or the refusal.
QString DescribeTemplate(const TemplatePlan& plan);

// The plan's grid: "1 row of 3", "2 rows of 4".
QString GridText(const TemplatePlan& plan);

// "left half", "right half"; empty for both.
QString CurveHalfName(CurveHalf half);

// Pure: reads only its request. Places the curve by the request's layout
// (or where the request puts the vertex) and, with chooseOrientation, turns
// the paper where that prints fewer sheets; the fewest-sheets layout splits
// the curve at the axis onto two pieces of sheets where that prints fewer
// than any placement of the whole curve (not for a roll). Refuses, with a one-line reason, a curve
// without points or with a point that is not a number, a margin or overlap
// outside 0..50 mm or that leaves no room on the paper, a printer correction
// beyond +-5 %, and more than kMaxTemplateSheets printed sheets (naming how
// many would print). A sheet prints when some of the curve shows on it once
// the sheets are put together, each over its left and upper neighbours. With a correction, every
// template length (windows, steps, paper origins) is the paper's divided by the factors, so that
// drawn times the factors it fills the real paper within its margins.
TemplatePlan PlanTemplate(const TemplateRequest& request);

// The widest margin with which a sheet of the request's paper (its size,
// orientation, overlap and printer correction) still has room to print on;
// below 0 when no margin has. For sheets: one piece and roll panels take the
// paper from the template.
double LargestTemplateMarginMm(const TemplateRequest& request);
