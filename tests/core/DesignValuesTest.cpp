/*
 * Tests the unit handling of DesignValues. The defaults are in metres, and SwitchUnit converts the
 * stored lengths and returns their texts in the new unit. Texts have three decimals in metres and
 * two in millimetres, each with a decimal comma. Metres become millimetres by multiplying by
 * exactly 1000, while millimetres become metres by multiplying by 0.0010000000474974513, so a
 * round trip keeps that small error.
 */
#include "DesignValues.h"

#include <gtest/gtest.h>

namespace {

TEST(DesignValues, FirstShowConvertsTheMetreStartValuesToMillimetres)
{
    DesignValues v;
    const auto shown = LengthTexts(v);
    // Metres show the millimetre: three decimals.
    EXPECT_EQ(shown[0], "1,000");
    EXPECT_EQ(shown[1], "0,100");
    EXPECT_EQ(shown[2], "0,300");
    EXPECT_EQ(shown[3], "0,000");

    const UnitSwitch s = SwitchUnit(v, Unit::Millimetres);
    ASSERT_TRUE(s.changed);
    EXPECT_EQ(s.texts[0], "1000,00");
    EXPECT_EQ(s.texts[1], "100,00");
    EXPECT_EQ(s.texts[2], "300,00");
    EXPECT_EQ(s.texts[3], "0,00");
    EXPECT_EQ(v.unit, Unit::Millimetres);
    EXPECT_EQ(v.sheetWidth, 1000.0);
    EXPECT_EQ(v.beamSpacing, 100.0);
    EXPECT_EQ(v.focalHeight, 300.0);
    EXPECT_EQ(v.apertureWidth, 0.0);
}

TEST(DesignValues, SwitchUsesThe32BitFactorBothWays)
{
    DesignValues v;
    SwitchUnit(v, Unit::Millimetres);
    v.apertureWidth = 918.0;
    // 1000 × 0.0010000000474974513 gives 1.0000000474974513, still shown as "1,000" with three
    // decimals. 918 becomes "0,918".
    const UnitSwitch toMetres = SwitchUnit(v, Unit::Metres);
    EXPECT_EQ(toMetres.texts[0], "1,000");
    EXPECT_EQ(toMetres.texts[1], "0,100");
    EXPECT_EQ(toMetres.texts[3], "0,918");
    EXPECT_DOUBLE_EQ(v.sheetWidth, 1.0000000474974513);
    EXPECT_DOUBLE_EQ(v.apertureWidth, 918.0 * 0.0010000000474974513);

    const UnitSwitch back = SwitchUnit(v, Unit::Millimetres);
    EXPECT_EQ(back.texts[0], "1000,00");
    // Multiplying back by exactly 1000 keeps the error: 1000.0000474974513, still shown as
    // "1000,00".
    EXPECT_DOUBLE_EQ(v.sheetWidth, 1000.0000474974513);
}

TEST(DesignValues, SwitchToTheUnitInForceChangesNothing)
{
    DesignValues v;
    SwitchUnit(v, Unit::Millimetres);
    const DesignValues before = v;
    EXPECT_FALSE(SwitchUnit(v, Unit::Millimetres).changed);
    EXPECT_EQ(v.sheetWidth, before.sheetWidth);
    EXPECT_EQ(v.unit, Unit::Millimetres);
}

TEST(DesignValues, NoSelectionMultipliesByThousand)
{
    DesignValues v; // metres
    // UnitOfNumber(-1) acts as millimetres here: the switch multiplies by 1000, and the label
    // scale is 1000.
    const UnitSwitch s = SwitchUnit(v, UnitOfNumber(-1));
    EXPECT_TRUE(s.changed);
    EXPECT_EQ(v.unit, Unit::Millimetres);
    EXPECT_EQ(v.sheetWidth, 1000.0);
    EXPECT_EQ(LabelScale(UnitOfNumber(-1)), 1000.0f);
}

TEST(DesignValues, MetreConversionUsesExtendedPrecision)
{
    // These take long double, so the products are compared in extended precision.
    EXPECT_EQ(ToMetres(300.0L, Unit::Millimetres), 300.0L * 0.001L);
    EXPECT_EQ(ToMetres(0.3L, Unit::Metres), 0.3L);
    EXPECT_EQ(FromMetres(0.459L, Unit::Millimetres), 0.459L * 1000.0L);
}

} // namespace
