// The bytes of a result table exported as semicolon-separated text.
#pragma once

#include "BentSheet.h"
#include "CurveTypes.h"
#include "Unit.h"
#include "WorkshopData.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The header "X;Y;Angle", then one line "x;y;angle" per row in the given
// order, every line ending in CR LF. x and y are formatted like the table
// cells in the unit, the angle in
// degrees. Always ASCII; no rows gives the 11-byte header alone.
QByteArray TableCsv(const std::vector<TableRow>& rows, Unit unit);

// The same bytes written to the file at path as they are formatted, a piece
// at a time, so that a million rows never stand whole in memory; written as
// WriteStreamAtomically (core/AtomicFile.h) writes: whole or not at all.
// Returns false, with its one-line reason in *error when given, when the
// file was not written.
bool WriteTableCsv(const QString& path, const std::vector<TableRow>& rows, Unit unit,
                   QString* error = nullptr);

// The bent sheet's points as semicolon-separated text, the curve table's way:
// the header "X;Y;Parabola Y;Deviation;Slope Error (mrad)", then one line
// per profile point from the centre line to the sheet's edge, every line
// ending in CR LF, decimal comma, always ASCII. x and y are the sheet's
// point, "Parabola Y" is x^2 / (4 focalHeight) at that x, the deviation is
// the distance from the parabola along its normal (positive towards the
// focus); these in the display unit with the decimals a micrometre needs (6 for metres, 3 for
// millimetres; the deviation one more), since the sheet departs from the
// parabola by hundredths of a millimetre. The slope error is in milliradians
// with 4 decimals. A sheet that is not solved gives the header alone.
QByteArray BentSheetCsv(const BentSheetResult& sheet, double focalHeight, Unit unit);

// The same bytes written as WriteTableCsv writes: streamed, whole or not at
// all. A sheet that is not solved is refused with its status message.
bool WriteBentSheetCsv(const QString& path, const BentSheetResult& sheet, double focalHeight,
                       Unit unit, QString* error = nullptr);

// The beam marks of the build data as semicolon-separated text, the beam
// table's way: the header of the build sheet's beam list
// ("Beam;x [mm];y [mm];Mark from centre [mm];...", WorkshopBeamHeaders), then
// one line per beam from the centre outwards with the cells of
// WorkshopBeamRowTexts, every line ending in CR LF, decimal comma, always
// ASCII. No beams gives the header alone.
QByteArray BeamMarksCsv(const WorkshopData& data, Unit unit);

// The same bytes written as WriteTableCsv writes: streamed, whole or not at all.
bool WriteBeamMarksCsv(const QString& path, const WorkshopData& data, Unit unit,
                       QString* error = nullptr);
