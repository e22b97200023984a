// Opening a design file named on the command line: Open after its dialog, then OK.
#include "MainWindowFixture.h"

#include "PlotImageWidget.h"
#include "TestFiles.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {

// Fixture that adds a temporary directory to MainWindowTest; every design file a test writes goes
// there and is removed with the fixture.
class OpenDesignFileTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first so the window and scripted prompts exist. An ASSERT inside
        // SetUp stops the test before its body when no temporary directory could be made.
        MainWindowTest::SetUp();
        ASSERT_TRUE(dir.isValid());
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

TEST_F(OpenDesignFileTest, OpenDesignFileIsOpenThenOk)
{
    const QString design = path("metres.ini");
    // Written as raw bytes with CRLF line ends and comma decimals ("2,50", "0,30"), in the form
    // the window reads back.
    WriteBytes(design, "[General]\r\nType=0\r\nUnit=1\r\n[Material]\r\nReflectorWidth=2,50\r\n"
                       "Sampling=0,30\r\n[Parabolar]\r\nFocalPointHeight=0,75\r\n");
    // The scripted file dialog returns this path. The Open action is triggered and OK clicked, so
    // the interactive route fills the window first.
    prompts->choose(design);
    window->openAction->trigger();
    clickOk();
    // Snapshot of everything the interactive route produced, so the direct route can be compared
    // with it.
    const QImage plot = window->plotWidget->image()->raster();
    const QString aperture = window->apertureEdit->text();
    const std::vector<TableRow> beams = window->beamTableModel->rows();
    const int curveRows = window->curveTableModel->rowCount();

    // Running the base SetUp again gives a fresh window and fresh prompts. The second open starts
    // from defaults and cannot reuse the first window's state.
    MainWindowTest::SetUp();
    EXPECT_TRUE(window->openDesignFile(design));
    // Opening a named file shows no dialog at all: the new prompts recorded no request.
    EXPECT_TRUE(prompts->requests().empty());
    EXPECT_EQ(values().designFileName, design);
    EXPECT_EQ(window->unitCombo->currentIndex(), 1);
    EXPECT_EQ(window->sheetWidthEdit->text(), "2,50");
    EXPECT_EQ(window->apertureEdit->text(), aperture);
    EXPECT_NE(aperture, "0,0");
    EXPECT_EQ(window->plotWidget->image()->raster(), plot);
    EXPECT_EQ(window->curveTableModel->rowCount(), curveRows);
    ASSERT_EQ(window->beamTableModel->rows().size(), beams.size());
    // Beam rows are compared by index on x only. The streamed index names the failing row.
    for (size_t i = 0; i < beams.size(); ++i)
        EXPECT_EQ(window->beamTableModel->rows()[i].x, beams[i].x) << i;
}

TEST_F(OpenDesignFileTest, OpenDesignFileOfAnUnusableFileShowsOpensMessagesAndChangesNothing)
{
    // One row per unusable file. An empty content writes nothing, which gives the missing-file
    // case.
    const struct {
        const char* name;
        QByteArray content; // empty: no file
        const char* caption;
        const char* text;
    } cases[] = {
        {"missing.ini", "", "File Error", "File does not exist: "},
        {"bad-unit.ini", "[General]\r\nUnit=2\r\n", "File Error", "type or unit is unknown"},
        {"php.ini", "[PHP]\r\nengine = On\r\n", "File Error",
         "php.ini is not a Vardelo design: it has no [General] section."},
        {"bad-number.ini",
         "[General]\r\nUnit=1\r\n[Material]\r\nReflectorWidth=1.5\r\nSampling=1\r\n"
         "[Parabolar]\r\nFocalPointHeight=1\r\n",
         "Vardelo", "'1.5' is not a valid floating point value"},
    };
    // Captured before any attempt; every failed open must leave the plot identical to it.
    const QImage plot = window->plotWidget->image()->raster();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(c.name);
        if (!c.content.isEmpty())
            WriteBytes(file, c.content);
        // Queues one OK answer for the message box each case is expected to raise.
        prompts->acknowledge();
        EXPECT_FALSE(window->openDesignFile(file));
        // back() is the message of this case, since requests accumulate across the loop.
        EXPECT_EQ(prompts->requests().back().caption, c.caption);
        EXPECT_TRUE(prompts->requests().back().text.contains(c.text));
        // The sheet width, aperture, plot and curve table keep the values they had before the
        // first case.
        EXPECT_EQ(window->sheetWidthEdit->text(), "1000,00");
        EXPECT_EQ(window->apertureEdit->text(), "0,00");
        EXPECT_EQ(window->plotWidget->image()->raster(), plot);
        EXPECT_EQ(window->curveTableModel->rowCount(), 0);
    }
    // Not even the name a later Save writes to changes.
    EXPECT_TRUE(values().designFileName.isEmpty());
}

// What the program does with a design named at start: a new window is shown
// and opens the file before its first events are handled.
TEST(OpenDesignFileAtStartTest, ThePlotHasThePlotAreasSizeAndSurvivesTheFirstEvents)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString design = dir.filePath("start.ini");
    WriteBytes(design, kStartDesignFile);

    // A window built directly rather than through the fixture, shown before the file is opened, as
    // happens at start.
    MainWindow window(std::make_unique<ScriptedPrompts>());
    window.show();
    ASSERT_TRUE(window.openDesignFile(design));
    EXPECT_EQ(window.apertureEdit->text(), "918,00");
    const QImage plot = window.plotWidget->image()->raster();
    // The plot is drawn at the plot widget's size, which exists only because the window was shown
    // first.
    EXPECT_EQ(plot.size(), window.plotWidget->size());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // After exposure the first queued events run; the raster must come through them unchanged.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.plotWidget->image()->raster(), plot);
}

} // namespace
