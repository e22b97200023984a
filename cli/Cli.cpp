/*
 * Runs the command-line side of the program: the report, optics and export commands, plus -h and
 * -v, each ending in exit status 0, 1 or 2. RunCommandLine first catches Qt-style single-dash
 * options, then hands the three commands to runCommand. runCommand parses each command's own
 * options from a shared CommandOptions set; for export, a chain of reader functions fills
 * ExportTargets and refuses bad usage before any file is touched. Every run reads and calculates
 * the design through readAndCalculate into a Calculated, whose bent sheet sheetOf solves on first
 * use and whose build numbers computeWorkshop fills. Failures are printed to err as one line
 * starting "vardelo: ", and finishOutput turns a lost write to out into a failure. LaunchKindOf
 * decides beforehand whether the window, a plain command line or one that draws is started,
 * parsing export's options the same way runCommand will.
 */
#include "Cli.h"

#include "BuildSheetPdf.h"
#include "DesignCalc.h"
#include "DesignFile.h"
#include "DesignReport.h"
#include "DesignValues.h"
#include "FileErrorText.h"
#include "JpegWriter.h"
#include "NumText.h"
#include "PlotDrawing.h"
#include "PlotPainter.h"
#include "RibDxf.h"
#include "RibOutline.h"
#include "RibSvg.h"
#include "SheetAnalysis.h"
#include "ShownText.h"
#include "SystemPath.h"
#include "TableCsv.h"
#include "TemplatePdf.h"
#include "WorkshopData.h"

#include <QCommandLineParser>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <future>
#include <new>
#include <optional>

#include <sys/stat.h>

namespace {

// The command words: RunCommandLine and LaunchKindOf compare args.at(1) with these, and any other
// first word goes to the top-level -h/-v parser.
const QString kReport = QStringLiteral("report");
const QString kExport = QStringLiteral("export");
const QString kOptics = QStringLiteral("optics");

// Ordered so that std::max of two statuses keeps the worse one; runExport and runCommand combine
// the results of several steps that way.
constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kWrongUsage = 2;

// Printed after every usage error by usageError, and ahead of the help by helpText.
const QString kUsage = QStringLiteral(
    "Usage: vardelo [DESIGN.ini]\n"
    "       vardelo report DESIGN.ini [--json [--shape]]\n"
    "       vardelo optics DESIGN.ini [--json] [--tube MM] [--surface ideal|bent]\n"
    "                                 [--target PERCENT] [--rays N]\n"
    "       vardelo export DESIGN.ini [--beams-csv FILE] [--curve-csv FILE]\n"
    "                                 [--plot-jpeg FILE [--plot-size WxH]]\n"
    "                                 [--template-pdf FILE [--paper NAME]\n"
    "                                  [--portrait|--landscape] [--layout fewest|centred]\n"
    "                                  [--margin MM] [--overlap MM] [--one-piece]\n"
    "                                  [--roll-width MM]\n"
    "                                  [--scale-x PERCENT] [--scale-y PERCENT]]\n"
    "                                 [--rib-dxf FILE [--dxf-version R12|2000]]\n"
    "                                 [--rib-svg FILE] [--build-sheet-pdf FILE]\n"
    "                                 [--sheet-shape-csv FILE] [--beam-marks-csv FILE]\n");

// The help below the usage, as it prints; helpText fills in %1 to %4.
const char* const kHelp =
    R"(Designs parabolic troughs bent from a flat reflector sheet. Without a command the
window opens, with DESIGN.ini opened and calculated when it is given.

Commands:
  report        print the results of the design: aperture, beam spacing as used,
                beam positions, chunk count, the build numbers, the bent sheet
                and the light on the tube
  optics        trace the sunlight onto the receiver tube, on the ideal parabola
                and on the bent sheet, and advise the beam spacing
  export        write the window's exports of the calculated design

Options:
  -h, --help    show this help and exit
  -v, --version show the version and exit

report:
  --json        print the results as JSON, lengths in the design's unit and in metres
  --shape       with --json: add the bent sheet's points (metres, slope error in mrad)

optics (the tube and the optical error from the design's [Build] section):
  --json             print the results as JSON
  --tube MM          trace this tube diameter in millimetres (default: the design's,
                     else the smallest receiver diameter rounded up to a whole mm)
  --surface ideal|bent  trace only the parabola or only the bent sheet (default both;
                     the beam spacing advice comes with the bent sheet)
  --target PERCENT   the share of the light the advised spacing must put on the tube
                     (above 0 and below 100, default 95)
  --rays N           exactly N rays per trace, rounded up to blocks of %3 (default:
                     as many as a 95 % confidence half-width of 0,1 percentage point
                     needs, at most %4)

export (at least one file; an existing file is replaced):
  --beams-csv FILE   the supporting beam table as CSV
  --curve-csv FILE   the curve table as CSV
  --plot-jpeg FILE   the plot as a JPEG picture
  --rib-dxf FILE     the rib's cutting line as DXF, in millimetres
  --dxf-version R12|2000  AutoCAD 2000 (default) or R12, for cutters that read
                     only R12 (which has no unit: millimetres)
  --rib-svg FILE     the rib's cutting line as SVG, in millimetres
  --build-sheet-pdf FILE  the build sheet as PDF
  --beam-marks-csv FILE  every beam's marks and rib heights as CSV, as the build
                     sheet lists them (it lists only the first and last of many)
  --sheet-shape-csv FILE  the bent sheet's points as CSV: x, y, the parabola's y,
                     the deviation along the normal, the slope error in mrad
  --plot-size WxH    the picture's size in pixels (default %1x%2)
  --template-pdf FILE  the full-scale template as a PDF: an overview, then every
                     sheet that holds some of the curve
  --paper NAME       A4 (default), A3, A2, Letter, Legal, Tabloid or Roll
  --roll-width MM    with --paper roll: the roll's width (150 to 5000 mm); the
                     template comes in panels across it, each at most 5080 mm long
  --portrait, --landscape  the paper upright or turned a quarter (default: with
                     --layout fewest the one that prints fewer sheets, else portrait)
  --layout fewest|centred  where the curve lies on the sheets: moved to print the
                     fewest sheets, or its halves on two pieces joined at the axis
                     where that prints fewer (default; centred where that saves
                     none, and the saving is printed) or centred on them
  --margin MM        the unprinted edge of each sheet (default 10)
  --overlap MM       how far neighbouring sheets overlap (default 5; 0 to butt)
                     (both from 0 to 50 mm, with a decimal comma or point)
  --one-piece        one page sized to the curve instead of sheets
  --scale-x PERCENT  draw the template this much larger across the paper (negative:
                     smaller) to undo a printer's stretch (-5 to 5, default 0)
  --scale-y PERCENT  the same down the paper; File > Printer Calibration... in
                     the window measures both

Exit status: 0 done, 1 the design could not be read or calculated, a file not
written or the template refused (too many sheets), 2 wrong usage.
)";

// The same text serves -h at the top level and in every command's parser. The four placeholders
// are filled in order: the default plot width and height, the ray block and the largest ray count
// of a default RayTraceOptions.
QString helpText()
{
    return kUsage + QLatin1Char('\n') +
           QString::fromUtf8(kHelp)
               .arg(kDefaultPlotSize.width())
               .arg(kDefaultPlotSize.height())
               .arg(kRayTraceBlock)
               .arg(RayTraceOptions().maxRays);
}

// Every usage error ends with exit status 2. The message can quote the user's arguments (an
// unknown command, a repeated option), so it goes through EscapeControls before printing.
int usageError(QTextStream& err, const QString& message)
{
    err << "vardelo: " << EscapeControls(message) << '\n'
        << kUsage << "Run 'vardelo --help' for more.\n";
    err.flush();
    return kWrongUsage;
}

// A one-line failure that names the file: "vardelo: FILE: reason", or the
// reason alone where it starts with the file's name, as the design file
// reader's messages do.
int failure(QTextStream& err, const QString& path, const QString& reason)
{
    const bool named =
        reason.startsWith(path + QLatin1Char(' ')) || reason.startsWith(path + QLatin1Char(':'));
    QString line = named ? reason : path + QStringLiteral(": ") + reason;
    // Newlines in a reader's or solver's message are flattened so that each failure stays a single
    // line on err.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    err << "vardelo: " << EscapeControls(line) << '\n';
    err.flush();
    return kFailed;
}

// Flushes what a command printed. Output that did not arrive (a full disk, a
// closed pipe) is a failure, not a success.
int finishOutput(QTextStream& out, QTextStream& err)
{
    // Only after the flush does a write error show in the stream's status, so the check must come
    // after it.
    out.flush();
    if (out.status() != QTextStream::Ok) {
        err << "vardelo: The standard output could not be written.\n";
        err.flush();
        return kFailed;
    }
    return kDone;
}

// A file not written: the message of an export, which names the file (CannotWriteText).
int notWritten(QTextStream& err, const QString& message)
{
    // Unlike failure, no path is added, because the message already names the file. Embedded
    // newlines are still flattened to spaces.
    err << "vardelo: "
        << EscapeControls(QString(message).replace(QLatin1Char('\n'), QLatin1Char(' '))) << '\n';
    err.flush();
    return kFailed;
}

// Shared by the top-level parser and by each command's parser, so isSet(kHelpOption) works with
// whichever parser added it.
const QCommandLineOption kHelpOption({QStringLiteral("h"), QStringLiteral("help")},
                                     QStringLiteral("Show this help."));

// The options of one command; each parser also knows -h/--help.
struct CommandOptions {
    // Options built with only a name (json, shape, landscape, portrait, one-piece) are switches;
    // the others have a value name and so require a value after them.
    QCommandLineOption json{QStringLiteral("json")};
    QCommandLineOption shape{QStringLiteral("shape")};
    QCommandLineOption tube{QStringLiteral("tube"), QString(), QStringLiteral("MM")};
    QCommandLineOption surface{QStringLiteral("surface"), QString(), QStringLiteral("SURFACE")};
    QCommandLineOption target{QStringLiteral("target"), QString(), QStringLiteral("PERCENT")};
    QCommandLineOption rays{QStringLiteral("rays"), QString(), QStringLiteral("N")};
    QCommandLineOption sheetShapeCsv{QStringLiteral("sheet-shape-csv"), QString(),
                                     QStringLiteral("FILE")};
    QCommandLineOption beamsCsv{QStringLiteral("beams-csv"), QString(), QStringLiteral("FILE")};
    QCommandLineOption curveCsv{QStringLiteral("curve-csv"), QString(), QStringLiteral("FILE")};
    QCommandLineOption plotJpeg{QStringLiteral("plot-jpeg"), QString(), QStringLiteral("FILE")};
    QCommandLineOption plotSize{QStringLiteral("plot-size"), QString(), QStringLiteral("WxH")};
    QCommandLineOption ribDxf{QStringLiteral("rib-dxf"), QString(), QStringLiteral("FILE")};
    QCommandLineOption dxfVersion{QStringLiteral("dxf-version"), QString(),
                                  QStringLiteral("VERSION")};
    QCommandLineOption ribSvg{QStringLiteral("rib-svg"), QString(), QStringLiteral("FILE")};
    QCommandLineOption buildSheetPdf{QStringLiteral("build-sheet-pdf"), QString(),
                                     QStringLiteral("FILE")};
    QCommandLineOption beamMarksCsv{QStringLiteral("beam-marks-csv"), QString(),
                                    QStringLiteral("FILE")};
    QCommandLineOption templatePdf{QStringLiteral("template-pdf"), QString(),
                                   QStringLiteral("FILE")};
    QCommandLineOption paper{QStringLiteral("paper"), QString(), QStringLiteral("NAME")};
    QCommandLineOption landscape{QStringLiteral("landscape")};
    QCommandLineOption portrait{QStringLiteral("portrait")};
    QCommandLineOption layout{QStringLiteral("layout"), QString(), QStringLiteral("NAME")};
    QCommandLineOption margin{QStringLiteral("margin"), QString(), QStringLiteral("MM")};
    QCommandLineOption overlap{QStringLiteral("overlap"), QString(), QStringLiteral("MM")};
    QCommandLineOption onePiece{QStringLiteral("one-piece")};
    QCommandLineOption rollWidth{QStringLiteral("roll-width"), QString(), QStringLiteral("MM")};
    QCommandLineOption scaleX{QStringLiteral("scale-x"), QString(), QStringLiteral("PERCENT")};
    QCommandLineOption scaleY{QStringLiteral("scale-y"), QString(), QStringLiteral("PERCENT")};
};

// Parses the arguments after the command (args: command first). Returns
// false, with the reason in *error, for an unknown option or a missing value.
bool parseCommand(const QString& command, const QStringList& args, const CommandOptions& options,
                  QCommandLineParser& parser, QString* error)
{
    // Only report and optics get option sets of their own; every other command word gets export's
    // set, because runCommand and LaunchKindOf call this only with the three known words.
    parser.addOption(kHelpOption);
    if (command == kReport)
        parser.addOptions({options.json, options.shape});
    else if (command == kOptics)
        parser.addOptions(
            {options.json, options.tube, options.surface, options.target, options.rays});
    else {
        // Export's options are added in two calls to the same parser; together they form one set,
        // so the order of the calls has no effect on parsing.
        parser.addOptions({options.beamsCsv, options.curveCsv, options.plotJpeg, options.plotSize,
                           options.templatePdf, options.paper, options.landscape, options.margin,
                           options.overlap, options.onePiece, options.rollWidth, options.scaleX,
                           options.scaleY, options.ribDxf, options.dxfVersion, options.ribSvg,
                           options.buildSheetPdf, options.sheetShapeCsv});
        parser.addOptions({options.portrait, options.layout, options.beamMarksCsv});
    }
    // parse treats the first list entry as the program's name and skips it, so the command's name
    // is put first; without it the first real argument would be lost.
    if (!parser.parse(QStringList{QStringLiteral("vardelo ") + command} + args)) {
        *error = parser.errorText();
        return false;
    }
    return true;
}

std::optional<QSize> parsePlotSize(const QString& text)
{
    // At most nine digits per side, so toInt cannot overflow. "640x480" matches; "640 x 480" and
    // "640X480" do not, and "0x480" is refused by the range check below.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,9})x(\\d{1,9})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int width = match.captured(1).toInt();
    const int height = match.captured(2).toInt();
    // Both sides must be from 1 to kMaxPlotSide; otherwise the result is nothing, which
    // readPlotSize reports as a usage error.
    if (width < 1 || height < 1 || width > kMaxPlotSide || height > kMaxPlotSide)
        return std::nullopt;
    return QSize(width, height);
}

// The options' numbers are read to double precision ("1e-400" is 0, "1e400"
// infinity) and then held against their range, so that a number the program
// cannot hold exactly is refused, if at all, by the range its option names.

// A template length in millimetres from 0 to max, with a decimal comma or point.
std::optional<double> parseTemplateMm(const QString& text, double max)
{
    // Points are turned into commas before ParseNumberRounded, so "10.5" and "10,5" read the same.
    QString comma = text;
    comma.replace(QLatin1Char('.'), QLatin1Char(','));
    const std::optional<double> mm = ParseNumberRounded(comma);
    // The test is written as a negated range, so a NaN also fails, since every comparison with NaN
    // is false.
    if (!mm || !(*mm >= 0 && *mm <= max))
        return std::nullopt;
    return mm;
}

// A printer correction in percent, with a decimal comma or point, within
// +-kMaxPrinterCorrectionPercent.
std::optional<double> parseCorrectionPercent(const QString& text)
{
    // The same comma handling as parseTemplateMm, but the range is the one
    // IsPlausibleCorrectionPercent accepts rather than 0 to max.
    QString comma = text;
    comma.replace(QLatin1Char('.'), QLatin1Char(','));
    const std::optional<double> percent = ParseNumberRounded(comma);
    if (!percent || !IsPlausibleCorrectionPercent(*percent))
        return std::nullopt;
    return percent;
}

// A design file read and calculated.
struct Calculated {
    // The design file as read; its unit, build section and optics settings feed every step that
    // follows.
    DesignFileRead read;
    DesignResult result;
    // The build numbers with the design file's workshop inputs, or why not.
    std::optional<WorkshopData> workshop;
    // Set together with workshop, or left empty together with it, by computeWorkshop.
    std::optional<RibOutline> rib;
    // Empty unless ComputeWorkshopData or MakeRibOutline refused; exportWorkshop and the report
    // print it when workshop is missing.
    QString workshopRefusal;
    std::optional<SheetAnalysis> sheet; // the bent sheet, once solved
};

// The bent sheet of the design, solved once.
const SheetAnalysis& sheetOf(Calculated& design)
{
    // The first call solves the sheet and stores it; later calls return the same object.
    // References to it stay valid for as long as design lives.
    if (!design.sheet)
        design.sheet = AnalyseBentSheet(design.result);
    return *design.sheet;
}

// The light on the tube with the design file's tube and optical error.
OpticsAnalysis opticsOf(Calculated& design, const OpticsRequest& request)
{
    // Ideal-only requests solve no sheet. Any other request solves it through sheetOf, which
    // leaves design.sheet set; runOptics later reads *design->sheet and relies on that.
    const SheetAnalysis* sheet =
        request.surfaces == OpticsSurfaces::Ideal ? nullptr : &sheetOf(design);
    return AnalyseOptics(DesignInputOf(design.read), design.result, sheet, request);
}

void computeWorkshop(Calculated& design, bool withBeamTicks = true,
                     WorkshopBeams beams = WorkshopBeams::Kept)
{
    // The workshop input combines the calculated design with the file's [Build] values and unit.
    const WorkshopInput input =
        WorkshopInputOf(design.result, design.read.build, design.read.data.unit);
    WorkshopData data;
    RibOutline rib;
    // The build data check the beams; the rib without them is the same rib
    // but for its ticks.
    WorkshopInput ribInput;
    // ribInput is filled only when ticks are not wanted: it is a copy of input with no beam
    // positions, so the rib keeps its shape but gets no beam ticks.
    if (!withBeamTicks) {
        ribInput = input;
        ribInput.beamX.clear();
    }
    // The && stops after the first refusal, so workshopRefusal holds that first reason. data and
    // rib are moved into design only when both calls succeed.
    if (ComputeWorkshopData(input, &data, &design.workshopRefusal, beams) &&
        MakeRibOutline(withBeamTicks ? input : ribInput, &rib, &design.workshopRefusal)) {
        design.workshop = std::move(data);
        design.rib = std::move(rib);
    }
}

// Nothing, with the failure reported on err, when the design cannot be
// read or calculated.
std::optional<Calculated> readAndCalculate(const QString& path, QTextStream& err)
{
    // Either returns a design whose result status is Done, or prints one failure line and returns
    // nothing; callers then only need to return kFailed.
    Calculated design;
    design.read = ReadDesignFile(path);
    // Every read status is handled: Missing gets a fixed message, and the two error statuses print
    // the reader's own message.
    switch (design.read.status) {
    case DesignFileRead::Status::Missing:
        failure(err, path, QStringLiteral("no such design file"));
        return std::nullopt;
    case DesignFileRead::Status::FileError:
    case DesignFileRead::Status::ConversionError:
        failure(err, path, design.read.message);
        return std::nullopt;
    case DesignFileRead::Status::Read:
        break;
    }
    // Running out of memory during the calculation becomes an ordinary one-line failure with
    // status 1 instead of ending the process.
    try {
        design.result = CalculateDesign(DesignInputOf(design.read));
    } catch (const std::bad_alloc&) {
        failure(err, path, QStringLiteral("out of memory"));
        return std::nullopt;
    }
    // NothingToDo gets a fixed message naming the two zero inputs; ConversionError and Refused
    // print the result's own message.
    switch (design.result.status) {
    case DesignResult::Status::NothingToDo:
        failure(err, path,
                QStringLiteral("nothing to calculate: the reflector width or the focal point "
                               "height is zero"));
        return std::nullopt;
    case DesignResult::Status::ConversionError:
    case DesignResult::Status::Refused:
        failure(err, path, design.result.message);
        return std::nullopt;
    case DesignResult::Status::Done:
        break;
    }
    return design;
}

// The bent sheet of a design, solved once in a process that solves nothing
// else meanwhile: its large arrays may take huge pages.
SheetAnalysis oneLargeSheet(const DesignResult& result)
{
    // The hint is turned on only here, where the whole process solves just this one sheet.
    BentSheetControl control;
    control.hugePageHints = true;
    return AnalyseBentSheet(result, &control);
}

// The report runs in three parallel parts: the sheet and the optics on worker threads, while the
// workshop data and the report text are built on this thread.
int runReport(const QString& path, bool json, bool shape, QTextStream& out, QTextStream& err)
{
    std::optional<Calculated> design = readAndCalculate(path, err);
    if (!design)
        return kFailed;
    // The report counts the curve rows and draws no plot: the rows and the
    // plot's samples (twenty megabytes on the largest sheets) can go.
    const qsizetype curveRows = qsizetype(design->result.curveRows.size());
    // Assigning fresh empty vectors releases their memory, which clear() would keep. The row count
    // is saved just before, because the report still prints it.
    design->result.curveRows = std::vector<TableRow>();
    design->result.curve = std::vector<CurvePoint>();
    // The bent sheet and then the light on the tube, most of the work, are
    // worked out on a second thread while the beam table and the build
    // numbers are made and written; the report waits for each where it is due.
    const Calculated& calculated = *design;
    // A shared_future, because both the optics task and report.awaitSheet call get on it. Both
    // futures are declared after design, so on return they are destroyed first and wait for their
    // tasks, which read calculated, before design goes.
    std::shared_future<SheetAnalysis> sheetRun = std::async(std::launch::async, [&calculated] {
                                                     return oneLargeSheet(calculated.result);
                                                 }).share();
    std::shared_future<OpticsAnalysis> opticsRun =
        std::async(std::launch::async, [&calculated, sheetRun] {
            // The report uses the design file's optics settings as they stand; no command-line
            // options change them here.
            const OpticsRequest request = OpticsRequestOf(calculated.read);
            const SheetAnalysis* sheet =
                request.surfaces == OpticsSurfaces::Ideal ? nullptr : &sheetRun.get();
            return AnalyseOptics(DesignInputOf(calculated.read), calculated.result, sheet, request);
        }).share();
    // The report needs the rib only to know whether it can be cut, which
    // does not depend on the beams: a million ticks are not made for it,
    // and the beams' build numbers are made again as they are written.
    computeWorkshop(*design, /*withBeamTicks=*/false, WorkshopBeams::MadeWhenRead);
    DesignReportInput report;
    report.path = path;
    report.read = &design->read;
    report.result = &design->result;
    report.curveRowCount = curveRows;
    // When the build numbers were refused, the report gets a null pointer plus the refusal text to
    // print instead.
    report.workshop = design->workshop ? &*design->workshop : nullptr;
    report.workshopRefusal = design->workshopRefusal;
    // The report calls these when it reaches the sheet and light sections. get blocks until that
    // task is done, and rethrows any exception the task threw.
    report.awaitSheet = [&sheetRun] { return &sheetRun.get(); };
    report.awaitOptics = [&opticsRun] { return &opticsRun.get(); };
    report.shape = shape;
    // Written as it is made: the report of a million beams is hundreds of
    // megabytes of text.
    if (json)
        WriteDesignReportJson(report, out);
    else
        WriteDesignReportText(report, out);
    return finishOutput(out, err);
}

// The options of `vardelo optics`, read.
struct OpticsOptions {
    // Set by --json; runOptics then prints one JSON document instead of the text tables.
    bool json = false;
    OpticsRequest request; // the tube as given; the rest from the design file
    // Needed because request.tubeDiameter on its own cannot show whether --tube was given;
    // runOptics replaces the file's tube only when this is true.
    bool tubeGiven = false;
};

// A number with a decimal comma or point.
std::optional<double> parseDecimal(const QString& text)
{
    // Same comma handling as the template parsers, with no range; each caller checks its own
    // range.
    QString comma = text;
    comma.replace(QLatin1Char('.'), QLatin1Char(','));
    return ParseNumberRounded(comma);
}

// Reads the optics options, or says what is wrong with them.
std::optional<QString> readOpticsOptions(const QCommandLineParser& parser,
                                         const CommandOptions& options, OpticsOptions& optics)
{
    // Checked first because value() returns only the last of repeated values, so "--tube 50 --tube
    // 70" would otherwise quietly use 70.
    for (const QCommandLineOption* option :
         {&options.tube, &options.surface, &options.target, &options.rays})
        if (parser.values(*option).size() > 1)
            return QStringLiteral("optics: --%1 is given more than once")
                .arg(option->names().front());
    optics.json = parser.isSet(options.json);
    OpticsRequest& request = optics.request;
    if (parser.isSet(options.tube)) {
        const QString text = parser.value(options.tube);
        const std::optional<double> mm = parseDecimal(text);
        // Up to a kilometre: far beyond any trough's tube.
        if (!mm || !(*mm > 0) || !(*mm <= 1.0e6))
            return QStringLiteral("optics: --tube %1 is not a diameter above 0 mm")
                .arg(ShortenedText(text));
        // Given in millimetres and stored in metres: "--tube 70" gives 0.07.
        request.tubeDiameter = *mm / 1000.0;
        optics.tubeGiven = true;
    }
    if (parser.isSet(options.surface)) {
        const QString text = parser.value(options.surface);
        // Matched case-sensitively: "Ideal" is refused, and leaving --surface out keeps the
        // request's default of both surfaces.
        if (text == QLatin1String("ideal"))
            request.surfaces = OpticsSurfaces::Ideal;
        else if (text == QLatin1String("bent"))
            request.surfaces = OpticsSurfaces::Bent;
        else
            return QStringLiteral("optics: --surface %1 is not one of ideal, bent")
                .arg(ShortenedText(text));
    }
    if (parser.isSet(options.target)) {
        const QString text = parser.value(options.target);
        const std::optional<double> percent = parseDecimal(text);
        // Both ends are excluded, as the help says: 0 and 100 are refused, and 99.9 is accepted.
        if (!percent || !(*percent > 0) || !(*percent < 100))
            return QStringLiteral("optics: --target %1 is not a percentage above 0 and below 100")
                .arg(ShortenedText(text));
        // A percentage becomes a fraction: "95" gives 0.95.
        request.target = *percent / 100.0;
    }
    if (parser.isSet(options.rays)) {
        // At most ten digits, so toLongLong cannot overflow. "+5", "-1" and "1e3" do not match,
        // become 0 and are refused by the range check.
        static const QRegularExpression digits(QStringLiteral("^\\d{1,10}$"));
        const QString text = parser.value(options.rays);
        // The largest ray count accepted, 2^31 = 2147483648, which is also printed in the error
        // message.
        const long long most = 1LL << 31;
        const long long rays = digits.match(text).hasMatch() ? text.toLongLong() : 0;
        if (rays < 1 || rays > most)
            return QStringLiteral("optics: --rays %1 is not a whole number from 1 to %2")
                .arg(ShortenedText(text))
                .arg(most);
        request.rays = rays;
    }
    return std::nullopt;
}

// An intercept-versus-diameter curve as a small table: every tenth point.
QString curveText(const QString& title, const RayTraceResult& trace, Unit unit)
{
    // The two headers are right-aligned in 14-character columns, matching the rows below.
    QString text = QStringLiteral("\n%1\n%2 %3\n")
                       .arg(title)
                       .arg(QStringLiteral("Tube [%1]").arg(UnitName(unit)), 14)
                       .arg(QStringLiteral("Intercept [%]"), 14);
    const size_t n = trace.curve.size();
    // For 101 points the step is 10, printing indices 0, 10, ..., 100 (eleven rows with both
    // ends). For 50 points the step is 4, so the last printed index is 48. With no points, n - 1
    // wraps around, but the loop never starts.
    const size_t step = std::max<size_t>(1, (n - 1) / 10);
    for (size_t i = 0; i < n; i += step)
        text += QStringLiteral("%1 %2\n")
                    .arg(WorkshopLengthText(trace.curve[i].diameter, unit), 14)
                    .arg(FormatFixed(trace.curve[i].intercept * 100.0L, 2), 14);
    return text;
}

int runOptics(const QString& path, const OpticsOptions& options, QTextStream& out, QTextStream& err)
{
    std::optional<Calculated> design = readAndCalculate(path, err);
    if (!design)
        return kFailed;
    // The file supplies the tube. Surfaces, target and rays always come from the options, so any
    // of those not given take OpticsRequest's defaults rather than the file's.
    OpticsRequest request = OpticsRequestOf(design->read);
    request.surfaces = options.request.surfaces;
    request.target = options.request.target;
    request.rays = options.request.rays;
    if (options.tubeGiven)
        request.tubeDiameter = options.request.tubeDiameter;
    // Also solves the bent sheet when the bent surface is traced, which the JSON and text below
    // read through design->sheet.
    const OpticsAnalysis optics = opticsOf(*design, request);
    if (optics.status != OpticsAnalysis::Status::Done)
        return failure(err, path, optics.message);
    const Unit unit = design->read.data.unit;
    const double spacing = design->result.beamSpacing;
    // The sheet's numbers are printed only when it was solved; with --surface ideal only the
    // parabola's light is shown.
    const bool withSheet = request.surfaces != OpticsSurfaces::Ideal;
    if (options.json) {
        QJsonObject object{
            {QStringLiteral("design"), path},
            {QStringLiteral("unit"), UnitName(unit)},
            {QStringLiteral("optics"), OpticsJson(optics, spacing, unit)},
        };
        if (withSheet)
            object.insert(QStringLiteral("bentSheet"),
                          BentSheetJson(*design->sheet, design->result.focalHeight, unit, false));
        // The whole JSON document is built in memory and written at once, unlike the report's
        // streamed output.
        out << QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
        return finishOutput(out, err);
    }
    // Rows of four strings as ReportRowsText takes them; here only the middle two, the label and
    // the value, are filled.
    QString text = ReportRowsText({{QString(), QStringLiteral("Design"), path, QString()},
                                   {QString(), QStringLiteral("Unit"), UnitName(unit), QString()}});
    if (withSheet)
        text += QStringLiteral("\nBent sheet\n") +
                ReportRowsText(BentSheetNumberTexts(*design->sheet, unit));
    text += QStringLiteral("\nLight on the tube\n") +
            ReportRowsText(OpticsNumberTexts(optics, spacing, unit));
    // Each trace's curve table is printed only when opticsOf actually ran that trace.
    if (optics.idealTraced)
        text += curveText(QStringLiteral("Intercept against tube diameter, ideal parabola"),
                          optics.ideal, unit);
    if (optics.bentTraced)
        text += curveText(QStringLiteral("Intercept against tube diameter, bent sheet"),
                          optics.bent, unit);
    out << text;
    return finishOutput(out, err);
}

// The files and settings of one export. An empty file name means the file is not wanted;
// readFileTargets refuses an empty name given on purpose, so empty always means absent.
struct ExportTargets {
    QString sheetShapeCsv;
    QString beamsCsv;
    QString curveCsv;
    QString plotJpeg;
    QString ribDxf;
    // Changed only by readDxfVersion, which accepts --dxf-version only together with --rib-dxf.
    DxfVersion dxfVersion = DxfVersion::R2000;
    QString ribSvg;
    QString buildSheetPdf;
    QString beamMarksCsv;
    QSize plotSize = kDefaultPlotSize;
    QString templatePdf;
    TemplateOptions templateOptions; // the curve comes from the design
    // The printer stretch correction from --scale-x and --scale-y; zero by default.
    PrinterCorrection templateCorrection;
};

// A file not written, for the writers that give the reason alone.
int writeFailure(QTextStream& err, const QString& path, const QString& reason)
{
    // For writers that give only the reason: CannotWriteText adds the file's name to it.
    return notWritten(err, CannotWriteText(path, reason));
}

// The rib files, the beam marks and the build sheet of a design whose build
// numbers exist.
int exportWorkshop(const QString& path, Calculated& design, const ExportTargets& targets,
                   QTextStream& err)
{
    // The marks alone need no rib drawn with a tick for every beam.
    computeWorkshop(design, !targets.ribDxf.isEmpty() || !targets.ribSvg.isEmpty() ||
                                !targets.buildSheetPdf.isEmpty());
    // With no build numbers, none of the four workshop files can be made, and the refusal is the
    // only thing reported.
    if (!design.workshop || !design.rib)
        return failure(err, path, design.workshopRefusal);
    int status = kDone;
    QString reason;
    // Ticks outside the rib are no failure, but whoever cuts it must know.
    const QString tickNote = RibTickNote(*design.rib);
    const auto written = [&](const QString& file) {
        if (!tickNote.isEmpty()) {
            err << "vardelo: " << EscapeControls(file) << ": " << tickNote << '\n';
            err.flush();
        }
    };
    // Each file is tried independently; a failure sets status but does not stop the next writer.
    if (!targets.ribDxf.isEmpty()) {
        if (WriteRibDxf(*design.rib, targets.ribDxf, &reason, targets.dxfVersion))
            written(targets.ribDxf);
        else
            status = notWritten(err, reason);
    }
    if (!targets.ribSvg.isEmpty()) {
        if (WriteRibSvg(*design.rib, targets.ribSvg, &reason))
            written(targets.ribSvg);
        else
            status = notWritten(err, reason);
    }
    if (!targets.beamMarksCsv.isEmpty() &&
        !WriteBeamMarksCsv(targets.beamMarksCsv, *design.workshop, design.read.data.unit, &reason))
        status = writeFailure(err, targets.beamMarksCsv, reason);
    if (!targets.buildSheetPdf.isEmpty()) {
        // The check returns at once with status 1. The rib files and marks tried above have
        // already been written or reported.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return failure(err, targets.buildSheetPdf,
                           QStringLiteral("writing a PDF needs a GUI application"));
        BuildSheetContent content;
        // The last use of the build data: moved, not copied.
        content.data = std::move(*design.workshop);
        // design.workshop and design.rib are moved-from after these two lines, so nothing later in
        // the export may read them.
        content.rib = std::move(*design.rib);
        content.beamSpacing = design.result.beamSpacing;
        content.unit = design.read.data.unit;
        content.date = QDate::currentDate();
        content.title = QFileInfo(path).completeBaseName();
        // Uses the design file's optics settings. content.optics points at this local, which lives
        // until WriteBuildSheetPdf returns.
        const OpticsAnalysis optics = opticsOf(design, OpticsRequestOf(design.read));
        // Called after opticsOf, so it returns the sheet solved there rather than solving it
        // again; for an ideal-only request it solves it now.
        content.sheet = &sheetOf(design);
        content.optics = &optics;
        if (!WriteBuildSheetPdf(content, targets.buildSheetPdf, &reason))
            status = notWritten(err, reason);
    }
    return status;
}

// Writes every requested file from one calculation; the returned status is 1 if any file failed.
int runExport(const QString& path, const ExportTargets& targets, QTextStream& out, QTextStream& err)
{
    std::optional<Calculated> design = readAndCalculate(path, err);
    if (!design)
        return kFailed;
    // A reference into design, which lives to the end of the function; exportWorkshop later moves
    // only the workshop data and rib, not the result.
    const DesignResult& result = design->result;
    const Unit unit = design->read.data.unit;

    // Each file is written whole or not at all; a failed one does not keep
    // the others from being written.
    int status = kDone;
    QString reason;
    if (!targets.beamsCsv.isEmpty()) {
        // Without beams the window's beam table stays empty after opening.
        static const std::vector<TableRow> kNoRows;
        // When the design has no beams, an empty table is written instead of result.beamRows, so
        // the CSV matches the window's table.
        if (!WriteTableCsv(targets.beamsCsv, result.hasBeams ? result.beamRows : kNoRows, unit,
                           &reason))
            status = writeFailure(err, targets.beamsCsv, reason);
    }
    if (!targets.curveCsv.isEmpty()) {
        // The curve table is written as calculated, unlike in runReport, which discards the rows.
        if (!WriteTableCsv(targets.curveCsv, result.curveRows, unit, &reason))
            status = writeFailure(err, targets.curveCsv, reason);
    }
    if (!targets.sheetShapeCsv.isEmpty()) {
        const SheetAnalysis& sheet = sheetOf(*design);
        // An unsolved sheet is reported as a failure naming the CSV, using the solver's message;
        // no file is written.
        if (!sheet.solved())
            status = failure(err, targets.sheetShapeCsv, sheet.sheet.message);
        else if (!WriteBentSheetCsv(targets.sheetShapeCsv, sheet.sheet, result.focalHeight, unit,
                                    &reason))
            status = writeFailure(err, targets.sheetShapeCsv, reason);
    }
    if (!targets.plotJpeg.isEmpty()) {
        // Text on the plot needs the fonts of a GUI application.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return failure(err, targets.plotJpeg,
                           QStringLiteral("drawing the plot needs a GUI application"));
        // The picture is drawn at targets.plotSize, which is the default unless --plot-size
        // changed it.
        PlotImage image(targets.plotSize);
        PlotPainter plot(&image);
        DrawDesignPlot(plot, result);
        if (!WriteJpeg(image.raster(), targets.plotJpeg, &reason))
            status = writeFailure(err, targets.plotJpeg, reason);
    }
    if (!targets.templatePdf.isEmpty()) {
        // Its texts need the fonts of a GUI application.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return failure(err, targets.templatePdf,
                           QStringLiteral("drawing the template needs a GUI application"));
        // The same order as in checkTemplateMarginFits (options first, then the correction), so
        // the margin checked there is the margin planned here.
        TemplateRequest request = TemplateRequestOf(result, unit);
        ApplyTemplateOptions(request, targets.templateOptions);
        request.correction = targets.templateCorrection;
        const TemplatePlan plan = PlanTemplate(request);
        // The sheet count and saving are printed to out only when the layout saved sheets;
        // runCommand's finishOutput then checks that line arrived.
        if (!WriteTemplatePdf(plan, targets.templatePdf, &reason))
            status = notWritten(err, reason);
        else if (const QString saving = LayoutSavingText(plan); !saving.isEmpty())
            out << EscapeControls(targets.templatePdf) << ": " << PrintedSheetsText(plan) << ". "
                << saving << '\n';
    }
    // Workshop exports come last, so a refused build does not prevent the tables, plot or template
    // from being written.
    if (!targets.ribDxf.isEmpty() || !targets.ribSvg.isEmpty() ||
        !targets.buildSheetPdf.isEmpty() || !targets.beamMarksCsv.isEmpty())
        status = std::max(status, exportWorkshop(path, *design, targets, err));
    return status;
}

// Each reads a part of the export's options into targets, or says what is
// wrong with them (a usage error).
using ExportOptionsReader = std::optional<QString> (*)(const QCommandLineParser&,
                                                       const CommandOptions&, ExportTargets&);

// Reads the output file names, then refuses repeats, names given empty, no output at all, and
// template settings given without --template-pdf.
std::optional<QString> readFileTargets(const QCommandLineParser& parser,
                                       const CommandOptions& options, ExportTargets& targets)
{
    // value() gives an empty string for an option that is not set, which ExportTargets takes as
    // "not wanted".
    targets.beamsCsv = parser.value(options.beamsCsv);
    targets.curveCsv = parser.value(options.curveCsv);
    targets.plotJpeg = parser.value(options.plotJpeg);
    targets.templatePdf = parser.value(options.templatePdf);
    targets.ribDxf = parser.value(options.ribDxf);
    targets.ribSvg = parser.value(options.ribSvg);
    targets.buildSheetPdf = parser.value(options.buildSheetPdf);
    targets.sheetShapeCsv = parser.value(options.sheetShapeCsv);
    targets.beamMarksCsv = parser.value(options.beamMarksCsv);
    // A repeated option would otherwise keep only its last value without saying so.
    for (const QCommandLineOption* file :
         {&options.beamsCsv, &options.curveCsv, &options.plotJpeg, &options.templatePdf,
          &options.ribDxf, &options.ribSvg, &options.buildSheetPdf, &options.sheetShapeCsv,
          &options.beamMarksCsv})
        if (parser.values(*file).size() > 1)
            return QStringLiteral("export: --%1 is given more than once")
                .arg(file->names().front());
    // "--beams-csv=" is set but empty; without this check it would count as not given and be
    // skipped silently.
    for (const QCommandLineOption* file :
         {&options.beamsCsv, &options.curveCsv, &options.plotJpeg, &options.templatePdf,
          &options.ribDxf, &options.ribSvg, &options.buildSheetPdf, &options.sheetShapeCsv,
          &options.beamMarksCsv})
        if (parser.isSet(*file) && parser.value(*file).isEmpty())
            return QStringLiteral("export: --%1 needs a file name").arg(file->names().front());
    if (targets.beamsCsv.isEmpty() && targets.curveCsv.isEmpty() && targets.plotJpeg.isEmpty() &&
        targets.templatePdf.isEmpty() && targets.ribDxf.isEmpty() && targets.ribSvg.isEmpty() &&
        targets.buildSheetPdf.isEmpty() && targets.sheetShapeCsv.isEmpty() &&
        targets.beamMarksCsv.isEmpty())
        return QStringLiteral("export: give at least one of --beams-csv, --curve-csv, "
                              "--plot-jpeg, --template-pdf, --rib-dxf, --rib-svg, "
                              "--build-sheet-pdf, --sheet-shape-csv, --beam-marks-csv");
    // Paper, orientation, layout, length and scale options mean nothing without the template, so
    // they are refused rather than ignored.
    for (const QCommandLineOption* option :
         {&options.paper, &options.landscape, &options.portrait, &options.layout, &options.margin,
          &options.overlap, &options.onePiece, &options.rollWidth, &options.scaleX,
          &options.scaleY})
        if (parser.isSet(*option) && targets.templatePdf.isEmpty())
            return QStringLiteral("export: --%1 needs --template-pdf").arg(option->names().front());
    return std::nullopt;
}

// The paper, or the roll and its width.
std::optional<QString> readTemplatePaper(const QCommandLineParser& parser,
                                         const CommandOptions& options, ExportTargets& targets)
{
    TemplateOptions& request = targets.templateOptions;
    // "roll" is matched without regard to case here; every other paper name is left to
    // PaperKindNamed.
    const bool roll =
        parser.value(options.paper).compare(QStringLiteral("roll"), Qt::CaseInsensitive) == 0;
    // Roll paper and --roll-width go together: either one without the other is a usage error.
    if (roll != parser.isSet(options.rollWidth))
        return roll ? QStringLiteral("export: --paper roll needs --roll-width MM")
                    : QStringLiteral("export: --roll-width needs --paper roll");
    if (roll && parser.isSet(options.onePiece))
        return QStringLiteral("export: --one-piece and --paper roll exclude each other");
    if (roll) {
        // The parse checks 0 to the maximum; the lower bound is checked next. Example: "100"
        // passes the parse but is below kMinRollWidthMm and is refused.
        const std::optional<double> mm =
            parseTemplateMm(parser.value(options.rollWidth), kMaxRollWidthMm);
        if (!mm || *mm < kMinRollWidthMm)
            return QStringLiteral("export: --roll-width %1 is not a width from %2 to %3 mm")
                .arg(ShortenedText(parser.value(options.rollWidth)))
                .arg(kMinRollWidthMm)
                .arg(kMaxRollWidthMm);
        request.rollWidthMm = *mm;
    } else if (parser.isSet(options.paper)) {
        // With neither a roll nor --paper, request.paper keeps the TemplateOptions default.
        const std::optional<PaperKind> paper = PaperKindNamed(parser.value(options.paper));
        if (!paper)
            return QStringLiteral("export: --paper %1 is not one of A4, A3, "
                                  "A2, Letter, Legal, Tabloid, Roll")
                .arg(ShortenedText(parser.value(options.paper)));
        request.paper = *paper;
    }
    return std::nullopt;
}

// The orientation, the layout and the one-piece page.
std::optional<QString> readTemplateLayout(const QCommandLineParser& parser,
                                          const CommandOptions& options, ExportTargets& targets)
{
    TemplateOptions& request = targets.templateOptions;
    if (parser.isSet(options.portrait) && parser.isSet(options.landscape))
        return QStringLiteral("export: --portrait and --landscape exclude each other");
    // landscape is true only when --landscape is given; with neither option, chooseOrientation
    // hands the choice to the planner.
    request.landscape = parser.isSet(options.landscape);
    // Neither: left to the layout, which may turn the paper for fewer sheets.
    request.chooseOrientation = !parser.isSet(options.portrait) && !parser.isSet(options.landscape);
    if (parser.isSet(options.layout)) {
        const std::optional<TemplateLayout> layout =
            TemplateLayoutNamed(parser.value(options.layout));
        if (!layout)
            return QStringLiteral("export: --layout %1 is not fewest or centred")
                .arg(ShortenedText(parser.value(options.layout)));
        request.layout = *layout;
    }
    // Reached only when --paper roll is not also given, because readTemplatePaper refuses that
    // combination first.
    request.onePiece = parser.isSet(options.onePiece);
    return std::nullopt;
}

// The margin and overlap in millimetres, the printer correction in percent.
std::optional<QString> readTemplateLengths(const QCommandLineParser& parser,
                                           const CommandOptions& options, ExportTargets& targets)
{
    TemplateOptions& request = targets.templateOptions;
    // A table of the two length options, their maximums and where each value goes, so one loop
    // parses both.
    const struct {
        const QCommandLineOption* option;
        double max;
        double* value;
    } lengths[] = {{&options.margin, kMaxTemplateMarginMm, &request.marginMm},
                   {&options.overlap, kMaxTemplateOverlapMm, &request.overlapMm}};
    for (const auto& length : lengths) {
        if (!parser.isSet(*length.option))
            continue;
        // Options left out keep their TemplateOptions defaults; the help gives them as 10 mm
        // margin and 5 mm overlap.
        const std::optional<double> mm = parseTemplateMm(parser.value(*length.option), length.max);
        if (!mm)
            return QStringLiteral("export: --%1 %2 is not a length from 0 to "
                                  "%3 mm")
                .arg(length.option->names().front(), ShortenedText(parser.value(*length.option)))
                .arg(length.max);
        *length.value = *mm;
    }
    // The two correction percents go straight into templateCorrection; ApplyTemplateOptions does
    // not carry them.
    const struct {
        const QCommandLineOption* option;
        double* value;
    } percents[] = {{&options.scaleX, &targets.templateCorrection.xPercent},
                    {&options.scaleY, &targets.templateCorrection.yPercent}};
    for (const auto& percent : percents) {
        if (!parser.isSet(*percent.option))
            continue;
        const std::optional<double> value = parseCorrectionPercent(parser.value(*percent.option));
        if (!value)
            return QStringLiteral("export: --%1 %2 is not a percentage from "
                                  "-%3 to %3")
                .arg(percent.option->names().front(), ShortenedText(parser.value(*percent.option)))
                .arg(kMaxPrinterCorrectionPercent);
        *percent.value = *value;
    }
    return std::nullopt;
}

std::optional<QString> checkTemplateMarginFits(const QCommandLineParser&, const CommandOptions&,
                                               ExportTargets& targets)
{
    // Built from the options alone, with no curve, to check whether the margin and overlap leave
    // room on the paper.
    TemplateRequest request;
    ApplyTemplateOptions(request, targets.templateOptions);
    request.correction = targets.templateCorrection;
    // A margin inside its range may still leave a sheet of this paper no
    // room to print on: said here, before anything is written, with the
    // margin that fits.
    if (!request.onePiece && request.rollWidthMm == 0.0) {
        // When the orientation is left open, the larger margin that fits either way is the one the
        // margin is held against.
        double largest = LargestTemplateMarginMm(request);
        if (request.chooseOrientation) {
            // Either orientation will do.
            TemplateRequest turned = request;
            turned.landscape = !turned.landscape;
            largest = std::max(largest, LargestTemplateMarginMm(turned));
        }
        // The 1e-9 allowance lets a margin equal to the largest that fits pass despite rounding.
        if (request.marginMm > largest + 1e-9) {
            const QString sheet =
                QStringLiteral("export: a margin of %1 mm and an overlap of %2 mm "
                               "leave too little of the %3 sheet to print on")
                    .arg(TenthsText(request.marginMm), TenthsText(request.overlapMm),
                         PaperName(request.paper));
            // A negative largest margin means that even no margin leaves room with this overlap,
            // so the advice is to reduce the overlap instead.
            return largest >= 0 ? sheet + QStringLiteral("; a margin of at most %1 mm fits")
                                              .arg(TenthsText(largest))
                                : sheet + QStringLiteral("; give a smaller overlap");
        }
    }
    return std::nullopt;
}

std::optional<QString> readDxfVersion(const QCommandLineParser& parser,
                                      const CommandOptions& options, ExportTargets& targets)
{
    // Reached after readFileTargets, so targets.ribDxf already says whether --rib-dxf was given.
    if (!parser.isSet(options.dxfVersion))
        return std::nullopt;
    if (targets.ribDxf.isEmpty())
        return QStringLiteral("export: --dxf-version needs --rib-dxf");
    if (parser.values(options.dxfVersion).size() > 1)
        return QStringLiteral("export: --dxf-version is given more than once");
    // A missing version name is left to DxfVersionNamed; if it refuses, the error below quotes the
    // text given.
    const std::optional<DxfVersion> version = DxfVersionNamed(parser.value(options.dxfVersion));
    if (!version)
        return QStringLiteral("export: --dxf-version %1 is not R12 or 2000")
            .arg(ShortenedText(parser.value(options.dxfVersion)));
    targets.dxfVersion = *version;
    return std::nullopt;
}

std::optional<QString> readPlotSize(const QCommandLineParser& parser, const CommandOptions& options,
                                    ExportTargets& targets)
{
    // Only the format and range are checked here; the picture itself is drawn by runExport.
    if (parser.isSet(options.plotSize)) {
        if (targets.plotJpeg.isEmpty())
            return QStringLiteral("export: --plot-size needs --plot-jpeg");
        const std::optional<QSize> size = parsePlotSize(parser.value(options.plotSize));
        if (!size)
            return QStringLiteral("export: --plot-size '%1' is not WxH with "
                                  "sides from 1 to %2 pixels")
                .arg(parser.value(options.plotSize))
                .arg(kMaxPlotSide);
        targets.plotSize = *size;
    }
    return std::nullopt;
}

// What a file is on this system: the file itself where it exists, else the
// place it would be created, so that two spellings of one file compare equal.
QString fileIdentity(const QString& path)
{
    // For an existing file, the device and inode number identify it across spellings, relative
    // paths and links.
    struct stat st {};
    if (::stat(PathToSystem(path).constData(), &st) == 0)
        return QStringLiteral("file %1:%2").arg(st.st_dev).arg(st.st_ino);
    // For a file not yet created, the canonical folder plus the file name is used. If the folder
    // does not exist, canonicalFilePath is empty, and the cleaned absolute path is used instead.
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    // The "file " and "path " prefixes keep the two kinds of identity from ever comparing equal to
    // each other.
    return QStringLiteral("path ") + (folder.isEmpty()
                                          ? QDir::cleanPath(info.absoluteFilePath())
                                          : folder + QLatin1Char('/') + info.fileName());
}

// An output that would replace the design it is made from, or another
// output of the same command, is refused before anything is written.
std::optional<QString> overlappingOutputs(const QString& design, const CommandOptions& options,
                                          const QCommandLineParser& parser)
{
    // The design's own identity; if the design file does not exist, it is compared by its path
    // like any new output.
    const QString designIdentity = fileIdentity(design);
    QStringList seen;   // identities of the outputs so far
    QStringList seenBy; // their options
    for (const QCommandLineOption* file :
         {&options.beamsCsv, &options.curveCsv, &options.plotJpeg, &options.templatePdf,
          &options.ribDxf, &options.ribSvg, &options.buildSheetPdf, &options.sheetShapeCsv,
          &options.beamMarksCsv}) {
        if (!parser.isSet(*file))
            continue;
        const QString name = file->names().front();
        const QString identity = fileIdentity(parser.value(*file));
        // An output equal to the design would overwrite the file being read, so it is refused as a
        // usage error.
        if (identity == designIdentity)
            return QStringLiteral("export: --%1 %2 would replace the design file")
                .arg(name, parser.value(*file));
        // Example: "--curve-csv a.csv --beams-csv ./a.csv" gives the same identity, and the error
        // names both options.
        if (const qsizetype other = seen.indexOf(identity); other >= 0)
            return QStringLiteral("export: --%1 and --%2 name the same file %3")
                .arg(seenBy.at(other), name, parser.value(*file));
        seen << identity;
        seenBy << name;
    }
    return std::nullopt;
}

// Parses the command's options, answers --help, takes exactly one design file, then checks the
// command's options and runs it.
int runCommand(const QString& command, const QStringList& args, QTextStream& out, QTextStream& err)
{
    CommandOptions options;
    QCommandLineParser parser;
    QString error;
    if (!parseCommand(command, args, options, parser, &error))
        return usageError(err, error);
    if (parser.isSet(kHelpOption)) {
        out << helpText();
        return finishOutput(out, err);
    }
    const QStringList positional = parser.positionalArguments();
    // An empty argument ("") is treated as a missing design file, not as a file name.
    if (positional.isEmpty() || positional.front().isEmpty())
        return usageError(err, QStringLiteral("%1: missing the design file").arg(command));
    if (positional.size() > 1)
        return usageError(err, QStringLiteral("%1: one design file only, not also '%2'")
                                   .arg(command, positional.at(1)));
    const QString& design = positional.front();

    if (command == kReport) {
        // --shape only adds to the JSON report, so without --json it is refused.
        if (parser.isSet(options.shape) && !parser.isSet(options.json))
            return usageError(err, QStringLiteral("report: --shape needs --json"));
        return runReport(design, parser.isSet(options.json), parser.isSet(options.shape), out, err);
    }
    if (command == kOptics) {
        OpticsOptions optics;
        if (const std::optional<QString> problem = readOpticsOptions(parser, options, optics))
            return usageError(err, *problem);
        return runOptics(design, optics, out, err);
    }

    ExportTargets targets;
    // File targets are read first, because later readers check targets.templatePdf, plotJpeg and
    // ribDxf. The margin check follows the paper, layout and length readers whose values it uses.
    for (ExportOptionsReader read :
         {readFileTargets, readTemplatePaper, readTemplateLayout, readTemplateLengths,
          checkTemplateMarginFits, readPlotSize, readDxfVersion})
        if (const std::optional<QString> problem = read(parser, options, targets))
            return usageError(err, *problem);
    // Run only after every option is valid, and before any file is written.
    if (const std::optional<QString> problem = overlappingOutputs(design, options, parser))
        return usageError(err, *problem);
    const int status = runExport(design, targets, out, err);
    // The template's saving line was written to out, so a failed flush still turns the result into
    // a failure.
    return std::max(status, finishOutput(out, err));
}

// Qt's own options (vardelo -platform offscreen): the command line takes none
// of them, so it names the variable that does the same instead of reading
// "-platform" as the single-letter options p, l, a, t ...
std::optional<QString> qtOptionHint(const QStringList& args)
{
    // Qt's own options with the environment variable that does the same where one exists; null
    // means no such variable, and the hint then says only that the option is not taken.
    static const struct {
        const char* option;
        const char* variable; // the environment's way to the same, or null
    } kQtOptions[] = {
        {"platform", "QT_QPA_PLATFORM"},
        {"platformtheme", "QT_QPA_PLATFORMTHEME"},
        {"platformpluginpath", "QT_QPA_PLATFORM_PLUGIN_PATH"},
        {"style", "QT_STYLE_OVERRIDE"},
        {"display", "DISPLAY"},
        {"stylesheet", nullptr},
        {"reverse", nullptr},
        {"session", nullptr},
        {"plugin", nullptr},
        {"qwindowgeometry", nullptr},
        {"qwindowtitle", nullptr},
        {"qwindowicon", nullptr},
        {"geometry", nullptr},
        {"widgetcount", nullptr},
    };
    // Index 0 is the program's name. Every later argument is scanned, including those after a
    // command.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // Only single-dash arguments are looked at; "--platform" is left to the parser, which
        // reports it as an unknown option.
        if (!arg.startsWith(QLatin1Char('-')) || arg.startsWith(QLatin1String("--")))
            continue;
        // "-platform=offscreen" gives the name "platform" and the value after the "=". "-platform
        // offscreen" takes the next argument as the value; at the end of the arguments an ellipsis
        // is shown instead.
        const QString name = arg.mid(1).section(QLatin1Char('='), 0, 0);
        for (const auto& qt : kQtOptions) {
            if (name != QLatin1String(qt.option))
                continue;
            if (!qt.variable)
                return QStringLiteral("-%1 is an option of Qt, which vardelo does not take")
                    .arg(name);
            const QString value =
                arg.contains(QLatin1Char('='))
                    ? arg.section(QLatin1Char('='), 1)
                    : (i + 1 < args.size() ? args.at(i + 1) : QStringLiteral("…"));
            return QStringLiteral("-%1 is an option of Qt, which vardelo does not take; set "
                                  "%2=%3 in the environment instead")
                .arg(name, QLatin1String(qt.variable), value);
        }
    }
    return std::nullopt;
}

} // namespace

QString ProgramVersion()
{
    return QStringLiteral(VARDELO_VERSION);
}

// Example: "vardelo d.ini" opens the window, while "vardelo d.ini x" goes to the command line,
// where RunCommandLine reports "unknown command 'd.ini'".
LaunchKind LaunchKindOf(const QStringList& args)
{
    if (args.size() <= 1)
        return LaunchKind::Window;
    const QString& first = args.at(1);
    const bool command = first == kReport || first == kExport || first == kOptics;
    if (args.size() == 2 && !command && !first.startsWith(QLatin1Char('-')))
        return LaunchKind::Window;
    // Report and optics never draw, so only export can need a drawing application.
    if (first != kExport)
        return LaunchKind::CommandLine;
    // Parsed as the run will parse them, so that a drawing application is
    // made exactly when the plot picture will be drawn.
    CommandOptions options;
    QCommandLineParser parser;
    QString error;
    // Options that fail to parse, or --help, lead to a plain command line, where runCommand
    // reports them. The three drawn files match the GUI checks in runExport and exportWorkshop.
    if (parseCommand(first, args.mid(2), options, parser, &error) && !parser.isSet(kHelpOption) &&
        (!parser.value(options.plotJpeg).isEmpty() ||
         !parser.value(options.templatePdf).isEmpty() ||
         !parser.value(options.buildSheetPdf).isEmpty()))
        return LaunchKind::CommandLineDrawing;
    return LaunchKind::CommandLine;
}

int RunCommandLine(const QStringList& args, QTextStream& out, QTextStream& err)
{
    // Reached when no argument follows the program's name.
    if (args.size() <= 1)
        return usageError(err, QStringLiteral("missing command"));
    // Checked before dispatch, so "vardelo report d.ini -platform offscreen" gets the environment
    // hint instead of a parser error.
    if (const std::optional<QString> hint = qtOptionHint(args)) {
        err << "vardelo: " << *hint << '\n';
        err.flush();
        return kWrongUsage;
    }
    const QString& first = args.at(1);
    if (first == kReport || first == kExport || first == kOptics)
        return runCommand(first, args.mid(2), out, err);

    // The top-level parser knows only -h and -v. It parses args whole, because args already starts
    // with the program's name.
    QCommandLineParser parser;
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version."));
    parser.addOptions({kHelpOption, version});
    if (!parser.parse(args))
        return usageError(err, parser.errorText());
    if (parser.isSet(kHelpOption)) {
        out << helpText();
        return finishOutput(out, err);
    }
    if (parser.isSet(version)) {
        out << "vardelo " << ProgramVersion() << '\n';
        return finishOutput(out, err);
    }
    // A first word that is neither an option nor a command ends up here and is named as unknown.
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return usageError(err, QStringLiteral("missing command"));
    return usageError(err, QStringLiteral("unknown command '%1'").arg(positional.front()));
}
