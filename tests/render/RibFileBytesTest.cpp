// The rib's cut files byte for byte: a cutter reads these bytes, so a faster
// writer must not change one of them. Each file's SHA-256 over designs that
// reach every path of the writers (ticks inside and outside, millimetre and
// metre coordinates, thousands of marks) was taken from the writers before
// they were made fast.
#include "RibDxf.h"
#include "RibSvg.h"

#include "TestFiles.h"
#include "WorkshopDesigns.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <string>

namespace {

// Depth just above the thickness: every tick stands outside the cutting line.
WorkshopInput thinRib()
{
    WorkshopInput in = StartWorkshopInput();
    in.ribDepth = 0.0025;
    return in;
}

// Twenty metres across, a beam every centimetre: 4001 ticks, coordinates
// of five digits before the decimal point.
WorkshopInput largeDesign()
{
    WorkshopInput in;
    in.focalHeight = 8.0;
    in.halfWidth = 10.0;
    in.sheetWidth = 20.8;
    for (int i = 0; i <= 1000; ++i)
        in.beamX.push_back(i * 0.01);
    in.sheetThickness = 0.003;
    in.ribDepth = 0.2;
    return in;
}

struct Pinned {
    const char* design;
    WorkshopInput (*input)();
    const char* dxf2000;
    const char* dxfR12;
    const char* svg;
};

const Pinned kPinned[] = {
    {"start design", [] { return StartWorkshopInput(); },
     "6f5fd4e255298dc0c820f9abf80e451d4aa9e6803e2740947ef05706a96a6291",
     "73f57d78fc88afae5442bf891e4a2b20d07c654bcb33047337c4af64ebfea1c7",
     "d8ed64dc24f1c284e196e0fbe136984c64c7893e8b752a2b499bd40afad0af7a"},
    {"thin rib", thinRib, "7ea9347d6cd53854c74e437fbde1999e33e44759bf71cbaf757501ea3e5e44cc",
     "01de25c0ca1fcca427896699ca4e243882c122955a333f30a9b9709846bd3d84",
     "c70f828c57fbcf1e8ff6acd8314c7ab1c262ab4da57cc417af8a35ed3faf39fb"},
    {"metres design", MetreWorkshopInput,
     "03dbfb6bb0d401baf9ce3b4fd34037504cd89f276c1933d4aa8d46a06710e73d",
     "f07094853b22a551341719fbf96bf0f1e681dc40c11b4fb1c10c1abcdbd06e81",
     "8d16d882492663effb71bf3eecc491c4ca64c0cb92efc93071f98105705a881a"},
    {"large design", largeDesign,
     "c77672c322bb75a70e2b95f29c7c5782053e0fbd10d2e2c1de9c3b19bf471eda",
     "878e77b83fd80a1498089be85582d167c416d994b285ec7d6fec395c48219f33",
     "117bc697cf711c0e86004b3d7e4b5ce6fb74cdbdf79c8aeec44da1a63bc1f869"},
};

std::string sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

TEST(RibFileBytes, DxfOfBothVersionsAndSvgAreTheBytesTheyWere)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rib"));
    for (const Pinned& pin : kPinned) {
        SCOPED_TRACE(pin.design);
        RibOutline rib;
        ASSERT_TRUE(MakeRibOutline(pin.input(), &rib));
        ASSERT_TRUE(WriteRibDxf(rib, path, nullptr, DxfVersion::R2000));
        EXPECT_EQ(sha256(ReadBytes(path)), pin.dxf2000) << "DXF 2000";
        ASSERT_TRUE(WriteRibDxf(rib, path, nullptr, DxfVersion::R12));
        EXPECT_EQ(sha256(ReadBytes(path)), pin.dxfR12) << "DXF R12";
        ASSERT_TRUE(WriteRibSvg(rib, path));
        EXPECT_EQ(sha256(ReadBytes(path)), pin.svg) << "SVG";
    }
}

} // namespace
