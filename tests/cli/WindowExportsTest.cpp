// The command line against the window: the same design gives the same files.
#include "CliRun.h"
#include "MainWindowFixture.h"

#include "PlotImageWidget.h"
#include "TestFiles.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>
#include <jpeglib.h>

namespace {

// Each test gets a temporary folder that holds the designs and the files exported by both the
// window and the command line.
class WindowExportsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Every path handed to the window or the command line lies in this folder.
        ASSERT_TRUE(dir.isValid());
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // The design written as NAME.ini, opened and calculated in a fresh window
    // (its beam table starts empty); gives the design's path.
    QString calculateInFreshWindow(const QString& name, const QByteArray& bytes)
    {
        const QString design = path(name + ".ini");
        WriteBytes(design, bytes);
        // Running the base SetUp again gives this case its own window, so nothing from an earlier
        // case carries over.
        MainWindowTest::SetUp();
        // The answer is queued before the action fires, because the action's file dialog takes it
        // when it opens.
        prompts->choose(design);
        window->openAction->trigger();
        clickOk();
        return design;
    }

    // The window's three exports, each chosen in a scripted file dialog.
    // A design without beams has no beam table to export: the window says
    // so instead.
    void exportFromWindow(const QString& beams, const QString& curve, const QString& plot,
                          bool hasBeams)
    {
        // Answers are used in queue order, so each one is queued just before the action that asks
        // for it.
        if (hasBeams)
            prompts->choose(beams);
        else
            prompts->acknowledge();
        window->exportBeamTableAction->trigger();
        prompts->choose(curve);
        window->exportCurveTableAction->trigger();
        prompts->choose(plot);
        window->exportCurvePictureAction->trigger();
        // A leftover answer means an action never asked, for instance a design with no beams that
        // still offered a file dialog.
        EXPECT_TRUE(prompts->allAnswersUsed());
    }

    QTemporaryDir dir;
};

// Reads only the JPEG header from memory with libjpeg and returns its width and height, or an
// empty size if the header is not OK.
QSize JpegSize(const QByteArray& bytes)
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    QSize size;
    if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK)
        size = QSize(int(info.image_width), int(info.image_height));
    // The decoder is freed whether or not the header was read.
    jpeg_destroy_decompress(&info);
    return size;
}

TEST_F(WindowExportsTest, DefaultPlotSizeIsThePlotAreaAtTheStartGeometry)
{
    // At the start geometry, both the widget and the picture it holds have the default plot size.
    EXPECT_EQ(window->plotWidget->size(), kDefaultPlotSize);
    EXPECT_EQ(window->plotWidget->image()->size(), kDefaultPlotSize);
}

TEST_F(WindowExportsTest, ExportsAreTheWindowsFilesOfTheSameDesign)
{
    // The start design; a design in metres, with decimal commas; and one with Sampling=0, which
    // gives no beams.
    const struct {
        const char* name;
        QByteArray design;
    } cases[] = {
        {"start", kStartDesignFile},
        {"metres", "[General]\r\nType=0\r\nUnit=1\r\n[Material]\r\nReflectorWidth=2,50\r\n"
                   "Sampling=0,30\r\n[Parabolar]\r\nFocalPointHeight=0,75\r\n"},
        {"no-beams", "[General]\r\nUnit=0\r\n[Material]\r\nReflectorWidth=800\r\n"
                     "Sampling=0\r\n[Parabolar]\r\nFocalPointHeight=200\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        const QString design = calculateInFreshWindow(name, c.design);
        // Only the "no-beams" case has no beam table.
        const bool hasBeams = name != "no-beams";
        exportFromWindow(path(name + "-window-beams.csv"), path(name + "-window-curve.csv"),
                         path(name + "-window.jpg"), hasBeams);

        // The command line writes the same three exports under names without "-window".
        const CliRun run =
            RunCli({"export", design, "--beams-csv", path(name + "-beams.csv"), "--curve-csv",
                    path(name + "-curve.csv"), "--plot-jpeg", path(name + ".jpg")});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        // The more-than-10-byte check stops two empty files from passing as equal.
        for (const char* suffix : {"-beams.csv", "-curve.csv", ".jpg"}) {
            // The window wrote no beam file for this design, so there is nothing to compare.
            if (!hasBeams && QByteArray(suffix) == "-beams.csv")
                continue;
            const QByteArray window = ReadBytes(path(name + "-window" + suffix));
            EXPECT_GT(window.size(), 10) << suffix;
            EXPECT_EQ(ReadBytes(path(name + suffix)), window) << suffix;
        }
    }
    // The start design's beam table: semicolons, decimal commas, CR LF line ends, and X rising by
    // 91,8 per row.
    EXPECT_EQ(ReadBytes(path("start-beams.csv")),
              QByteArray("X;Y;Angle\r\n0,0;0,0;0,0\r\n91,8;7,0;8,7\r\n183,6;28,1;17,1\r\n"
                         "275,4;63,2;24,7\r\n367,2;112,4;31,5\r\n459,0;175,6;37,4\r\n"));
    // With no beams, the command line still writes the header line.
    EXPECT_EQ(ReadBytes(path("no-beams-beams.csv")), QByteArray("X;Y;Angle\r\n"));
}

// The beam marks from the command line are the window's file, and each of
// their numbers is the report's, rounded to the unit's digits.
TEST_F(WindowExportsTest, BeamMarksAreTheWindowsFileAndTheReportsNumbers)
{
    // perMetre converts the report's metres to the CSV's unit; halfDigit is half the step of the
    // last digit shown (0,005 for two decimals).
    const struct {
        const char* name;
        QByteArray design;
        double perMetre;  // the CSV's numbers per metre
        double halfDigit; // half the last digit's step: the rounding
    } cases[] = {
        {"start", kStartDesignFile, 1000, 0.005},
        {"metres",
         "[General]\r\nType=0\r\nUnit=1\r\n[Material]\r\nReflectorWidth=2,50\r\n"
         "Sampling=0,30\r\n[Parabolar]\r\nFocalPointHeight=0,75\r\n[Build]\r\n"
         "SheetThickness=0,003\r\nRibDepth=0,1\r\n",
         1, 0.0005},
    };
    // In the order of the CSV's columns 2 to 8.
    const char* keys[] = {
        "xMetres",         "yMetres",     "markFromCentreMetres", "markFromEdgeMetres",
        "ribHeightMetres", "tickXMetres", "tickHeightMetres"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        const QString design = calculateInFreshWindow(name, c.design);
        prompts->choose(path(name + "-window-marks.csv"));
        window->exportBeamMarksAction->trigger();

        const CliRun run =
            RunCli({"export", design, "--beam-marks-csv", path(name + "-marks.csv")});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        const QByteArray csv = ReadBytes(path(name + "-marks.csv"));
        EXPECT_EQ(csv, ReadBytes(path(name + "-window-marks.csv")));

        const CliRun report = RunCli({"report", design, "--json"});
        // If build.beams is missing, the array is empty and the size checks below fail.
        const QJsonArray beams = QJsonDocument::fromJson(report.out.toUtf8())
                                     .object()["build"]
                                     .toObject()["beams"]
                                     .toArray();
        // trimmed drops the final CR LF, so there is no empty last line; each line's CR is trimmed
        // below.
        const QList<QByteArray> lines = csv.trimmed().split('\n');
        // One header line plus one line per beam.
        ASSERT_EQ(lines.size(), beams.size() + 1);
        ASSERT_GT(beams.size(), 3);
        for (qsizetype i = 0; i < beams.size(); ++i) {
            const QList<QByteArray> cells = lines[i + 1].trimmed().split(';');
            ASSERT_EQ(cells.size(), 8);
            EXPECT_EQ(cells[0].toInt(), i + 1);
            for (int k = 0; k < 7; ++k) {
                // Cells use a decimal comma; for example "91,80" becomes 91.80 and is compared
                // with 0.0918 m × 1000, within 0.005 × 1.001.
                const double shown = QByteArray(cells[k + 1]).replace(',', '.').toDouble();
                const double metres = beams[i].toObject()[keys[k]].toDouble();
                // The factor 1.001 leaves room for floating-point error in a value that sits on a
                // rounding tie.
                EXPECT_NEAR(shown, metres * c.perMetre, c.halfDigit * 1.001)
                    << "beam " << i + 1 << " " << keys[k];
            }
        }
    }
}

TEST_F(WindowExportsTest, PlotSizeOptionSetsThePictureSize)
{
    // One design for all cases; each run overwrites plot.jpg.
    const QString design = path("start.ini");
    WriteBytes(design, kStartDesignFile);
    const struct {
        const char* option; // null: the default
        QSize size;
    } cases[] = {
        {nullptr, kDefaultPlotSize},
        {"300x200", QSize(300, 200)},
        {"1x1", QSize(1, 1)},
        {"1600x900", QSize(1600, 900)},
    };
    for (const auto& c : cases) {
        QStringList args{"export", design, "--plot-jpeg", path("plot.jpg")};
        // The option is added only when the case gives one; the null case must produce
        // kDefaultPlotSize.
        if (c.option)
            args << "--plot-size" << c.option;
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        // Only the header is read, so the check is about size, not about the picture's content.
        EXPECT_EQ(JpegSize(ReadBytes(path("plot.jpg"))), c.size) << (c.option ? c.option : "");
    }
}

} // namespace
