#include "TableCsv.h"

#include "NumText.h"

QByteArray TableCsv(const std::vector<TableRow>& rows, int unitIndex)
{
    QByteArray bytes("X;Y;Angle\r\n");
    for (const TableRow& row : rows) {
        bytes += TableLengthText(row.x, unitIndex).toLatin1();
        bytes += ';';
        bytes += TableLengthText(row.y, unitIndex).toLatin1();
        bytes += ';';
        bytes += AngleText(row.angle).toLatin1();
        bytes += "\r\n";
    }
    return bytes;
}
