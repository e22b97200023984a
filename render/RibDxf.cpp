#include "RibDxf.h"

#include "FileErrorText.h"

#include "AtomicFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <dl_dxf.h>

#include <memory>

namespace {

// AutoCAD colour indexes; entities take their layer's colour.
constexpr int kColorByLayer = 256;
constexpr int kRed = 1;
constexpr int kBlue = 5;
constexpr int kWhite = 7;
constexpr int kLineWeightDefault = -3;
constexpr int kLineWeightByLayer = -1;
constexpr int kUnitsMillimetres = 4;
constexpr int kMeasurementMetric = 1;

void writeTables(DL_Dxf& dxf, DL_WriterA& dw)
{
    dw.sectionTables();
    dxf.writeVPort(dw);

    dw.tableLinetypes(3);
    dxf.writeLinetype(dw, DL_LinetypeData("BYBLOCK", "", 0, 0, 0.0));
    dxf.writeLinetype(dw, DL_LinetypeData("BYLAYER", "", 0, 0, 0.0));
    dxf.writeLinetype(dw, DL_LinetypeData("CONTINUOUS", "Solid line", 0, 0, 0.0));
    dw.tableEnd();

    dw.tableLayers(3);
    dxf.writeLayer(dw, DL_LayerData("0", 0),
                   DL_Attributes("", kWhite, kLineWeightDefault, "CONTINUOUS", 1.0));
    dxf.writeLayer(dw, DL_LayerData(kRibCutLayer, 0),
                   DL_Attributes("", kRed, kLineWeightDefault, "CONTINUOUS", 1.0));
    dxf.writeLayer(dw, DL_LayerData(kRibMarkLayer, 0),
                   DL_Attributes("", kBlue, kLineWeightDefault, "CONTINUOUS", 1.0));
    dw.tableEnd();

    dw.tableStyle(1);
    dxf.writeStyle(dw, DL_StyleData("Standard", 0, 0.0, 1.0, 0.0, 0, 2.5, "txt", ""));
    dw.tableEnd();

    dxf.writeView(dw);
    dxf.writeUcs(dw);

    dw.tableAppid(1);
    dxf.writeAppid(dw, "ACAD");
    dw.tableEnd();

    dxf.writeDimStyle(dw, 2.5, 1.25, 0.625, 0.625, 2.5);
    dxf.writeBlockRecord(dw);
    dw.tableEnd();
    dw.sectionEnd();
}

void writeBlocks(DL_Dxf& dxf, DL_WriterA& dw)
{
    dw.sectionBlocks();
    for (const char* name : {"*Model_Space", "*Paper_Space", "*Paper_Space0"}) {
        dxf.writeBlock(dw, DL_BlockData(name, 0, 0.0, 0.0, 0.0));
        dxf.writeEndBlock(dw, name);
    }
    dw.sectionEnd();
}

void writeEntities(DL_Dxf& dxf, DL_WriterA& dw, const RibOutline& rib)
{
    dw.sectionEntities();
    const DL_Attributes cut(kRibCutLayer, kColorByLayer, kLineWeightByLayer, "BYLAYER", 1.0);
    const DL_Attributes mark(kRibMarkLayer, kColorByLayer, kLineWeightByLayer, "BYLAYER", 1.0);

    constexpr int kClosed = 1;
    dxf.writePolyline(dw, DL_PolylineData(int(rib.outline.size()), 0, 0, kClosed), cut);
    for (const QPointF& p : rib.outline)
        dxf.writeVertex(dw, DL_VertexData(p.x(), p.y(), 0.0, 0.0));
    dxf.writePolylineEnd(dw);

    for (const QLineF& l : RibMarkLines(rib))
        dxf.writeLine(dw, DL_LineData(l.x1(), l.y1(), 0.0, l.x2(), l.y2(), 0.0), mark);
    dw.sectionEnd();
}

// dxflib writes only to a named file, so the drawing goes to a private
// temporary file first and its bytes then replace the target in one step.
bool writeDxfFile(const RibOutline& rib, const QString& tempPath)
{
    DL_Dxf dxf;
    std::unique_ptr<DL_WriterA> dw(
        dxf.out(QFile::encodeName(tempPath).constData(), DL_Codes::AC1015));
    if (!dw || dw->openFailed())
        return false;

    dxf.writeHeader(*dw);
    dw->dxfString(9, "$INSUNITS");
    dw->dxfInt(70, kUnitsMillimetres);
    dw->dxfString(9, "$MEASUREMENT");
    dw->dxfInt(70, kMeasurementMetric);
    const QRectF box = RibBounds(rib);
    dw->dxfString(9, "$EXTMIN");
    dw->coord(10, box.left(), box.top());
    dw->dxfString(9, "$EXTMAX");
    dw->coord(10, box.right(), box.bottom());
    dw->sectionEnd();

    writeTables(dxf, *dw);
    writeBlocks(dxf, *dw);
    writeEntities(dxf, *dw, rib);
    dxf.writeObjects(*dw);
    dxf.writeObjectsEnd(*dw);
    dw->dxfEOF();
    dw->close();
    return true;
}

} // namespace

bool WriteRibDxf(const RibOutline& rib, const QString& path, QString* error)
{
    if (rib.outline.size() < 3)
        return CannotWrite(path, QStringLiteral("the rib has no outline."), error);

    QTemporaryDir scratch;
    if (!scratch.isValid())
        return CannotWrite(path, scratch.errorString(), error);
    const QString tempPath = scratch.filePath(QStringLiteral("rib.dxf"));
    if (!writeDxfFile(rib, tempPath))
        return CannotWrite(path, QStringLiteral("the temporary drawing could not be created."),
                           error);

    QFile temp(tempPath);
    if (!temp.open(QIODevice::ReadOnly))
        return CannotWrite(path, temp.errorString(), error);
    const QByteArray bytes = temp.readAll();
    // dxflib reports no write errors; a full disk shows as a file without its end marker.
    if (!bytes.trimmed().endsWith("EOF"))
        return CannotWrite(
            path, QStringLiteral("the temporary drawing was not written completely."), error);

    QString reason;
    if (!WriteFileAtomically(path, bytes, &reason))
        return CannotWrite(path, reason, error);
    return true;
}
