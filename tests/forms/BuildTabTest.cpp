/*
 * Tests the main window's Build tab through the MainWindowTest fixture: clickOk fills the tab's
 * workshop data, shown as a numbers table, a beams table and an edge label, while a bad input
 * leaves the data empty and puts a refusal text on the tab. Dialogs are answered by scripted
 * replies queued on prompts before each action is triggered, and each test then reads
 * prompts->requests() to see what was asked, in order. Exports are written into a per-test
 * temporary directory and checked by their bytes or PDF page count. Shown numbers use a comma
 * decimal separator.
 */
#include "MainWindowFixture.h"

#include "BuildTab.h"
#include "SheetResultsPanel.h"
#include "TableCsv.h"
#include "TestFiles.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>

namespace {

class BuildTabTest : public MainWindowTest {
protected:
    // Joins a file name onto the temporary directory, which QTemporaryDir removes when the fixture
    // ends.
    QString path(const QString& name) const { return dir.filePath(name); }
    QString number(const QString& key) const
    {
        auto* table = window->buildTab->findChild<QTableWidget*>("buildNumbersTable");
        const auto rows = WorkshopNumberTexts(*window->buildTab->data(), values().unit);
        for (int i = 0; i < int(rows.size()); ++i)
            if (rows[size_t(i)].key == key)
                return table->item(i, 1)->text();
        return "<none>";
    }
    // QTemporaryDir replaces the XXXXXX with random characters, so concurrent runs get separate
    // directories.
    QTemporaryDir dir{QDir::tempPath() + "/vardelo-XXXXXX"};
};

TEST_F(BuildTabTest, OkFillsTheBuildNumbersAndTheBeamMarks)
{
    // Before OK the tab holds no data.
    EXPECT_FALSE(window->buildTab->data());
    clickOk();
    ASSERT_TRUE(window->buildTab->data());
    EXPECT_EQ(window->buildTab->data()->beams.size(), 6u);
    auto* beams = window->buildTab->findChild<QTableView*>("buildBeamsTable");
    ASSERT_EQ(beams->model()->rowCount(), 6);
    const auto cell = [beams](int row, int column) {
        return beams->model()->index(row, column).data().toString();
    };
    // Row 5 is the last of the start design's six beams; its x of 459,00 is half the 918,00
    // aperture.
    EXPECT_EQ(cell(5, 1), "459,00");
    EXPECT_EQ(beams->model()->headerData(1, Qt::Horizontal).toString(), "x [mm]");
    EXPECT_EQ(number("aperture"), "918,00");
    EXPECT_EQ(number("troughDepth"), "175,57"); // 459^2 / (4 * 300)
    // The edge beam is the sheet's edge; one line says how far the curve runs past it.
    EXPECT_EQ(cell(5, 4), "0,00");
    EXPECT_EQ(number("sheetEdgeX"), "458,61");
    auto* edge = window->buildTab->findChild<QLabel*>("buildEdgeLabel");
    ASSERT_TRUE(edge);
    EXPECT_FALSE(edge->isHidden());
    // Both overruns are 459,00 − 458,61 = 0,39 mm.
    EXPECT_EQ(edge->text(), "Past the sheet's edge (x 458,61 mm) the curve runs on 0,39 mm to x "
                            "459,00 mm and the rib 0,39 mm to its end at x 459,00 mm.");

    // The unit switch converts the inputs and the numbers.
    QTest::keyClick(window->unitCombo, Qt::Key_Down);
    // Key_Down selects the next unit, shown in metres with three decimals: 50 mm becomes 0,050 and
    // 459 mm becomes 0,459.
    EXPECT_EQ(window->buildTab->ribDepthEdit->text(), "0,050");
    EXPECT_EQ(cell(5, 1), "0,459");

    // Clearing the view drops the build data and hides the edge label again.
    QTest::mouseClick(window->clearViewButton, Qt::LeftButton);
    EXPECT_FALSE(window->buildTab->data());
    EXPECT_TRUE(edge->isHidden());
}

TEST_F(BuildTabTest, AnInputThatIsNotANumberIsReportedOnTheTab)
{
    window->buildTab->sheetThicknessEdit->setText("thick");
    clickOk();
    // A single unreadable workshop input stops the Build data only.
    EXPECT_FALSE(window->buildTab->data());
    EXPECT_TRUE(
        window->buildTab->refusal().contains("'thick' is not a valid floating point value"));
    // The design itself is computed all the same.
    EXPECT_EQ(window->apertureEdit->text(), "918,00");
    // With no build data the rib export answers with a message under the application's own
    // caption, which acknowledge dismisses.
    prompts->acknowledge();
    window->exportRibDxfAction->trigger();
    EXPECT_EQ(prompts->requests().back().caption, "Vardelo");
}

TEST_F(BuildTabTest, SaveAndOpenKeepTheWorkshopInputs)
{
    // The value is kept as typed in millimetres, saved as text, and read back into the input as
    // metres, 1,50 mm being 0.0015.
    window->buildTab->sheetThicknessEdit->setText("1,50");
    prompts->choose(path("ribbed.ini"));
    window->saveAsAction->trigger();
    const QByteArray saved = ReadBytes(path("ribbed.ini"));
    EXPECT_TRUE(saved.startsWith(kStartDesignFile));
    // The saved file ends with the Build section, written with CRLF line endings.
    EXPECT_TRUE(saved.endsWith(
        "[Build]\r\nSheetThickness=1,50\r\nRibDepth=50,00\r\nOpticalError=0,00\r\n"));

    window->buildTab->sheetThicknessEdit->setText("0,00");
    // The edit made the design unsaved, so Open first asks whether to discard it; answerDiscard
    // answers that before the file choice.
    prompts->answerDiscard().choose(path("ribbed.ini"));
    window->openAction->trigger();
    EXPECT_EQ(window->buildTab->sheetThicknessEdit->text(), "1,50");
    ASSERT_TRUE(window->buildTab->data()) << "Open calculates";
    EXPECT_EQ(window->buildTab->data()->input.sheetThickness, 0.0015);
}

TEST_F(BuildTabTest, RibAndBuildSheetExports)
{
    clickOk();
    // One file answer for each of the three triggers below, in order; the names carry no
    // extension, and each export adds its own.
    prompts->choose(path("rib")).choose(path("rib")).choose(path("sheet"));
    window->exportRibDxfAction->trigger();
    window->exportRibSvgAction->trigger();
    window->exportBuildSheetAction->trigger();
    EXPECT_TRUE(ReadBytes(path("rib.dxf")).contains("$INSUNITS"));
    EXPECT_TRUE(ReadBytes(path("rib.svg")).contains("mm\""));
    EXPECT_EQ(PdfPageCount(path("sheet.pdf")), 1);
    EXPECT_EQ(prompts->requests()[0].title, "Export Rib (DXF)");
    // The dialog proposes a default file name in the current directory.
    EXPECT_EQ(prompts->requests()[0].fileName, QDir::currentPath() + "/Rib.dxf");

    // Once the bent sheet and the light are computed, the build sheet carries
    // them, as the command line's does.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->buildTab->results->running(); }, 60000));
    ASSERT_NE(window->buildTab->results->optics(), nullptr);
    prompts->choose(path("full"));
    window->exportBuildSheetAction->trigger();
    EXPECT_EQ(PdfPageCount(path("full.pdf")), 2);
    const QByteArray pdf = ReadBytes(path("full.pdf"));
    // The first page stays, and the second page with the computed results makes the file larger.
    EXPECT_GT(pdf.size(), ReadBytes(path("sheet.pdf")).size());
}

// Every beam's marks as the build sheet lists them, before OK refused, a
// failed write said once, naming the file.
TEST_F(BuildTabTest, BeamMarksExportWritesEveryBeam)
{
    prompts->acknowledge();
    window->exportBeamMarksAction->trigger();
    // Without OK there are no beams to write, and the export says so instead of asking for a file.
    EXPECT_TRUE(prompts->requests().back().text.contains("press OK first"));

    clickOk();
    prompts->choose(path("marks"));
    window->exportBeamMarksAction->trigger();
    EXPECT_EQ(prompts->requests().back().title, "Export Beam Marks (CSV)");
    EXPECT_EQ(prompts->requests().back().fileName, QDir::currentPath() + "/BeamMarks.csv");
    WorkshopData data;
    // fullData takes nullptr for the rib and the error when only the beams are wanted.
    ASSERT_TRUE(window->buildTab->fullData(&data, nullptr, nullptr));
    const QByteArray bytes = ReadBytes(path("marks.csv"));
    EXPECT_EQ(bytes, BeamMarksCsv(data, Unit::Millimetres));
    EXPECT_TRUE(bytes.contains("\r\n2;91,80;7,02;92,16;407,84;")) << bytes.toStdString();
    // Seven CRLFs mean the header and every beam row end in CRLF, the last one included.
    EXPECT_EQ(bytes.count("\r\n"), 7) << "the header and the six beams of the start design";

    // A file under a directory that does not exist, so the write fails.
    const QString missing = path("gone/marks.csv");
    prompts->choose(missing).acknowledge();
    window->exportBeamMarksAction->trigger();
    const auto& box = prompts->requests().back();
    EXPECT_EQ(box.caption, "File Error");
    EXPECT_TRUE(box.text.startsWith("The file " + QDir::toNativeSeparators(missing) +
                                    " could not be written: "))
        << box.text.toStdString();
    // The path appears exactly once in the message, in native separators.
    EXPECT_EQ(box.text.count(QDir::toNativeSeparators(missing)), 1);
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(BuildTabTest, RibDxfVersionIsChosenWithTheFileTypeAndRemembered)
{
    clickOk();
    // chooseWithFilter picks the second file type, R12, whose DXF header carries AC1009.
    prompts->chooseWithFilter(path("r12.dxf"), 2);
    window->exportRibDxfAction->trigger();
    EXPECT_TRUE(ReadBytes(path("r12.dxf")).contains("\nAC1009\n"));
    // filterIndex is the type the dialog proposed, counted from 1, not the one chosen.
    EXPECT_EQ(prompts->requests().back().filterIndex, 1) << "AutoCAD 2000 the first time";
    EXPECT_TRUE(prompts->requests().back().filter.contains("R12"));

    prompts->choose(path("again.dxf"));
    window->exportRibDxfAction->trigger();
    // Proposing 2 shows the earlier choice was remembered; a plain choose keeps that type.
    EXPECT_EQ(prompts->requests().back().filterIndex, 2) << "the last choice proposed";
    EXPECT_TRUE(ReadBytes(path("again.dxf")).contains("\nAC1009\n"));

    prompts->chooseWithFilter(path("r2000.dxf"), 1);
    window->exportRibDxfAction->trigger();
    // Choosing type 1 again writes AutoCAD 2000, version AC1015.
    EXPECT_TRUE(ReadBytes(path("r2000.dxf")).contains("\nAC1015\n"));
}

// A rib too shallow for ticks inside it: the export says where they are.
TEST_F(BuildTabTest, ThinRibExportsSayWhereTheTicksStand)
{
    window->buildTab->sheetThicknessEdit->setText("2,00");
    // 2,10 mm of rib over a 2,00 mm sheet leaves the 0,10 mm at the axis that the message quotes.
    window->buildTab->ribDepthEdit->setText("2,10");
    clickOk();
    ASSERT_TRUE(window->buildTab->data()) << window->buildTab->refusal().toStdString();
    prompts->choose(path("thin.svg")).acknowledge();
    window->exportRibSvgAction->trigger();
    // The note is a message after the write, not a refusal: the SVG is still written.
    ASSERT_EQ(prompts->requests().back().kind, ScriptedPrompts::Kind::Message);
    EXPECT_EQ(prompts->requests().back().text,
              "The rib is too shallow for the beam ticks (0,10 mm at the axis): they stand "
              "outside the cutting line, on the waste side.");
    EXPECT_EQ(prompts->requests().back().caption, "Export Rib (SVG)");
    EXPECT_TRUE(QFile::exists(path("thin.svg")));
}

// A slip of the keyboard in the rib depth is refused, naming the field.
TEST_F(BuildTabTest, ARibDepthBeyondTenMetresIsRefused)
{
    // 100000000 mm is 100 km, far past the 10 m limit.
    window->buildTab->ribDepthEdit->setText("100000000");
    clickOk();
    EXPECT_FALSE(window->buildTab->data());
    EXPECT_EQ(window->buildTab->refusal(), "The rib depth is too large: it must stay within 10 m.");
    auto* message = window->buildTab->findChild<QLabel*>("buildMessageLabel");
    // The refusal text is the one shown in the tab's message label.
    EXPECT_EQ(message->text(), window->buildTab->refusal());
}

TEST_F(BuildTabTest, FullScaleTemplateExportNeedsACurve)
{
    prompts->acknowledge();
    window->exportTemplatePdfAction->trigger();
    // Before OK there is no curve, and the export asks for none of its options.
    EXPECT_TRUE(prompts->requests().back().text.contains("press OK first"));

    clickOk();
    // Default template options are accepted first, then the file is chosen.
    prompts->chooseTemplateOptions().choose(path("template"));
    window->exportTemplatePdfAction->trigger();
    EXPECT_EQ(prompts->requests().back().title, "Export Full-Scale Template (PDF)");
    // The overview, then the four A4 sheets (landscape, on a grid of one more
    // row) that the fewest-sheets layout prints of the start design.
    EXPECT_EQ(PdfPageCount(path("template.pdf")), 5);
}

TEST_F(BuildTabTest, FullScaleTemplateExportTakesAndRemembersTheChoices)
{
    clickOk();
    TemplateOptions letter;
    letter.paper = PaperKind::Letter;
    letter.landscape = true;
    letter.overlapMm = 0.0;
    prompts->chooseTemplateOptions(letter).choose(path("letter"));
    window->exportTemplatePdfAction->trigger();
    // The options dialog is asked just before the file dialog, so it is the second-to-last
    // request.
    const auto& asked = prompts->requests()[prompts->requests().size() - 2];
    ASSERT_EQ(asked.kind, ScriptedPrompts::Kind::TemplateOptions);
    EXPECT_EQ(asked.proposed->paper, PaperKind::A4); // the defaults the first time
    EXPECT_TRUE(asked.text.contains("of Letter landscape")) << asked.text.toStdString();
    TemplateRequest request = window->shownTemplateRequest();
    ApplyTemplateOptions(request, letter);
    // The expected count comes from the same planner: one overview page plus each printed sheet.
    EXPECT_EQ(PdfPageCount(path("letter.pdf")), 1 + PlanTemplate(request).printedCount);

    // The next export proposes the last choices; one piece is one page.
    TemplateOptions onePiece = letter;
    onePiece.onePiece = true;
    prompts->chooseTemplateOptions(onePiece).choose(path("piece"));
    window->exportTemplatePdfAction->trigger();
    const auto& again = prompts->requests()[prompts->requests().size() - 2];
    EXPECT_EQ(again.proposed->paper, PaperKind::Letter);
    EXPECT_TRUE(again.proposed->landscape);
    EXPECT_EQ(again.proposed->overlapMm, 0.0);
    // Print 1:1 takes the margin and overlap last chosen; its paper is the printer's.
    EXPECT_EQ(window->templatePrintRequest().overlapMm, 0.0);
    EXPECT_EQ(window->templatePrintRequest().curve.size(),
              window->shownTemplateRequest().curve.size());
    EXPECT_EQ(PdfPageCount(path("piece.pdf")), 1);

    // Cancelled: no file dialog, nothing written.
    prompts->cancelTemplateOptions();
    window->exportTemplatePdfAction->trigger();
    // After a cancelled options dialog no file dialog follows, so the options request stays the
    // last one.
    EXPECT_EQ(prompts->requests().back().kind, ScriptedPrompts::Kind::TemplateOptions);

    // A template of too many sheets is refused before a file is chosen.
    TemplateOptions tiny;
    tiny.marginMm = 50.0;
    tiny.overlapMm = 50.0;
    // A 50 mm margin and a 50 mm overlap leave too little of each sheet; the refusal comes as a
    // message, with no file asked.
    prompts->chooseTemplateOptions(tiny).acknowledge();
    window->exportTemplatePdfAction->trigger();
    EXPECT_EQ(prompts->requests().back().kind, ScriptedPrompts::Kind::Message);
    EXPECT_TRUE(prompts->requests().back().text.contains("too little"));
}

TEST_F(BuildTabTest, ManyBeamsShowTheFirstTenThousandAndExportThemAll)
{
    // 30 m of nearly flat sheet with a beam every millimetre.
    typeInto(window->sheetWidthEdit, "30000");
    typeInto(window->beamSpacingEdit, "1");
    typeInto(window->focalHeightEdit, "100000");
    clickOk();
    ASSERT_TRUE(window->buildTab->data());
    // beamCount gives the full count, while data() holds at most 10000 beams.
    const size_t all = window->buildTab->beamCount();
    ASSERT_GT(all, 10000u);
    EXPECT_EQ(window->buildTab->data()->beams.size(), 10000u);
    EXPECT_EQ(window->buildTab->findChild<QTableView*>("buildBeamsTable")->model()->rowCount(),
              10000);
    EXPECT_TRUE(window->buildTab->findChild<QLabel*>("buildMessageLabel")
                    ->text()
                    .startsWith(QStringLiteral("The first 10000 of %1 beams are shown; File > "
                                               "Export > Beam Marks (CSV) writes them all.")
                                    .arg(all)));
    WorkshopData data;
    RibOutline rib;
    QString error;
    ASSERT_TRUE(window->buildTab->fullData(&data, &rib, &error)) << error.toStdString();
    EXPECT_EQ(data.beams.size(), all);
    // The full list ends on the same beam as the window's beam table model.
    EXPECT_EQ(data.beams.back().x, window->beamTableModel->rows().back().x);
    // The rib carries at least one tick for each beam.
    EXPECT_GE(rib.beamTicks.size(), all);

    QTest::mouseClick(window->clearViewButton, Qt::LeftButton);
    // Once the view is cleared, fullData fails.
    EXPECT_FALSE(window->buildTab->fullData(&data, nullptr, &error));
}

// Of ten thousand rows the last hold the widest numbers (x 9999 mm against
// 0 mm at the top): every row's text fits its column all the same.
TEST_F(BuildTabTest, ManyBeamRowsFitTheirColumnsDownToTheLast)
{
    typeInto(window->sheetWidthEdit, "30000");
    typeInto(window->beamSpacingEdit, "1");
    typeInto(window->focalHeightEdit, "100000");
    clickOk();
    auto* view = window->buildTab->findChild<QTableView*>("buildBeamsTable");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->model()->rowCount(), 10000);
    for (int column = 0; column < view->model()->columnCount(); ++column)
        for (int row = 0; row < 10000; row += row < 100 || row > 9900 ? 1 : 97) {
            const QModelIndex index = view->model()->index(row, column);
            ASSERT_LE(view->sizeHintForIndex(index).width(), view->columnWidth(column))
                << "row " << row << ", column " << column << ": "
                << index.data().toString().toStdString();
        }
}

TEST_F(BuildTabTest, EnterInALengthFieldTakesTheValueAndCalculates)
{
    typeInto(window->sheetWidthEdit, "2000");
    // Return commits the value, reformats it to two decimals and calculates, as OK would.
    QTest::keyClick(window->sheetWidthEdit, Qt::Key_Return);
    EXPECT_EQ(values().sheetWidth, 2000.0);
    EXPECT_EQ(window->sheetWidthEdit->text(), "2000,00");
    EXPECT_NE(window->apertureEdit->text(), "0,00");
    // The wider sheet gives a curve of more than 460 rows.
    EXPECT_GT(window->curveTableModel->rowCount(), 460);
}

TEST_F(BuildTabTest, AnAltLetterNeverLandsInAnInputButAMnemonicOpensItsMenu)
{
    // Every input of the window: the lengths, the workshop inputs, the tube.
    QList<QLineEdit*> edits;
    for (QLineEdit* edit : window->centralWidget()->findChildren<QLineEdit*>())
        if (edit->isEnabled() && !edit->isReadOnly())
            edits << edit;
    // At least seven editable inputs: the lengths, the workshop inputs and the tube.
    EXPECT_GE(edits.size(), 7);
    for (QLineEdit* edit : edits) {
        SCOPED_TRACE(edit->objectName().toStdString());
        edit->setText("5");
        edit->setFocus();
        edit->end(false);
        QTest::keyClick(edit, Qt::Key_K, Qt::AltModifier);
        QTest::keyClick(edit, Qt::Key_3, Qt::AltModifier);
        QTest::keyClick(edit, Qt::Key_2);
        // Neither Alt key inserted a character: only the plain '2' follows the '5'.
        EXPECT_EQ(edit->text(), "52");
    }
    // The unit box does not jump to the item the letter starts.
    QTest::keyClick(window->unitCombo, Qt::Key_M, Qt::AltModifier);
    // Index 0 is millimetres; Alt+M left the selection alone.
    EXPECT_EQ(window->unitCombo->currentIndex(), 0);
    EXPECT_EQ(values().unit, Unit::Millimetres);

    // A mnemonic typed in a Build input still opens its menu.
    window->viewTabs->setCurrentWidget(window->buildTab);
    window->buildTab->ribDepthEdit->setFocus();
    QTest::keyClick(window->buildTab->ribDepthEdit, Qt::Key_F, Qt::AltModifier);
    // Alt+F opens the File menu as the active popup; it is closed before the next check.
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->objectName(), "fileMenu");
    popup->close();
    // The mnemonic typed nothing into the field either.
    EXPECT_EQ(window->buildTab->ribDepthEdit->text(), "52");
}

// The label is drawn whole: as wide as its text and inside the window.
void ExpectWhole(const QLabel* label, const QWidget* window)
{
    SCOPED_TRACE(label->text().toStdString());
    // A label narrower than its size hint would cut its text.
    EXPECT_GE(label->width(), label->sizeHint().width());
    const QRect inWindow(label->mapTo(window, QPoint(0, 0)), label->size());
    // The label's rectangle, mapped into the window's coordinates, must lie within the window.
    EXPECT_TRUE(window->rect().contains(inWindow));
}

TEST_F(BuildTabTest, EveryColumnAndUnitIsWhollyVisibleAtTheStartSize)
{
    // The start size fits a 1366 x 768 screen.
    EXPECT_LE(window->frameGeometry().width(), 1366);
    // The frame, title bar included, must fit that screen.
    EXPECT_LE(window->frameGeometry().height(), 768);
    clickOk();
    window->viewTabs->setCurrentWidget(window->buildTab);
    // Events are processed so the tab's layout is done before sizes are read.
    QApplication::processEvents();
    // Kept to check at the end that no layout widened the window.
    const QSize startSize = window->size();

    // The workshop inputs: names, fields and units.
    auto* inputs = window->buildTab->findChild<QGroupBox*>();
    ASSERT_NE(inputs, nullptr);
    EXPECT_EQ(inputs->title(), "Workshop");
    const QList<QLabel*> labels = inputs->findChildren<QLabel*>();
    // The Workshop group has six labels, its names and units.
    ASSERT_EQ(labels.size(), 6);
    for (const QLabel* label : labels)
        ExpectWhole(label, window.get());
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](const QLabel* label) { return label->text() == "mrad"; }));

    auto* pages = window->buildTab->findChild<QTabWidget*>("buildPages");
    ASSERT_NE(pages, nullptr);
    // The sheet and optics tables fill only once the background results are done.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->buildTab->results->running(); }, 60000));
    for (const char* name :
         {"buildNumbersTable", "buildBeamsTable", "sheetNumbersTable", "opticsNumbersTable"}) {
        SCOPED_TRACE(name);
        auto* table = window->buildTab->findChild<QTableView*>(name);
        ASSERT_NE(table, nullptr);
        // The page that holds the table: the table itself, or a scrolled page.
        for (int i = 0; i < pages->count(); ++i)
            if (pages->widget(i)->isAncestorOf(table) || pages->widget(i) == table)
                pages->setCurrentIndex(i);
        ASSERT_TRUE(pages->currentWidget() == table || pages->currentWidget()->isAncestorOf(table));
        QApplication::processEvents();
        const QAbstractItemModel* model = table->model();
        ASSERT_GE(model->rowCount(), 5);
        const QHeaderView* header = table->horizontalHeader();
        // A scroll bar maximum of 0 means the table needs no scrolling across.
        EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0);
        const QFontMetrics cellFont(table->font());
        const QFontMetrics nameFont(header->font());
        for (int c = 0; c < model->columnCount(); ++c) {
            const QString columnName = model->headerData(c, Qt::Horizontal).toString();
            SCOPED_TRACE(columnName.toStdString());
            // The column lies inside the view ...
            const int left = header->sectionViewportPosition(c);
            EXPECT_GE(left, 0);
            EXPECT_LE(left + header->sectionSize(c), table->viewport()->width());
            // ... and its name, every line of it, and its cells fit it.
            const QStringList lines = columnName.split('\n');
            for (const QString& line : lines)
                EXPECT_LE(nameFont.horizontalAdvance(line), header->sectionSize(c));
            // The header is tall enough for every line of a multi-line name.
            EXPECT_GE(header->height(), int(lines.size()) * nameFont.height());
            for (int r = 0; r < model->rowCount(); ++r) {
                // A value for both surfaces spans their two columns.
                int width = 0;
                // A spanned cell's width is the sum of the columns it covers.
                for (int k = c; k < c + table->columnSpan(r, c); ++k)
                    width += header->sectionSize(k);
                EXPECT_LE(cellFont.horizontalAdvance(model->index(r, c).data().toString()), width);
            }
        }
    }

    // The tube's unit on the page of the light, without scrolling across.
    pages->setCurrentIndex(pages->count() - 1);
    // The last page is the page of the light, where the tube diameter is entered.
    QApplication::processEvents();
    auto* tube = window->buildTab->results->tubeDiameterEdit;
    for (const QLabel* label : tube->parentWidget()->findChildren<QLabel*>())
        if (label->text() == "mm" || label->text() == "Tube Diameter")
            ExpectWhole(label, pages);
    for (auto* scroll : pages->findChildren<QScrollArea*>())
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
    // All the checks above ran at the start size.
    EXPECT_EQ(window->size(), startSize) << "nothing widened the window";
}

TEST_F(BuildTabTest, ShortcutsReachTheirCommands)
{
    // Ctrl+O with no unsaved changes asks only for a file; cancelling it leaves that one request,
    // titled Open.
    prompts->cancelFile();
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(prompts->requests().size(), 1u);
    EXPECT_EQ(prompts->requests()[0].title, "Open");
}

} // namespace
