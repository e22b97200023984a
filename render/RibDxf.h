// The rib as a DXF cut file (dxflib): millimetres, the outline on layer CUT,
// the marks on layer MARK.
#pragma once

#include "RibOutline.h"

#include <QString>

#include <optional>

// The layer names, as CAM programs and the tests see them.
inline constexpr const char* kRibCutLayer = "CUT";
inline constexpr const char* kRibMarkLayer = "MARK";

// The DXF flavours written: AutoCAD 2000 (AC1015), the default, and R12
// (AC1009), which many laser and plasma cutters still read alone.
enum class DxfVersion { R2000, R12 };

// "R12" or "2000", as the command line takes them.
QString DxfVersionName(DxfVersion version);
// The version named "R12" or "2000" (also "r12", "R2000"); nothing for any other text.
std::optional<DxfVersion> DxfVersionNamed(const QString& name);

// Writes a DXF of the given version: the outline as one closed polyline on
// CUT (red), each mark line (RibMarkLines) as a line on MARK (blue);
// coordinates as in RibOutline, millimetres. The drawing's extents
// ($EXTMIN, $EXTMAX) and the initial view (the active viewport) are the
// rib's bounds, so a program opens it showing the whole rib. The 2000 file
// also says millimetres ($INSUNITS 4) and carries the objects AutoCAD
// expects, each naming its owner, so that checkers find nothing to repair;
// the R12 file has no unit variable (R12 has none) and no objects. The file
// is replaced in one step and written as it is drawn (WriteStreamAtomically),
// so memory does not grow with it. Returns false, with a message naming the
// file and the reason in *error when given; the file is then as it was.
bool WriteRibDxf(const RibOutline& rib, const QString& path, QString* error = nullptr,
                 DxfVersion version = DxfVersion::R2000);
