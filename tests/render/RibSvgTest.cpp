/*
 * Writes rib outlines to SVG and reads them back with a small XML walker to check true size,
 * colours, groups and coordinates. readSvg keeps stacks of the inherited stroke and group id while
 * it streams elements, so each collected shape carries the context it is drawn in. The
 * parameterised test maps every SVG point back to rib coordinates through the bounds and margin,
 * flipping y, then compares curve vertices with the cutting line and marks with RibMarkLines. A
 * separate test writes into a read-only directory and expects the error to name the file and the
 * old bytes to stay.
 */
#include "RibSvg.h"

#include "ReadOnlyDir.h"
#include "RibReference.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <string>
#include <vector>

namespace {

struct SvgShape {
    QString element; // polygon, polyline, line
    QString stroke;  // from the shape or its nearest group that sets one
    QString group;   // the id of the nearest group
    std::vector<QPointF> points;
};

struct SvgContent {
    bool ok = false;
    QString width, height, viewBox;
    std::vector<SvgShape> shapes;
};

// Splits on any run of whitespace or commas and pairs consecutive numbers, so "0 0 10,5" gives
// (0,0) and (10,5); an odd trailing number is dropped. The viewBox "0 0 w h" is read the same way,
// as origin and size.
std::vector<QPointF> parsePoints(const QString& text)
{
    std::vector<QPointF> points;
    const QStringList numbers =
        text.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i + 1 < numbers.size(); i += 2)
        points.push_back(QPointF(numbers[i].toDouble(), numbers[i + 1].toDouble()));
    return points;
}

SvgContent readSvg(const QString& path)
{
    SvgContent content;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return content;
    QXmlStreamReader xml(&file);
    // Both stacks start with one empty entry so back() is valid at the root; every start element
    // pushes one entry and every end element pops one, keeping them in step with the nesting.
    std::vector<QString> strokes{QString()};
    std::vector<QString> groups{QString()};
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QXmlStreamAttributes attrs = xml.attributes();
            const QString stroke = attrs.hasAttribute(QStringLiteral("stroke"))
                                       ? attrs.value(QStringLiteral("stroke")).toString()
                                       : strokes.back();
            strokes.push_back(stroke);
            const QStringView name = xml.name();
            // Only a g element starts a new group id (empty if it has none); any other element
            // repeats its parent's, so shapes report their nearest enclosing group.
            groups.push_back(name == QLatin1String("g")
                                 ? attrs.value(QStringLiteral("id")).toString()
                                 : groups.back());
            if (name == QLatin1String("svg")) {
                content.width = attrs.value(QStringLiteral("width")).toString();
                content.height = attrs.value(QStringLiteral("height")).toString();
                content.viewBox = attrs.value(QStringLiteral("viewBox")).toString();
            } else if (name == QLatin1String("polygon") || name == QLatin1String("polyline")) {
                content.shapes.push_back(
                    {name.toString(), stroke, groups.back(),
                     parsePoints(attrs.value(QStringLiteral("points")).toString())});
            } else if (name == QLatin1String("line")) {
                const auto at = [&](const char* key) {
                    return attrs.value(QString::fromLatin1(key)).toDouble();
                };
                content.shapes.push_back(
                    {name.toString(),
                     stroke,
                     groups.back(),
                     {QPointF(at("x1"), at("y1")), QPointF(at("x2"), at("y2"))}});
            } else if (name == QLatin1String("path")) {
                // The writer is expected to draw only polygon, polyline and line, so a path fails
                // the test rather than being silently skipped.
                ADD_FAILURE() << "unexpected element " << name.toString().toStdString();
            }
        } else if (xml.isEndElement()) {
            strokes.pop_back();
            groups.pop_back();
        }
    }
    // A file that cannot be opened also leaves ok false, since it returns before this line.
    content.ok = !xml.hasError();
    return content;
}

double millimetres(const QString& length)
{
    // chopped(2) still strips two characters when the unit is missing, so the failed expectation
    // is what flags it.
    EXPECT_TRUE(length.endsWith(QLatin1String("mm"))) << length.toStdString();
    return length.chopped(2).toDouble();
}

// Sheet width is fixed at 1.0 and rib depth is left at its default; only curve, beams and
// thickness vary between cases.
WorkshopInput design(double f, double h, std::vector<double> beams, double t)
{
    WorkshopInput in;
    in.focalHeight = f;
    in.halfWidth = h;
    in.sheetWidth = 1.0;
    in.beamX = std::move(beams);
    in.sheetThickness = t;
    return in;
}

struct SvgCase {
    const char* name;
    WorkshopInput input;
};

class RibSvgs : public ::testing::TestWithParam<SvgCase> {};

TEST_P(RibSvgs, ReadsBackAtTrueSizeWithTheOutlineRedAndTheMarksBlue)
{
    const WorkshopInput& in = GetParam().input;
    RibOutline rib;
    ASSERT_TRUE(MakeRibOutline(in, &rib));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rib.svg"));
    QString error;
    ASSERT_TRUE(WriteRibSvg(rib, path, &error)) << error.toStdString();

    const SvgContent svg = readSvg(path);
    ASSERT_TRUE(svg.ok);
    const double width = millimetres(svg.width);
    const double height = millimetres(svg.height);
    const QRectF box = RibBounds(rib);
    // The page is the outline's bounds plus one margin on each side, within a tenth of a
    // millimetre.
    EXPECT_NEAR(width, box.width() + 2 * kRibSvgMarginMm, 0.1);
    EXPECT_NEAR(height, box.height() + 2 * kRibSvgMarginMm, 0.1);
    const std::vector<QPointF> viewBox = parsePoints(svg.viewBox);
    ASSERT_EQ(viewBox.size(), 2u) << svg.viewBox.toStdString();
    EXPECT_EQ(viewBox[0], QPointF(0, 0));
    EXPECT_NEAR(viewBox[1].x(), width, 1e-9) << "one user unit is one millimetre";
    EXPECT_NEAR(viewBox[1].y(), height, 1e-9);

    // Inverse of the writer's placement: SVG x is rib x minus box.left plus the margin, and SVG y
    // runs downward, so the rib's box.bottom lands at y = margin.
    const auto toRib = [&](QPointF p) {
        return QPointF(p.x() + box.left() - kRibSvgMarginMm,
                       box.bottom() + kRibSvgMarginMm - p.y());
    };
    // Focal height and thickness are given in metres; the outline is in millimetres, hence the
    // factor 1000.
    const long double f = 1000.0L * in.focalHeight, t = 1000.0L * in.sheetThickness;

    std::vector<const SvgShape*> cut, marks;
    for (const SvgShape& s : svg.shapes)
        (s.stroke == QLatin1String(kRibSvgCutColor) ? cut : marks).push_back(&s);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0]->element, QStringLiteral("polygon")) << "closed";
    EXPECT_EQ(cut[0]->group, QStringLiteral("CUT"));
    ASSERT_EQ(cut[0]->points.size(), rib.outline.size());
    // Only the first curveVertexCount points lie on the curve, so only they are held to the
    // cutting line, within 0.02 mm.
    const int n = rib.curveVertexCount;
    long double worst = 0;
    for (int i = 0; i < n; ++i)
        worst = std::max(worst, DistanceToCuttingLine(f, t, toRib(cut[0]->points[size_t(i)])));
    RecordProperty("maxVertexDeviationMicrometres", std::to_string(double(worst) * 1000));
    EXPECT_LT(worst, 0.02L);
    // The curve runs from -edgeX at point 0 to +edgeX at point n-1; point n sits at baseY and
    // point n+1 comes back to -edgeX.
    const QPointF right = toRib(cut[0]->points[size_t(n - 1)]);
    EXPECT_NEAR(right.x(), rib.edgeX, 0.01);
    EXPECT_NEAR(toRib(cut[0]->points[0]).x(), -rib.edgeX, 0.01);
    EXPECT_NEAR(toRib(cut[0]->points[size_t(n)]).y(), rib.baseY, 0.01);
    EXPECT_NEAR(toRib(cut[0]->points[size_t(n + 1)]).x(), -rib.edgeX, 0.01);

    const std::vector<QLineF> lines = RibMarkLines(rib);
    // Marks are compared in document order against RibMarkLines, one line element per mark line.
    ASSERT_EQ(marks.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(marks[i]->stroke, QLatin1String(kRibSvgMarkColor));
        EXPECT_EQ(marks[i]->element, QStringLiteral("line"));
        EXPECT_EQ(marks[i]->group, QStringLiteral("MARK"));
        ASSERT_EQ(marks[i]->points.size(), 2u);
        const QLineF read(toRib(marks[i]->points[0]), toRib(marks[i]->points[1]));
        EXPECT_NEAR(read.x1(), lines[i].x1(), 0.01);
        EXPECT_NEAR(read.y1(), lines[i].y1(), 0.01);
        EXPECT_NEAR(read.x2(), lines[i].x2(), 0.01);
        EXPECT_NEAR(read.y2(), lines[i].y2(), 0.01);
    }
}

const SvgCase kSvgCases[] = {
    {"start", design(0.3, 0.459, {0, 0.0918, 0.1836, 0.2754, 0.3672, 0.459}, 0.0)},
    {"start_with_a_2_mm_sheet", design(0.3, 0.459, {0, 0.1836, 0.459}, 0.002)},
    {"metres", design(1.5, 2.0, {0, 1.0, 2.0}, 0.0015)},
    // Coordinates beyond ten thousand millimetres keep their hundredths too.
    {"twelve_metres", design(3.0, 6.0, {0, 3.0, 6.0}, 0.003)},
};

// The case name becomes the test name suffix, which gtest accepts only with letters, digits and
// underscores, hence the underscored names.
INSTANTIATE_TEST_SUITE_P(Rib, RibSvgs, ::testing::ValuesIn(kSvgCases),
                         [](const ::testing::TestParamInfo<SvgCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(RibSvg, AFailedWriteNamesTheFileAndLeavesItAlone)
{
    RibOutline rib;
    ASSERT_TRUE(MakeRibOutline(design(0.3, 0.459, {0}, 0.0), &rib));
    ReadOnlyDir dir;
    const QString path = dir.filePath(QStringLiteral("rib.svg"));
    // A file with known bytes exists before the directory is made read-only, so the test can see
    // whether the failed write touched it.
    WriteBytes(path, "old drawing");
    ASSERT_TRUE(dir.makeReadOnly());
    QString error;
    EXPECT_FALSE(WriteRibSvg(rib, path, &error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_EQ(ReadBytes(path), QByteArray("old drawing"));
}

} // namespace
