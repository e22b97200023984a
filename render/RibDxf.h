// The rib as a DXF cut file (dxflib): millimetres, the outline on layer CUT,
// the marks on layer MARK.
#pragma once

#include "RibOutline.h"

#include <QString>

// The layer names, as CAM programs and the tests see them.
inline constexpr const char* kRibCutLayer = "CUT";
inline constexpr const char* kRibMarkLayer = "MARK";

// Writes an AutoCAD 2000 DXF: $INSUNITS 4 (millimetres), the outline as one
// closed polyline on CUT (red), each mark line (RibMarkLines) as a line on
// MARK (blue); coordinates as in RibOutline. The file is replaced in one step
// (WriteFileAtomically). Returns false, with a message naming the file and
// the reason in *error when given; the file is then as it was.
bool WriteRibDxf(const RibOutline& rib, const QString& path, QString* error = nullptr);
