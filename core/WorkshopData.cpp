/*
 * Computes the workshop build figures for a trough from a focal height, half width, sheet and rib
 * sizes and beam positions. CheckWorkshopInput vets the input first. ComputeWorkshopData then
 * derives the whole-trough figures in long double from a Parabola of the focal height, builds the
 * beams, and refuses any result that is not finite. Beams are either stored in WorkshopData or
 * only checked and remade on request; WorkshopBeamAt and WorkshopBeamCount read beamsKept to serve
 * both cases alike. The text functions format the stored numbers in the display unit for the
 * figure rows, the beam table and the sentence about the sheet's edge.
 */
#include "WorkshopData.h"

#include "NumText.h"
#include "Parabola.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace {

constexpr long double kPi = std::numbers::pi_v<long double>;

// Every scalar input and every beam position must be finite; a single bad beam position fails the
// whole input.
bool allFinite(const WorkshopInput& in)
{
    if (!std::isfinite(in.focalHeight) || !std::isfinite(in.halfWidth) ||
        !std::isfinite(in.sheetWidth) || !std::isfinite(in.sheetThickness) ||
        !std::isfinite(in.ribDepth) || !std::isfinite(in.opticalErrorMrad))
        return false;
    for (double x : in.beamX)
        if (!std::isfinite(x))
            return false;
    return true;
}

bool isFinite(const WorkshopBeam& b)
{
    const double values[] = {b.x,         b.y,     b.markFromCentre, b.markFromEdge,
                             b.ribHeight, b.tickX, b.tickHeight};
    return std::all_of(std::begin(values), std::end(values),
                       [](double v) { return std::isfinite(v); });
}

// The whole-trough figures are always checked. Stored beams are checked here; unkept ones were
// checked by makeBeams and are rebuilt from the same input by WorkshopBeamAt.
bool isFinite(const WorkshopData& d)
{
    const double values[] = {d.aperture,     d.troughDepth, d.focusAboveRim,  d.rimAngleDeg,
                             d.rimDistance,  d.arcLength,   d.sheetEdgeX,     d.curvePastEdge,
                             d.ribEndX,      d.ribPastEdge, d.acceptanceMrad, d.receiverDiameter,
                             d.concentration};
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    if (!d.beamsKept)
        return true; // checked as they were made
    return std::all_of(d.beams.begin(), d.beams.end(),
                       [](const WorkshopBeam& b) { return isFinite(b); });
}

// The beam at bx of the input.
WorkshopBeam makeBeam(const WorkshopInput& in, double bx)
{
    // All arithmetic runs in long double and is narrowed to double only when stored. The rib and
    // tick heights add the rib depth below the vertex to the heights of points offset by the sheet
    // thickness.
    const Parabola parabola(in.focalHeight);
    const long double h = in.halfWidth;
    const long double W = in.sheetWidth;
    const long double t = in.sheetThickness;
    const long double base = in.ribDepth;
    const long double x = bx;
    // The edge beam is the sheet's edge, wherever the walk's last sample put it.
    const long double s = x >= h ? W / 2.0L : std::min(parabola.arcLength(x), W / 2.0L);
    const ParabolaPoint tick = parabola.offsetPoint(x, t);
    WorkshopBeam b;
    b.x = bx;
    b.y = static_cast<double>(parabola.height(x));
    b.markFromCentre = static_cast<double>(s);
    // s never exceeds W/2, so the mark from the edge is never negative. For example, W 1.2 m and
    // an arc length of 0.45 m give 0.6 − 0.45 = 0.15 m.
    b.markFromEdge = static_cast<double>(W / 2.0L - s);
    b.ribHeight = static_cast<double>(parabola.offsetPointAbove(x, t).y + base);
    b.tickX = static_cast<double>(tick.x);
    b.tickHeight = static_cast<double>(tick.y + base);
    return b;
}

// Every beam of the input, kept in d or only checked; false when one is not finite.
bool makeBeams(const WorkshopInput& in, WorkshopBeams beams, WorkshopData& d)
{
    // beamsKept is set here, before ComputeWorkshopData calls isFinite(d), which reads it to
    // decide whether to walk d.beams.
    d.beamsKept = beams == WorkshopBeams::Kept;
    // For unkept beams, each beam is built and thrown away, all_of stops at the first non-finite
    // one, and d.beams stays empty.
    if (!d.beamsKept)
        return std::all_of(in.beamX.begin(), in.beamX.end(),
                           [&in](double x) { return isFinite(makeBeam(in, x)); });
    d.beams.reserve(in.beamX.size());
    for (double x : in.beamX)
        d.beams.push_back(makeBeam(in, x));
    return true;
}

WorkshopTextRow lengthRow(const char* key, const char* label, long double metres, Unit unit)
{
    // Keys are read as Latin-1; labels and units are read as UTF-8, so a unit such as the degree
    // sign in plainRow comes through.
    return {QString::fromLatin1(key), QString::fromUtf8(label), WorkshopLengthText(metres, unit),
            UnitName(unit)};
}

WorkshopTextRow plainRow(const char* key, const char* label, long double value, int decimals,
                         const char* unit)
{
    return {QString::fromLatin1(key), QString::fromUtf8(label),
            FormatFixedNoMinusZero(value, decimals), QString::fromUtf8(unit)};
}

} // namespace

QString CheckWorkshopInput(const WorkshopInput& in)
{
    // Finiteness is tested first because a NaN fails every comparison below, so it would otherwise
    // pass all the range checks.
    if (!allFinite(in))
        return QStringLiteral("The build data need finite numbers for every input.");
    if (in.focalHeight <= 0)
        return QStringLiteral("The build data need a focal height above zero.");
    if (in.halfWidth <= 0)
        return QStringLiteral("The build data need a curve: the half width must be above zero.");
    if (in.sheetWidth <= 0)
        return QStringLiteral("The build data need a sheet width above zero.");
    if (in.sheetThickness < 0)
        return QStringLiteral("The sheet thickness cannot be negative.");
    if (in.sheetThickness > kMaxSheetThickness)
        return QStringLiteral("The sheet thickness is too large: it must stay within %1 mm.")
            .arg(FormatFixed(1000.0L * kMaxSheetThickness, 0));
    if (in.ribDepth > kMaxRibDepth)
        return QStringLiteral("The rib depth is too large: it must stay within %1 m.")
            .arg(FormatFixed(kMaxRibDepth, 0));
    // The thickness is already known to be at least 0, so this also refuses a zero or negative rib
    // depth.
    if (in.ribDepth <= in.sheetThickness)
        return QStringLiteral(
            "The rib depth below the vertex must be larger than the sheet thickness.");
    if (in.opticalErrorMrad < 0)
        return QStringLiteral("The optical error cannot be negative.");
    // Beyond a right angle the receiver formula no longer describes a cone of rays.
    if (in.opticalErrorMrad + kSunHalfAngleMrad >= 500.0L * kPi)
        return QStringLiteral("The optical error is too large: it must stay below %1 mrad.")
            .arg(FormatFixed(500.0L * kPi - kSunHalfAngleMrad, 0));
    // Both ends are allowed: 0 is the vertex, and the half width is the edge beam, whose mark
    // makeBeam pins to the sheet's edge.
    for (double x : in.beamX)
        if (x < 0 || x > in.halfWidth)
            return QStringLiteral(
                "A beam lies off the curve: beam positions run from 0 to the half width.");
    return QString();
}

bool ComputeWorkshopData(const WorkshopInput& in, WorkshopData* out, QString* error,
                         WorkshopBeams beams)
{
    // On any failure *out keeps its old contents, and error, when given, receives one sentence.
    const QString problem = CheckWorkshopInput(in);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }

    const long double f = in.focalHeight;
    const long double h = in.halfWidth;
    const long double W = in.sheetWidth;
    const long double t = in.sheetThickness;

    WorkshopData d;
    d.input = in;
    d.aperture = static_cast<double>(2.0L * h);
    const Parabola parabola(f);
    const long double depth = parabola.height(h);
    d.troughDepth = static_cast<double>(depth);
    d.focusAboveRim = static_cast<double>(f - depth);
    // atan2 keeps the angle right when the rim rises past the focus. A depth equal to f gives 90°,
    // and a deeper trough gives more than 90°.
    d.rimAngleDeg = static_cast<double>(std::atan2(h, f - depth) * 180.0L / kPi);
    // The focal height plus the depth is taken as the distance from the focus to the rim.
    const long double r = f + depth;
    d.rimDistance = static_cast<double>(r);
    d.arcLength = static_cast<double>(2.0L * parabola.arcLength(h));
    // This is the x at which an arc of half the sheet's width ends. curvePastEdge is positive when
    // the curve runs on beyond it and negative when the sheet is longer than the curve.
    const long double edgeX = parabola.xAtArcLength(W / 2.0L);
    d.sheetEdgeX = static_cast<double>(edgeX);
    d.curvePastEdge = static_cast<double>(h - edgeX);
    const long double ribEnd = parabola.offsetPoint(h, t).x;
    d.ribEndX = static_cast<double>(ribEnd);
    // Measured like the curve's overrun: the rib's end against the offset point at the sheet's
    // edge.
    d.ribPastEdge = static_cast<double>(ribEnd - parabola.offsetPoint(edgeX, t).x);
    const long double acceptance =
        static_cast<long double>(kSunHalfAngleMrad) + in.opticalErrorMrad;
    d.acceptanceMrad = static_cast<double>(acceptance);
    // The acceptance is in mrad, hence the division by 1000 for radians. For example, r 0.6 m and
    // 10 mrad give 2·0.6·sin(0.01) ≈ 0.012 m.
    const long double diameter = 2.0L * r * std::sin(acceptance / 1000.0L);
    d.receiverDiameter = static_cast<double>(diameter);
    // This is the aperture over the tube's circumference: a 1 m aperture and a 0.012 m tube give
    // 1/(π·0.012) ≈ 26.5.
    d.concentration = static_cast<double>(2.0L * h / (kPi * diameter));

    // makeBeams must run before isFinite(d), since it sets the beamsKept flag that isFinite reads.
    if (!makeBeams(in, beams, d) || !isFinite(d)) {
        if (error)
            *error = QStringLiteral(
                "The build data cannot be computed for this design: a number would be too large.");
        return false;
    }
    *out = std::move(d);
    return true;
}

WorkshopBeam WorkshopBeamAt(const WorkshopData& d, size_t i)
{
    // Unkept beams are rebuilt from the stored input. Either way there is no bounds check, so i
    // must be below WorkshopBeamCount(d).
    return d.beamsKept ? d.beams[i] : makeBeam(d.input, d.input.beamX[i]);
}

size_t WorkshopBeamCount(const WorkshopData& d)
{
    return d.beamsKept ? d.beams.size() : d.input.beamX.size();
}

WorkshopInput WorkshopInputOf(const DesignResult& result, double sheetThickness, double ribDepth,
                              double opticalErrorMrad, size_t mostBeams)
{
    WorkshopInput input;
    input.focalHeight = result.focalHeight;
    input.halfWidth = result.halfWidth;
    input.sheetWidth = result.sheetWidth;
    // mostBeams caps how many beams are taken, always from the front of beamRows. The sizes are
    // copied unchecked; CheckWorkshopInput judges them later.
    const size_t beams = std::min(result.beamRows.size(), mostBeams);
    input.beamX.reserve(beams);
    for (size_t i = 0; i < beams; ++i)
        input.beamX.push_back(result.beamRows[i].x);
    input.sheetThickness = sheetThickness;
    input.ribDepth = ribDepth;
    input.opticalErrorMrad = opticalErrorMrad;
    return input;
}

QString WorkshopLengthText(long double metres, Unit unit)
{
    // The value is converted from metres to the unit, then formatted with 2 decimals in
    // millimetres or 3 in metres.
    return FormatFixedNoMinusZero(FromMetres(metres, unit), LengthDecimals(unit));
}

std::vector<WorkshopTextRow> WorkshopNumberTexts(const WorkshopData& d, Unit unit)
{
    const WorkshopInput& in = d.input;
    // The angle, mrad and ratio rows go through plainRow with fixed decimals and no unit
    // conversion; every length follows the display unit.
    return {
        lengthRow("sheetThickness", "Sheet thickness", in.sheetThickness, unit),
        lengthRow("ribDepth", "Rib depth below the vertex", in.ribDepth, unit),
        plainRow("opticalError", "Optical error", in.opticalErrorMrad, 2, "mrad"),
        lengthRow("aperture", "Aperture", d.aperture, unit),
        lengthRow("halfWidth", "Half width (end of the curve)", in.halfWidth, unit),
        lengthRow("sheetEdgeX", "Sheet's edge lands at x", d.sheetEdgeX, unit),
        lengthRow("troughDepth", "Trough depth", d.troughDepth, unit),
        lengthRow("focusAboveRim", "Focal point above the rim", d.focusAboveRim, unit),
        plainRow("rimAngle", "Rim angle", d.rimAngleDeg, 2, "°"),
        lengthRow("rimDistance", "Focus to rim", d.rimDistance, unit),
        lengthRow("sheetWidth", "Sheet width", in.sheetWidth, unit),
        lengthRow("arcLength", "Arc length of the curve", d.arcLength, unit),
        plainRow("acceptance", "Acceptance half-angle", d.acceptanceMrad, 2, "mrad"),
        lengthRow("receiverDiameter", "Smallest receiver tube diameter", d.receiverDiameter, unit),
        plainRow("concentration", "Concentration ratio", d.concentration, 1, ""),
    };
}

QStringList WorkshopBeamHeaders(Unit unit)
{
    const QString u = QStringLiteral(" [%1]").arg(UnitName(unit));
    return {QStringLiteral("Beam"),
            QStringLiteral("x") + u,
            QStringLiteral("y") + u,
            QStringLiteral("Mark from centre") + u,
            QStringLiteral("Mark from edge") + u,
            QStringLiteral("Rib height at x") + u,
            QStringLiteral("Tick at x") + u,
            QStringLiteral("Rib height at tick") + u};
}

QString WorkshopBeamCellText(const WorkshopBeam& b, int number, int column, Unit unit)
{
    // Column 0 is the 1-based beam number. Columns 1 to 7 index lengths one lower, so column 3
    // gives markFromCentre; any other column gives an empty text.
    if (column == 0)
        return QString::number(number);
    const double lengths[] = {b.x,         b.y,     b.markFromCentre, b.markFromEdge,
                              b.ribHeight, b.tickX, b.tickHeight};
    if (column < 0 || column > int(std::size(lengths)))
        return QString();
    return WorkshopLengthText(lengths[column - 1], unit);
}

QStringList WorkshopBeamRowTexts(const WorkshopBeam& b, int number, Unit unit)
{
    constexpr int kColumns = 8; // the number and seven lengths
    QStringList texts;
    for (int column = 0; column < kColumns; ++column)
        texts << WorkshopBeamCellText(b, number, column, unit);
    return texts;
}

std::vector<QStringList> WorkshopBeamTexts(const WorkshopData& d, Unit unit)
{
    // Only stored beams are listed, so with unkept beams d.beams is empty and the result is empty
    // too.
    std::vector<QStringList> rows;
    rows.reserve(d.beams.size());
    int number = 0;
    for (const WorkshopBeam& b : d.beams)
        rows.push_back(WorkshopBeamRowTexts(b, ++number, unit));
    return rows;
}

QString WorkshopEdgeText(const WorkshopData& d, Unit unit)
{
    const QString unitText = UnitName(unit);
    const auto length = [&](long double metres) {
        return WorkshopLengthText(metres, unit) + QLatin1Char(' ') + unitText;
    };
    const QString zero = WorkshopLengthText(0, unit);
    const QString edge = length(d.sheetEdgeX);
    // The differences are compared as displayed texts, so one that rounds to the same text as zero
    // in this unit counts as ending at the edge. fabs keeps a tiny negative from printing as a
    // different zero.
    if (WorkshopLengthText(std::fabs(d.curvePastEdge), unit) == zero &&
        WorkshopLengthText(std::fabs(d.ribPastEdge), unit) == zero)
        return QStringLiteral("The curve and the rib end at the sheet's edge (x %1).").arg(edge);
    // The rib's end moves with the curve's, so both lie on the same side.
    const QString text =
        d.curvePastEdge >= 0
            ? QStringLiteral("Past the sheet's edge (x %1) the curve runs on %2 to x %3 and the "
                             "rib %4 to its end at x %5.")
            : QStringLiteral("Short of the sheet's edge (x %1) the curve stops %2 early at x %3 "
                             "and the rib %4 early with its end at x %5.");
    // Magnitudes are printed because the chosen sentence already says whether the curve is past or
    // short of the edge.
    return text.arg(edge, length(std::fabs(d.curvePastEdge)), length(d.input.halfWidth),
                    length(std::fabs(d.ribPastEdge)), length(d.ribEndX));
}
