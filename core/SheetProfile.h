// The cross-section of a reflecting surface as a dense list of points, the
// common language of the bent-sheet model and the ray trace.
#pragma once

#include <vector>

// One point of a half profile; metres and radians.
struct ProfilePoint {
    long double s = 0;     // arc length along the sheet from the centre line
    long double x = 0;     // across the trough, from the centre line (x >= 0)
    long double y = 0;     // above the vertex
    long double angle = 0; // tangent direction against the x axis (0 at the vertex, rising outward)
};

// One half of a surface symmetric about x = 0, ordered from the centre line
// (s = 0, x = 0) to the sheet's edge. The other half is its mirror image.
struct SheetProfile {
    std::vector<ProfilePoint> half;
};
