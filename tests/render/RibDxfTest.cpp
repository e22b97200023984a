/*
 * Tests the rib's DXF export from several sides. The file is read back through dxflib into plain
 * lists, and its entity section is compared byte for byte with what dxflib's own writer makes from
 * the same outline. When the tools are installed, ezdxf audits the file and a CAD program renders
 * it to a PDF whose coloured pixels are counted. Further tests cover a read-only folder, a folder
 * as target, an empty rib, leftover scratch files and the parsing of version names. Each export
 * test runs once for every version in kVersions.
 */
#include "RibDxf.h"

#include "Parabola.h"

#include "ReadOnlyDir.h"
#include "RibReference.h"
#include "TestFiles.h"
#include "WorkshopDesigns.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct ReadPolyline {
    std::string layer;
    int flags = 0;
    std::vector<QPointF> vertices;
};

struct ReadLine {
    std::string layer;
    QLineF line;
};

// What dxflib's reader hands back from a file.
class DxfContent : public DL_CreationAdapter {
public:
    // Integer header variables by name, such as $INSUNITS. A later value for the same name
    // replaces the earlier one.
    std::map<std::string, int> intVariables;
    std::vector<std::string> layers;
    std::vector<ReadPolyline> polylines;
    std::vector<ReadLine> lines;

    void setVariableInt(const std::string& key, int value, int) override
    {
        intVariables[key] = value;
    }
    void addLayer(const DL_LayerData& data) override { layers.push_back(data.name); }
    void addPolyline(const DL_PolylineData& data) override
    {
        // The layer comes from the attributes dxflib holds for the entity being read. The vertices
        // arrive afterwards through addVertex.
        polylines.push_back({getAttributes().getLayer(), data.flags, {}});
    }
    void addVertex(const DL_VertexData& data) override
    {
        // Vertices join the most recent polyline, and any read before the first polyline are
        // dropped.
        if (!polylines.empty())
            polylines.back().vertices.push_back(QPointF(data.x, data.y));
    }
    void addLine(const DL_LineData& data) override
    {
        lines.push_back({getAttributes().getLayer(), QLineF(data.x1, data.y1, data.x2, data.y2)});
    }
};

TEST(RibDxf, ReadsBackAsAClosedMillimetreOutlineOnCutAndMarksOnMark)
{
    RibOutline rib;
    ASSERT_TRUE(MakeRibOutline(StartWorkshopInput(0.002), &rib));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rib.dxf"));
    QString error;
    ASSERT_TRUE(WriteRibDxf(rib, path, &error)) << error.toStdString();

    DxfContent content;
    DL_Dxf reader;
    ASSERT_TRUE(reader.in(QFile::encodeName(path).toStdString(), &content));

    EXPECT_EQ(content.intVariables["$INSUNITS"], 4) << "millimetres";
    EXPECT_NE(std::find(content.layers.begin(), content.layers.end(), "CUT"), content.layers.end());
    EXPECT_NE(std::find(content.layers.begin(), content.layers.end(), "MARK"),
              content.layers.end());

    ASSERT_EQ(content.polylines.size(), 1u);
    const ReadPolyline& outline = content.polylines[0];
    EXPECT_EQ(outline.layer, "CUT");
    EXPECT_EQ(outline.flags & 1, 1) << "closed";
    // The curve's n vertices come first, then the corners that close the outline below it. Index n
    // lies at y -50, and n+1 lies at the left edge's x and y -50.
    ASSERT_EQ(outline.vertices.size(), rib.outline.size());
    const int n = rib.curveVertexCount;
    for (int i = 0; i < n; ++i) {
        const QPointF p = outline.vertices[size_t(i)];
        // Each curve vertex lies within 0.02 of the cutting line and matches the in-memory outline
        // to 1e-9, so the written numbers lose no measurable precision.
        EXPECT_LT(DistanceToCuttingLine(300.0L, 2.0L, p), 0.02) << "vertex " << i;
        EXPECT_NEAR(p.x(), rib.outline[size_t(i)].x(), 1e-9);
        EXPECT_NEAR(p.y(), rib.outline[size_t(i)].y(), 1e-9);
    }
    // The curve's right end is the offset point returned by the Parabola call, and the left end is
    // its mirror in x.
    const ParabolaPoint edge = Parabola(300.0L).offsetPoint(459.0L, 2.0L);
    EXPECT_NEAR(outline.vertices.front().x(), double(-edge.x), 1e-9);
    EXPECT_NEAR(outline.vertices[size_t(n - 1)].x(), double(edge.x), 1e-9);
    EXPECT_NEAR(outline.vertices[size_t(n - 1)].y(), double(edge.y), 1e-9);
    EXPECT_NEAR(outline.vertices[size_t(n)].y(), -50.0, 1e-9);
    EXPECT_NEAR(outline.vertices[size_t(n + 1)].x(), double(-edge.x), 1e-9);
    EXPECT_NEAR(outline.vertices[size_t(n + 1)].y(), -50.0, 1e-9);

    const std::vector<QLineF> marks = RibMarkLines(rib);
    ASSERT_EQ(content.lines.size(), marks.size());
    // Marks are matched in order against RibMarkLines, checking each line's layer, first x and
    // second y.
    for (size_t i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(content.lines[i].layer, "MARK");
        EXPECT_NEAR(content.lines[i].line.x1(), marks[i].x1(), 1e-9);
        EXPECT_NEAR(content.lines[i].line.y2(), marks[i].y2(), 1e-9);
    }
}

TEST(RibDxf, AFailedWriteNamesTheFileAndLeavesItAlone)
{
    RibOutline rib;
    ASSERT_TRUE(MakeRibOutline(StartWorkshopInput(0.0), &rib));
    ReadOnlyDir dir;
    const QString path = dir.filePath(QStringLiteral("rib.dxf"));
    // The old bytes and the read-only folder make a failed write visible. The error must name the
    // path, and the file must keep its content.
    WriteBytes(path, "old drawing");
    ASSERT_TRUE(dir.makeReadOnly());
    QString error;
    EXPECT_FALSE(WriteRibDxf(rib, path, &error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_EQ(ReadBytes(path), QByteArray("old drawing"));
}

// No scratch copy anywhere: a killed export once left one in the temporary
// folder every time. Also when the write fails part of the way.
TEST(RibDxf, WritesNoScratchFileAndNothingBesideTheTarget)
{
    RibOutline rib;
    ASSERT_TRUE(MakeRibOutline(StartWorkshopInput(0.002), &rib));
    QTemporaryDir scratch;
    QTemporaryDir dir;
    const QByteArray oldTmp = qgetenv("TMPDIR");
    // TMPDIR points at an empty folder of the test's own, so a scratch file left in the temporary
    // folder would show up there. The old value is restored before the folders are checked.
    qputenv("TMPDIR", QFile::encodeName(scratch.path()));
    const QString path = dir.filePath(QStringLiteral("rib.dxf"));
    EXPECT_TRUE(WriteRibDxf(rib, path));
    QString error;
    // Writing to the folder itself must fail with an error naming it, and must still leave nothing
    // behind.
    EXPECT_FALSE(WriteRibDxf(rib, dir.path(), &error)) << "a folder is no target";
    EXPECT_TRUE(error.contains(dir.path())) << error.toStdString();
    qputenv("TMPDIR", oldTmp);
    const auto all = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
    EXPECT_TRUE(QDir(scratch.path()).entryList(all).isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(all), QStringList{"rib.dxf"});
    // The file ends with the EOF marker, so the successful write finished the whole file.
    EXPECT_TRUE(ReadBytes(path).endsWith("EOF\n"));
}

const DxfVersion kVersions[] = {DxfVersion::R2000, DxfVersion::R12};

TEST(RibDxf, VersionsAreNamedAsTheCommandLineTakesThem)
{
    EXPECT_EQ(DxfVersionName(DxfVersion::R12), QStringLiteral("R12"));
    EXPECT_EQ(DxfVersionName(DxfVersion::R2000), QStringLiteral("2000"));
    // A name is accepted as R12 or r12, or as 2000 with an optional R or r. Anything else gives
    // nullopt, including an empty name, a bare 12, another release, a trailing space or a version
    // code.
    for (const char* name : {"R12", "r12"})
        EXPECT_EQ(DxfVersionNamed(QString::fromLatin1(name)), DxfVersion::R12) << name;
    for (const char* name : {"2000", "R2000", "r2000"})
        EXPECT_EQ(DxfVersionNamed(QString::fromLatin1(name)), DxfVersion::R2000) << name;
    for (const char* name : {"", "12", "R14", "2000 ", "AC1009"})
        EXPECT_EQ(DxfVersionNamed(QString::fromLatin1(name)), std::nullopt) << name;
}

// The file's text between "SECTION / 2 / ENTITIES" and its ENDSEC.
QByteArray entitiesSection(const QByteArray& dxf)
{
    // The end search starts at the ENTITIES name. If either marker is missing the result is empty,
    // which the caller's isEmpty check catches.
    const qsizetype start = dxf.indexOf("  2\nENTITIES\n");
    const qsizetype end = dxf.indexOf("  0\nENDSEC\n", start);
    return start < 0 || end < 0 ? QByteArray() : dxf.mid(start, end - start);
}

// The entities as dxflib's own writer puts them, from the same calls: the
// file writer replaced dxflib's stream (a system call per number) and must
// not change a byte of what a cutter reads.
QByteArray dxflibEntities(const RibOutline& rib, DxfVersion version, const QString& path)
{
    DL_Dxf dxf;
    // Uses the version codes that the audit test expects back: AC1009 for R12 and AC1015 for 2000.
    std::unique_ptr<DL_WriterA> dw(
        dxf.out(QFile::encodeName(path).constData(),
                version == DxfVersion::R12 ? DL_Codes::AC1009 : DL_Codes::AC1015));
    // The handles the file's entities follow: after the tables and blocks.
    dw->sectionEntities();
    const DL_Attributes cut("CUT", 256, -1, "BYLAYER", 1.0);
    const DL_Attributes mark("MARK", 256, -1, "BYLAYER", 1.0);
    // Writes one closed polyline with every outline vertex on CUT, then each mark line on MARK.
    // The byte comparison requires the export to write them in this same order.
    dxf.writePolyline(*dw, DL_PolylineData(int(rib.outline.size()), 0, 0, 1), cut);
    for (const QPointF& p : rib.outline)
        dxf.writeVertex(*dw, DL_VertexData(p.x(), p.y(), 0.0, 0.0));
    dxf.writePolylineEnd(*dw);
    for (const QLineF& l : RibMarkLines(rib))
        dxf.writeLine(*dw, DL_LineData(l.x1(), l.y1(), 0.0, l.x2(), l.y2(), 0.0), mark);
    dw->sectionEnd();
    dw->close();
    // The reference file is cut to the same section as the export, so only entities are compared.
    return entitiesSection(ReadBytes(path));
}

// Handles differ with what comes before; compare without them.
QByteArray withoutHandles(const QByteArray& text)
{
    // Removes each line holding code 5 or 330 at a line start, together with the hexadecimal value
    // below it. The lookbehind keeps the preceding newline, so the remaining lines stay intact.
    static const QRegularExpression handle(QStringLiteral("(?<=\n)(  5|330)\n[0-9A-F]+\n"));
    return QString::fromLatin1(text).remove(handle).toLatin1();
}

TEST(RibDxf, EntitiesAreDxflibsOwnBytes)
{
    QTemporaryDir dir;
    for (const WorkshopInput& in : {StartWorkshopInput(0.002), MetreWorkshopInput()}) {
        RibOutline rib;
        ASSERT_TRUE(MakeRibOutline(in, &rib));
        for (DxfVersion version : kVersions) {
            SCOPED_TRACE(DxfVersionName(version).toStdString());
            const QString path = dir.filePath(QStringLiteral("rib.dxf"));
            ASSERT_TRUE(WriteRibDxf(rib, path, nullptr, version));
            const QByteArray ours = entitiesSection(ReadBytes(path));
            const QByteArray theirs =
                dxflibEntities(rib, version, dir.filePath(QStringLiteral("ref.dxf")));
            ASSERT_FALSE(ours.isEmpty());
            EXPECT_EQ(withoutHandles(ours), withoutHandles(theirs));
            // The R12 file must carry no handles at all. For 2000, the number of handles must
            // match dxflib's, even though their values are not compared.
            EXPECT_EQ(ours.count("\n  5\n"),
                      version == DxfVersion::R12 ? 0 : theirs.count("\n  5\n"));
        }
    }
}

// A Python interpreter that has ezdxf, or empty.
QString pythonWithEzdxf()
{
    // The absolute path is tried first, then whatever python3 the search path finds. A start that
    // fails, a crash or an import error moves on to the next candidate.
    for (const QString& python : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess p;
        p.start(python, {QStringLiteral("-c"), QStringLiteral("import ezdxf")});
        if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return python;
    }
    return QString();
}

// What ezdxf reads from the file and what its audit would repair, as JSON.
const char* const kAuditScript = R"(
import json, sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
vport = doc.viewports.get('*Active')[0]
msp = doc.modelspace()
out = {
    'version': doc.dxfversion,
    'fixes': [e.message for e in auditor.fixes],
    'errors': [e.message for e in auditor.errors],
    'extmin': list(doc.header['$EXTMIN'])[:2],
    'extmax': list(doc.header['$EXTMAX'])[:2],
    'units': doc.header.get('$INSUNITS', 0),
    'centre': list(vport.dxf.center)[:2],
    'height': vport.dxf.height,
    'aspect': vport.dxf.aspect_ratio,
    'polylines': [[e.dxf.layer, e.closed, len(e)] if e.dxftype() == 'LWPOLYLINE'
                  else [e.dxf.layer, e.is_closed, len(e.vertices)]
                  for e in msp.query('POLYLINE LWPOLYLINE')],
    'lines': [e.dxf.layer for e in msp.query('LINE')],
}
print(json.dumps(out))
)";

TEST(RibDxf, EzdxfReadsBothVersionsWithNothingToRepairAndViewsTheWholeRib)
{
    const QString python = pythonWithEzdxf();
    // Without ezdxf the test is skipped, not failed.
    if (python.isEmpty())
        GTEST_SKIP() << "ezdxf is not installed (Debian package python3-ezdxf; "
                        "scripts/install-deps.sh installs it): the DXF audit is not run";
    QTemporaryDir dir;
    for (const WorkshopInput& in : {StartWorkshopInput(0.002), MetreWorkshopInput()}) {
        RibOutline rib;
        ASSERT_TRUE(MakeRibOutline(in, &rib));
        const QRectF box = RibBounds(rib);
        for (DxfVersion version : kVersions) {
            SCOPED_TRACE(DxfVersionName(version).toStdString());
            const QString path = dir.filePath(QStringLiteral("rib.dxf"));
            ASSERT_TRUE(WriteRibDxf(rib, path, nullptr, version));
            QProcess p;
            p.start(python, {QStringLiteral("-c"), QString::fromLatin1(kAuditScript), path});
            ASSERT_TRUE(p.waitForFinished(120000));
            ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
            const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
            EXPECT_EQ(o["version"].toString(), version == DxfVersion::R12
                                                   ? QStringLiteral("AC1009")
                                                   : QStringLiteral("AC1015"));
            EXPECT_EQ(o["fixes"].toArray(), QJsonArray());
            EXPECT_EQ(o["errors"].toArray(), QJsonArray());
            // $INSUNITS reads as 0 from the R12 file and as 4, millimetres, from the 2000 file.
            EXPECT_EQ(o["units"].toInt(), version == DxfVersion::R12 ? 0 : 4);

            // The header extents must equal RibBounds to 1e-9 on all four sides.
            EXPECT_NEAR(o["extmin"].toArray()[0].toDouble(), box.left(), 1e-9);
            EXPECT_NEAR(o["extmin"].toArray()[1].toDouble(), box.top(), 1e-9);
            EXPECT_NEAR(o["extmax"].toArray()[0].toDouble(), box.right(), 1e-9);
            EXPECT_NEAR(o["extmax"].toArray()[1].toDouble(), box.bottom(), 1e-9);
            // The initial view holds the whole rib, with little room to spare.
            const double height = o["height"].toDouble();
            // ezdxf reports the view as a centre, a height and a width-to-height ratio, and the
            // rectangle is rebuilt from them. The snugness check takes the closer side: for a rib
            // 400 by 100 in a view 440 by 300, min(1.1, 3) is 1.1, which is under 1.2.
            const double width = height * o["aspect"].toDouble();
            const QRectF view(o["centre"].toArray()[0].toDouble() - width / 2,
                              o["centre"].toArray()[1].toDouble() - height / 2, width, height);
            EXPECT_TRUE(view.contains(box)) << "view " << view.left() << " " << view.top() << " "
                                            << view.width() << " x " << view.height();
            EXPECT_LT(std::min(view.width() / box.width(), view.height() / box.height()), 1.2);

            const QJsonArray polylines = o["polylines"].toArray();
            ASSERT_EQ(polylines.size(), 1);
            // Exactly one polyline, on CUT, closed, with as many vertices as the outline.
            EXPECT_EQ(polylines[0].toArray(), QJsonArray({"CUT", true, int(rib.outline.size())}));
            const QJsonArray lines = o["lines"].toArray();
            EXPECT_EQ(lines.size(), qsizetype(RibMarkLines(rib).size()));
            for (const QJsonValue& layer : lines)
                EXPECT_EQ(layer.toString(), QStringLiteral("MARK"));
        }
    }
}

// LibreCAD's own reader draws both versions: red cut, blue marks.
TEST(RibDxf, LibreCadDrawsBothVersions)
{
    const QString librecad = QStandardPaths::findExecutable(QStringLiteral("librecad"));
    if (librecad.isEmpty())
        GTEST_SKIP() << "LibreCAD is not installed (Debian package librecad; "
                        "scripts/install-deps.sh installs it): the DXF is not opened in it";
    RibOutline rib;
    ASSERT_TRUE(MakeRibOutline(StartWorkshopInput(0.002), &rib));
    QTemporaryDir dir;
    for (DxfVersion version : kVersions) {
        SCOPED_TRACE(DxfVersionName(version).toStdString());
        const QString dxf = dir.filePath(QStringLiteral("rib.dxf"));
        const QString pdf = dir.filePath(QStringLiteral("rib.pdf"));
        // Removes any PDF from the previous version's pass, so a stale page cannot satisfy the
        // checks.
        QFile::remove(pdf);
        ASSERT_TRUE(WriteRibDxf(rib, dxf, nullptr, version));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the program run without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), dir.path()); // its settings stay in the test's folder
        p.setProcessEnvironment(env);
        p.start(librecad,
                {QStringLiteral("dxf2pdf"), QStringLiteral("-a"), QStringLiteral("-o"), pdf, dxf});
        ASSERT_TRUE(p.waitForFinished(120000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const QString prefix = dir.filePath(QStringLiteral("page"));
        QProcess raster;
        // Rasterises the page at 50 dots per inch into a single PNG named after the prefix. A null
        // image then means no page was produced.
        raster.start(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"),
                      QStringLiteral("-singlefile"), pdf, prefix});
        ASSERT_TRUE(raster.waitForFinished(60000));
        const QImage page(prefix + QStringLiteral(".png"));
        ASSERT_FALSE(page.isNull()) << "LibreCAD wrote no PDF page";
        int red = 0, blue = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                // Each condition adds 1 for a pixel that is clearly red or clearly blue by these
                // thresholds. The cutting line must give more red pixels than half the page width,
                // and the marks more than 20 blue ones.
                red += c.red() > 160 && c.green() < 120 && c.blue() < 120;
                blue += c.blue() > 100 && c.red() < 100 && c.green() < 100;
            }
        EXPECT_GT(red, page.width() / 2) << "the cutting line";
        EXPECT_GT(blue, 20) << "the marks";
    }
}

TEST(RibDxf, RefusesAnEmptyRib)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rib.dxf"));
    QString error;
    // An empty outline is refused with a non-empty error, and no file is created at the path.
    EXPECT_FALSE(WriteRibDxf(RibOutline(), path, &error));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
