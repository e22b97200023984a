// A design's edits are never lost and never written to the wrong file: a
// failed Open changes nothing, unsaved changes are asked about, a unit
// switch keeps the exact values.
#include "MainWindowFixture.h"

#include "BuildTab.h"
#include "PrinterCorrection.h"
#include "TestFiles.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

namespace {

// Adds three helpers to the folder fixture: one leaves a saved a.ini open as the baseline, one
// changes the unit through the combo, and one finds a Recent Designs entry by path.
class DesignChangesTest : public MainWindowInFolderTest {
protected:
    // A saved design a.ini (width 1200 mm) open in the window.
    void openSavedDesign()
    {
        // leave moves focus out of the field so the typed text is taken as its value, which is
        // then shown reformatted as 1200,00.
        typeInto(window->sheetWidthEdit, "1200");
        leave(window->sheetWidthEdit);
        // choose queues the name that the next file dialog returns. It must be queued before
        // trigger, because the dialog is answered inside the trigger call.
        prompts->choose(path("a.ini"));
        window->saveAsAction->trigger();
        // After Save As the design is tied to a.ini and shows no changes. Every test that calls
        // this helper starts from that state.
        ASSERT_EQ(values().designFileName, path("a.ini"));
        ASSERT_FALSE(window->isWindowModified());
    }
    void switchTo(Unit unit)
    {
        // The conversion runs through the explicit switchUnit call after the combo index is set,
        // so the caller does not wait on any signal.
        window->unitCombo->setCurrentIndex(NumberOfUnit(unit));
        window->switchUnit();
    }
    QAction* recentAction(const QString& file) const
    {
        // Menu entries show paths with native separators, so the path is converted before the
        // texts are compared. A null result lets tests check that an entry has left the list.
        for (QAction* action : window->recentMenu->actions())
            if (action->text() == QDir::toNativeSeparators(file))
                return action;
        return nullptr;
    }
};

TEST_F(DesignChangesTest, AFailedOpenKeepsTheDesignItsFileAndTheTitle)
{
    // b.ini is in Recent Designs but has gone away since.
    WriteBytes(path("b.ini"), kStartDesignFile);
    // Opening b.ini once puts it into Recent Designs. It is removed right after, so the list now
    // holds a file that no longer exists.
    ASSERT_TRUE(window->openDesignFile(path("b.ini")));
    ASSERT_TRUE(QFile::remove(path("b.ini")));
    // a.ini is opened after b.ini, so a.ini is the current design and b.ini stays in the list.
    openSavedDesign();
    const QByteArray saved = ReadBytes(path("a.ini"));

    // After each failed Open this checks the design's file, the title, the window file path, the
    // unmodified state, the field text and the last message. The how text labels each failure with
    // the route that was tried.
    const auto expectUnchanged = [&](const char* how) {
        EXPECT_EQ(values().designFileName, path("a.ini")) << how;
        // [*] is Qt's placeholder for the modified marker: it is shown only while isWindowModified
        // is true.
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8("a.ini[*] \u2014 Vardelo")) << how;
        EXPECT_EQ(window->windowFilePath(), path("a.ini")) << how;
        EXPECT_FALSE(window->isWindowModified()) << how;
        EXPECT_EQ(window->sheetWidthEdit->text(), "1200,00") << how;
        EXPECT_EQ(prompts->requests().back().text, "File does not exist: " + path("b.ini")) << how;
    };
    QAction* recent = recentAction(path("b.ini"));
    ASSERT_NE(recent, nullptr);
    // Answers the "File does not exist" message that the recent entry raises.
    prompts->acknowledge();
    recent->trigger();
    expectUnchanged("from Recent Designs");
    EXPECT_EQ(recentAction(path("b.ini")), nullptr) << "a missing file leaves the list";

    // The answers are queued in order: the file dialog returns b.ini, then the error message is
    // acknowledged.
    prompts->choose(path("b.ini")).acknowledge();
    window->openAction->trigger();
    expectUnchanged("typed into Open");

    // The next Save writes the design where it came from.
    typeInto(window->focalHeightEdit, "400");
    leave(window->focalHeightEdit);
    // Save uses no dialog here, so the design's file is still a.ini after both failed opens.
    window->saveAction->trigger();
    EXPECT_FALSE(QFile::exists(path("b.ini")));
    EXPECT_NE(ReadBytes(path("a.ini")), saved);
    // Focal height 400 is stored with a decimal comma and two decimals, as 400,00.
    EXPECT_TRUE(ReadBytes(path("a.ini")).contains("FocalPointHeight=400,00"));
}

TEST_F(DesignChangesTest, TheTitleNamesTheFileAndMarksChangesByValue)
{
    // The untitled start design is named Untitled in the title.
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Untitled[*] \u2014 Vardelo"));
    EXPECT_FALSE(window->isWindowModified()) << "the start design";
    // OK adjusts the start design's spacing: no change of the design.
    clickOk();
    EXPECT_FALSE(window->isWindowModified());

    openSavedDesign();
    typeInto(window->sheetWidthEdit, "1300");
    // The change is marked while the text is still being typed, before focus leaves the field.
    EXPECT_TRUE(window->isWindowModified()) << "marked while typing";
    // 1200,0 is not the saved text 1200,00, but it is the same value. Changes are judged by value,
    // so the mark goes away.
    typeInto(window->sheetWidthEdit, "1200,0");
    leave(window->sheetWidthEdit);
    EXPECT_FALSE(window->isWindowModified()) << "the old value typed back";

    QLineEdit* ribDepth = window->buildTab->ribDepthEdit;
    const QString oldDepth = ribDepth->text();
    typeInto(ribDepth, "55");
    EXPECT_TRUE(window->isWindowModified()) << "the Build tab's inputs are in the file";
    // Typing the old text back clears the mark without leaving the field.
    typeInto(ribDepth, oldDepth);
    EXPECT_FALSE(window->isWindowModified());

    switchTo(Unit::Metres);
    // The unit is stored in the file, so a unit switch counts as a change even though the lengths
    // stay the same.
    EXPECT_TRUE(window->isWindowModified()) << "the file holds the unit";
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("a.ini[*] \u2014 Vardelo"));
}

// Every command that would drop the design asks first: Cancel stays, Discard
// goes on, Save writes the file and goes on.
TEST_F(DesignChangesTest, UnsavedChangesAreAskedAboutBeforeTheyAreDropped)
{
    // other.ini exists and sits in Recent Designs, so both Open and the recent entry have a real
    // design to switch to.
    WriteBytes(path("other.ini"), kStartDesignFile);
    ASSERT_TRUE(window->openDesignFile(path("other.ini")));
    openSavedDesign();
    const QByteArray saved = ReadBytes(path("a.ini"));

    // Describes one command that would drop the design. run starts the command, and done reports
    // whether the design really was dropped.
    struct Command {
        const char* name;
        std::function<void()> script; // the answers the command needs after the question
        std::function<void()> run;
        std::function<bool()> done;
    };
    const std::vector<Command> commands = {
        {"Open", [&] { prompts->choose(path("other.ini")); },
         [&] { window->openAction->trigger(); },
         [&] { return values().designFileName == path("other.ini"); }},
        {"Recent Designs", [] {}, [&] { recentAction(path("other.ini"))->trigger(); },
         [&] { return values().designFileName == path("other.ini"); }},
        {"Exit (Ctrl+Q)", [] {}, [&] { window->exitAction->trigger(); },
         [&] { return !window->isVisible(); }},
        {"closing the window", [] {}, [&] { window->close(); },
         [&] { return !window->isVisible(); }},
    };
    for (const Command& command : commands) {
        // Each command is tried with each answer, Cancel first, so every round starts with the
        // window still open.
        for (SaveChoice choice : {SaveChoice::Cancel, SaveChoice::Discard, SaveChoice::Save}) {
            SCOPED_TRACE(command.name);
            SCOPED_TRACE(int(choice));
            // After Exit or a close in an earlier round the window is hidden. It is shown and
            // activated again so the next round starts like the first one.
            if (!window->isVisible()) {
                window->show();
                QApplication::setActiveWindow(window.get());
                ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
            }
            // A Save round writes 410 into a.ini, so the saved bytes are restored before each
            // round to keep the rounds apart.
            WriteBytes(path("a.ini"), saved);
            ASSERT_TRUE(window->openDesignFile(path("a.ini")));
            typeInto(window->focalHeightEdit, "410");
            leave(window->focalHeightEdit);
            ASSERT_TRUE(window->isWindowModified());

            // The number of requests before the command runs is also the index of the question
            // this command will raise.
            const size_t asked = prompts->requests().size();
            // The answer is queued before run because the question is asked, and answered, inside
            // run.
            if (choice == SaveChoice::Cancel)
                prompts->answerCancel();
            else if (choice == SaveChoice::Discard)
                prompts->answerDiscard();
            else
                prompts->answerSave();
            // Cancel stops before any file dialog, so the follow-up answers are queued only for
            // Discard and Save.
            if (choice != SaveChoice::Cancel)
                command.script();
            command.run();

            ASSERT_GT(prompts->requests().size(), asked);
            const auto& question = prompts->requests()[asked];
            EXPECT_EQ(question.kind, ScriptedPrompts::Kind::SaveChanges);
            EXPECT_EQ(question.text,
                      "The design \"a.ini\" has changes that are not saved.\nSave them first?");
            // Example: with Discard on Open, the design becomes other.ini, so done is true. With
            // Cancel, a.ini stays open.
            EXPECT_EQ(command.done(), choice != SaveChoice::Cancel);
            if (choice == SaveChoice::Cancel) {
                EXPECT_EQ(window->focalHeightEdit->text(), "410,00");
                EXPECT_TRUE(window->isWindowModified());
            }
            // Only Save puts 410 into a.ini. Discard leaves the bytes restored at the start of the
            // round.
            EXPECT_EQ(ReadBytes(path("a.ini")).contains("FocalPointHeight=410,00"),
                      choice == SaveChoice::Save);
        }
    }
}

TEST_F(DesignChangesTest, AnUnchangedDesignIsDroppedWithoutAQuestion)
{
    openSavedDesign();
    // The width is moved away and back again, each time committed by leaving the field.
    typeInto(window->sheetWidthEdit, "1250");
    leave(window->sheetWidthEdit);
    typeInto(window->sheetWidthEdit, "1200");
    leave(window->sheetWidthEdit);
    // Switching there and back is no change either.
    switchTo(Unit::Metres);
    switchTo(Unit::Millimetres);
    EXPECT_FALSE(window->isWindowModified());
    // The scripted prompts fail on any question not scripted.
    EXPECT_TRUE(window->close());
}

TEST_F(DesignChangesTest, AUnitSwitchKeepsTheExactValues)
{
    // OK turns the start spacing into 91,80 mm.
    clickOk();
    ASSERT_EQ(window->beamSpacingEdit->text(), "91,80");
    // OK with 91,80 mm as typed: what OK in metres must give as well.
    clickOk();
    // The exact spacing that OK produced from 91,80 mm, kept to compare with the result of OK in
    // metres.
    const float spacing = window->shownDesign()->beamSpacing;
    // setText without leave: these values are set directly, without any focus passing through the
    // fields.
    window->buildTab->ribDepthEdit->setText("45,5");
    window->buildTab->sheetThicknessEdit->setText("0,4");

    switchTo(Unit::Metres);
    // Metres are shown with three decimals. 91,80 mm is 0,0918 m, shown as 0,092, and 0,4 mm is
    // 0,0004 m, shown as 0,000.
    EXPECT_EQ(window->beamSpacingEdit->text(), "0,092");
    EXPECT_EQ(window->buildTab->sheetThicknessEdit->text(), "0,000");
    // Passing through the fields takes nothing from their rounded texts.
    for (QLineEdit* edit :
         {window->sheetWidthEdit, window->beamSpacingEdit, window->focalHeightEdit}) {
        // Focus enters each field and then leaves it, with no typing in between.
        edit->setFocus(Qt::TabFocusReason);
        leave(edit);
    }
    clickOk();
    ASSERT_TRUE(window->shownDesign());
    // The shown design's spacing matches the millimetre result exactly, so OK used the unrounded
    // value and not 0,092.
    EXPECT_EQ(window->shownDesign()->beamSpacing, spacing) << "not 0,092 m";
    ASSERT_TRUE(window->buildTab->data());
    // 0,4 mm and 45,5 mm reach the Build input as exact metre values: 0.0004 and 0.0455.
    EXPECT_EQ(window->buildTab->data()->input.sheetThickness, 0.0004);
    EXPECT_EQ(window->buildTab->data()->input.ribDepth, 0.0455);

    // The file holds the exact values; the field keeps showing metres.
    prompts->choose(path("m.ini"));
    window->saveAsAction->trigger();
    const QByteArray file = ReadBytes(path("m.ini"));
    // Sampling holds the spacing with four decimals (0,0918), more than the three the field shows.
    // A 1000 mm width is written as 1,000.
    EXPECT_TRUE(file.contains("\r\nSampling=0,0918\r\n")) << file.toStdString();
    EXPECT_TRUE(file.contains("\r\nReflectorWidth=1,000\r\n")) << file.toStdString();
    EXPECT_TRUE(file.contains("=0,0004\r\n")) << file.toStdString();
    EXPECT_EQ(window->beamSpacingEdit->text(), "0,092");

    // Back in millimetres the values are as typed, not 92 or 0.
    switchTo(Unit::Millimetres);
    // Switching back to millimetres shows 91,80, 0,40 and 45,50, not values rebuilt from the
    // rounded metre texts.
    EXPECT_EQ(window->beamSpacingEdit->text(), "91,80");
    EXPECT_EQ(window->buildTab->sheetThicknessEdit->text(), "0,40");
    EXPECT_EQ(window->buildTab->ribDepthEdit->text(), "45,50");

    // A value typed in metres is exact from then on.
    switchTo(Unit::Metres);
    typeInto(window->focalHeightEdit, "0,3004");
    leave(window->focalHeightEdit);
    // 0,3004 is shown rounded to 0,300, but the design gets 0.3004 exactly.
    EXPECT_EQ(window->focalHeightEdit->text(), "0,300");
    clickOk();
    EXPECT_EQ(window->shownDesign()->focalHeight, 0.3004f);
}

} // namespace

namespace {

// Exports propose the design's folder and name, remember the folder last
// written to, and say in the status bar what they wrote where.
TEST_F(DesignChangesTest, ExportsProposeTheDesignsFolderAndNameAndSayWhatTheyWrote)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("designs"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("cnc"));
    // OK first gives the exports a calculated design to write.
    clickOk();
    // The design is saved as designs/trough.ini. Every proposed export name starts with trough-
    // and lies in designs.
    prompts->choose(path("designs/trough.ini"));
    window->saveAsAction->trigger();

    const struct {
        QAction* action;
        const char* name;
    } exports[] = {
        {window->exportBeamTableAction, "trough-SupportingBeams.csv"},
        {window->exportCurveTableAction, "trough-Curve.csv"},
        {window->exportCurvePictureAction, "trough-Curve.jpg"},
        {window->exportRibDxfAction, "trough-Rib.dxf"},
        {window->exportRibSvgAction, "trough-Rib.svg"},
        {window->exportBuildSheetAction, "trough-BuildSheet.pdf"},
        {window->exportBeamMarksAction, "trough-BeamMarks.csv"},
    };
    for (const auto& e : exports) {
        SCOPED_TRACE(e.name);
        // The dialog returns the name it would propose, so the status message and the file can be
        // checked against it.
        prompts->choose(path(QStringLiteral("designs/") + e.name));
        e.action->trigger();
        EXPECT_EQ(prompts->requests().back().fileName, path(QStringLiteral("designs/") + e.name));
        EXPECT_TRUE(QFile::exists(path(QStringLiteral("designs/") + e.name)));
        // Example: for the first entry the message reads "Wrote trough-SupportingBeams.csv to"
        // followed by the designs folder in native separators.
        EXPECT_EQ(window->statusBar()->currentMessage(),
                  QStringLiteral("Wrote %1 to %2")
                      .arg(QString::fromLatin1(e.name), QDir::toNativeSeparators(path("designs"))));
    }
    // The template export asks for its options before the file dialog, so both answers are queued
    // in that order.
    prompts->chooseTemplateOptions().choose(path("designs/trough-Template.pdf"));
    window->exportTemplatePdfAction->trigger();
    EXPECT_EQ(prompts->requests().back().fileName, path("designs/trough-Template.pdf"));

    // Written elsewhere once, the next export of the design goes there too.
    prompts->choose(path("cnc/rib.dxf"));
    window->exportRibDxfAction->trigger();
    EXPECT_EQ(window->statusBar()->currentMessage(),
              "Wrote rib.dxf to " + QDir::toNativeSeparators(path("cnc")));
    // Cancelling the dialog only records the proposal; nothing is written.
    prompts->cancelFile();
    window->exportRibSvgAction->trigger();
    // The proposal keeps the design's trough- name but uses the folder written to last, cnc.
    EXPECT_EQ(prompts->requests().back().fileName, path("cnc/trough-Rib.svg"));

    // Another design proposes its own folder again.
    prompts->choose(path("other.ini"));
    window->saveAsAction->trigger();
    prompts->cancelFile();
    window->exportRibSvgAction->trigger();
    // Saved as other.ini in the temporary folder, the design proposes that folder and its own name
    // other.
    EXPECT_EQ(prompts->requests().back().fileName, path("other-Rib.svg"));
}

} // namespace

namespace {

TEST_F(DesignChangesTest, KeyboardAndTooltipsAsUsersExpect)
{
    // Enter in a Build input runs OK.
    QLineEdit* depth = window->buildTab->ribDepthEdit;
    typeInto(depth, "40");
    // Return in the Build tab runs OK, even though no button has focus.
    QTest::keyClick(depth, Qt::Key_Return);
    ASSERT_TRUE(window->shownDesign()) << "Enter ran OK";
    ASSERT_TRUE(window->buildTab->data());
    // The 40 mm typed in the field reaches the input as 0.04 m.
    EXPECT_EQ(window->buildTab->data()->input.ribDepth, 0.04);

    // An Alt+letter that is no mnemonic never lands in a field.
    typeInto(window->sheetWidthEdit, "12");
    QTest::keyClick(window->sheetWidthEdit, Qt::Key_K, Qt::AltModifier);
    QTest::keyClick(window->sheetWidthEdit, Qt::Key_3, Qt::AltModifier);
    // The field still holds 12 as typed; it was never left, so it is not reformatted.
    EXPECT_EQ(window->sheetWidthEdit->text(), "12");

    // Every input says what it is and in which unit.
    const auto tips = [&] {
        return QStringList{window->sheetWidthEdit->toolTip(),
                           window->beamSpacingEdit->toolTip(),
                           window->focalHeightEdit->toolTip(),
                           window->apertureEdit->toolTip(),
                           window->buildTab->sheetThicknessEdit->toolTip(),
                           depth->toolTip()};
    };
    EXPECT_TRUE(window->beamSpacingEdit->toolTip().startsWith(
        "Supporting Beams: the spacing of the beams along the curve's x, not their number"));
    for (const QString& tip : tips())
        EXPECT_TRUE(tip.endsWith("in millimetres")) << tip.toStdString();
    // The optical error is an angle in mrad, so it is not in the length list.
    EXPECT_TRUE(window->buildTab->opticalErrorEdit->toolTip().contains("mrad"));
    EXPECT_FALSE(window->unitCombo->toolTip().isEmpty());
    switchTo(Unit::Metres);
    for (const QString& tip : tips())
        EXPECT_TRUE(tip.endsWith("in metres")) << tip.toStdString();
}

} // namespace

namespace {

TEST_F(DesignChangesTest, TheTablesUseTheWidthTheWindowGrowsTo)
{
    clickOk();
    window->viewTabs->setCurrentWidget(window->tablesTab);
    window->resize(1400, 600);
    // processEvents lets the layout apply the new size before the widths are read.
    QApplication::processEvents();
    // The parent widgets hold the table views, so their widths show how the tab's width is shared.
    const QWidget* curve = window->curveTableView->parentWidget();
    const QWidget* beams = window->beamTableView->parentWidget();
    EXPECT_GT(curve->width(), 400);
    EXPECT_GT(beams->width(), 400);
    // Together they fill the tab.
    EXPECT_GE(curve->width() + beams->width(), window->tablesTab->width() - 10);
}

} // namespace

namespace {

TEST_F(DesignChangesTest, TheTemplateOptionsShowThePrinterCorrectionApplied)
{
    clickOk();
    // Cancelling the options dialog still records its request, whose text is checked.
    prompts->cancelTemplateOptions();
    window->exportTemplatePdfAction->trigger();
    EXPECT_TRUE(prompts->requests().back().text.endsWith("No printer correction (File \u25b8 "
                                                         "Printer Calibration\u2026)."))
        << prompts->requests().back().text.toStdString();

    // Stores a correction of 0.25 and -0.1 for the PDF target. The next options dialog must show
    // it.
    ASSERT_TRUE(StorePrinterCorrection(kPdfExportTarget, {0.25, -0.1}));
    prompts->cancelTemplateOptions();
    window->exportTemplatePdfAction->trigger();
    const QString text = prompts->requests().back().text;
    EXPECT_TRUE(
        text.endsWith("Applied: " + PrinterCorrectionText(PrinterCorrection{0.25, -0.1}) + "."))
        << text.toStdString();
    // The correction appears with its sign, a decimal comma and a percent sign.
    EXPECT_TRUE(text.contains("+0,25 %")) << text.toStdString();
}

} // namespace
