#include "RibDxf.h"

#include "Parabola.h"

#include "ReadOnlyDir.h"
#include "RibReference.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include <algorithm>
#include <map>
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
        polylines.push_back({getAttributes().getLayer(), data.flags, {}});
    }
    void addVertex(const DL_VertexData& data) override
    {
        if (!polylines.empty())
            polylines.back().vertices.push_back(QPointF(data.x, data.y));
    }
    void addLine(const DL_LineData& data) override
    {
        lines.push_back({getAttributes().getLayer(), QLineF(data.x1, data.y1, data.x2, data.y2)});
    }
};

WorkshopInput startDesign(double thickness)
{
    WorkshopInput in;
    in.focalHeight = 0.3;
    in.halfWidth = 0.459;
    in.sheetWidth = 1.0;
    in.beamX = {0, 0.0918, 0.1836, 0.2754, 0.3672, 0.459};
    in.sheetThickness = thickness;
    return in;
}

TEST(RibDxf, ReadsBackAsAClosedMillimetreOutlineOnCutAndMarksOnMark)
{
    RibOutline rib;
    ASSERT_TRUE(MakeRibOutline(startDesign(0.002), &rib));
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
    ASSERT_EQ(outline.vertices.size(), rib.outline.size());
    const int n = rib.curveVertexCount;
    for (int i = 0; i < n; ++i) {
        const QPointF p = outline.vertices[size_t(i)];
        EXPECT_LT(DistanceToCuttingLine(300.0L, 2.0L, p), 0.02) << "vertex " << i;
        EXPECT_NEAR(p.x(), rib.outline[size_t(i)].x(), 1e-9);
        EXPECT_NEAR(p.y(), rib.outline[size_t(i)].y(), 1e-9);
    }
    const ParabolaPoint edge = Parabola(300.0L).offsetPoint(459.0L, 2.0L);
    EXPECT_NEAR(outline.vertices.front().x(), double(-edge.x), 1e-9);
    EXPECT_NEAR(outline.vertices[size_t(n - 1)].x(), double(edge.x), 1e-9);
    EXPECT_NEAR(outline.vertices[size_t(n - 1)].y(), double(edge.y), 1e-9);
    EXPECT_NEAR(outline.vertices[size_t(n)].y(), -50.0, 1e-9);
    EXPECT_NEAR(outline.vertices[size_t(n + 1)].x(), double(-edge.x), 1e-9);
    EXPECT_NEAR(outline.vertices[size_t(n + 1)].y(), -50.0, 1e-9);

    const std::vector<QLineF> marks = RibMarkLines(rib);
    ASSERT_EQ(content.lines.size(), marks.size());
    for (size_t i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(content.lines[i].layer, "MARK");
        EXPECT_NEAR(content.lines[i].line.x1(), marks[i].x1(), 1e-9);
        EXPECT_NEAR(content.lines[i].line.y2(), marks[i].y2(), 1e-9);
    }
}

TEST(RibDxf, AFailedWriteNamesTheFileAndLeavesItAlone)
{
    RibOutline rib;
    ASSERT_TRUE(MakeRibOutline(startDesign(0.0), &rib));
    ReadOnlyDir dir;
    const QString path = dir.filePath(QStringLiteral("rib.dxf"));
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
    ASSERT_TRUE(MakeRibOutline(startDesign(0.002), &rib));
    QTemporaryDir scratch;
    QTemporaryDir dir;
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(scratch.path()));
    const QString path = dir.filePath(QStringLiteral("rib.dxf"));
    EXPECT_TRUE(WriteRibDxf(rib, path));
    QString error;
    EXPECT_FALSE(WriteRibDxf(rib, dir.path(), &error)) << "a folder is no target";
    EXPECT_TRUE(error.contains(dir.path())) << error.toStdString();
    qputenv("TMPDIR", oldTmp);
    const auto all = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
    EXPECT_TRUE(QDir(scratch.path()).entryList(all).isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(all), QStringList{"rib.dxf"});
    EXPECT_TRUE(ReadBytes(path).endsWith("EOF\n"));
}

TEST(RibDxf, RefusesAnEmptyRib)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rib.dxf"));
    QString error;
    EXPECT_FALSE(WriteRibDxf(RibOutline(), path, &error));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
