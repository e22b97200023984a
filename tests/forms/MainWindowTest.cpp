/*
 * Drives a shown MainWindow through its fields, combo box, buttons, menus and dialogs, then checks
 * field texts, unit labels, result table cells and plot pixels against fixed expectations. Plot
 * checks compare the plot widget's raster, pixel by pixel, with a reference image of empty axes
 * painted by the same PlotPainter calls. Modal dialogs are inspected from a zero-delay timer: the
 * timer fires while trigger() is still inside the dialog, and the test checks a flag after
 * trigger() returns. The last test builds its windows outside the fixture, because the settings
 * path has to be a FIFO before the window is constructed.
 */
#include "MainWindowFixture.h"

#include "HelpDialog.h"
#include "PlotImageWidget.h"
#include "PlotPainter.h"
#include "UserSettings.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <functional>

#include <sys/stat.h>

namespace {

// Kept in the same order as fieldTexts (sheet width, beam spacing, focal height, aperture), so
// each expectation reads as one four-entry list.
QStringList unitLabels(const MainWindow& window)
{
    return {window.sheetWidthUnitLabel->text(), window.beamSpacingUnitLabel->text(),
            window.focalHeightUnitLabel->text(), window.apertureUnitLabel->text()};
}

QStringList fieldTexts(const MainWindow& window)
{
    return {window.sheetWidthEdit->text(), window.beamSpacingEdit->text(),
            window.focalHeightEdit->text(), window.apertureEdit->text()};
}

// The empty axes as the window draws them for its current plot size.
QImage emptyAxes(QSize size, float labelScale)
{
    // The reference for a plot without a curve. These arguments must match what the window draws
    // when it has no curve, or every emptyAxes comparison fails even when the window is right. The
    // tests pass 1000 as labelScale in millimetres and 1 in metres.
    PlotImage image(size);
    PlotPainter draw(&image);
    draw.Clear();
    draw.DrawCoordinateSystem(-2, 2, 0, 1, 1, labelScale);
    return image.raster();
}

QImage plotPixels(MainWindow& window)
{
    // QImage equality compares every pixel, so two redraws of the same content compare equal and
    // any drawn curve makes them differ.
    return window.plotWidget->image()->raster();
}

TEST_F(MainWindowTest, FirstShowOpensInMillimetres)
{
    // Millimetre fields show two decimals with a decimal comma; the aperture reads 0,00 until the
    // first OK.
    EXPECT_EQ(fieldTexts(*window), QStringList({"1000,00", "100,00", "300,00", "0,00"}));
    EXPECT_EQ(unitLabels(*window), QStringList({"mm", "mm", "mm", "mm"}));
    EXPECT_EQ(values().unit, Unit::Millimetres);
    EXPECT_EQ(values().sheetWidth, 1000.0);
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Untitled[*] \u2014 Vardelo"));
    EXPECT_EQ(window->viewTabs->currentIndex(), 0);
    // Before any OK the plot holds only the axes, drawn with the millimetre label scale.
    EXPECT_EQ(plotPixels(*window), emptyAxes(window->plotWidget->size(), 1000.0f));

    // Later paints and shows do not run the initialisation again.
    window->sheetWidthEdit->setText("5");
    // If either a direct call or hide and show ran the initialisation again, the text "5" would be
    // reset to "1000,00".
    window->onFirstShow();
    window->hide();
    window->show();
    EXPECT_EQ(window->sheetWidthEdit->text(), "5");
}

TEST_F(MainWindowTest, MenuHasEveryEntryInOrderWithTheUsualShortcuts)
{
    QStringList captions;
    QStringList shortcuts;
    // Every entry has a mnemonic (Alt+F, then O ...), none twice in a menu.
    const auto mnemonic = [](const QAction* action) {
        // The letter after the first '&', lower-cased: "&File" gives 'f'. A null QChar means there
        // is no '&' or it is the last character.
        const QString text = action->text();
        const qsizetype amp = text.indexOf('&');
        return amp >= 0 && amp + 1 < text.size() ? text.at(amp + 1).toLower() : QChar();
    };
    const auto checkMnemonics = [&](const QList<QAction*>& actions) {
        // Starts empty on each call, so a letter may repeat across different menus but not within
        // one.
        QString seen;
        for (const QAction* action : actions) {
            if (action->isSeparator())
                continue;
            const QChar m = mnemonic(action);
            EXPECT_FALSE(m.isNull()) << action->text().toStdString();
            EXPECT_FALSE(seen.contains(m)) << action->text().toStdString();
            seen += m;
        }
    };
    // Removes every '&' so the expected captions read as plain text.
    const auto caption = [](const QAction* action) { return QString(action->text()).remove('&'); };
    checkMnemonics(window->menuBar()->actions());
    for (QAction* menu : window->menuBar()->actions()) {
        captions << caption(menu);
        checkMnemonics(menu->menu()->actions());
        for (QAction* item : menu->menu()->actions()) {
            // A separator in a top menu is recorded as "-". Submenu entries get a ">" prefix, and
            // submenu separators are not skipped, so the lone ">" in the list is a separator
            // inside Export.
            captions << (item->isSeparator() ? QStringLiteral("-") : caption(item));
            if (item->menu()) {
                checkMnemonics(item->menu()->actions());
                for (QAction* sub : item->menu()->actions())
                    captions << ">" + caption(sub);
            }
            // Collected for every item of a top-level menu, including separators and the Export
            // entry itself, but not for submenu entries: 13 in File, 1 in View and 2 in Help give
            // 16. Separators also pass the enabled check, because their empty caption differs from
            // "Recent Designs".
            shortcuts << item->shortcut().toString();
            // Recent Designs waits for the first design used.
            EXPECT_EQ(item->isEnabled(), caption(item) != "Recent Designs")
                << item->text().toStdString();
        }
    }
    EXPECT_EQ(captions, QStringList({"File",
                                     "Open",
                                     "Save",
                                     "Save As",
                                     "Recent Designs",
                                     "-",
                                     "Print Supporting Beam Table",
                                     "Print Curve",
                                     "Print 1:1",
                                     "Printer Calibration\u2026",
                                     "-",
                                     "Export",
                                     ">Supporting Beam Table",
                                     ">Curve Table",
                                     ">Curve",
                                     ">Bent Sheet (CSV)",
                                     ">",
                                     ">Rib (DXF)",
                                     ">Rib (SVG)",
                                     ">Build Sheet (PDF)",
                                     ">Beam Marks (CSV)",
                                     ">Full-Scale Template (PDF)",
                                     "-",
                                     "Exit",
                                     "View",
                                     "Bent Sheet in Plot",
                                     "Help",
                                     "Use Help",
                                     "Info"}));
    // Position 7 is Print 1:1, so Ctrl+P prints full scale. Ctrl+Q at 12 is Exit and F1 at 14 is
    // Use Help.
    EXPECT_EQ(shortcuts, QStringList({"Ctrl+O", "Ctrl+S", "Ctrl+Shift+S", "", "", "", "", "Ctrl+P",
                                      "", "", "", "", "Ctrl+Q", "", "F1", ""}));
}

TEST_F(MainWindowTest, KeyFilterOnTheRealField)
{
    // Typed keys and the text they leave. '.' becomes ',', a second separator is dropped, and
    // letters, blanks and the minus sign are dropped, so "-3a b" leaves "3".
    const struct {
        const char* keys;
        const char* expected;
    } cases[] = {
        {"12.5", "12,5"}, {"12.5.", "12,5"},
        {"2,4", "2,4"}, // a typed comma is the separator, not dropped
        {"2,4.,", "2,4"}, {"-3a b", "3"},
    };
    for (const auto& c : cases) {
        // typeInto clears the field first, so each case starts from an empty text.
        typeInto(window->beamSpacingEdit, QString::fromLatin1(c.keys));
        EXPECT_EQ(window->beamSpacingEdit->text(), QString::fromLatin1(c.expected)) << c.keys;
    }

    // Editing keys work as in any field: backspace, cursor movement, deletion.
    typeInto(window->beamSpacingEdit, "125");
    // "125" becomes "12". Left then puts the cursor between 1 and 2, so the period arrives there
    // as a comma.
    QTest::keyClick(window->beamSpacingEdit, Qt::Key_Backspace);
    QTest::keyClick(window->beamSpacingEdit, Qt::Key_Left);
    QTest::keyClick(window->beamSpacingEdit, Qt::Key_Period);
    EXPECT_EQ(window->beamSpacingEdit->text(), "1,2");
    QTest::keyClick(window->beamSpacingEdit, Qt::Key_Home);
    // Home then Delete removes the "1": a field may begin with the separator.
    QTest::keyClick(window->beamSpacingEdit, Qt::Key_Delete);
    EXPECT_EQ(window->beamSpacingEdit->text(), ",2");
}

TEST_F(MainWindowTest, LeavingAFieldParsesOrKeepsTheOldValue)
{
    // Typed "12.5" is stored as 12.5 and shown with two decimals.
    typeInto(window->sheetWidthEdit, "12.5");
    leave(window->sheetWidthEdit);
    EXPECT_EQ(values().sheetWidth, 12.5);
    EXPECT_EQ(window->sheetWidthEdit->text(), "12,50");
    EXPECT_TRUE(window->beamSpacingEdit->hasFocus()) << "Tab moves on in the keyboard order";

    // An empty text on leaving keeps the stored 100 and writes it back into the field.
    typeInto(window->beamSpacingEdit, "");
    leave(window->beamSpacingEdit);
    EXPECT_EQ(values().beamSpacing, 100.0);
    EXPECT_EQ(window->beamSpacingEdit->text(), "100,00");

    // Pasted text is not filtered, and an unreadable text is reverted.
    window->focalHeightEdit->setFocus(Qt::TabFocusReason);
    // setText goes around the key filter as a paste would. "1,2,3" cannot be read, so 300 is kept.
    window->focalHeightEdit->setText("1,2,3");
    leave(window->focalHeightEdit);
    EXPECT_EQ(values().focalHeight, 300.0);
    EXPECT_EQ(window->focalHeightEdit->text(), "300,00");

    // Digits hidden by the two-decimal text stay stored.
    typeInto(window->sheetWidthEdit, "1234.567");
    leave(window->sheetWidthEdit);
    EXPECT_EQ(window->sheetWidthEdit->text(), "1234,57");
    EXPECT_EQ(values().sheetWidth, 1234.567);
}

TEST_F(MainWindowTest, UnitSwitchBothWaysAndToTheUnitInForce)
{
    // OK first, so there is a curve for the unit switch to redraw.
    clickOk();
    const QImage curve = plotPixels(*window);

    // Choosing "mm" again changes nothing, not even the plot.
    window->unitCombo->setFocus();
    // setCurrentIndex does not emit activated, so the signal is emitted by hand to stand for the
    // user picking "mm" again.
    window->unitCombo->setCurrentIndex(0);
    emit window->unitCombo->activated(0);
    EXPECT_EQ(plotPixels(*window), curve);

    // On the focused combo, Down moves to the metre entry, the same path a user's key takes. Metre
    // fields show three decimals: 91,80 mm gives 0,092.
    QTest::keyClick(window->unitCombo, Qt::Key_Down);
    EXPECT_EQ(values().unit, Unit::Metres);
    EXPECT_EQ(fieldTexts(*window), QStringList({"1,000", "0,092", "0,300", "0,918"}));
    EXPECT_EQ(unitLabels(*window), QStringList({"m", "m", "m", "m"}));
    // The curve is drawn again with metre labels, not wiped.
    EXPECT_NE(plotPixels(*window), emptyAxes(window->plotWidget->size(), 1.0f));
    EXPECT_NE(plotPixels(*window), curve);
    // The beam X column scaled by 1/1000: 459,0 mm becomes 0,459.
    EXPECT_EQ(column(window->beamTableModel, 0),
              QStringList({"0,000", "0,092", "0,184", "0,275", "0,367", "0,459"}));
    EXPECT_EQ(cell(window->beamTableModel, 5, 1), "0,176");
    EXPECT_EQ(cell(window->beamTableModel, 5, 2), "37,4");

    QTest::keyClick(window->unitCombo, Qt::Key_Up);
    EXPECT_EQ(values().unit, Unit::Millimetres);
    EXPECT_EQ(window->sheetWidthEdit->text(), "1000,00");
    // After two switches the stored width is not exactly 1000. EXPECT_DOUBLE_EQ pins this value
    // within a few ULPs, and the two-decimal text still shows 1000,00.
    EXPECT_DOUBLE_EQ(values().sheetWidth, 1000.0000474974513);
    EXPECT_EQ(unitLabels(*window), QStringList({"mm", "mm", "mm", "mm"}));
    EXPECT_EQ(cell(window->beamTableModel, 5, 0), "459,0");
}

TEST_F(MainWindowTest, OkOnTheStartDesign)
{
    // OK derives the aperture, 918, and rewrites the beam spacing from the start 100,00 to 91,80.
    clickOk();
    EXPECT_EQ(window->apertureEdit->text(), "918,00");
    EXPECT_EQ(window->beamSpacingEdit->text(), "91,80");
    EXPECT_NEAR(values().apertureWidth, 918.0, 0.001);

    // Six beams at multiples of the spacing: 5 × 91,8 = 459,0.
    EXPECT_EQ(column(window->beamTableModel, 0),
              QStringList({"0,0", "91,8", "183,6", "275,4", "367,2", "459,0"}));
    EXPECT_EQ(column(window->beamTableModel, 1),
              QStringList({"0,0", "7,0", "28,1", "63,2", "112,4", "175,6"}));
    EXPECT_EQ(column(window->beamTableModel, 2),
              QStringList({"0,0", "8,7", "17,1", "24,7", "31,5", "37,4"}));

    const ResultTableModel* curve = window->curveTableModel;
    // About 460 rows, give or take two. The last row ends at the last beam: X 459,0 with the same
    // 37,4 angle.
    EXPECT_NEAR(curve->rowCount(), 460, 2);
    EXPECT_EQ(cell(curve, 0, 0), "0,0");
    EXPECT_EQ(cell(curve, 0, 2), "0,0");
    const int last = curve->rowCount() - 1;
    EXPECT_EQ(cell(curve, last, 0), "459,0");
    EXPECT_EQ(cell(curve, last, 2), "37,4");

    EXPECT_NE(plotPixels(*window), emptyAxes(window->plotWidget->size(), 1000.0f)) << "curve drawn";
    // An empty request list means no prompt of any kind appeared.
    EXPECT_TRUE(prompts->requests().empty()) << "no message on success";
}

TEST_F(MainWindowTest, TablesTabBuildsItsViewsWhenFirstShownWithTheRowsOfEarlierOk)
{
    // The table views are created only when the Tables tab is first shown.
    EXPECT_EQ(window->curveTableView, nullptr) << "not built at start";
    clickOk();
    window->viewTabs->setCurrentWidget(window->tablesTab);
    // Lets the tab change run, which builds the views.
    QApplication::processEvents();
    const struct {
        const char* name;
        QTableView* view;
        const ResultTableModel* model;
    } tables[] = {{"curveTable", window->curveTableView, window->curveTableModel},
                  {"beamTable", window->beamTableView, window->beamTableModel}};
    for (const auto& t : tables) {
        ASSERT_NE(t.view, nullptr) << t.name;
        EXPECT_EQ(window->tablesTab->findChild<QTableView*>(t.name), t.view);
        EXPECT_EQ(t.view->model(), t.model) << t.name;
        EXPECT_TRUE(t.view->isVisible()) << t.name;
        EXPECT_EQ(t.view->model()->rowCount(), t.model->rowCount()) << t.name;
        EXPECT_GT(t.model->rowCount(), 0) << t.name;
        // The view's row 1 shows the model's own cell text, so the view reads this model and no
        // copy of it.
        EXPECT_EQ(t.view->model()->index(1, 0).data().toString(), cell(t.model, 1, 0)) << t.name;
    }
    // Built once: leaving and coming back keeps the same views.
    QTableView* curve = window->curveTableView;
    window->viewTabs->setCurrentIndex(0);
    window->viewTabs->setCurrentWidget(window->tablesTab);
    // A direct second build after a round trip between tabs must keep the first views. Exactly two
    // QTableViews stay under the tab.
    window->buildTablesTab();
    EXPECT_EQ(window->curveTableView, curve);
    EXPECT_EQ(window->tablesTab->findChildren<QTableView*>().size(), 2);
}

TEST_F(MainWindowTest, BadTextOrGuardChangesNothing)
{
    clickOk();
    // Snapshot of fields, plot and row count, so each refused OK below can be shown to change none
    // of them.
    const QStringList before = fieldTexts(*window);
    const QImage plot = plotPixels(*window);
    const int rows = window->curveTableModel->rowCount();

    // setText goes around the key filter. OK then shows one message naming the bad text and
    // computes nothing.
    window->focalHeightEdit->setText("abc");
    prompts->acknowledge();
    clickOk();
    ASSERT_EQ(prompts->requests().size(), 1u);
    EXPECT_EQ(prompts->requests()[0].kind, ScriptedPrompts::Kind::Message);
    EXPECT_TRUE(prompts->requests()[0].text.contains("abc"));
    EXPECT_EQ(window->apertureEdit->text(), before[3]);
    EXPECT_EQ(plotPixels(*window), plot);
    EXPECT_EQ(window->curveTableModel->rowCount(), rows);

    window->focalHeightEdit->setText("300,00");
    // A zero sheet width is refused without any prompt: the request count stays at one.
    typeInto(window->sheetWidthEdit, "0");
    clickOk();
    EXPECT_EQ(prompts->requests().size(), 1u) << "the guard shows nothing";
    EXPECT_EQ(window->apertureEdit->text(), before[3]);
    EXPECT_EQ(plotPixels(*window), plot);
    EXPECT_EQ(window->curveTableModel->rowCount(), rows);

    // A negative sheet is refused with the reason, not shown as a trough of width zero.
    // The key filter takes no minus sign; a design file can hold one.
    window->sheetWidthEdit->setFocus(Qt::TabFocusReason);
    // setText lets in the minus sign that the key filter drops. After leaving, the negative value
    // is stored, and OK refuses it with a message giving the reason.
    window->sheetWidthEdit->setText("-1000");
    leave(window->sheetWidthEdit);
    ASSERT_LT(values().sheetWidth, 0);
    prompts->acknowledge();
    clickOk();
    ASSERT_EQ(prompts->requests().size(), 2u);
    EXPECT_TRUE(prompts->requests()[1].text.startsWith("The reflector width must be above zero"))
        << prompts->requests()[1].text.toStdString();
    EXPECT_EQ(window->apertureEdit->text(), before[3]);
    EXPECT_EQ(plotPixels(*window), plot);
    EXPECT_EQ(window->curveTableModel->rowCount(), rows);
}

TEST_F(MainWindowTest, ResizeRedrawsTheCurveAndClearViewEmptiesIt)
{
    clickOk();
    // The resize redraws the curve at the new size. The OK that follows must give the same pixels,
    // so both paths draw one picture.
    window->resize(window->width() + 40, window->height() + 30);
    const QImage redrawn = plotPixels(*window);
    EXPECT_NE(redrawn, emptyAxes(window->plotWidget->size(), 1000.0f));
    clickOk();
    EXPECT_EQ(plotPixels(*window), redrawn) << "the same picture as OK at the new size";
    EXPECT_GT(window->curveTableModel->rowCount(), 0) << "resize keeps the tables";

    clickOk();
    // Clear View brings the plot back to empty axes and empties both tables, but leaves the
    // fields.
    QTest::mouseClick(window->clearViewButton, Qt::LeftButton);
    EXPECT_EQ(plotPixels(*window), emptyAxes(window->plotWidget->size(), 1000.0f));
    EXPECT_EQ(window->curveTableModel->rowCount(), 0);
    EXPECT_EQ(window->beamTableModel->rowCount(), 0);
    EXPECT_EQ(window->apertureEdit->text(), "918,00") << "fields stay";
}

TEST_F(MainWindowTest, MinimumOuterSize)
{
    // The outer frame cannot shrink below 520 by 300. A 300-wide request is clamped to exactly
    // 520, while a 600-high request keeps at least 590 of inner height.
    window->resize(300, 200);
    EXPECT_GE(window->frameGeometry().width(), 520);
    EXPECT_GE(window->frameGeometry().height(), 300);
    window->resize(300, 600);
    EXPECT_EQ(window->frameGeometry().width(), 520);
    EXPECT_GE(window->height(), 590) << "height is corrected on its own";
}

TEST_F(MainWindowTest, ExitReleasesThePlot)
{
    // Exit hides the window and drops plotDraw. The later onResize must find nothing to draw on.
    window->exitAction->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->state().plotDraw, nullptr);
    window->onResize(); // a late resize finds nothing to draw on
}

TEST_F(MainWindowTest, HelpOpensAtTheTopAndClosesWithTheButtonOrEscape)
{
    // Two rounds, each with a new dialog: round 0 closes with the button, round 1 with Escape.
    // Round 0 scrolls to the bottom before closing, so round 1 starting at the top shows the
    // position is not carried over.
    for (int round = 0; round < 2; ++round) {
        bool checked = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), "Help");
            auto* text = dialog->findChild<QTextBrowser*>("helpText");
            ASSERT_NE(text, nullptr);
            EXPECT_TRUE(text->isReadOnly());
            EXPECT_EQ(dialog->focusWidget(), text);
            EXPECT_EQ(text->verticalScrollBar()->value(), 0) << "a fresh dialog starts at the top";
            text->verticalScrollBar()->setValue(text->verticalScrollBar()->maximum());
            // Return in the text must not close the dialog, because the close button is not the
            // default button.
            QTest::keyClick(text, Qt::Key_Return);
            EXPECT_TRUE(dialog->isVisible()) << "Enter in the text does not close";
            auto* close = dialog->findChild<QPushButton*>("closeButton");
            EXPECT_FALSE(close->isDefault());
            if (round == 0)
                QTest::mouseClick(close, Qt::LeftButton);
            else
                QTest::keyClick(text, Qt::Key_Escape);
            EXPECT_FALSE(dialog->isVisible()) << "closed by the button, then by Escape";
            checked = true;
        });
        window->helpAction->trigger();
        EXPECT_TRUE(checked);
    }
}

// The help's paragraphs: blocks of the document, none holding a line break
// of its own, and how many lines each takes at the text's present width.
std::vector<std::pair<QString, int>> HelpParagraphs(QTextBrowser* text)
{
    std::vector<std::pair<QString, int>> paragraphs;
    // Asking for the document size forces layout, so each block's lineCount is current. A block
    // without a layout counts as 0 lines.
    text->document()->size(); // lays the whole text out
    for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next())
        paragraphs.emplace_back(block.text(), block.layout() ? block.layout()->lineCount() : 0);
    return paragraphs;
}

TEST_F(MainWindowTest, HelpNamesEveryCommandInParagraphsThatWrapWithItsResizableWindow)
{
    // Built directly rather than through the menu action, so no modal loop and no timer are
    // needed.
    HelpDialog dialog(window.get());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTextBrowser* text = dialog.textBox();
    const QString plain = text->toPlainText();
    ASSERT_GT(plain.size(), 5000);

    // Every command of the menus, every tab and page, every button of the window.
    QStringList names;
    // A std::function, not a plain lambda, so collect can call itself for submenus.
    const std::function<void(const QMenu*)> collect = [&](const QMenu* menu) {
        for (const QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            // The '&' and the trailing ellipsis are removed, so "Printer Calibration…" is searched
            // for as "Printer Calibration".
            names << QString(action->text()).remove('&').remove(QChar(0x2026));
            if (action->menu())
                collect(action->menu());
        }
    };
    for (const QAction* menu : window->menuBar()->actions()) {
        names << QString(menu->text()).remove('&');
        collect(menu->menu());
    }
    // At least 24 names come from the menus alone, before tabs, buttons, groups and labels are
    // added.
    EXPECT_GE(names.size(), 24);
    for (const QTabWidget* tabs : window->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            names << tabs->tabText(i);
    for (const QPushButton* button : window->findChildren<QPushButton*>())
        names << button->text();
    for (const QGroupBox* group : window->findChildren<QGroupBox*>())
        names << group->title();
    // The inputs' names; units and sentences are no names.
    for (const QLabel* label : window->findChildren<QLabel*>())
        if (!label->text().isEmpty() && label->text().size() <= 30 && label->text()[0].isUpper())
            names << label->text();
    EXPECT_TRUE(names.contains("Tube Diameter"));
    for (const QString& name : names)
        EXPECT_TRUE(plain.contains(name)) << "the help does not name " << name.toStdString();

    // Resizable, and the text follows the window's width: no paragraph
    // carries a line break of its own, and a long one takes more lines
    // in a narrow window than in a wide one.
    EXPECT_NE(dialog.minimumSize(), dialog.maximumSize());
    // Wrapping to the widget width is what makes line counts change with the dialog's size.
    EXPECT_EQ(text->lineWrapMode(), QTextEdit::WidgetWidth);
    dialog.resize(1000, 600);
    // Lets the resize take effect before the layout is measured.
    QApplication::processEvents();
    EXPECT_EQ(dialog.size(), QSize(1000, 600));
    const auto wide = HelpParagraphs(text);
    dialog.resize(360, 600);
    QApplication::processEvents();
    EXPECT_EQ(dialog.size(), QSize(360, 600));
    const auto narrow = HelpParagraphs(text);
    ASSERT_EQ(wide.size(), narrow.size());
    int longParagraphs = 0;
    for (size_t i = 0; i < wide.size(); ++i) {
        const QString& paragraph = wide[i].first;
        EXPECT_FALSE(paragraph.contains(QChar::LineSeparator)) << paragraph.toStdString();
        EXPECT_FALSE(paragraph.contains('\n')) << paragraph.toStdString();
        // Any paragraph over 300 characters must take more lines at width 360 than at 1000, and at
        // least ten such paragraphs must exist.
        if (paragraph.size() > 300) {
            ++longParagraphs;
            EXPECT_GT(narrow[i].second, wide[i].second) << paragraph.left(60).toStdString();
        }
    }
    EXPECT_GE(longParagraphs, 10);
    // A maximum of 0 means nothing in the text needs horizontal scrolling.
    EXPECT_EQ(text->horizontalScrollBar()->maximum(), 0) << "nothing wider than the window";
}

TEST_F(MainWindowTest, InfoDialogClosesWithEnterOnTheButton)
{
    bool checked = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Info");
        auto* text = dialog->findChild<QPlainTextEdit*>("aboutText");
        const QStringList lines = text->toPlainText().split('\n');
        // Eleven lines, with the blank lines at fixed positions, fix the layout of the info text.
        ASSERT_EQ(lines.size(), 11);
        EXPECT_EQ(lines[0], "Vardelo");
        EXPECT_EQ(lines[3], "Tested on Debian 12 (Linux).");
        EXPECT_EQ(lines[5], "Usage without warranty.");
        EXPECT_TRUE(lines[2].isEmpty() && lines[4].isEmpty() && lines[8].isEmpty());
        auto* close = dialog->findChild<QPushButton*>("closeButton");
        close->setFocus();
        // Return on the focused button has to close the dialog, or trigger() would not return and
        // the flag would never be checked.
        QTest::keyClick(close, Qt::Key_Return);
        checked = true;
    });
    window->aboutAction->trigger();
    EXPECT_TRUE(checked);
}

} // namespace

namespace {

// A settings path that is a FIFO would block start-up for ever: the window
// starts with the defaults and says once, in the status bar, why.
TEST(MainWindowSettings, ASettingsFileThatIsNoRegularFileIsIgnoredWithAMessage)
{
    // A plain TEST, because the FIFO must exist before any window is constructed. The settings
    // folder is created and any existing file removed, so mkfifo can succeed.
    const QString file = UserSettingsFile();
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile::remove(file);
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    {
        // Scoped so this window is destroyed before the FIFO is removed.
        MainWindow window(std::make_unique<ScriptedPrompts>());
        EXPECT_EQ(window.statusBar()->currentMessage(),
                  QStringLiteral("The settings file %1 was ignored: it is not a regular file.")
                      .arg(QDir::toNativeSeparators(file)));
    }
    QFile::remove(file);
    // With the FIFO gone, a new window starts with no status message.
    MainWindow window(std::make_unique<ScriptedPrompts>());
    EXPECT_TRUE(window.statusBar()->currentMessage().isEmpty());
}

} // namespace
