// The trough's parabola y = x^2/(4f) with its vertex at the origin and its
// focus at (0, f): every formula of it in one place. Lengths in any one unit
// (metres for the model, millimetres on paper), angles in radians.
#pragma once

struct ParabolaPoint {
    long double x = 0;
    long double y = 0;
};

class Parabola {
public:
    // focalHeight must be above zero for every member below.
    explicit Parabola(long double focalHeight) : f_(focalHeight) {}

    long double focalHeight() const { return f_; }

    // y at x: x^2/(4f).
    long double height(long double x) const { return x * x / (4.0L * f_); }

    // dy/dx at x: x/(2f).
    long double slope(long double x) const { return x / (2.0L * f_); }

    // The tangent's angle against the x axis at x, atan(x/(2f)).
    long double slopeAngle(long double x) const;

    // The radius of the circle that touches the curve at x: 2f (1 + u^2)^1.5.
    long double radiusOfCurvature(long double x) const;

    // The unit normal at x that points away from the focus (down and out):
    // (u, -1)/sqrt(1 + u^2) with u = x/(2f).
    ParabolaPoint normal(long double x) const;

    // The arc length from the vertex to x; negative for negative x.
    long double arcLength(long double x) const;

    // The x whose arc length from the vertex is arc (the inverse of
    // arcLength), to full precision; negative for a negative arc.
    long double xAtArcLength(long double arc) const;

    // The point at x moved by distance along normal(x), away from the focus.
    ParabolaPoint offsetPoint(long double x, long double distance) const;

    // The curve of offsetPoint (distance >= 0) at abscissa x: the foot on the
    // parabola whose offset point lies straight above or below x, and that
    // point. What a builder measures square to a base line at x.
    long double offsetFootAt(long double x, long double distance) const;
    ParabolaPoint offsetPointAbove(long double x, long double distance) const
    {
        return offsetPoint(offsetFootAt(x, distance), distance);
    }

private:
    long double f_;
};
