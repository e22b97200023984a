// The two plain records that geometry, tables, export and printing pass around.
#pragma once

// One point of a curve, metres.
struct CurvePoint {
    float x;
    float y;
};

// One row of a result table: x and y in metres, angle in degrees.
struct TableRow {
    float x;
    float y;
    float angle;
};

static_assert(sizeof(CurvePoint) == 8, "CurvePoint is two 32-bit floats");
static_assert(sizeof(TableRow) == 12, "TableRow is three 32-bit floats");
