// A second, plain solution of the bent sheet for the tests: the half strip
// cut into rigid links, whose discrete bending energy, the sum of
// (angle change)^2 / (arc between link midpoints), is minimised under the
// same constraints as the sheet model's (each pin's mark on the sheet lies
// on the beam's point of the parabola, a level tangent at the centre, a free
// edge). Newton on the optimality conditions, with the constraints' few
// multipliers eliminated through their Schur complement. It shares nothing
// with the model but the parabola's arc length, which marks the pins.
#pragma once

#include <vector>

struct LinkChainSheet {
    bool converged = false;
    int iterations = 0;
    double edgeX = 0;              // where S(x) = W/2, by bisection
    std::vector<long double> s;    // the nodes' arc length from the centre line
    std::vector<long double> x, y; // the nodes
    std::vector<long double> pinS; // the pins' marks, centre out; the last is the edge
};

// beamX: the beams of one half as the model takes them, all inside the
// edge; the edge is added. Each stretch between neighbouring pins (and,
// without a beam at 0, from the centre line to the first beam) gets links
// in proportion to its length, about `links` for the half, times
// `refinement`: the nodes of a chain are then every refinement-th node of
// the refined one, for Richardson extrapolation.
LinkChainSheet SolveLinkChainSheet(double focalHeight, double sheetWidth,
                                   const std::vector<double>& beamX, int links, int refinement = 1);
