#include "DesignCalc.h"

#include "CurveWalk.h"
#include "DesignValues.h"
#include "LargeArrays.h"
#include "NumText.h"
#include "Truncate.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>

// Why kMaxChunks is 1024: the curve is sampled every 0.001 m as a 32-bit x.
// Up to x = 1024 m 32-bit floats lie at most 0.00006 m apart, so a sample
// still lands within 0.00006 m of its millimetre and the walk and the table
// advance by millimetres. From 16384 m on the floats lie 0.002 m apart and
// consecutive samples would coincide. 1024 chunks reach x = 1023.999 m, an
// aperture of about 2048 m, and bound the work to about a million samples.
// Why kMaxBeams is 1000000: far beyond any real trough, the beam list and
// its table stay near twenty megabytes, and the count fits an int.

namespace {

DesignResult stopped(DesignResult::Status status, const QString& message)
{
    DesignResult result;
    result.status = status;
    result.message = message;
    return result;
}

DesignResult refused(const char* message)
{
    return stopped(DesignResult::Status::Refused, QString::fromUtf8(message));
}

const char* const kTooWide =
    "The reflector is too wide for this focal point height: the opened trough would be "
    "wider than 2048 m. Enter a narrower reflector width or a smaller focal point height.";
const char* const kFocalTooSmall =
    "The focal point height is too close to zero: the curve would rise too steeply to be "
    "drawn or tabulated. Enter a focal point height further from zero.";
const char* const kFocalTooLarge =
    "The focal point height is too large to draw: the plot cannot reach that high. Enter a "
    "smaller focal point height.";
const char* const kWidthOutOfRange =
    "The reflector width is too large in size to calculate with. Enter a smaller reflector "
    "width.";
const char* const kWidthNegative =
    "The reflector width must be above zero. Enter the width of the flat sheet.";
const char* const kFocalOutOfRange =
    "The focal point height is too large in size to calculate with. Enter a smaller focal "
    "point height.";
const char* const kSpacingOutOfRange =
    "The supporting beam spacing is too large in size to calculate with. Enter a smaller "
    "spacing.";
const char* const kTooManyBeams =
    "The supporting beam spacing is too small for this reflector: it would need more than "
    "1000000 beams. Enter a larger spacing.";

// A beam closer to the edge than this would stand beside the edge beam.
constexpr long double kEdgeClearance = 0.0005L; // metres

bool fitsInt(long double v)
{
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

bool isFinite(const TableRow& row)
{
    return std::isfinite(row.x) && std::isfinite(row.y) && std::isfinite(row.angle);
}

struct Rise {
    double dy; // metres up to the neighbour
    double dx; // metres to the neighbour
};

// y = (a*x)*x at x as EvaluateCurve gives it.
float curveY(float a, float x)
{
    const long double wide = x;
    return static_cast<float>((a * wide) * wide);
}

// The step from x to the neighbour at x + 0.001 m.
Rise riseAt(float a, float x)
{
    const float next = static_cast<float>(static_cast<long double>(x) + 0.001);
    return {static_cast<double>(static_cast<long double>(curveY(a, next)) - curveY(a, x)),
            static_cast<double>(static_cast<long double>(next) - x)};
}

// riseAt for one x after another, keeping the neighbour's y: the next x is
// most often that neighbour, whose y is then not formed twice.
class RiseWalk {
public:
    explicit RiseWalk(float a) : a_(a) {}

    Rise at(float x)
    {
        const bool known = haveNext_ && std::bit_cast<std::uint32_t>(x) == nextBits_;
        const float y = known ? nextY_ : curveY(a_, x);
        const float next = static_cast<float>(static_cast<long double>(x) + 0.001);
        haveNext_ = true;
        nextBits_ = std::bit_cast<std::uint32_t>(next);
        nextY_ = curveY(a_, next);
        return {static_cast<double>(static_cast<long double>(nextY_) - y),
                static_cast<double>(static_cast<long double>(next) - x)};
    }

private:
    float a_;
    bool haveNext_ = false;
    std::uint32_t nextBits_ = 0; // the last neighbour's x, bit for bit
    float nextY_ = 0;
};

struct Slope {
    float angle; // degrees
    double dx;   // metres to the neighbour
};

// Slope of the curve at x, taken towards the neighbour at x + 0.001 m.
Slope slopeAt(float a, float x)
{
    const Rise rise = riseAt(a, x);
    return {AngleOfSlope(rise.dy, rise.dx), rise.dx};
}

// An upper bound of the chunks the search samples for a sheet of width w on
// y = a * x * x. The walked arc is at least the x and the y of its end, so
// the edge lies within w / 2 of the vertex and within sqrt(w / 2 / |a|).
// Room for those samples spares the copies and fresh pages of growing the
// array chunk by chunk.
int chunksNeededAtMost(float w, float a)
{
    const long double half = static_cast<long double>(w) / 2;
    const long double x = std::min(half, std::sqrt(half / std::abs(static_cast<long double>(a))));
    const long double samples = x / kSampleStep;
    if (!(samples >= 0))
        return 1;
    if (samples >= static_cast<long double>(kMaxChunks) * kSamplesPerChunk)
        return kMaxChunks;
    return std::min(kMaxChunks, static_cast<int>(samples) / kSamplesPerChunk + 2);
}

struct FloatNeighbours {
    float below, above;
};

// nextafter(v, -inf) and nextafter(v, inf) of a finite float, from
// its bits: a step of the last bit away from or towards zero.
FloatNeighbours floatNeighbours(float v)
{
    if (v == 0)
        return {-std::numeric_limits<float>::denorm_min(),
                std::numeric_limits<float>::denorm_min()};
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
    const float away = std::bit_cast<float>(bits + 1);
    const float toward = std::bit_cast<float>(bits - 1);
    return v > 0 ? FloatNeighbours{toward, away} : FloatNeighbours{away, toward};
}

// Places the beams on a half of width h every s metres, s made odd in count
// (and r told so); false when there would be too many.
bool placeBeams(float a, float h, Unit unit, float& s, DesignResult& r,
                std::vector<CurvePoint>& beams)
{
    // Checked before the cast, which could overflow for a tiny spacing.
    const long double quotient = static_cast<long double>(h) / s;
    if (quotient >= kMaxBeams)
        return false;
    int n = static_cast<int>(quotient);
    if (n % 2 == 0) {
        ++n;
        const long double spacing = static_cast<long double>(h) / n;
        s = static_cast<float>(spacing);
        r.spacingAdjusted = true;
        r.adjustedSpacing = static_cast<double>(FromMetres(spacing, unit));
        r.adjustedSpacingText = LengthText(r.adjustedSpacing, unit);
    }
    // A beam at every spacing from the vertex while it stands clearly
    // inside the edge, then one at the edge: no span is longer than the
    // spacing.
    ReserveLarge(beams, size_t(n) + 2);
    for (int i = 0;; ++i) {
        const float x = static_cast<float>(static_cast<long double>(i) * s);
        if (!(static_cast<long double>(h) - x > kEdgeClearance))
            break;
        beams.push_back(CurvePoint{x, 0.0f});
    }
    beams.push_back(CurvePoint{h, 0.0f});
    r.beamCount = int(beams.size());
    EvaluateCurve(a, beams.data(), r.beamCount);
    return true;
}

// The curve table of the searched curve with half width h; false when a row
// would not be finite.
bool tabulateCurve(const CurveSearch& curve, float h, std::vector<TableRow>& rows)
{
    const int count = curve.chunkCount * kSamplesPerChunk;
    // Room for every sample the loop may take: the rows end within the last
    // chunk, so at most a chunk's rows stay unused, while an estimate from h
    // that falls short doubles the array and holds old and new at once.
    ReserveLarge(rows, size_t(count));
    // One row per sample while the running sum of the rows' x steps is below
    // h. Over a large sheet the steps, differences of rounded floats, drift
    // from the samples' spacing, and the sum alone would end the table metres
    // before or after the edge: no row lies past the sample at h (the one the
    // half-width walk stood on), and the sum stops the table only from there.
    const auto edgeSample = std::partition_point(curve.points.begin(), curve.points.begin() + count,
                                                 [h](const CurvePoint& p) { return p.x < h; });
    const int edge = int(edgeSample - curve.points.begin());
    long double walked = 0;
    RiseWalk rises(curve.coefficient);
    for (int i = 0; i < count && i <= edge && (walked < h || i < edge); ++i) {
        const CurvePoint& p = curve.points[size_t(i)];
        const Rise rise = rises.at(p.x);
        const TableRow row{p.x, p.y, AngleOfSlope(rise.dy, rise.dx)};
        if (!isFinite(row))
            return false;
        rows.push_back(row);
        walked += static_cast<long double>(rise.dx);
    }
    return true;
}

// The beam table; false when a row would not be finite.
bool tabulateBeams(const std::vector<CurvePoint>& beams, float a, std::vector<TableRow>& rows)
{
    ReserveLarge(rows, beams.size());
    for (const CurvePoint& b : beams) {
        const TableRow row{b.x, b.y, slopeAt(a, b.x).angle};
        if (!isFinite(row))
            return false;
        rows.push_back(row);
    }
    return true;
}

} // namespace

float AngleOfSlopeReference(double dy, double dx)
{
    return static_cast<float>(std::atan(static_cast<long double>(dy) / dx) * 180.0L /
                              std::numbers::pi_v<long double>);
}

float AngleOfSlope(double dy, double dx)
{
    // The double result lies within a few units in its last place of the
    // long-double one (quotient, arctangent, constant and product each add
    // at most one); 2^-44 of it leaves a wide margin. Outside that margin
    // around the midpoints to both float neighbours, both round alike.
    constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
    constexpr double kMargin = 0x1p-44;
    const double degrees = std::atan(dy / dx) * kDegreesPerRadian;
    if (std::isfinite(degrees)) {
        const float nearest = static_cast<float>(degrees);
        const FloatNeighbours next = floatNeighbours(nearest);
        const double lower = (double(nearest) + double(next.below)) / 2;
        const double upper = (double(nearest) + double(next.above)) / 2;
        const double margin = std::abs(degrees) * kMargin;
        if (degrees - lower > margin && upper - degrees > margin)
            return nearest;
    }
    return AngleOfSlopeReference(dy, dx);
}

float SlopeAngleReference(float coefficient, float x)
{
    const Rise rise = riseAt(coefficient, x);
    return AngleOfSlopeReference(rise.dy, rise.dx);
}

CurveSearch SearchCurve(float sheetWidth, float focalHeight)
{
    CurveSearch search;
    HalfWidthWalk walk;
    // Each attempt of a longer array would sample and walk its first part
    // exactly as before, so the array and the walk simply go on.
    for (int k = 1; k <= kMaxChunks; ++k) {
        const int count = k * kSamplesPerChunk;
        if (k == 1) {
            search.coefficient = SampledCoefficient(focalHeight);
            search.points.reserve(kSamplesPerChunk);
        }
        if (k == 2)
            ReserveLarge(search.points, size_t(chunksNeededAtMost(sheetWidth, search.coefficient)) *
                                            kSamplesPerChunk);
        AppendSamples(search.coefficient, search.points, count, kSampleStep);
        if (walk.RunSampled(search.coefficient, kSampleStep, count, sheetWidth)) {
            search.found = true;
            search.halfWidth = static_cast<float>(walk.halfWidth);
            search.chunkCount = k;
            return search;
        }
    }
    return CurveSearch();
}

namespace {

using Status = DesignResult::Status;

// The inputs in metres, in the calculation's single precision, or the result
// that stops it.
struct ReadDesign {
    float W = 0;
    float f = 0;
    float s = 0;
    std::optional<DesignResult> stop;
};

ReadDesign readDesign(const DesignInput& input)
{
    const Unit unit = input.unit;
    ReadDesign d;
    // Inputs are read first, so a bad text wins over everything else.
    d.W = static_cast<float>(ToMetres(input.sheetWidth, unit));
    const std::optional<double> focalValue = ParseNumber(input.focalHeightText);
    if (!focalValue) {
        d.stop = stopped(Status::ConversionError, NotANumberMessage(input.focalHeightText));
        return d;
    }
    d.f = static_cast<float>(ToMetres(*focalValue, unit));
    const std::optional<double> spacingValue = ParseNumber(input.beamSpacingText);
    if (!spacingValue) {
        d.stop = stopped(Status::ConversionError, NotANumberMessage(input.beamSpacingText));
        return d;
    }
    d.s = static_cast<float>(ToMetres(*spacingValue, unit));

    if (d.W == 0 || d.f == 0)
        d.stop = DesignResult();
    // Texts are finite doubles, but a float of them or of a stored width may not be.
    else if (!std::isfinite(d.W))
        d.stop = refused(kWidthOutOfRange);
    else if (!std::isfinite(d.f))
        d.stop = refused(kFocalOutOfRange);
    else if (!std::isfinite(d.s))
        d.stop = refused(kSpacingOutOfRange);
    // A negative sheet would walk no step and pass for a finished trough of
    // width zero.
    else if (d.W < 0)
        d.stop = refused(kWidthNegative);
    else if (!std::isfinite(SampledCoefficient(d.f)))
        d.stop = refused(kFocalTooSmall);
    return d;
}

// The plot's integer range over the curve and the focal point; false when
// the curve or the focal point lies beyond it (the result that stops is set).
bool setPlotRange(float topY, float f, float h, Unit unit, DesignResult& r)
{
    const long double curveTop = std::trunc(static_cast<long double>(topY)) + 1;
    const long double focalTop = std::trunc(static_cast<long double>(f)) + 1;
    // A curve that rises or falls beyond the plot's integer range is refused
    // in either direction; the focal height only where it sets the top.
    if (!fitsInt(curveTop)) {
        r = refused(kFocalTooSmall);
        return false;
    }
    if (focalTop > curveTop && !fitsInt(focalTop)) {
        r = refused(kFocalTooLarge);
        return false;
    }
    r.yMax = truncToInt(focalTop > curveTop ? focalTop : curveTop);
    r.xMax = truncToInt(h) + 2;
    r.xMin = -truncToInt(h) - 2;
    r.yMin = 0;
    r.step = 1;
    r.labelScale = LabelScale(unit);
    return true;
}

} // namespace

DesignResult CalculateDesign(const DesignInput& input, CurveSearchFunction search)
{
    const Unit unit = input.unit;
    ReadDesign d = readDesign(input);
    if (d.stop)
        return std::move(*d.stop);

    CurveSearch curve = search(d.W, d.f);
    if (!curve.found)
        return refused(kTooWide);
    // |y| grows with x, so a finite last sample means a finite curve.
    if (!std::isfinite(curve.points.back().y))
        return refused(kFocalTooSmall);

    DesignResult r;
    r.status = Status::Done;
    r.sheetWidth = d.W;
    r.focalHeight = d.f;
    r.coefficient = curve.coefficient;
    r.halfWidth = curve.halfWidth;
    r.chunkCount = curve.chunkCount;
    const float h = curve.halfWidth;
    r.apertureWidth = static_cast<double>(FromMetres(2.0L * h, unit));
    r.apertureWidthText = LengthText(r.apertureWidth, unit);

    std::vector<CurvePoint> beams;
    if (d.s > 0 && !placeBeams(curve.coefficient, h, unit, d.s, r, beams))
        return refused(kTooManyBeams);
    r.beamSpacing = d.s;
    r.hasBeams = !beams.empty();

    const float topY = r.hasBeams ? beams.back().y : curve.points.back().y;
    if (!setPlotRange(topY, d.f, h, unit, r))
        return r;
    if (!tabulateCurve(curve, h, r.curveRows) ||
        !tabulateBeams(beams, curve.coefficient, r.beamRows))
        return refused(kFocalTooSmall);
    r.curve = std::move(curve.points);
    return r;
}
