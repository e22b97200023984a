#include "TableCsv.h"

#include "NumText.h"

#include <algorithm>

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

} // namespace

QByteArray TableCsv(const std::vector<TableRow>& rows, int unitIndex)
{
    static constexpr char kHeader[] = "X;Y;Angle\r\n";
    const bool metres = unitIndex == 1;
    const double scale = metres ? 1.0 : 1000.0;
    const int decimals = metres ? 3 : 1;

    QByteArray bytes;
    // A row of a metre-sized design takes about 20 bytes; longer ones grow it.
    bytes.reserve(qsizetype(sizeof kHeader - 1) + qsizetype(rows.size()) * 22);
    bytes.append(kHeader, qsizetype(sizeof kHeader - 1));
    char line[3 * kCellBytes + 4];
    for (const TableRow& row : rows) {
        char* p = cell(line, row.x * scale, decimals);
        *p++ = ';';
        p = cell(p, row.y * scale, decimals);
        *p++ = ';';
        p = cell(p, row.angle, 1);
        *p++ = '\r';
        *p++ = '\n';
        bytes.append(line, p - line);
    }
    return bytes;
}
