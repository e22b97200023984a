#include "TableCsv.h"

#include "AtomicFile.h"
#include "NumText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The longest cell: a float's 39 integer digits times 1000 for millimetres
// gives 42, with sign, comma and three decimals 47.
constexpr int kCellBytes = 64;

// One cell at p, as TableLengthText or AngleText gives it. A float and its
// product with 1000 are exact in a double, so the digits are those of the
// long-double value the cell texts format.
char* cell(char* p, double value, int decimals)
{
    if (char* end = WriteFixed(p, p + kCellBytes, value, decimals))
        return end;
    // Cannot happen for a float's value; the cell text is the safe way round.
    const QByteArray text = FormatFixed(value, decimals).toLatin1();
    const qsizetype n = std::min<qsizetype>(text.size(), kCellBytes);
    std::copy_n(text.constData(), n, p);
    return p + n;
}

// Formats the header and the rows into a buffer of a fixed size and hands
// it to put(data, size) whenever the next line might not fit, and at the end;
// stops when put returns false.
template <typename Put> void FormatRows(const std::vector<TableRow>& rows, Unit unit, Put put)
{
    static constexpr char kHeader[] = "X;Y;Angle\r\n";
    constexpr qsizetype kLineBytes = 3 * kCellBytes + 4;
    constexpr qsizetype kBufferBytes = qsizetype(1) << 18;
    const bool metres = unit == Unit::Metres;
    const double scale = metres ? 1.0 : 1000.0;
    const int decimals = metres ? 3 : 1;

    std::vector<char> buffer(static_cast<size_t>(kBufferBytes));
    char* const begin = buffer.data();
    char* const flushAt = begin + kBufferBytes - kLineBytes;
    char* p = std::copy_n(kHeader, sizeof kHeader - 1, begin);
    for (const TableRow& row : rows) {
        if (p > flushAt) {
            if (!put(begin, qsizetype(p - begin)))
                return;
            p = begin;
        }
        p = cell(p, row.x * scale, decimals);
        *p++ = ';';
        p = cell(p, row.y * scale, decimals);
        *p++ = ';';
        p = cell(p, row.angle, 1);
        *p++ = '\r';
        *p++ = '\n';
    }
    put(begin, qsizetype(p - begin));
}

// The bent sheet's lines, handed to put as FormatRows does.
template <typename Put>
void FormatSheet(const BentSheetResult& sheet, double focalHeight, Unit unit, Put put)
{
    static constexpr char kHeader[] = "X;Y;Parabola Y;Deviation;Slope Error (mrad)\r\n";
    constexpr qsizetype kLineBytes = 5 * kCellBytes + 6;
    constexpr qsizetype kBufferBytes = qsizetype(1) << 18;
    const bool metres = unit == Unit::Metres;
    const long double scale = metres ? 1.0L : 1000.0L;
    const int decimals = metres ? 6 : 3;
    const long double quarterOverF = 0.25L / static_cast<long double>(focalHeight);
    const bool solved = sheet.status == BentSheetResult::Status::Solved &&
                        sheet.deviation.size() == sheet.profile.half.size() &&
                        sheet.slopeError.size() == sheet.profile.half.size();

    std::vector<char> buffer(static_cast<size_t>(kBufferBytes));
    char* const begin = buffer.data();
    char* const flushAt = begin + kBufferBytes - kLineBytes;
    char* p = std::copy_n(kHeader, sizeof kHeader - 1, begin);
    const size_t count = solved ? sheet.profile.half.size() : 0;
    for (size_t i = 0; i < count; ++i) {
        if (p > flushAt) {
            if (!put(begin, qsizetype(p - begin)))
                return;
            p = begin;
        }
        const ProfilePoint& point = sheet.profile.half[i];
        p = cell(p, static_cast<double>(point.x * scale), decimals);
        *p++ = ';';
        p = cell(p, static_cast<double>(point.y * scale), decimals);
        *p++ = ';';
        p = cell(p, static_cast<double>(point.x * point.x * quarterOverF * scale), decimals);
        *p++ = ';';
        p = cell(p, static_cast<double>(sheet.deviation[i] * scale), decimals + 1);
        *p++ = ';';
        p = cell(p, sheet.slopeError[i] * 1000.0, 4);
        *p++ = '\r';
        *p++ = '\n';
    }
    put(begin, qsizetype(p - begin));
}

// The longest length cell: a double's 309 integer digits times 1000, with
// sign, comma and three decimals, so that to_chars always fits.
constexpr int kLengthCellBytes = 320;

// One length of a beam's row at p, as WorkshopLengthText gives it: the
// metres in the unit as long double (exact for a double times 1000), the
// unit's decimals, never "-0,00".
char* lengthCell(char* p, double metres, Unit unit)
{
    const int decimals = LengthDecimals(unit);
    const long double value = FromMetres(metres, unit);
    const auto [end, ec] =
        std::to_chars(p, p + kLengthCellBytes, value, std::chars_format::fixed, decimals);
    if (ec != std::errc() || !std::isfinite(value)) {
        // Not for a checked beam; the text is the safe way round.
        const QByteArray text = WorkshopLengthText(value, unit).toLatin1();
        const qsizetype n = std::min<qsizetype>(text.size(), kLengthCellBytes);
        return std::copy_n(text.constData(), n, p);
    }
    if (decimals > 0)
        end[-decimals - 1] = ',';
    if (*p == '-' && std::all_of(p + 1, end, [](char c) { return c == '0' || c == ','; })) {
        std::memmove(p, p + 1, size_t(end - p - 1));
        return end - 1;
    }
    return end;
}

// The beam marks' header and lines, handed to put as FormatRows does.
template <typename Put> void FormatMarks(const WorkshopData& data, Unit unit, Put put)
{
    constexpr int kLengths = 7;
    constexpr qsizetype kLineBytes = 16 + kLengths * (kLengthCellBytes + 1) + 2;
    constexpr qsizetype kBufferBytes = qsizetype(1) << 18;
    const QByteArray header = WorkshopBeamHeaders(unit).join(QLatin1Char(';')).toLatin1() + "\r\n";

    std::vector<char> buffer(static_cast<size_t>(kBufferBytes));
    char* const begin = buffer.data();
    char* const flushAt = begin + kBufferBytes - kLineBytes;
    char* p = std::copy_n(header.constData(), header.size(), begin);
    long long number = 0;
    for (const WorkshopBeam& beam : data.beams) {
        if (p > flushAt) {
            if (!put(begin, qsizetype(p - begin)))
                return;
            p = begin;
        }
        p = std::to_chars(p, p + 16, ++number).ptr;
        for (double metres : {beam.x, beam.y, beam.markFromCentre, beam.markFromEdge,
                              beam.ribHeight, beam.tickX, beam.tickHeight}) {
            *p++ = ';';
            p = lengthCell(p, metres, unit);
        }
        *p++ = '\r';
        *p++ = '\n';
    }
    put(begin, qsizetype(p - begin));
}

} // namespace

QByteArray TableCsv(const std::vector<TableRow>& rows, Unit unit)
{
    QByteArray bytes;
    // A row of a metre-sized design takes about 20 bytes; longer ones grow it.
    bytes.reserve(11 + qsizetype(rows.size()) * 22);
    FormatRows(rows, unit, [&bytes](const char* data, qsizetype size) {
        bytes.append(data, size);
        return true;
    });
    return bytes;
}

bool WriteTableCsv(const QString& path, const std::vector<TableRow>& rows, Unit unit,
                   QString* error)
{
    return WriteStreamAtomically(
        path, [&](const AtomicWrite& write) { FormatRows(rows, unit, write); }, error);
}

QByteArray BentSheetCsv(const BentSheetResult& sheet, double focalHeight, Unit unit)
{
    QByteArray bytes;
    bytes.reserve(45 + qsizetype(sheet.profile.half.size()) * 48);
    FormatSheet(sheet, focalHeight, unit, [&bytes](const char* data, qsizetype size) {
        bytes.append(data, size);
        return true;
    });
    return bytes;
}

bool WriteBentSheetCsv(const QString& path, const BentSheetResult& sheet, double focalHeight,
                       Unit unit, QString* error)
{
    if (sheet.status != BentSheetResult::Status::Solved) {
        if (error)
            *error = sheet.message.isEmpty() ? QStringLiteral("The bent sheet is not solved.")
                                             : sheet.message;
        return false;
    }
    return WriteStreamAtomically(
        path, [&](const AtomicWrite& write) { FormatSheet(sheet, focalHeight, unit, write); },
        error);
}

QByteArray BeamMarksCsv(const WorkshopData& data, Unit unit)
{
    QByteArray bytes;
    bytes.reserve(150 + qsizetype(data.beams.size()) * 64);
    FormatMarks(data, unit, [&bytes](const char* chunk, qsizetype size) {
        bytes.append(chunk, size);
        return true;
    });
    return bytes;
}

bool WriteBeamMarksCsv(const QString& path, const WorkshopData& data, Unit unit, QString* error)
{
    return WriteStreamAtomically(
        path, [&](const AtomicWrite& write) { FormatMarks(data, unit, write); }, error);
}
