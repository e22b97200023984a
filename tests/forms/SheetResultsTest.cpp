// The bent sheet and the light on the tube in the window: computed after OK
// off the window's thread, the numbers the core gives, Cancel, a second OK
// during a run, the plot's overlay and the bent sheet's CSV.
#include "MainWindowFixture.h"

#include "AnalysisRunner.h"
#include "BentSheetPlot.h"
#include "BuildTab.h"
#include "NumText.h"
#include "PlotDrawing.h"
#include "PlotImageWidget.h"
#include "SheetResultsPanel.h"
#include "TableCsv.h"
#include "TestFiles.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

class SheetResultsTest : public MainWindowTest {
protected:
    SheetResultsPanel* panel() const { return window->buildTab->results; }
    bool waitForResults(int ms = 60000) const
    {
        return QTest::qWaitFor([this] { return !panel()->running(); }, ms);
    }
    QStringList tableColumn(const char* name, int column) const
    {
        auto* table = window->buildTab->findChild<QTableWidget*>(name);
        QStringList texts;
        for (int row = 0; row < table->rowCount(); ++row)
            texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
        return texts;
    }
    // A design whose bent sheet takes the solver a second or more: 20 m of
    // sheet with a beam every millimetre.
    void typeSlowDesign()
    {
        window->unitCombo->setCurrentIndex(1);
        window->switchUnit();
        typeInto(window->sheetWidthEdit, "80");
        typeInto(window->beamSpacingEdit, "0,001");
        typeInto(window->focalHeightEdit, "5");
        leave(window->focalHeightEdit);
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir{QDir::tempPath() + "/vardelo-XXXXXX"};
};

TEST_F(SheetResultsTest, OkShowsTheCoresNumbers)
{
    EXPECT_EQ(panel()->sheet(), nullptr);
    clickOk();
    ASSERT_TRUE(waitForResults());
    const std::shared_ptr<const DesignResult> design = window->shownDesign();
    ASSERT_TRUE(panel()->sheet());
    ASSERT_TRUE(panel()->optics());

    // The bent sheet as the core solves it, in the table as the report words it.
    const SheetAnalysis sheet = AnalyseBentSheet(*design);
    ASSERT_TRUE(sheet.solved());
    EXPECT_EQ(panel()->sheet()->sheet.maxDeviation, sheet.sheet.maxDeviation);
    QStringList values;
    for (const WorkshopTextRow& row : BentSheetNumberTexts(sheet, Unit::Millimetres))
        values << row.value;
    EXPECT_EQ(tableColumn("sheetNumbersTable", 1), values);
    EXPECT_EQ(values.first(), "0,109"); // 0,108 mm and a half micrometre

    // The light on the tube: the same rays give the same numbers.
    const OpticsAnalysis optics = AnalyseOptics({1000.0, "300,00", "91,80", Unit::Millimetres},
                                                *design, &sheet, OpticsRequest());
    ASSERT_EQ(optics.status, OpticsAnalysis::Status::Done);
    const OpticsAnalysis& shown = *panel()->optics();
    EXPECT_EQ(shown.tubeDiameter, 0.005);
    EXPECT_TRUE(shown.tubeIsDefault);
    EXPECT_EQ(shown.ideal.intercept, optics.ideal.intercept);
    EXPECT_EQ(shown.bent.intercept, optics.bent.intercept);
    EXPECT_EQ(shown.advice.spacing, optics.advice.spacing);
    const QStringList ideal = tableColumn("opticsNumbersTable", 1);
    const QStringList bent = tableColumn("opticsNumbersTable", 2);
    ASSERT_GE(ideal.size(), 5);
    EXPECT_EQ(ideal[0], "5,00");
    EXPECT_EQ(ideal[1], QStringLiteral("%1 \u00b1 %2")
                            .arg(FormatFixed(optics.ideal.intercept * 100.0L, 2),
                                 FormatFixed(optics.ideal.interceptHalfWidth * 100.0L, 2)));
    EXPECT_EQ(bent[1], QStringLiteral("%1 \u00b1 %2")
                           .arg(FormatFixed(optics.bent.intercept * 100.0L, 2),
                                FormatFixed(optics.bent.interceptHalfWidth * 100.0L, 2)));
    EXPECT_EQ(bent[4], WorkshopLengthText(optics.bent.diameter99, Unit::Millimetres));
    EXPECT_EQ(panel()->adviceText(),
              SpacingAdviceText(optics, design->beamSpacing, Unit::Millimetres));
    EXPECT_TRUE(panel()->adviceText().startsWith("Beams every 91,8 mm: "));
    EXPECT_TRUE(panel()->statusText().startsWith("Done."));
    EXPECT_EQ(panel()->tubeDiameterEdit->placeholderText(), "5,00");

    // Shown in metres after the unit switch, the same sheet.
    QTest::keyClick(window->unitCombo, Qt::Key_Down);
    EXPECT_EQ(tableColumn("sheetNumbersTable", 1).first(), "0,000109");
    EXPECT_EQ(tableColumn("opticsNumbersTable", 1).first(), "0,005");

    QTest::mouseClick(window->clearViewButton, Qt::LeftButton);
    EXPECT_EQ(panel()->sheet(), nullptr);
    EXPECT_EQ(panel()->optics(), nullptr);
    EXPECT_EQ(tableColumn("sheetNumbersTable", 1), QStringList());
}

TEST_F(SheetResultsTest, TheTubeIsAnInputThatIsSavedAndChecked)
{
    panel()->tubeDiameterEdit->setText("22");
    clickOk();
    ASSERT_TRUE(waitForResults());
    ASSERT_TRUE(panel()->optics());
    EXPECT_EQ(panel()->optics()->tubeDiameter, 0.022);
    EXPECT_FALSE(panel()->optics()->tubeIsDefault);
    EXPECT_EQ(panel()->optics()->ideal.intercept, 1.0);

    prompts->choose(path("tube.ini"));
    window->saveAsAction->trigger();
    EXPECT_TRUE(ReadBytes(path("tube.ini")).endsWith("TubeDiameter=22\r\n"));
    // A cleared tube is a change of the design: asked about before Open.
    panel()->tubeDiameterEdit->clear();
    EXPECT_TRUE(window->isWindowModified());
    prompts->answerDiscard().choose(path("tube.ini"));
    window->openAction->trigger();
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_EQ(panel()->tubeDiameterEdit->text(), "22");
    ASSERT_TRUE(waitForResults());
    EXPECT_EQ(panel()->optics()->tubeDiameter, 0.022);

    // In metres the text follows the unit.
    QTest::keyClick(window->unitCombo, Qt::Key_Down);
    EXPECT_EQ(panel()->tubeDiameterEdit->text(), "0,022");

    // A tube that is not a number: the sheet is solved, the light is not traced.
    panel()->tubeDiameterEdit->setText("thick");
    clickOk();
    ASSERT_TRUE(waitForResults());
    EXPECT_TRUE(panel()->sheet());
    EXPECT_EQ(panel()->optics(), nullptr);
    EXPECT_EQ(panel()->statusText(),
              "The tube diameter 'thick' is not a valid floating point value");
}

TEST_F(SheetResultsTest, CancelLeavesNoResultOfTheRun)
{
    typeSlowDesign();
    clickOk();
    ASSERT_TRUE(panel()->running());
    // The progress and Cancel show once the run takes longer than half a second.
    EXPECT_FALSE(!panel()->cancelButton->isHidden());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !panel()->cancelButton->isHidden(); }, 5000))
        << panel()->statusText().toStdString();
    EXPECT_FALSE(panel()->progressBar->isHidden());
    ASSERT_EQ(panel()->sheet(), nullptr) << "the sheet was solved before Cancel";
    QTest::mouseClick(panel()->cancelButton, Qt::LeftButton);
    EXPECT_FALSE(panel()->running());
    EXPECT_FALSE(!panel()->cancelButton->isHidden());
    EXPECT_TRUE(panel()->progressBar->isHidden());
    EXPECT_TRUE(panel()->statusText().startsWith("Cancelled."));
    // Whatever the stopped run still reports is dropped.
    QTest::qWait(300);
    EXPECT_EQ(panel()->sheet(), nullptr);
    EXPECT_EQ(panel()->optics(), nullptr);
    prompts->acknowledge();
    window->exportBentSheetAction->trigger();
    EXPECT_TRUE(prompts->requests().back().text.contains("press OK first"));

    // OK computes it again, to the end.
    clickOk();
    ASSERT_TRUE(waitForResults());
    ASSERT_TRUE(panel()->sheet());
    EXPECT_TRUE(panel()->sheet()->solved());
    EXPECT_TRUE(panel()->optics());
}

TEST_F(SheetResultsTest, ASecondOkDuringARunShowsOnlyTheSecondDesign)
{
    typeSlowDesign();
    clickOk();
    ASSERT_TRUE(panel()->running());
    int sheets = 0;
    QObject::connect(panel(), &SheetResultsPanel::sheetChanged, [&] {
        if (panel()->sheet())
            ++sheets;
    });
    // The start design, while the slow one is still being solved.
    window->unitCombo->setCurrentIndex(0);
    window->switchUnit();
    typeInto(window->sheetWidthEdit, "1000");
    typeInto(window->beamSpacingEdit, "100");
    typeInto(window->focalHeightEdit, "300");
    leave(window->focalHeightEdit);
    ASSERT_TRUE(panel()->running());
    clickOk();
    ASSERT_TRUE(waitForResults());
    QTest::qWait(300);
    EXPECT_EQ(sheets, 1);
    ASSERT_TRUE(panel()->sheet());
    EXPECT_EQ(panel()->sheet()->sheet.pins.size(), 6u);
    EXPECT_EQ(panel()->optics()->edgeX, double(panel()->sheet()->sheet.edgeX));
}

TEST_F(SheetResultsTest, ClosingTheWindowDuringARunEndsIt)
{
    typeSlowDesign();
    clickOk();
    ASSERT_TRUE(panel()->running());
    prompts->answerDiscard(); // the slow design is an unsaved change
    window->close();
    EXPECT_FALSE(panel()->running());
    window.reset(); // waits for the run's thread
}

TEST_F(SheetResultsTest, ADesignWithoutBeamsSaysWhyThereIsNoBentSheet)
{
    typeInto(window->beamSpacingEdit, "0");
    leave(window->beamSpacingEdit);
    clickOk();
    ASSERT_TRUE(waitForResults());
    ASSERT_TRUE(panel()->sheet());
    EXPECT_EQ(panel()->sheet()->sheet.status, BentSheetResult::Status::NoBeams);
    EXPECT_EQ(tableColumn("sheetNumbersTable", 1), QStringList{panel()->sheet()->sheet.message});
    // The parabola is traced all the same; the bent sheet says why not.
    ASSERT_TRUE(panel()->optics());
    EXPECT_TRUE(panel()->optics()->idealTraced);
    EXPECT_FALSE(panel()->optics()->bentTraced);
    EXPECT_EQ(tableColumn("opticsNumbersTable", 2)[1], QString::fromUtf8("\u2013"));

    prompts->acknowledge();
    window->exportBentSheetAction->trigger();
    EXPECT_EQ(prompts->requests().back().text, panel()->sheet()->sheet.message);
}

TEST_F(SheetResultsTest, ExportWritesTheWritersBytes)
{
    prompts->acknowledge();
    window->exportBentSheetAction->trigger();
    EXPECT_EQ(prompts->requests().back().text, "There is no bent sheet yet: press OK first.");

    clickOk();
    ASSERT_TRUE(waitForResults());
    prompts->choose(path("sheet"));
    window->exportBentSheetAction->trigger();
    const ScriptedPrompts::Request& request = prompts->requests().back();
    EXPECT_EQ(request.title, "Export Bent Sheet (CSV)");
    EXPECT_EQ(request.fileName, QDir::currentPath() + "/BentSheet.csv");
    const QByteArray written = ReadBytes(path("sheet.csv"));
    EXPECT_EQ(written, BentSheetCsv(panel()->sheet()->sheet, 0.3f, Unit::Millimetres));
    EXPECT_TRUE(written.startsWith("X;Y;Parabola Y;Deviation;Slope Error (mrad)\r\n"));

    // A folder that cannot be written: the reason in a File Error box.
    prompts->choose(path("missing/sheet.csv")).acknowledge();
    window->exportBentSheetAction->trigger();
    EXPECT_EQ(prompts->requests().back().caption, "File Error");
    EXPECT_TRUE(prompts->requests().back().text.contains("missing/sheet.csv"));
}

TEST_F(SheetResultsTest, ThePlotShowsTheBentSheetOnlyWhenAsked)
{
    clickOk();
    ASSERT_TRUE(waitForResults());
    const QImage plain = window->plotWidget->image()->raster().copy();
    // Off by default: the pixels of the plot alone.
    PlotImage reference(plain.size());
    PlotPainter draw(&reference);
    DrawDesignPlot(draw, *window->shownDesign());
    EXPECT_EQ(plain, reference.raster());

    window->showBentSheetAction->trigger();
    DrawBentSheetOverlay(draw, panel()->sheet()->sheet, window->shownDesign()->focalHeight);
    EXPECT_EQ(window->plotWidget->image()->raster(), reference.raster());
    EXPECT_NE(window->plotWidget->image()->raster(), plain);

    window->showBentSheetAction->trigger();
    EXPECT_EQ(window->plotWidget->image()->raster(), plain);
}

} // namespace
