/*
 * Exercises the main window's file commands: Save, Save As, Open, Recent Designs and the table and
 * picture exports. Scripted prompts return queued answers to each dialog and record every request
 * with its kind, title, filter, proposed name, caption and text. Each test queues its answers
 * before it triggers an action. It then checks the bytes on disk, the values the window holds and
 * the recorded requests. Files live in the fixture's folder and are reached through path().
 */
#include "MainWindowFixture.h"

#include "NumText.h"
#include "PlotImageWidget.h"
#include "ReadOnlyDir.h"
#include "TestFiles.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>

#include <cstdio>
#include <jpeglib.h>

namespace {

// The bytes expected for the start design saved without changes.
const QByteArray& kStartDesign = kStartDesignFile;

using FileCommandsTest = MainWindowInFolderTest;

TEST_F(FileCommandsTest, SaveOfTheStartDesignAsksForANameAndWritesTenLines)
{
    // The name is chosen without an extension, so .ini is added, giving trough.ini.
    prompts->choose(path("trough"));
    window->saveAction->trigger();
    EXPECT_EQ(ReadBytes(path("trough.ini")), kStartDesign);
    EXPECT_EQ(values().designFileName, path("trough.ini"));

    const auto& request = prompts->requests().at(0);
    EXPECT_EQ(request.kind, ScriptedPrompts::Kind::SaveFile);
    EXPECT_EQ(request.title, "Save As");
    // Each filter is a description and a pattern, separated by bars, for each file type.
    EXPECT_EQ(request.filter, "ini files (*.ini)|*.ini|All files (*.*)|*.*");
    EXPECT_EQ(request.filterIndex, 1);
    const QString dirName = QDir(dir.path()).dirName();
    // The first proposal for an unnamed design is the working directory plus the temporary
    // folder's name, with .ini.
    EXPECT_EQ(request.fileName, QDir::currentPath() + "/" + dirName + ".ini");

    // The next Save writes without a dialog, and a field still being typed
    // in is stored as typed.
    typeInto(window->sheetWidthEdit, "12");
    window->saveAction->trigger();
    // The second Save raised no dialog: only the first Save As request was recorded.
    EXPECT_EQ(prompts->requests().size(), 1u);
    // Text still being typed is stored as 12, not reformatted as 12,00.
    EXPECT_TRUE(ReadBytes(path("trough.ini")).contains("\r\nReflectorWidth=12\r\n"));
}

TEST_F(FileCommandsTest, SaveAsCancelledWritesNothing)
{
    prompts->cancelFile();
    window->saveAction->trigger();
    EXPECT_TRUE(values().designFileName.isEmpty());
    // Cancelling the name leaves the design unnamed and the folder empty.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(FileCommandsTest, SaveThenOpenRoundTripsInBothUnits)
{
    // Unit numbers 0 and 1 stand for millimetres and metres: 2500 mm in the first round, 2.5 m in
    // the second.
    for (const int number : {0, 1}) {
        const Unit unit = UnitOfNumber(number);
        window->unitCombo->setCurrentIndex(number);
        window->switchUnit();
        typeInto(window->sheetWidthEdit, unit == Unit::Metres ? "2.5" : "2500");
        leave(window->sheetWidthEdit);
        const QString file = path(QStringLiteral("design%1").arg(number));
        prompts->choose(file);
        window->saveAsAction->trigger();

        // Change everything, then open the file again.
        window->unitCombo->setCurrentIndex(1 - number);
        window->switchUnit();
        typeInto(window->beamSpacingEdit, "7");
        leave(window->beamSpacingEdit);
        // The save-changes question comes before the file dialog, so Discard is queued first.
        prompts->answerDiscard().choose(file + ".ini");
        window->openAction->trigger();

        EXPECT_EQ(values().unit, unit);
        EXPECT_EQ(window->unitCombo->currentIndex(), number);
        // Example: in metres, 2500 / 1000 gives 2.5, the value typed as 2.5.
        EXPECT_EQ(values().sheetWidth, 2500.0 / (unit == Unit::Metres ? 1000 : 1));
        // The opened design is calculated at once.
        EXPECT_GT(values().apertureWidth, 0.0);
        EXPECT_EQ(window->apertureEdit->text(), LengthText(values().apertureWidth, unit));
        EXPECT_EQ(prompts->requests().back().title, "Open");
    }
}

TEST_F(FileCommandsTest, OpenOfAMetreFileInMillimetres)
{
    clickOk();
    WriteBytes(path("m.ini"), "[General]\r\nType=0\r\nUnit=1\r\n[Material]\r\n"
                              "ReflectorWidth=3,00\r\nSampling=0,25\r\n[Parabolar]\r\n"
                              "FocalPointHeight=0,50\r\n");
    prompts->choose(path("m.ini"));
    window->openAction->trigger();
    EXPECT_EQ(window->sheetWidthUnitLabel->text(), "m");
    EXPECT_EQ(window->sheetWidthEdit->text(), "3,00");
    // Open calculates: the spacing is adjusted for the odd beam count.
    EXPECT_EQ(window->beamSpacingEdit->text(), "0,247");
    EXPECT_EQ(window->apertureEdit->text(), "2,470");
    EXPECT_EQ(window->focalHeightEdit->text(), "0,50");
    EXPECT_EQ(values().sheetWidth, 3.0);
    EXPECT_NEAR(values().beamSpacing, 0.247, 1e-8);
    EXPECT_EQ(values().focalHeight, 0.5);
    EXPECT_EQ(values().unit, Unit::Metres);
    EXPECT_EQ(values().designFileName, path("m.ini"));
    // 1235 curve rows and 6 beam rows come from the opened design, not from the start design
    // calculated before.
    EXPECT_EQ(window->curveTableModel->rowCount(), 1235) << "the tables show the opened design";
    EXPECT_EQ(window->beamTableModel->rowCount(), 6);
}

TEST_F(FileCommandsTest, FilesThatCannotBeUsedChangeNothing)
{
    const struct {
        const char* name;
        QByteArray content;
        const char* caption;
    } cases[] = {
        {"general-only", "[General]\r\nType=0\r\nUnit=1\r\n", "Vardelo"},
        {"bad-number",
         "[General]\r\nUnit=1\r\n[Material]\r\nReflectorWidth=1.5\r\n"
         "Sampling=1\r\n[Parabolar]\r\nFocalPointHeight=1\r\n",
         "Vardelo"},
        {"bad-unit",
         "[General]\r\nUnit=2\r\n[Material]\r\nReflectorWidth=1\r\n"
         "Sampling=1\r\n[Parabolar]\r\nFocalPointHeight=1\r\n",
         "File Error"},
        {"bad-type",
         "[General]\r\nType=3\r\n[Material]\r\nReflectorWidth=1\r\n"
         "Sampling=1\r\n[Parabolar]\r\nFocalPointHeight=1\r\n",
         "File Error"},
    };
    clickOk();
    // The plot before the failed opens, to check that none of them redrew it.
    const QImage plot = window->plotWidget->image()->raster();
    for (const auto& c : cases) {
        WriteBytes(path(c.name), c.content);
        prompts->choose(path(c.name)).acknowledge();
        window->openAction->trigger();
        // A file with only [General] or a decimal point gets the plain window caption; an unknown
        // Unit or Type gets File Error.
        EXPECT_EQ(prompts->requests().back().caption, c.caption) << c.name;
        EXPECT_EQ(window->sheetWidthEdit->text(), "1000,00") << c.name;
        EXPECT_EQ(window->apertureEdit->text(), "918,00") << c.name;
        EXPECT_EQ(values().unit, Unit::Millimetres) << c.name;
        EXPECT_EQ(window->beamSpacingUnitLabel->text(), "mm") << c.name;
        EXPECT_EQ(window->plotWidget->image()->raster(), plot) << c.name;
        EXPECT_TRUE(values().designFileName.isEmpty()) << c.name;
    }
}

TEST_F(FileCommandsTest, OpenCancelledOrMissingFile)
{
    prompts->cancelFile();
    window->openAction->trigger();
    EXPECT_TRUE(values().designFileName.isEmpty());
    EXPECT_EQ(window->sheetWidthEdit->text(), "1000,00");

    // A typed name of a file that does not exist raises the error message, which is acknowledged.
    prompts->choose(path("typed")).acknowledge();
    window->openAction->trigger();
    EXPECT_EQ(prompts->requests().back().text, "File does not exist: " + path("typed"));
    EXPECT_EQ(prompts->requests().back().caption, "File Error");
    // The missing file is not where the next Save writes: it asks for a name.
    prompts->cancelFile();
    window->saveAction->trigger();
    EXPECT_EQ(prompts->requests().back().kind, ScriptedPrompts::Kind::SaveFile);
    EXPECT_FALSE(QFile::exists(path("typed")));
    EXPECT_TRUE(values().designFileName.isEmpty());
}

TEST_F(FileCommandsTest, SaveAsOntoAnExistingFile)
{
    const QByteArray existing =
        "; kept comment\r\n[General]\r\nUnit=1\r\nOwner=me\r\n[Extra]\r\nx=1";
    WriteBytes(path("old.ini"), existing);

    // No, then cancel: nothing written, the name stays.
    prompts->choose(path("old")).answerNo().cancelFile();
    window->saveAsAction->trigger();
    EXPECT_EQ(ReadBytes(path("old.ini")), existing);
    EXPECT_TRUE(values().designFileName.isEmpty());
    // requests[0] is the file dialog, so the overwrite question is at index 1.
    EXPECT_EQ(prompts->requests()[1].text, "File already exists. Overwrite?");
    EXPECT_EQ(prompts->requests()[1].caption, "Question");

    // No, then another name: only the other file is written.
    prompts->choose(path("old.ini")).answerNo().choose(path("new"));
    window->saveAsAction->trigger();
    EXPECT_EQ(ReadBytes(path("old.ini")), existing);
    EXPECT_EQ(ReadBytes(path("new.ini")), kStartDesign);
    EXPECT_EQ(values().designFileName, path("new.ini"));

    // Yes: the seven keys are replaced or added, everything else stays.
    prompts->choose(path("old.ini")).answerYes();
    window->saveAsAction->trigger();
    // Unit changes from 1 to 0, and the new General keys follow Owner. Material and Parabolar are
    // added after Extra, and the last line gains CR LF.
    EXPECT_EQ(ReadBytes(path("old.ini")),
              QByteArray("; kept comment\r\n[General]\r\nUnit=0\r\nOwner=me\r\nVersionMajor=1\r\n"
                         "VersionMinor=1\r\nType=0\r\n[Extra]\r\nx=1\r\n[Material]\r\n"
                         "ReflectorWidth=1000,00\r\nSampling=100,00\r\n[Parabolar]\r\n"
                         "FocalPointHeight=300,00\r\n"));
}

TEST_F(FileCommandsTest, ExtensionOnlyWhenThePathHasNoDot)
{
    // The dot in the folder name keeps .ini off, so trough is written as it was typed.
    ASSERT_TRUE(QDir(dir.path()).mkdir("my.designs"));
    prompts->choose(path("my.designs/trough"));
    window->saveAsAction->trigger();
    EXPECT_EQ(ReadBytes(path("my.designs/trough")), kStartDesign);
    EXPECT_FALSE(QFile::exists(path("my.designs/trough.ini")));
}

TEST_F(FileCommandsTest, UnwritableTargetsAreReportedAndLeaveTheOldFile)
{
    clickOk();
    // The files are written first; the folder is made read-only after that, so the old contents
    // can be compared later.
    ReadOnlyDir locked;
    WriteBytes(locked.filePath("design.ini"), "[General]\r\nUnit=1\r\n");
    WriteBytes(locked.filePath("beams.csv"), "old");
    ASSERT_TRUE(locked.makeReadOnly());

    // Yes to overwrite, then acknowledge the error, so both the design and the CSV reach the
    // failing write.
    prompts->choose(locked.filePath("design.ini")).answerYes().acknowledge();
    window->saveAsAction->trigger();
    EXPECT_EQ(prompts->requests().back().caption, "File Error");
    EXPECT_EQ(ReadBytes(locked.filePath("design.ini")), QByteArray("[General]\r\nUnit=1\r\n"));

    prompts->choose(locked.filePath("beams.csv")).answerYes().acknowledge();
    window->exportBeamTableAction->trigger();
    EXPECT_EQ(prompts->requests().back().caption, "File Error");
    EXPECT_EQ(ReadBytes(locked.filePath("beams.csv")), QByteArray("old"));

    // plot.jpg does not exist yet, so no overwrite question comes: only the error is acknowledged.
    prompts->choose(locked.filePath("plot.jpg")).acknowledge();
    window->exportCurvePictureAction->trigger();
    EXPECT_EQ(prompts->requests().back().caption, "File Error");
    EXPECT_FALSE(QFile::exists(locked.filePath("plot.jpg")));
}

TEST_F(FileCommandsTest, BeamTableCsvInMillimetresAndMetres)
{
    // Before any calculation there is no table to write: a header alone
    // would only look like one.
    prompts->acknowledge();
    window->exportBeamTableAction->trigger();
    EXPECT_EQ(prompts->requests().back().text, "There is no beam table yet: press OK first.");
    prompts->acknowledge();
    window->exportCurveTableAction->trigger();
    EXPECT_EQ(prompts->requests().back().text, "There is no curve table yet: press OK first.");
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    clickOk();
    prompts->choose(path("beams"));
    window->exportBeamTableAction->trigger();
    // With the design unnamed, the proposal is SupportingBeams.csv in the working directory.
    EXPECT_EQ(prompts->requests().back().fileName, QDir::currentPath() + "/SupportingBeams.csv");
    EXPECT_EQ(prompts->requests().back().filter, "csv files (*.csv)|*.csv|All files (*.*)|*.*");
    EXPECT_EQ(prompts->requests().back().title, "Export Beam Table");
    // Millimetres give X in steps of 91,8, with lengths and angles to one decimal.
    EXPECT_EQ(ReadBytes(path("beams.csv")),
              QByteArray("X;Y;Angle\r\n0,0;0,0;0,0\r\n91,8;7,0;8,7\r\n183,6;28,1;17,1\r\n"
                         "275,4;63,2;24,7\r\n367,2;112,4;31,5\r\n459,0;175,6;37,4\r\n"));

    window->unitCombo->setCurrentIndex(1);
    window->switchUnit();
    prompts->choose(path("beams.csv")).answerYes();
    window->exportBeamTableAction->trigger();
    // In metres the lengths have three decimals; the angles stay as degrees with one decimal.
    EXPECT_EQ(ReadBytes(path("beams.csv")),
              QByteArray("X;Y;Angle\r\n0,000;0,000;0,0\r\n0,092;0,007;8,7\r\n0,184;0,028;17,1\r\n"
                         "0,275;0,063;24,7\r\n0,367;0,112;31,5\r\n0,459;0,176;37,4\r\n"));

    prompts->choose(path("curve"));
    window->exportCurveTable();
    EXPECT_EQ(prompts->requests().back().fileName, QDir::currentPath() + "/Curve.csv");
    const QList<QByteArray> lines = ReadBytes(path("curve.csv")).split('\n');
    // Splitting on LF leaves an empty piece after the last CR LF, so the header and that piece are
    // subtracted.
    EXPECT_EQ(lines.size() - 2, window->curveTableModel->rowCount()) << "header + rows, CR LF each";
}

TEST_F(FileCommandsTest, TablesAndExportsReadTheDesignHeldOnce)
{
    const QByteArray startBeams("X;Y;Angle\r\n0,0;0,0;0,0\r\n91,8;7,0;8,7\r\n183,6;28,1;17,1\r\n"
                                "275,4;63,2;24,7\r\n367,2;112,4;31,5\r\n459,0;175,6;37,4\r\n");
    clickOk();
    const std::shared_ptr<const DesignResult> start = window->shownDesign();
    ASSERT_TRUE(start);
    // Equal data pointers show that the tables read the design's rows in place rather than a copy.
    EXPECT_EQ(window->curveTableModel->rows().data(), start->curveRows.data());
    EXPECT_EQ(window->beamTableModel->rows().data(), start->beamRows.data());

    // A design without beams leaves the beam table, and so its export and
    // printout, as they were; the curve is the new design's.
    typeInto(window->beamSpacingEdit, "0");
    clickOk();
    const std::shared_ptr<const DesignResult> flat = window->shownDesign();
    ASSERT_NE(flat, start);
    EXPECT_FALSE(flat->hasBeams);
    EXPECT_EQ(window->curveTableModel->rows().data(), flat->curveRows.data());
    EXPECT_EQ(window->beamTableModel->rows().data(), start->beamRows.data());
    prompts->choose(path("beams"));
    window->exportBeamTableAction->trigger();
    EXPECT_EQ(ReadBytes(path("beams.csv")), startBeams);
    // The template request has no beam positions, since it follows the design without beams.
    EXPECT_TRUE(window->shownTemplateRequest().beamX.empty()) << "the template is the new design's";

    QTest::mouseClick(window->clearViewButton, Qt::LeftButton);
    EXPECT_FALSE(window->shownDesign());
    prompts->acknowledge();
    window->exportBeamTableAction->trigger();
    // Clearing the view drops the shown design, so the export reports that there is no table, and
    // beams.csv keeps its old bytes.
    EXPECT_EQ(prompts->requests().back().text, "There is no beam table yet: press OK first.");
    EXPECT_EQ(ReadBytes(path("beams.csv")), startBeams);
}

TEST_F(FileCommandsTest, PlotPictureIsABaselineColourJpegOfThePlotSize)
{
    clickOk();
    prompts->choose(path("plot"));
    window->exportCurvePictureAction->trigger();
    EXPECT_EQ(prompts->requests().back().fileName, QDir::currentPath() + "/Curve.jpg");
    EXPECT_EQ(prompts->requests().back().filter, "jpg files (*.jpg)|*.jpg|All files (*.*)|*.*");

    const QByteArray bytes = ReadBytes(path("plot.jpg"));
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    // libjpeg reads the file's bytes from memory; only the header is parsed.
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    ASSERT_EQ(jpeg_read_header(&info, TRUE), JPEG_HEADER_OK);
    const QSize plot = window->plotWidget->image()->raster().size();
    EXPECT_EQ(int(info.image_width), plot.width());
    EXPECT_EQ(int(info.image_height), plot.height());
    // 3 components means a colour image.
    EXPECT_EQ(info.num_components, 3);
    EXPECT_FALSE(jpeg_has_multiple_scans(&info)) << "baseline, not progressive";
    EXPECT_TRUE(info.saw_JFIF_marker);
    jpeg_destroy_decompress(&info);
}

} // namespace

namespace {

TEST_F(FileCommandsTest, RecentDesignsAndTheProposedNames)
{
    EXPECT_FALSE(window->recentMenu->isEnabled()) << "nothing used yet";
    prompts->choose(path("first"));
    window->saveAsAction->trigger();
    prompts->choose(path("second"));
    window->saveAsAction->trigger();
    // Save As now proposes the design's own file.
    EXPECT_EQ(prompts->requests().back().fileName, path("first.ini"));

    QStringList entries;
    for (QAction* action : window->recentMenu->actions())
        entries << action->text();
    // The most recently used entry is listed first.
    EXPECT_EQ(entries, QStringList({path("second.ini"), path("first.ini")}));

    // A recent entry opens (and calculates) its design.
    typeInto(window->sheetWidthEdit, "2000");
    leave(window->sheetWidthEdit);
    prompts->answerDiscard();
    // Entry 1 is first.ini. After it opens, the list becomes first.ini, then second.ini.
    window->recentMenu->actions().at(1)->trigger();
    EXPECT_EQ(values().designFileName, path("first.ini"));
    EXPECT_EQ(window->sheetWidthEdit->text(), "1000,00");
    EXPECT_EQ(window->apertureEdit->text(), "918,00");

    // A design that went away is dropped from the list when chosen.
    QFile::remove(path("second.ini"));
    prompts->acknowledge();
    // Entry 1 is now second.ini, which is gone. After the error is acknowledged it leaves the
    // list, so one entry remains.
    window->recentMenu->actions().at(1)->trigger();
    EXPECT_EQ(window->recentMenu->actions().size(), 1);
}

} // namespace
