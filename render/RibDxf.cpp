#include "RibDxf.h"

#include "FileErrorText.h"

#include "AtomicFile.h"

#include <QFile>

#include <dl_dxf.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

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

// dxflib writes only to a named file; the name given here is a pipe's.
bool writeDxfFile(const RibOutline& rib, const QByteArray& fileName)
{
    DL_Dxf dxf;
    std::unique_ptr<DL_WriterA> dw(dxf.out(fileName.constData(), DL_Codes::AC1015));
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

    // dxflib draws into a pipe on a thread of its own, and the drawing
    // streams from the pipe into the file through the same atomic writer as
    // every other file: no scratch copy on disk that a killed export could
    // leave behind, and memory that does not grow with the drawing.
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return CannotWrite(path, FileErrorText(errno), error);
    bool drawn = false;
    std::thread drawer([&] {
        drawn = writeDxfFile(rib, "/proc/self/fd/" + QByteArray::number(pipeEnds[1]));
        ::close(pipeEnds[1]);
    });
    // Reads the pipe to its end, handing the bytes to write while it takes
    // them; keeps the last bytes to check that the drawing is complete.
    QByteArray tail;
    const auto drain = [&](const AtomicWrite* write) {
        char buffer[1 << 16];
        bool writing = write != nullptr;
        for (;;) {
            const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            tail = (tail + QByteArray(buffer, n)).right(16);
            if (writing)
                writing = (*write)(buffer, n);
        }
    };
    struct Incomplete {};
    QString reason;
    bool written = false;
    try {
        written = WriteStreamAtomically(
            path,
            [&](const AtomicWrite& write) {
                drain(&write);
                // dxflib reports no write errors; a drawing cut short lacks its end marker.
                if (!tail.trimmed().endsWith("EOF"))
                    throw Incomplete{};
            },
            &reason);
    } catch (const Incomplete&) {
        reason = QStringLiteral("the drawing was not written completely.");
    }
    drain(nullptr); // whatever the writer did not take, so that the drawer ends
    drawer.join();
    ::close(pipeEnds[0]);
    if (!drawn && written)
        reason = QStringLiteral("the drawing could not be made.");
    if (!written || !drawn)
        return CannotWrite(path, reason, error);
    return true;
}
