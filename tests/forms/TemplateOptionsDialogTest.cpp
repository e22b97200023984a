// The template export's choices: the roll among the papers.
#include "TemplateOptionsDialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>

namespace {

QString Describe(const TemplateOptions& options)
{
    TemplateRequest request;
    for (int i = 0; i <= 3000; ++i)
        request.curve.push_back(CurvePoint{i / 1000.0f, float(i * double(i) / 24000.0 / 1000.0)});
    request.focalHeight = 6.0;
    ApplyTemplateOptions(request, options);
    return DescribeTemplate(PlanTemplate(request));
}

TEST(TemplateOptionsDialogTest, RollIsAPaperWithItsWidth)
{
    TemplateOptions proposed;
    TemplateOptionsDialog dialog(nullptr, proposed, Describe);
    // With default options no roll is chosen, so the width field is disabled and the options
    // report a roll width of 0.
    EXPECT_FALSE(dialog.rollWidthSpin->isEnabled());
    EXPECT_EQ(dialog.options().rollWidthMm, 0.0);

    // The paper is chosen by its item data, not its place in the list; "Roll" enables the width
    // field and disables the orientation.
    dialog.paperCombo->setCurrentIndex(dialog.paperCombo->findData(QStringLiteral("Roll")));
    dialog.rollWidthSpin->setValue(610);
    EXPECT_TRUE(dialog.rollWidthSpin->isEnabled());
    EXPECT_FALSE(dialog.orientationCombo->isEnabled());
    EXPECT_EQ(dialog.options().rollWidthMm, 610.0);
    // The summary label is produced through the Describe callback, so it shows the width just
    // entered; on failure the whole text is printed.
    EXPECT_TRUE(dialog.summaryLabel->text().contains(QStringLiteral("on a roll 610 mm wide")))
        << dialog.summaryLabel->text().toStdString();

    // One piece leaves the roll aside; a sheet paper forgets it.
    dialog.onePieceCheck->setChecked(true);
    EXPECT_FALSE(dialog.rollWidthSpin->isEnabled());
    dialog.onePieceCheck->setChecked(false);
    // Leaving the roll for a sheet paper clears the width back to 0, so a roll width never comes
    // with A3.
    dialog.paperCombo->setCurrentIndex(dialog.paperCombo->findData(QStringLiteral("A3")));
    EXPECT_EQ(dialog.options().rollWidthMm, 0.0);
    EXPECT_EQ(dialog.options().paper, PaperKind::A3);

    // A remembered roll comes back chosen.
    proposed.rollWidthMm = 1067;
    // A nonzero roll width in the proposed options is enough for a new dialog to open with Roll
    // selected and that width.
    TemplateOptionsDialog again(nullptr, proposed, Describe);
    EXPECT_EQ(again.paperCombo->currentData().toString(), QStringLiteral("Roll"));
    EXPECT_EQ(again.options().rollWidthMm, 1067.0);
}

// The orientation is left to the program unless one is chosen; the layout
// is the fewest sheets unless centred is chosen; one piece has neither.
TEST(TemplateOptionsDialogTest, OrientationAndLayoutAreChosenOrLeftToTheProgram)
{
    TemplateOptions proposed;
    TemplateOptionsDialog dialog(nullptr, proposed, Describe);
    // By default "Automatic" is selected, which leaves chooseOrientation true, and "fewest" is
    // selected, which maps to TemplateLayout::Fewest.
    EXPECT_EQ(dialog.orientationCombo->currentData().toString(), QStringLiteral("Automatic"));
    EXPECT_EQ(dialog.layoutCombo->currentData().toString(), QStringLiteral("fewest"));
    EXPECT_TRUE(dialog.options().chooseOrientation);
    EXPECT_EQ(dialog.options().layout, TemplateLayout::Fewest);

    dialog.orientationCombo->setCurrentIndex(
        dialog.orientationCombo->findData(QStringLiteral("Landscape")));
    dialog.layoutCombo->setCurrentIndex(dialog.layoutCombo->findData(QStringLiteral("centred")));
    TemplateOptions chosen = dialog.options();
    // Picking a definite orientation turns chooseOrientation off and carries the orientation in
    // landscape.
    EXPECT_FALSE(chosen.chooseOrientation);
    EXPECT_TRUE(chosen.landscape);
    EXPECT_EQ(chosen.layout, TemplateLayout::Centred);
    // The summary names the default A4 paper together with the chosen orientation.
    EXPECT_TRUE(dialog.summaryLabel->text().contains(QStringLiteral("of A4 landscape")))
        << dialog.summaryLabel->text().toStdString();

    dialog.onePieceCheck->setChecked(true);
    EXPECT_FALSE(dialog.orientationCombo->isEnabled());
    EXPECT_FALSE(dialog.layoutCombo->isEnabled());

    // With chooseOrientation false and landscape false, the new dialog should open on "Portrait"
    // rather than "Automatic".
    proposed.chooseOrientation = false;
    proposed.landscape = false;
    proposed.layout = TemplateLayout::Centred;
    TemplateOptionsDialog again(nullptr, proposed, Describe);
    EXPECT_EQ(again.orientationCombo->currentData().toString(), QStringLiteral("Portrait"));
    chosen = again.options();
    EXPECT_FALSE(chosen.chooseOrientation);
    EXPECT_FALSE(chosen.landscape);
    EXPECT_EQ(chosen.layout, TemplateLayout::Centred);
}

} // namespace
