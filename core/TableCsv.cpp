#include "TableCsv.h"

#include "AtomicFile.h"
#include "NumText.h"

#include <algorithm>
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
