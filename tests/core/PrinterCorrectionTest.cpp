/*
 * Tests printer correction, which draws the template smaller or larger so that it prints true to
 * size. CorrectionPercentOf turns a nominal ruler length and the length measured on paper into
 * percent = (nominal / measured - 1) * 100. It refuses a measurement that is not positive or
 * finite, or that is more than 5 % off, and writes a reason when given a pointer. The text
 * functions write the percent with a sign, a comma and two decimals. The fixture stores
 * corrections per printer name in an INI file in a temporary directory. PlanTemplate must refuse a
 * correction beyond 5 % and scale each sheet's window by the factors.
 */
#include "PrinterCorrection.h"

#include "TemplateSheets.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace {

TEST(PrinterCorrectionTest, PercentIsNominalOverMeasured)
{
    const struct {
        double nominal, measured, percent;
    } cases[] = {
        {180.0, 180.0, 0.0},
        {180.0, 180.58, (180.0 / 180.58 - 1) * 100}, // prints long: drawn smaller
        {260.0, 259.4, (260.0 / 259.4 - 1) * 100},   // prints short: drawn larger
        {100.0, 100.0 / 1.05, 5.0},                  // the limits themselves
        {100.0, 100.0 / 0.95, -5.0},
    };
    for (const auto& c : cases) {
        QString refusal;
        const std::optional<double> percent =
            CorrectionPercentOf(c.nominal, c.measured, QStringLiteral("across"), &refusal);
        ASSERT_TRUE(percent) << c.measured << ": " << refusal.toStdString();
        EXPECT_NEAR(*percent, c.percent, 1e-9) << c.measured;
    }
    // 180 / 180.58 - 1 is about -0.00321, shown as minus sign U+2212, "0,32 %".
    EXPECT_EQ(CorrectionPercentText(*CorrectionPercentOf(180.0, 180.58, QStringLiteral("x"))),
              QStringLiteral("\u22120,32 %"));
}

TEST(PrinterCorrectionTest, ImplausibleMeasurementsAreRefusedWithAReason)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The refusal names the direction passed in, the measured value with two decimals and the
    // nominal length. 170 mm gives 180 / 170 - 1, about +5.9 %, and 190 mm about -5.3 %, both
    // beyond 5 %. Only a part of each reason is matched.
    const struct {
        double measured;
        const char* reason;
    } cases[] = {
        {0.0, "The length measured down must be a positive number of millimetres."},
        {-180.0, "The length measured down must be a positive number"},
        {nan, "The length measured down must be a positive number"},
        {inf, "The length measured down must be a positive number"},
        {170.0, "The ruler down measured 170,00 mm instead of 180 mm, which is more than 5 % off."},
        {190.0, "measured 190,00 mm instead of 180 mm"},
        {18.0, "measured 18,00 mm"}, // centimetres entered for millimetres
        {1800.0, "measured 1800,00 mm"},
    };
    for (const auto& c : cases) {
        QString refusal;
        EXPECT_FALSE(CorrectionPercentOf(180.0, c.measured, QStringLiteral("down"), &refusal))
            << c.measured;
        EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.reason))) << refusal.toStdString();
    }
    // A nominal of zero or NaN is refused too; the refusal pointer may be left out.
    EXPECT_FALSE(CorrectionPercentOf(0.0, 180.0, QStringLiteral("down")));
    EXPECT_FALSE(CorrectionPercentOf(nan, 180.0, QStringLiteral("down")));
    // The limits are inclusive at plus and minus 5, and NaN in either axis is implausible.
    EXPECT_FALSE(IsPlausibleCorrection({5.0001, 0}));
    EXPECT_FALSE(IsPlausibleCorrection({0, -5.0001}));
    EXPECT_FALSE(IsPlausibleCorrection({0, nan}));
    EXPECT_TRUE(IsPlausibleCorrection({5.0, -5.0}));
}

TEST(PrinterCorrectionTest, TextHasSignsCommaAndTwoDecimals)
{
    // Positive values get a plus sign and negative ones U+2212; -4.999 rounds to 5,00 and keeps
    // its minus.
    EXPECT_EQ(PrinterCorrectionText({0.32, -0.15}),
              QStringLiteral("printer correction x +0,32 %, y \u22120,15 %"));
    EXPECT_EQ(PrinterCorrectionText({-4.999, 5.0}),
              QStringLiteral("printer correction x \u22125,00 %, y +5,00 %"));
    // Rounding to nothing shows no minus.
    EXPECT_EQ(CorrectionPercentText(-0.004), QStringLiteral("+0,00 %"));
    EXPECT_EQ(CorrectionPercentText(0.005001), QStringLiteral("+0,01 %"));
    EXPECT_EQ(CorrectionPercentText(-1.5), QStringLiteral("\u22121,50 %"));
}

class PrinterCorrectionStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // dir is declared before settings, and members are built in that order, so the INI path exists
    // when settings is constructed.
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
};

TEST_F(PrinterCorrectionStoreTest, EachPrinterNameKeepsItsOwnCorrection)
{
    // Names that differ only in case, that contain slashes, backslashes, INI punctuation or
    // non-ASCII text, the empty name, and a name that looks like the group path must each keep a
    // separate entry.
    const QString names[] = {
        kPdfExportTarget,
        QStringLiteral("HP LaserJet 1020"),
        QStringLiteral("hp laserjet 1020"), // differs only in case
        QStringLiteral("office/second floor"),
        QStringLiteral("office"),
        QStringLiteral("\\\\server\\Canon"),
        QStringLiteral("a=b;c, d"),
        QStringLiteral("Drucker Büro \u00e9\u4e2d"),
        QStringLiteral(""),
        QStringLiteral("printerCorrections/p"),
    };
    int i = 0;
    for (const QString& name : names) {
        ++i;
        ASSERT_TRUE(SavePrinterCorrection(settings, name, {0.01 * i, -0.02 * i}))
            << name.toStdString();
    }
    // A second QSettings on the same file reads back what was stored.
    QSettings reread(settings.fileName(), QSettings::IniFormat);
    i = 0;
    for (const QString& name : names) {
        ++i;
        const PrinterCorrection c = LoadPrinterCorrection(reread, name);
        EXPECT_EQ(c.xPercent, 0.01 * i) << name.toStdString();
        EXPECT_EQ(c.yPercent, -0.02 * i) << name.toStdString();
    }
    // Every name one entry, all under one group.
    EXPECT_EQ(reread.childGroups(), QStringList{QStringLiteral("printerCorrections")});
    reread.beginGroup(QStringLiteral("printerCorrections"));
    // One child group for each of the names, so no two names share or break an entry.
    EXPECT_EQ(reread.childGroups().size(), qsizetype(std::size(names)));
}

TEST_F(PrinterCorrectionStoreTest, NoCorrectionWhenNoneOrNothingSoundIsStored)
{
    EXPECT_TRUE(LoadPrinterCorrection(settings, QStringLiteral("never calibrated")).isNone());

    const QString name = QStringLiteral("Laser");
    ASSERT_TRUE(SavePrinterCorrection(settings, name, {0.5, -0.3}));
    EXPECT_EQ(LoadPrinterCorrection(settings, name), (PrinterCorrection{0.5, -0.3}));
    // Clearing removes the entry.
    ASSERT_TRUE(SavePrinterCorrection(settings, name, {}));
    EXPECT_TRUE(LoadPrinterCorrection(settings, name).isNone());
    EXPECT_TRUE(settings.allKeys().isEmpty());
    // An implausible correction is not stored.
    EXPECT_FALSE(SavePrinterCorrection(settings, name, {7.0, 0.0}));
    EXPECT_TRUE(settings.allKeys().isEmpty());

    // Entries edited by hand: out of range, not numbers, half an entry.
    const QString key = QStringLiteral("printerCorrections/p") +
                        QString::fromLatin1(name.toUtf8().toHex()) + QLatin1Char('/');
    const struct {
        QVariant x, y;
    } edited[] = {
        {QStringLiteral("9"), QStringLiteral("0")},
        {QStringLiteral("abc"), QStringLiteral("0,1")},
        {QStringLiteral("nan"), QStringLiteral("0")},
        {QStringLiteral("0.2"), QVariant()},
    };
    for (const auto& e : edited) {
        // Clearing first leaves only this case's keys in the file.
        settings.clear();
        settings.setValue(key + QLatin1Char('x'), e.x);
        if (e.y.isValid())
            settings.setValue(key + QLatin1Char('y'), e.y);
        EXPECT_TRUE(LoadPrinterCorrection(settings, name).isNone()) << e.x.toString().toStdString();
    }
}

TEST(PrinterCorrectionPlanTest, OnlyACorrectionWithinFivePercentIsPlanned)
{
    TemplateRequest request;
    // Points with x from 0 to 0.5 and y = i² / 1.2e6 = x² / 1.2, which is x² / (4 * 0.3), the
    // parabola with the focal height below.
    for (int i = 0; i <= 500; ++i)
        request.curve.push_back(CurvePoint{i / 1000.0f, float(i * double(i) / 1200.0 / 1000.0)});
    request.focalHeight = 0.3;
    for (const PrinterCorrection& bad : {PrinterCorrection{5.5, 0}, PrinterCorrection{0, -6},
                                         PrinterCorrection{std::nan(""), 0}}) {
        // The plan without a correction is built first, to show that only the bad correction
        // causes the refusal; the correction is reset after each case.
        const TemplatePlan plan = PlanTemplate(request);
        request.correction = bad;
        const TemplatePlan refused = PlanTemplate(request);
        EXPECT_TRUE(plan.ready);
        EXPECT_FALSE(refused.ready);
        EXPECT_EQ(refused.refusal,
                  QStringLiteral("The printer correction must be from \u22125,00 % to +5,00 %."));
        request.correction = {};
    }
    // A corrected plan fills the same paper: its windows are the paper's over the factors.
    request.correction = {2.0, -3.0};
    const TemplatePlan plan = PlanTemplate(request);
    ASSERT_TRUE(plan.ready);
    const TemplateSheet& sheet = plan.sheets.front();
    EXPECT_NEAR(sheet.windowMm.width(), 190.0 / 1.02, 1e-9);
    EXPECT_NEAR(sheet.windowMm.height(), 277.0 / 0.97, 1e-9);
    EXPECT_EQ(plan.onPaper(sheet, sheet.windowMm.topLeft()), QPointF(10.0, 10.0));
    EXPECT_EQ(plan.labelHeightMm, kLabelBlockHeightMm + kCorrectionLineMm);
}

} // namespace
