/*
 * Checks that LoadTemplateOptions and SaveTemplateOptions keep the print-template choices in
 * QSettings under the "Template/" keys. Each test works on a fresh INI file in its own temporary
 * folder. Writing a choice and reading it back must give it unchanged. An entry that is missing,
 * unknown or out of range falls back to its own default without disturbing the other entries.
 * Orientation and layout have named values, and settings written with only the older Landscape key
 * are still read.
 */
#include "TemplateOptionsStore.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include <limits>

namespace {

class TemplateOptionsStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // dir is declared before settings, and members are built in declaration order, so the folder
    // exists before settings takes a path inside it.
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
};

TEST_F(TemplateOptionsStoreTest, ChoicesComeBackUnderTheTemplateKeys)
{
    // An empty file gives every default, with roll width 0, which means no roll.
    const TemplateOptions defaults = LoadTemplateOptions(settings);
    EXPECT_EQ(defaults.paper, PaperKind::A4);
    EXPECT_FALSE(defaults.landscape);
    EXPECT_EQ(defaults.marginMm, kDefaultTemplateMarginMm);
    EXPECT_EQ(defaults.overlapMm, kDefaultTemplateOverlapMm);
    EXPECT_FALSE(defaults.onePiece);
    EXPECT_EQ(defaults.rollWidthMm, 0.0);

    TemplateOptions chosen;
    chosen.paper = PaperKind::Letter;
    chosen.landscape = true;
    chosen.marginMm = 12.5;
    chosen.overlapMm = 0.0;
    chosen.onePiece = true;
    SaveTemplateOptions(settings, chosen);
    // sync writes the entries to disk, so a second QSettings opened on the same file sees them.
    settings.sync();

    QSettings reread(settings.fileName(), QSettings::IniFormat);
    QStringList keys = reread.allKeys();
    keys.sort();
    // Sorting makes the order QSettings lists keys in irrelevant. Saving writes all eight keys,
    // including RollWidth at 0 and both Landscape and Orientation.
    EXPECT_EQ(keys, QStringList({"Template/Landscape", "Template/Layout", "Template/Margin",
                                 "Template/OnePiece", "Template/Orientation", "Template/Overlap",
                                 "Template/Paper", "Template/RollWidth"}));
    EXPECT_EQ(reread.value("Template/Paper").toString(), "Letter");
    const TemplateOptions back = LoadTemplateOptions(reread);
    EXPECT_EQ(back.paper, PaperKind::Letter);
    EXPECT_TRUE(back.landscape);
    EXPECT_EQ(back.marginMm, 12.5);
    EXPECT_EQ(back.overlapMm, 0.0);
    EXPECT_TRUE(back.onePiece);
    EXPECT_EQ(back.rollWidthMm, 0.0);

    chosen.rollWidthMm = 914.4;
    SaveTemplateOptions(settings, chosen);
    // This is read through the same object without a sync: 914.4 survives as is.
    EXPECT_EQ(LoadTemplateOptions(settings).rollWidthMm, 914.4);
}

// The orientation may be left to the program (the default) or chosen; the
// layout is fewest sheets unless centred was chosen. Settings kept before
// the choice existed: a ticked Landscape stays a choice.
TEST_F(TemplateOptionsStoreTest, OrientationAndLayoutComeBackAsChosen)
{
    const TemplateOptions defaults = LoadTemplateOptions(settings);
    EXPECT_TRUE(defaults.chooseOrientation);
    EXPECT_EQ(defaults.layout, TemplateLayout::Fewest);
    const struct {
        bool choose, landscape;
        TemplateLayout layout;
        const char* stored;
    } cases[] = {
        {true, false, TemplateLayout::Fewest, "Automatic"},
        {false, false, TemplateLayout::Centred, "Portrait"},
        {false, true, TemplateLayout::Fewest, "Landscape"},
    };
    // Automatic stands for an orientation left to the program, whatever landscape holds; Portrait
    // and Landscape stand for a choice.
    for (const auto& c : cases) {
        TemplateOptions chosen;
        chosen.chooseOrientation = c.choose;
        chosen.landscape = c.landscape;
        chosen.layout = c.layout;
        SaveTemplateOptions(settings, chosen);
        EXPECT_EQ(settings.value("Template/Orientation").toString(), c.stored);
        const TemplateOptions back = LoadTemplateOptions(settings);
        EXPECT_EQ(back.chooseOrientation, c.choose) << c.stored;
        // A landscape flag counts only when the orientation was chosen, so it is compared only in
        // that case.
        EXPECT_EQ(back.landscape && !back.chooseOrientation, c.landscape) << c.stored;
        EXPECT_EQ(back.layout, c.layout) << c.stored;
    }
    // Layout names are read in any case, and an unknown name such as "tight" gives Fewest.
    settings.setValue("Template/Layout", "CENTRED");
    EXPECT_EQ(LoadTemplateOptions(settings).layout, TemplateLayout::Centred);
    settings.setValue("Template/Layout", "tight");
    EXPECT_EQ(LoadTemplateOptions(settings).layout, TemplateLayout::Fewest);
    // With no Orientation key, the old Landscape key decides: true becomes a chosen landscape, and
    // false leaves the orientation to the program.
    for (const bool landscape : {false, true}) {
        settings.remove("Template/Orientation");
        settings.setValue("Template/Landscape", landscape);
        const TemplateOptions old = LoadTemplateOptions(settings);
        EXPECT_EQ(old.chooseOrientation, !landscape);
        EXPECT_EQ(old.landscape, landscape);
    }
}

TEST_F(TemplateOptionsStoreTest, EntriesEditedByHandFallBackEachOnItsOwn)
{
    const struct {
        const char* key;
        QVariant value;
    } entries[] = {
        {"Template/Paper", "B5"},
        {"Template/Margin", kMaxTemplateMarginMm + 0.1},
        {"Template/Overlap", "abc"},
    };
    // Three entries are bad at once, while Landscape is sound; each bad entry falls back alone.
    for (const auto& e : entries)
        settings.setValue(QString::fromLatin1(e.key), e.value);
    settings.setValue("Template/Landscape", true);
    TemplateOptions options = LoadTemplateOptions(settings);
    EXPECT_EQ(options.paper, PaperKind::A4);
    EXPECT_EQ(options.marginMm, kDefaultTemplateMarginMm);
    EXPECT_EQ(options.overlapMm, kDefaultTemplateOverlapMm);
    EXPECT_TRUE(options.landscape) << "a sound entry stays";

    // A negative margin, NaN or infinity all give the default margin.
    for (const QVariant& bad : {QVariant(-1.0), QVariant(std::numeric_limits<double>::quiet_NaN()),
                                QVariant(std::numeric_limits<double>::infinity())}) {
        settings.setValue("Template/Margin", bad);
        EXPECT_EQ(LoadTemplateOptions(settings).marginMm, kDefaultTemplateMarginMm)
            << bad.toString().toStdString();
    }
    // The largest allowed margin is kept at exactly kMaxTemplateMarginMm.
    settings.setValue("Template/Margin", kMaxTemplateMarginMm);
    settings.setValue("Template/Paper", "a3");
    options = LoadTemplateOptions(settings);
    EXPECT_EQ(options.marginMm, kMaxTemplateMarginMm) << "the largest margin is kept";
    EXPECT_EQ(options.paper, PaperKind::A3) << "paper names in any case";

    // A roll narrower or wider than a roll can be is no roll.
    for (const QVariant& bad : {QVariant(100.0), QVariant(kMaxRollWidthMm + 1), QVariant("wide")}) {
        // Too narrow, too wide or not a number all read as 0 (no roll), while kMaxRollWidthMm
        // itself is kept.
        settings.setValue("Template/RollWidth", bad);
        EXPECT_EQ(LoadTemplateOptions(settings).rollWidthMm, 0.0) << bad.toString().toStdString();
    }
    settings.setValue("Template/RollWidth", kMaxRollWidthMm);
    EXPECT_EQ(LoadTemplateOptions(settings).rollWidthMm, kMaxRollWidthMm);
}

} // namespace
