// File ▸ Printer Calibration…: the dialog driven through its widgets, and the
// window's template export taking the correction kept for "PDF export".
#include "MainWindowFixture.h"

#include "CalibrationDialog.h"

#include "PrinterCorrection.h"
#include "TestFiles.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The name holds a slash, a backslash and spaces; a correction is stored and read back under it.
const QString kOffice = QStringLiteral("Office/Laser \\ 2nd floor");

class CalibrationDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Clears the user-scope INI settings, so corrections stored by an earlier test do not show
        // here.
        QSettings(QSettings::IniFormat, QSettings::UserScope, "Vardelo", "Vardelo").clear();
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Types key by key after deleting the old text, so the dialog updates as it would for a user.
    void type(QLineEdit* edit, const QString& text)
    {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    void chooseTarget(const QString& name) { dialog.targetCombo->setCurrentText(name); }

    QTemporaryDir dir{QDir::tempPath() + "/vardelo-XXXXXX"};
    ScriptedPrompts prompts;
    // Two printer names are given; the target combo lists them after the PDF export target, three
    // in all.
    CalibrationDialog dialog{prompts, {kOffice, QStringLiteral("Inkjet")}};
};

TEST_F(CalibrationDialogTest, ShowsTheDerivedCorrectionAsTheLengthsAreTyped)
{
    EXPECT_EQ(dialog.targetCombo->count(), 3);
    EXPECT_EQ(dialog.target(), kPdfExportTarget);
    // A4: the rulers are 180 and 260 mm.
    EXPECT_EQ(dialog.acrossLabel->text(), "Ruler across (180 mm), measured in mm:");
    EXPECT_EQ(dialog.downLabel->text(), "Ruler down (260 mm), measured in mm:");
    // An em dash stands for a length not yet entered.
    EXPECT_EQ(dialog.derivedLabel->text(), "x \u2014, y \u2014");
    type(dialog.acrossEdit, "180,58");
    // 180 / 180,58 − 1 = −0,32 %, shown with a true minus sign.
    EXPECT_EQ(dialog.derivedLabel->text(), "x \u22120,32 %, y \u2014");
    type(dialog.downEdit, "259,4");
    // 260 / 259,4 − 1 = +0,23 %.
    EXPECT_EQ(dialog.derivedLabel->text(), "x \u22120,32 %, y +0,23 %");
    type(dialog.downEdit, "250");
    EXPECT_EQ(dialog.derivedLabel->text(), "x \u22120,32 %, y +4,00 %");
    type(dialog.downEdit, "240");
    // 260 / 240 − 1 is about +8,3 %, past the 5 % that Save refuses.
    EXPECT_EQ(dialog.derivedLabel->text(), "x \u22120,32 %, y not plausible");
    // Letter paper has shorter rulers down.
    dialog.paperCombo->setCurrentText("Letter");
    EXPECT_EQ(dialog.downLabel->text(), "Ruler down (240 mm), measured in mm:");
    // Letter's 190 mm across against the 180,58 mm measured is over 5 % off, while 240 measured
    // against 240 is 0,00 %.
    EXPECT_EQ(dialog.derivedLabel->text(), "x not plausible, y +0,00 %"); // across 190 mm
    // The live derived values never open a message.
    EXPECT_TRUE(prompts.requests().empty());
}

TEST_F(CalibrationDialogTest, SaveKeepsTheCorrectionPerPrinterAndRefusesImplausibleEntries)
{
    chooseTarget(kOffice);
    const struct {
        const char* across;
        const char* down;
        // Each message is matched as a prefix of the shown text.
        const char* message;
    } refused[] = {
        {"170", "260",
         "The ruler across measured 170,00 mm instead of 180 mm, which is more "
         "than 5 % off."},
        {"180", "2600", "The ruler down measured 2600,00 mm instead of 260 mm"},
        {"abc", "260", "'abc' is not a valid floating point value"},
        {"180,5", "", "'' is not a valid floating point value"},
        {"180.5", "260", "'180.5' is not a valid floating point value"},
        {"0", "260", "The length measured across must be a positive number of millimetres."},
        {"-180", "260", "The length measured across must be a positive number"},
    };
    for (const auto& r : refused) {
        type(dialog.acrossEdit, r.across);
        type(dialog.downEdit, r.down);
        prompts.acknowledge();
        QTest::mouseClick(dialog.saveButton, Qt::LeftButton);
        ASSERT_FALSE(prompts.requests().empty());
        EXPECT_TRUE(prompts.requests().back().text.startsWith(QString::fromUtf8(r.message)))
            << prompts.requests().back().text.toStdString();
        EXPECT_EQ(prompts.requests().back().caption, "Printer Calibration");
        // No refused entry stores anything for the chosen printer.
        EXPECT_TRUE(StoredPrinterCorrection(kOffice).isNone()) << r.across << " " << r.down;
    }

    const std::size_t asked = prompts.requests().size();
    type(dialog.acrossEdit, "180,58");
    type(dialog.downEdit, "259,4");
    QTest::mouseClick(dialog.saveButton, Qt::LeftButton);
    // Plausible lengths save without any message.
    EXPECT_EQ(prompts.requests().size(), asked);
    const PrinterCorrection stored = StoredPrinterCorrection(kOffice);
    // Each stored percentage is (nominal / measured − 1) × 100.
    EXPECT_DOUBLE_EQ(stored.xPercent, (180.0 / 180.58 - 1) * 100);
    EXPECT_DOUBLE_EQ(stored.yPercent, (260.0 / 259.4 - 1) * 100);
    EXPECT_EQ(dialog.storedLabel->text(),
              "Kept for " + kOffice + ": printer correction x \u22120,32 %, y +0,23 %.");
    // Other targets keep none.
    EXPECT_TRUE(StoredPrinterCorrection("Inkjet").isNone());
    EXPECT_TRUE(StoredPrinterCorrection(kPdfExportTarget).isNone());
    chooseTarget("Inkjet");
    // The stored label follows the chosen target.
    EXPECT_EQ(dialog.storedLabel->text(), "No correction is kept for Inkjet.");

    chooseTarget(kOffice);
    QTest::mouseClick(dialog.clearButton, Qt::LeftButton);
    EXPECT_TRUE(StoredPrinterCorrection(kOffice).isNone());
    EXPECT_EQ(dialog.storedLabel->text(), "No correction is kept for " + kOffice + ".");
    // Clear also empties the measured lengths.
    EXPECT_TRUE(dialog.acrossEdit->text().isEmpty());
}

TEST_F(CalibrationDialogTest, PrintsAndExportsTheCalibrationSheet)
{
    // Printed on Letter: the rulers to measure follow the paper printed on.
    const QString printed = path("printed.pdf");
    // A PDF printer on Letter paper stands for the printer, so the printout becomes a file.
    prompts.confirmPrint(ScriptedPrompts::PdfPrinter(printed, QPageSize::Letter));
    QTest::mouseClick(dialog.printButton, Qt::LeftButton);
    EXPECT_EQ(PdfPageCount(printed), 1);
    // Printing on Letter sets the rulers to 190 by 240 mm.
    EXPECT_EQ(dialog.nominalAcrossMm(), 190.0);
    EXPECT_EQ(dialog.nominalDownMm(), 240.0);
    EXPECT_EQ(dialog.downLabel->text(), "Ruler down (240 mm), measured in mm:");

    prompts.cancelPrint();
    // A cancelled print dialog prints nothing.
    QTest::mouseClick(dialog.printButton, Qt::LeftButton);

    prompts.choose(path("sheet"));
    QTest::mouseClick(dialog.exportPdfButton, Qt::LeftButton);
    EXPECT_EQ(prompts.requests().back().title, "Export Printer Calibration Sheet (PDF)");
    EXPECT_EQ(PdfPageCount(path("sheet.pdf")), 1);
    // The export is on the chosen paper, A4.
    EXPECT_EQ(dialog.nominalDownMm(), 260.0);

    // An existing file is replaced only after Yes.
    const QByteArray before = ReadBytes(path("sheet.pdf"));
    // The dialog asks about replacing the existing file; No re-asks for a file, which cancelFile
    // ends.
    prompts.choose(path("sheet.pdf")).answerNo().cancelFile();
    QTest::mouseClick(dialog.exportPdfButton, Qt::LeftButton);
    EXPECT_EQ(ReadBytes(path("sheet.pdf")), before);

    // The missing directory makes the write fail with a File Error message.
    prompts.choose(path("missing/sheet.pdf")).acknowledge();
    QTest::mouseClick(dialog.exportPdfButton, Qt::LeftButton);
    EXPECT_TRUE(prompts.requests().back().text.startsWith("The file " + path("missing/sheet.pdf") +
                                                          " could not be written: "));
    EXPECT_EQ(prompts.requests().back().caption, "File Error");
}

class CalibrationWindowTest : public MainWindowTest {
protected:
    QTemporaryDir dir{QDir::tempPath() + "/vardelo-XXXXXX"};
};

// pdftotext writes the PDF's text to standard output, named by "-"; on a timeout or a nonzero exit
// this returns a marker string.
QString PdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(CalibrationWindowTest, TheTemplateExportCarriesThePdfExportCorrection)
{
    const auto file = window->menuBar()->findChild<QMenu*>("fileMenu");
    ASSERT_TRUE(file);
    bool listed = false;
    for (const QAction* action : file->actions())
        listed = listed || QString(action->text()).remove('&') == "Printer Calibration\u2026";
    EXPECT_TRUE(listed);

    clickOk();
    const QString plain = dir.filePath("plain.pdf");
    prompts->chooseTemplateOptions().choose(plain);
    window->exportTemplatePdfAction->trigger();
    // With nothing stored, the template PDF carries no correction line.
    EXPECT_FALSE(PdfText(plain).contains("printer correction"));

    // A printer's correction is not the export's.
    ASSERT_TRUE(StorePrinterCorrection("Laser", {1.0, 1.0}));
    ASSERT_TRUE(StorePrinterCorrection(kPdfExportTarget, {0.5, -0.3}));
    const QString corrected = dir.filePath("corrected.pdf");
    prompts->chooseTemplateOptions().choose(corrected);
    window->exportTemplatePdfAction->trigger();
    const QString text = PdfText(corrected);
    // The overview and each of the four sheets.
    EXPECT_EQ(PdfPageCount(corrected), 5);
    // The PDF export target's correction is printed once on each of the five pages, the overview
    // included.
    EXPECT_EQ(text.count("printer correction x +0,50 %, y \u22120,30 %"), 5) << text.toStdString();
    // The design's numbers and tables stay as they are.
    EXPECT_EQ(window->apertureEdit->text(), "918,00");
}

} // namespace
