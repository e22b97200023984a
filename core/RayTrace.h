// The ray trace of sunlight onto the receiver tube: a Monte Carlo trace of the
// trough's cross-section while it tracks the sun.
//
// Rays come down parallel to the trough's axis, each turned by a transverse
// angle drawn from the sun's shape, and start evenly across the aperture at
// the height of the sheet's highest point. A ray that passes the tube on its
// way down is the tube's shadow and is counted apart. The others reflect once
// off the surface (the ideal parabola, or any SheetProfile such as the bent
// sheet); the reflected direction is turned by a normal optical error. A
// reflected ray counts as caught when its path meets the tube, a circle of the
// tube's diameter around the focal line (0, f), before it meets the sheet
// again: a ray that would strike the sheet a second time is lost, since the
// sheet's second reflection is not traced. A ray that meets no sheet at all
// (only possible on a sheet whose highest point is not its edge) is lost too.
//
// One trace gives each reflected ray's closest approach to the focal line
// along that path, and so the whole intercept-versus-diameter curve.
//
// Numbers come from a counter-based generator: ray i always draws the same
// random numbers for a given seed, whatever the thread count, and whatever
// the surface, so that two surfaces or two spacings are compared on the same
// rays. Rays run in blocks of kRayTraceBlock spread over the threads; each
// block's counts are summed in block order, and the distances are binned in
// whole counts, which add up alike whichever thread bins them.
#pragma once

#include "SheetProfile.h"
#include "SunShape.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

struct WorkshopData;

inline constexpr std::uint64_t kRayTraceSeed = 0x9e3d'51a7'2c84'6b1fULL;
inline constexpr int kRayTraceBlock = 4096;     // rays per block
inline constexpr int kRayTraceRoundBlocks = 16; // blocks per round of the adaptive trace

// The trace's instruction paths. The wider ones (AVX2 and AVX-512, where the
// processor has them) run the same operations in the same order as the
// baseline of x86-64, on four or eight rays to an instruction, so all give
// the same numbers to the bit.
enum class RayTracePath {
    Automatic, // the widest the processor has
    Baseline,
    Avx2,
    Avx512,
};

// Whether the processor has the path. A trace asked for a path it lacks
// takes the widest one it has below that.
bool RayTracePathAvailable(RayTracePath path);

struct RayTraceOptions {
    double tubeDiameter = 0.0; // metres
    SunShape sun;
    // The standard deviation of the reflected ray's angle (specularity,
    // tracking and the like), milliradians. The sheet's own shape error comes
    // from the surface traced.
    double opticalErrorMrad = 0.0;
    std::uint64_t seed = kRayTraceSeed;
    // Rounds of kRayTraceRoundBlocks blocks run until the 95 % confidence
    // half-width of the intercept is at most this, or maxRays are reached.
    double confidenceHalfWidth = 0.001;
    long long maxRays = 2097152; // at most 2^31
    // Above zero: exactly this many rays (at most 2^31), rounded up to whole
    // blocks, and no adaptive rounds (quick looks, such as the spacing
    // advisor's screening).
    long long fixedRays = 0;
    int threads = 0;       // 0: one per core
    int curvePoints = 101; // of the intercept-versus-diameter curve, at least 2
    RayTracePath path = RayTracePath::Automatic;
};

// What a trace worked out on its way, for comparing traces to the bit: the
// distances as binned, counts per bucket, of the reflected paths (out), the
// ways down (in) and the larger of the two (both); and for a trace of
// fixedRays, each ray's two distances from the focal line (metres), by ray
// (none for an adaptive trace).
struct RayTraceDetail {
    std::vector<std::uint32_t> out, in, both;
    std::vector<double> rayIn, rayOut;
};

// Lets a caller run the trace on another thread: progress from 0 to 1 is
// reported on the thread that called the trace; setting *cancel stops it
// within a block.
struct RayTraceControl {
    std::atomic<bool>* cancel = nullptr;
    std::function<void(double)> progress;
    RayTraceDetail* detail = nullptr; // when set, receives the finished trace's detail
};

struct InterceptPoint {
    double diameter = 0.0; // metres
    double intercept = 0.0;
};

struct RayTraceResult {
    enum class Status {
        Done,
        Refused,   // the input cannot be traced: message says why
        Cancelled, // *cancel was set; nothing below is meaningful
    };
    Status status = Status::Refused;
    QString message;

    long long rays = 0;          // started across the aperture
    long long shadedRays = 0;    // stopped by the tube on their way down
    long long reflectedRays = 0; // rays - shadedRays
    long long caughtRays = 0;    // reflected rays whose path meets the tube first
    double intercept = 0.0;      // caughtRays / reflectedRays
    // The 95 % confidence half-width of the intercept (Agresti-Coull, so that
    // 0 % and 100 % do not claim a zero width).
    double interceptHalfWidth = 0.0;
    bool precisionReached = false; // interceptHalfWidth is within the option asked for
    double shadowShare = 0.0;      // shadedRays / rays

    double aperture = 0.0;      // 2 x_e, metres
    double tubeDiameter = 0.0;  // metres
    double concentration = 0.0; // aperture / (pi tubeDiameter)

    // The smallest tube diameters that catch 90, 95 and 99 % of the light they
    // do not shade themselves, to 0,1 % (distances are counted in bins 0,07 %
    // wide); infinity when no tube does. Metres.
    double diameter90 = 0.0;
    double diameter95 = 0.0;
    double diameter99 = 0.0;
    // The intercept over tube diameters from 0 to the larger of twice the
    // chosen diameter and 1.25 diameter99 (at most the aperture), each with
    // its own shadow.
    std::vector<InterceptPoint> curve;
};

// The tube diameter to trace by default: the smallest receiver diameter
// rounded up to the next whole millimetre (a whole millimetre stays).
// Metres in, metres out.
double DefaultTubeDiameter(double smallestDiameter);
double DefaultTubeDiameter(const WorkshopData& data);

// Traces the parabola y = x^2 / (4 f) from -halfWidth to halfWidth (metres).
// The bent sheet's edge x_e, where the parabola's arc length is half the
// sheet width, is the half width that compares with the bent sheet.
RayTraceResult TraceIdealTrough(double focalHeight, double halfWidth,
                                const RayTraceOptions& options,
                                const RayTraceControl* control = nullptr);

// Traces a symmetric sheet given as its half profile; the tube is centred on
// (0, focalHeight). The profile is used as a polyline through its points,
// with the points' tangent angles interpolated linearly between them for the
// reflection, so it must be dense: the polyline lies within k ds^2 / 8 of a
// curve of curvature k sampled every ds. x must rise strictly from 0. A sheet
// that curves one way throughout (as the bent sheet does) takes a fast path;
// any other shape is traced by a general search that is several times slower.
RayTraceResult TraceSheetProfile(double focalHeight, const SheetProfile& profile,
                                 const RayTraceOptions& options,
                                 const RayTraceControl* control = nullptr);

// The inverse of the standard normal distribution function for p in (0, 1)
// (Acklam's rational approximation, relative error below 1.2e-9): turns one
// uniform number into the optical error's normal deviate.
double NormalQuantile(double p);

// The ideal parabola as a half profile of `points` points evenly spaced in x
// from 0 to halfWidth, with exact arc lengths and tangent angles.
SheetProfile ParabolaProfile(double focalHeight, double halfWidth, int points);
