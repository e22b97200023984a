#include "BentSheet.h"

#include "DesignCalc.h"
#include "LinkChainSheet.h"
#include "Parabola.h"
#include "StartDesign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

using ld = long double;

ld edgeOf(double f, double W)
{
    return Parabola(f).xAtArcLength(ld(W) / 2);
}

// The sheet held at the given beams and at its edge.
BentSheetInput sheet(double W, double f, const std::vector<double>& inner)
{
    BentSheetInput in;
    in.focalHeight = f;
    in.sheetWidth = W;
    in.beamX = inner;
    in.beamX.push_back(double(edgeOf(f, W)));
    return in;
}

// Beams every spacing from the centre line while 0.5 mm clear of the edge.
std::vector<double> beamsEvery(double W, double f, double spacing)
{
    std::vector<double> beams;
    const ld edge = edgeOf(f, W);
    for (int i = 0; i * spacing < edge - 0.0005L; ++i)
        beams.push_back(i * spacing);
    return beams;
}

// The parabola's point whose normal passes through (x, y): the distance
// along that normal (positive towards the focus) and the parabola's angle.
struct Foot {
    ld distance;
    ld angle;
};

Foot footOf(ld f, ld x, ld y)
{
    ld u = x;
    for (int i = 0; i < 50; ++i) {
        // (Q - P(u)) . (1, u / 2f) = 0, by Newton.
        const ld slope = u / (2 * f);
        const ld g = (x - u) + (y - u * u / (4 * f)) * slope;
        const ld dg = -1 - slope * slope + (y - u * u / (4 * f)) / (2 * f);
        const ld step = g / dg;
        u -= step;
        if (std::fabs(step) < 1e-20L)
            break;
    }
    const ld slope = u / (2 * f);
    const ld norm = std::sqrt(1 + slope * slope);
    return {((y - u * u / (4 * f)) - slope * (x - u)) / norm, std::atan(slope)};
}

struct Design {
    const char* name;
    double W, f;
    std::vector<double> inner;
};

std::vector<Design> designs()
{
    return {
        {"start, beams every 91.8 mm", 1.0, 0.3, {0, 0.0918, 0.1836, 0.2754, 0.3672}},
        {"start, beams every 100 mm", 1.0, 0.3, {0, 0.1, 0.2, 0.3, 0.4}},
        // The focus lies below the rim.
        {"deep, rim angle over 90", 1.0, 0.1, {0, 0.1, 0.2, 0.3}},
        {"metres", 5.0, 1.5, {0, 0.5, 1.0, 1.5, 2.0}},
        {"one span per half", 1.0, 0.3, {0}},
        {"deep, one span per half", 1.0, 0.1, {0}},
        // Rim angles of 141 and 156 degrees: spans under a large axial force.
        {"very deep, one span per half", 1.0, 0.05, {0}},
        {"very deep, two spans per half", 1.0, 0.02, {0, 0.1}},
        {"many spans", 1.0, 0.3, beamsEvery(1.0, 0.3, 0.01)},
        {"no beam on the centre line", 1.0, 0.3, {0.05, 0.15, 0.25, 0.35}},
    };
}

class BentSheetDesigns : public ::testing::TestWithParam<Design> {};

std::string designName(const ::testing::TestParamInfo<Design>& info)
{
    std::string name;
    for (const char* c = info.param.name; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// The link chain converges on the model at the second order in the link
// length; extrapolated from 1000 and 2000 links it must meet the model
// within its own accuracy, and even 1000 links alone within 1 um per metre.
TEST_P(BentSheetDesigns, AgreesWithTheLinkChain)
{
    const Design& d = GetParam();
    const BentSheetResult r = SolveBentSheet(sheet(d.W, d.f, d.inner));
    ASSERT_EQ(r.status, BentSheetResult::Status::Solved) << r.message.toStdString();
    const LinkChainSheet coarse = SolveLinkChainSheet(d.f, d.W, d.inner, 1000);
    const LinkChainSheet fine = SolveLinkChainSheet(d.f, d.W, d.inner, 1000, 2);
    ASSERT_TRUE(coarse.converged && fine.converged);
    ASSERT_EQ(coarse.pinS.size(), r.pins.size());
    for (size_t i = 0; i < r.pins.size(); ++i)
        EXPECT_NEAR(double(coarse.pinS[i]), double(r.pins[i].s), 1e-15);

    ld raw = 0, extrapolated = 0;
    for (size_t k = 0; k < coarse.s.size(); ++k) {
        ASSERT_NEAR(double(fine.s[2 * k]), double(coarse.s[k]), 1e-15);
        const ProfilePoint p = SheetProfileAt(r.profile, coarse.s[k]);
        raw = std::max(raw, std::hypot(p.x - coarse.x[k], p.y - coarse.y[k]));
        const ld x = (4 * fine.x[2 * k] - coarse.x[k]) / 3;
        const ld y = (4 * fine.y[2 * k] - coarse.y[k]) / 3;
        extrapolated = std::max(extrapolated, std::hypot(p.x - x, p.y - y));
    }
    EXPECT_LT(raw, 1e-6 * d.W);
    EXPECT_LT(extrapolated, 1e-8 * d.W);
    std::printf("[ %s ] model - link chain: %.2Le m with 1000 links, %.2Le m extrapolated\n",
                d.name, raw, extrapolated);
}

TEST_P(BentSheetDesigns, HoldsItsConstraints)
{
    const Design& d = GetParam();
    const BentSheetResult r = SolveBentSheet(sheet(d.W, d.f, d.inner));
    ASSERT_EQ(r.status, BentSheetResult::Status::Solved) << r.message.toStdString();
    const std::vector<ProfilePoint>& pts = r.profile.half;
    ASSERT_EQ(r.curvature.size(), pts.size());
    ASSERT_EQ(r.deviation.size(), pts.size());
    ASSERT_EQ(r.slopeError.size(), pts.size());
    const ld vertexCurvature = 1 / (2 * ld(d.f));

    // Symmetric: the centre line is a point with a level tangent.
    EXPECT_EQ(pts.front().s, 0);
    EXPECT_EQ(pts.front().x, 0);
    EXPECT_NEAR(double(pts.front().angle), 0, 1e-12);
    for (size_t i = 1; i < pts.size(); ++i)
        ASSERT_GT(pts[i].s, pts[i - 1].s);

    // Through every pin, at its mark on the flat sheet.
    ASSERT_EQ(r.pins.size(), d.inner.size() + 1);
    EXPECT_EQ(r.pins.back().x, double(r.edgeX));
    EXPECT_NEAR(double(r.pins.back().s), d.W / 2, 1e-15);
    std::vector<size_t> at; // the pins' points
    for (const BentSheetPin& pin : r.pins) {
        EXPECT_NEAR(double(pin.s), double(Parabola(d.f).arcLength(pin.x)), 1e-14);
        const auto it = std::find_if(pts.begin(), pts.end(), [&](const ProfilePoint& p) {
            return std::fabs(p.s - pin.s) <= 1e-12L;
        });
        ASSERT_NE(it, pts.end()) << "no point at the pin x = " << double(pin.x);
        EXPECT_NEAR(double(it->x), double(pin.x), 1e-11 * d.W);
        EXPECT_NEAR(double(it->y), double(pin.y), 1e-11 * d.W);
        at.push_back(size_t(it - pts.begin()));
    }

    // Each stretch between pins has its marked length, measured along the
    // points: chords plus the arcs' excess over them (h^3 kappa^2 / 24).
    for (size_t i = 0; i + 1 < at.size(); ++i) {
        ld length = 0;
        for (size_t j = at[i]; j < at[i + 1]; ++j) {
            const ld chord = std::hypot(pts[j + 1].x - pts[j].x, pts[j + 1].y - pts[j].y);
            const ld kappa = (ld(r.curvature[j]) + r.curvature[j + 1]) / 2;
            length += chord + chord * chord * chord * kappa * kappa / 24;
        }
        const ld marked = r.pins[i + 1].s - r.pins[i].s;
        EXPECT_NEAR(double(length), double(marked), 1e-8 * double(marked)) << "span " << i;
    }

    // The free edge carries no moment: no curvature there, also as the
    // angles show it (one-sided difference of the last three points).
    EXPECT_LE(std::fabs(r.curvature.back()), 1e-9 * vertexCurvature);
    const size_t n = pts.size() - 1;
    const ld h = pts[n].s - pts[n - 1].s;
    ASSERT_NEAR(double(pts[n - 1].s - pts[n - 2].s), double(h), 1e-9 * double(h));
    const ld edgeCurvature = (3 * pts[n].angle - 4 * pts[n - 1].angle + pts[n - 2].angle) / (2 * h);
    EXPECT_LE(std::fabs(edgeCurvature), 1e-3L * vertexCurvature);
}

INSTANTIATE_TEST_SUITE_P(BentSheetTable, BentSheetDesigns, ::testing::ValuesIn(designs()),
                         designName);

// One span, pinned at both ends without moment, is Euler's buckled strut:
// with k = sin(alpha / 2) and the complete elliptic integrals K(k), E(k),
// chord / length = 2 E / K - 1, and the middle lies k L / K off the chord.
TEST(BentSheet, SingleSpanIsEulersBuckledStrut)
{
    for (const double f : {0.3, 0.1, 3.0}) {
        const double W = 1.0;
        BentSheetInput in;
        in.focalHeight = f;
        in.sheetWidth = W;
        in.beamX = {double(edgeOf(f, W))}; // the edges only: one span across the centre line
        const BentSheetResult r = SolveBentSheet(in);
        ASSERT_EQ(r.status, BentSheetResult::Status::Solved) << r.message.toStdString();

        const double L = W, chord = 2 * double(r.edgeX);
        auto ratio = [](double k) { return 2 * std::comp_ellint_2(k) / std::comp_ellint_1(k) - 1; };
        double lo = 0, hi = 1; // the ratio falls as k rises
        for (int i = 0; i < 200; ++i)
            (ratio((lo + hi) / 2) > chord / L ? lo : hi) = (lo + hi) / 2;
        const double k = (lo + hi) / 2;
        const double endAngle = 2 * std::asin(k);
        const double sag = k * L / std::comp_ellint_1(k);

        const std::vector<ProfilePoint>& pts = r.profile.half;
        EXPECT_NEAR(double(pts.back().angle), endAngle, 1e-6 * endAngle) << "f = " << f;
        EXPECT_NEAR(double(r.pins.back().y - pts.front().y), sag, 1e-6 * sag) << "f = " << f;
    }
}

// Independent figures for the start design's sheet (1000 mm, f 300 mm):
// 0,047 mm with beams at 0, 100 ... 400 mm, 0,108 mm with beams every
// 91,8 mm. The model gives 0,0467 and 0,1085 mm (the second shows 0,108 when
// cut, 0,109 when rounded); the link chain measures the same.
TEST(BentSheet, LargestDeviationOfTheStartDesign)
{
    struct Figure {
        std::vector<double> inner;
        double expectedMm;
    };
    for (const Figure& fig : {Figure{{0, 0.1, 0.2, 0.3, 0.4}, 0.04673},
                              Figure{{0, 0.0918, 0.1836, 0.2754, 0.3672}, 0.10855}}) {
        const BentSheetResult r = SolveBentSheet(sheet(1.0, 0.3, fig.inner));
        ASSERT_EQ(r.status, BentSheetResult::Status::Solved);
        EXPECT_NEAR(r.maxDeviation * 1e3, fig.expectedMm, 0.00001);

        const LinkChainSheet chain = SolveLinkChainSheet(0.3, 1.0, fig.inner, 2000);
        ASSERT_TRUE(chain.converged);
        ld largest = 0;
        for (size_t k = 0; k < chain.s.size(); ++k)
            largest = std::max(largest, std::fabs(footOf(0.3, chain.x[k], chain.y[k]).distance));
        EXPECT_NEAR(double(largest), r.maxDeviation, 0.0005 * r.maxDeviation);
    }
}

// Halving even spans again and again: the largest deviation falls by four
// each time (second order in the spacing), the largest slope error by two.
TEST(BentSheet, HalvingTheSpacingDrivesTheDeviationToZero)
{
    const double W = 1.0, f = 0.3;
    const ld edge = edgeOf(f, W);
    double previous = 0, previousSlope = 0;
    for (int spans = 5; spans <= 320; spans *= 2) {
        BentSheetInput in;
        in.focalHeight = f;
        in.sheetWidth = W;
        for (int i = 0; i <= spans; ++i)
            in.beamX.push_back(double(edge * i / spans));
        const BentSheetResult r = SolveBentSheet(in);
        ASSERT_EQ(r.status, BentSheetResult::Status::Solved);
        std::printf("[ %3d spans, %7.3f mm ] largest deviation %.4e mm, slope error %.4f mrad "
                    "(largest), %.5f mrad (rms)\n",
                    spans, double(edge / spans) * 1e3, r.maxDeviation * 1e3, r.maxSlopeErrorMrad,
                    r.rmsSlopeErrorMrad);
        if (previous > 0) {
            EXPECT_GT(previous / r.maxDeviation, 3.8);
            EXPECT_LT(previous / r.maxDeviation, 4.2);
            EXPECT_GT(previousSlope / r.maxSlopeErrorMrad, 1.9);
            EXPECT_LT(previousSlope / r.maxSlopeErrorMrad, 2.1);
        }
        previous = r.maxDeviation;
        previousSlope = r.maxSlopeErrorMrad;
    }
}

// The measures recomputed from the profile alone, point by point on a fine
// grid: the normal distance and the angle against the parabola's at the
// foot of the normal, the mean square by the trapezoid rule over x.
TEST(BentSheet, MeasuresFollowFromTheProfile)
{
    for (const Design& d : {designs()[0], designs()[2], designs()[7]}) {
        const BentSheetResult r = SolveBentSheet(sheet(d.W, d.f, d.inner));
        ASSERT_EQ(r.status, BentSheetResult::Status::Solved);
        ld largestDistance = 0, largestError = 0, squares = 0, lastX = 0, lastSquare = 0;
        const int steps = 200000;
        for (int i = 0; i <= steps; ++i) {
            const ProfilePoint p = SheetProfileAt(r.profile, ld(d.W) / 2 * i / steps);
            const Foot foot = footOf(d.f, p.x, p.y);
            const ld error = p.angle - foot.angle;
            largestDistance = std::max(largestDistance, std::fabs(foot.distance));
            largestError = std::max(largestError, std::fabs(error));
            if (i > 0)
                squares += (p.x - lastX) * (error * error + lastSquare) / 2;
            lastX = p.x;
            lastSquare = error * error;
        }
        EXPECT_NEAR(r.maxDeviation, double(largestDistance), 1e-4 * double(largestDistance))
            << d.name;
        EXPECT_NEAR(r.maxSlopeErrorMrad, double(1000 * largestError), 1e-4 * 1000 * largestError)
            << d.name;
        const double rms = double(1000 * std::sqrt(squares / r.edgeX));
        EXPECT_NEAR(r.rmsSlopeErrorMrad, rms, 1e-4 * rms) << d.name;
        // The largest deviation is where it is said to be.
        size_t near = 0;
        for (size_t i = 0; i < r.profile.half.size(); ++i)
            if (std::fabs(r.profile.half[i].x - r.maxDeviationX) <
                std::fabs(r.profile.half[near].x - r.maxDeviationX))
                near = i;
        EXPECT_NEAR(std::fabs(r.deviation[near]), r.maxDeviation, 0.01 * r.maxDeviation);
    }
}

// Nearly straight spans are solved in closed form; integrated instead, the
// same sheet comes out. The largest figures come from the well-resolved
// spans at the edge; elsewhere the integration's fewest steps resolve the
// axial force's small share of the slope to a few tenths of a percent.
TEST(BentSheet, BeamColumnsMatchTheIntegratedSpans)
{
    struct Flat {
        double W, f, spacing;
    };
    for (const Flat& flat : {Flat{2.0, 1e5, 0.1}, Flat{20.0, 1e6, 0.5}, Flat{2.0, 2e4, 0.01}}) {
        const BentSheetInput in = sheet(flat.W, flat.f, beamsEvery(flat.W, flat.f, flat.spacing));
        BentSheetControl integrate;
        integrate.integrateEverySpan = true;
        const BentSheetResult closed = SolveBentSheet(in);
        const BentSheetResult integrated = SolveBentSheet(in, &integrate);
        ASSERT_EQ(closed.status, BentSheetResult::Status::Solved);
        ASSERT_EQ(integrated.status, BentSheetResult::Status::Solved);
        EXPECT_NEAR(closed.maxDeviation, integrated.maxDeviation, 1e-6 * integrated.maxDeviation);
        EXPECT_NEAR(closed.maxSlopeErrorMrad, integrated.maxSlopeErrorMrad,
                    1e-6 * integrated.maxSlopeErrorMrad);
        // The sheet's angle at every pin, against the parabola's.
        ASSERT_EQ(closed.pins.size(), integrated.pins.size());
        double worst = 0;
        for (const BentSheetPin& pin : closed.pins) {
            const ProfilePoint a = SheetProfileAt(closed.profile, pin.s);
            const ProfilePoint b = SheetProfileAt(integrated.profile, pin.s);
            worst = std::max(worst, double(std::fabs(a.angle - b.angle)));
        }
        EXPECT_LT(worst, 1e-2 * integrated.maxSlopeErrorMrad / 1000)
            << "W " << flat.W << ", f " << flat.f;
    }
}

// The design calculation's last beam stands at its half width h, up to a
// sample beyond the sheet's edge: it becomes the edge's pin at x_e.
TEST(BentSheet, TakesTheDesignsBeams)
{
    const DesignResult design = StartDesign();
    ASSERT_EQ(design.status, DesignResult::Status::Done);
    BentSheetInput in;
    in.focalHeight = design.focalHeight;
    in.sheetWidth = design.sheetWidth;
    for (const TableRow& row : design.beamRows)
        in.beamX.push_back(row.x);
    ASSERT_GT(in.beamX.back(), double(edgeOf(in.focalHeight, in.sheetWidth)));
    const BentSheetResult r = SolveBentSheet(in);
    ASSERT_EQ(r.status, BentSheetResult::Status::Solved);
    EXPECT_EQ(r.edgeX, edgeOf(in.focalHeight, in.sheetWidth));
    ASSERT_EQ(r.pins.size(), in.beamX.size());
    EXPECT_EQ(r.pins.back().x, double(r.edgeX));
    EXPECT_NEAR(double(r.profile.half.back().s), in.sheetWidth / 2, 1e-15);
}

TEST(BentSheet, EdgeBeamsNearTheEdge)
{
    const double W = 1.0, f = 0.3;
    const double edge = double(edgeOf(f, W));
    struct Case {
        const char* name;
        std::vector<double> beams;
        std::vector<double> pins; // the pins but the edge
    };
    const Case cases[] = {
        {"last beam a little short of the edge", {0, 0.2, edge - 0.0008}, {0, 0.2}},
        {"a beam beyond the edge before the last",
         {0, 0.2, edge + 0.0002, edge + 0.0009},
         {0, 0.2}},
        {"no beam at the edge: it is held all the same", {0, 0.2}, {0, 0.2}},
        {"a beam just inside the edge and one beyond",
         {0, 0.2, edge - 0.0003, edge + 0.0004},
         {0, 0.2, edge - 0.0003}},
    };
    for (const Case& c : cases) {
        BentSheetInput in;
        in.focalHeight = f;
        in.sheetWidth = W;
        in.beamX = c.beams;
        const BentSheetResult r = SolveBentSheet(in);
        ASSERT_EQ(r.status, BentSheetResult::Status::Solved) << c.name;
        ASSERT_EQ(r.pins.size(), c.pins.size() + 1) << c.name;
        for (size_t i = 0; i < c.pins.size(); ++i)
            EXPECT_EQ(double(r.pins[i].x), c.pins[i]) << c.name;
        EXPECT_EQ(r.pins.back().x, double(r.edgeX)) << c.name;
    }
}

TEST(BentSheet, RefusesWhatItCannotModel)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double W, f;
        std::vector<double> beams;
    };
    const Case cases[] = {
        {"focal height not a number", 1.0, nan, {0, 0.45}},
        {"focal height zero", 1.0, 0.0, {0, 0.45}},
        {"focal height below zero", 1.0, -0.3, {0, 0.45}},
        {"sheet width infinite", inf, 0.3, {0, 0.45}},
        {"sheet width zero", 0.0, 0.3, {0, 0.45}},
        {"sheet width below zero", -1.0, 0.3, {0, 0.45}},
        {"beam not a number", 1.0, 0.3, {0, nan, 0.45}},
        {"beam left of the centre line", 1.0, 0.3, {-0.1, 0.2, 0.45}},
        {"beams not increasing", 1.0, 0.3, {0, 0.2, 0.2, 0.45}},
        {"beams in reverse", 1.0, 0.3, {0.45, 0.2, 0}},
        {"beam far beyond the edge", 1.0, 0.3, {0, 0.2, 0.6}},
    };
    for (const Case& c : cases) {
        BentSheetInput in;
        in.focalHeight = c.f;
        in.sheetWidth = c.W;
        in.beamX = c.beams;
        const BentSheetResult r = SolveBentSheet(in);
        EXPECT_EQ(r.status, BentSheetResult::Status::Refused) << c.name;
        EXPECT_FALSE(r.message.isEmpty()) << c.name;
        EXPECT_FALSE(r.message.contains(QLatin1Char('\n'))) << c.name;
        EXPECT_TRUE(r.profile.half.empty()) << c.name;
    }
    BentSheetInput none;
    none.focalHeight = 0.3;
    none.sheetWidth = 1.0;
    const BentSheetResult r = SolveBentSheet(none);
    EXPECT_EQ(r.status, BentSheetResult::Status::NoBeams);
    EXPECT_FALSE(r.message.isEmpty());
}

TEST(BentSheet, CancelStopsTheSolve)
{
    const BentSheetInput in = sheet(1.0, 0.3, beamsEvery(1.0, 0.3, 0.01));
    std::atomic<bool> cancel{true};
    BentSheetControl before;
    before.cancel = &cancel;
    EXPECT_EQ(SolveBentSheet(in, &before).status, BentSheetResult::Status::Cancelled);

    // Cancelled from the first progress report, on the solving thread.
    cancel = false;
    int reports = 0;
    BentSheetControl during;
    during.cancel = &cancel;
    during.progress = [&](double) {
        ++reports;
        cancel = true;
    };
    const BentSheetResult r = SolveBentSheet(in, &during);
    EXPECT_EQ(r.status, BentSheetResult::Status::Cancelled);
    EXPECT_FALSE(r.message.isEmpty());
    EXPECT_TRUE(r.profile.half.empty());
    EXPECT_GE(reports, 1);
}

TEST(BentSheet, ProgressRisesToOne)
{
    std::vector<double> seen;
    BentSheetControl control;
    control.progress = [&](double p) { seen.push_back(p); };
    const BentSheetResult r = SolveBentSheet(sheet(1.0, 0.3, beamsEvery(1.0, 0.3, 0.01)), &control);
    ASSERT_EQ(r.status, BentSheetResult::Status::Solved);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GE(seen.front(), 0.0);
    EXPECT_EQ(seen.back(), 1.0);
}

TEST(BentSheet, DeviationCurveForAPlot)
{
    const BentSheetResult r = SolveBentSheet(sheet(1.0, 0.3, {0, 0.0918, 0.1836, 0.2754, 0.3672}));
    ASSERT_EQ(r.status, BentSheetResult::Status::Solved);
    const std::vector<BentSheetDeviationPoint> all = BentSheetDeviationCurve(r);
    ASSERT_GE(all.size(), r.profile.half.size());
    EXPECT_EQ(all.front().x, 0);
    EXPECT_EQ(all.back().x, double(r.edgeX));
    EXPECT_NEAR(all.back().deviation, 0, 1e-15);

    // Thinned to a plot's width, it keeps the peak and runs from the centre out.
    const std::vector<BentSheetDeviationPoint> thin = BentSheetDeviationCurve(r, 100);
    EXPECT_LE(thin.size(), 100u);
    EXPECT_GE(thin.size(), 50u);
    double largest = 0;
    for (size_t i = 0; i < thin.size(); ++i) {
        largest = std::max(largest, std::fabs(thin[i].deviation));
        if (i > 0) {
            EXPECT_GE(thin[i].x, thin[i - 1].x);
        }
    }
    EXPECT_DOUBLE_EQ(largest, r.maxDeviation);

    // A million-beam-like sheet has only its pins as points; the curve
    // still shows the bulges between them.
    const BentSheetResult flat = SolveBentSheet(sheet(20.0, 1e6, beamsEvery(20.0, 1e6, 0.001)));
    ASSERT_EQ(flat.status, BentSheetResult::Status::Solved);
    double flatLargest = 0;
    for (const BentSheetDeviationPoint& p : BentSheetDeviationCurve(flat, 200))
        flatLargest = std::max(flatLargest, std::fabs(p.deviation));
    EXPECT_GT(flatLargest, 0);
    EXPECT_DOUBLE_EQ(flatLargest, flat.maxDeviation);
}

} // namespace
