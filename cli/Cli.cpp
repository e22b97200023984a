#include "Cli.h"

#include "BuildSheetPdf.h"
#include "Cdraw.h"
#include "DesignCalc.h"
#include "DesignFile.h"
#include "DesignReport.h"
#include "DesignValues.h"
#include "FileErrorText.h"
#include "JpegWriter.h"
#include "NumText.h"
#include "PlotDrawing.h"
#include "RibDxf.h"
#include "RibOutline.h"
#include "RibSvg.h"
#include "ShownText.h"
#include "TableCsv.h"
#include "TemplatePdf.h"
#include "WorkshopData.h"

#include <QCommandLineParser>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>

#include <algorithm>
#include <new>
#include <optional>

#include <sys/stat.h>

namespace {

const QString kReport = QStringLiteral("report");
const QString kExport = QStringLiteral("export");

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kWrongUsage = 2;

const QString kUsage = QStringLiteral(
    "Usage: vardelo [DESIGN.ini]\n"
    "       vardelo report DESIGN.ini [--json]\n"
    "       vardelo export DESIGN.ini [--beams-csv FILE] [--curve-csv FILE]\n"
    "                                 [--plot-jpeg FILE [--plot-size WxH]]\n"
    "                                 [--template-pdf FILE [--paper NAME] [--landscape]\n"
    "                                  [--margin MM] [--overlap MM] [--one-piece]\n"
    "                                  [--scale-x PERCENT] [--scale-y PERCENT]]\n"
    "                                 [--rib-dxf FILE] [--rib-svg FILE]\n"
    "                                 [--build-sheet-pdf FILE]\n");

QString helpText()
{
    return kUsage +
           QStringLiteral("\n"
                          "Designs parabolic troughs bent from a flat reflector sheet. Without a "
                          "command the\n"
                          "window opens, with DESIGN.ini opened and calculated when it is given.\n"
                          "\n"
                          "Commands:\n"
                          "  report        print the results of the design: aperture, beam "
                          "spacing as used,\n"
                          "                beam positions, chunk count\n"
                          "  export        write the window's exports of the calculated design\n"
                          "\n"
                          "Options:\n"
                          "  -h, --help    show this help and exit\n"
                          "  -v, --version show the version and exit\n"
                          "\n"
                          "report:\n"
                          "  --json        print the results as JSON, lengths in the design's "
                          "unit and in metres\n"
                          "\n"
                          "export (at least one file; an existing file is replaced):\n"
                          "  --beams-csv FILE   the supporting beam table as CSV\n"
                          "  --curve-csv FILE   the curve table as CSV\n"
                          "  --plot-jpeg FILE   the plot as a JPEG picture\n"
                          "  --rib-dxf FILE     the rib's cutting line as DXF, in millimetres\n"
                          "  --rib-svg FILE     the rib's cutting line as SVG, in millimetres\n"
                          "  --build-sheet-pdf FILE  the build sheet as PDF\n"
                          "  --plot-size WxH    the picture's size in pixels (default %1x%2)\n"
                          "  --template-pdf FILE  the full-scale template as a PDF: an overview, "
                          "then every\n"
                          "                     sheet that holds some of the curve\n"
                          "  --paper NAME       A4 (default), A3, A2, Letter, Legal or Tabloid\n"
                          "  --landscape        turn the paper a quarter\n"
                          "  --margin MM        the unprinted edge of each sheet (default 10)\n"
                          "  --overlap MM       how far neighbouring sheets overlap (default 5; "
                          "0 to butt)\n"
                          "                     (both from 0 to 50 mm, with a decimal comma or "
                          "point)\n"
                          "  --one-piece        one page sized to the curve instead of sheets\n"
                          "  --scale-x PERCENT  draw the template this much larger across the "
                          "paper (negative:\n"
                          "                     smaller) to undo a printer's stretch (-5 to 5, "
                          "default 0)\n"
                          "  --scale-y PERCENT  the same down the paper; File > Printer "
                          "Calibration... in\n"
                          "                     the window measures both\n"
                          "\n"
                          "Exit status: 0 done, 1 the design could not be read or calculated, a "
                          "file not\n"
                          "written or the template refused (too many sheets), 2 wrong usage.\n")
               .arg(kDefaultPlotSize.width())
               .arg(kDefaultPlotSize.height());
}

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
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    err << "vardelo: " << EscapeControls(line) << '\n';
    err.flush();
    return kFailed;
}

// Flushes what a command printed. Output that did not arrive (a full disk, a
// closed pipe) is a failure, not a success.
int finishOutput(QTextStream& out, QTextStream& err)
{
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
    err << "vardelo: "
        << EscapeControls(QString(message).replace(QLatin1Char('\n'), QLatin1Char(' '))) << '\n';
    err.flush();
    return kFailed;
}

const QCommandLineOption kHelpOption({QStringLiteral("h"), QStringLiteral("help")},
                                     QStringLiteral("Show this help."));

// The options of one command; each parser also knows -h/--help.
struct CommandOptions {
    QCommandLineOption json{QStringLiteral("json")};
    QCommandLineOption beamsCsv{QStringLiteral("beams-csv"), QString(), QStringLiteral("FILE")};
    QCommandLineOption curveCsv{QStringLiteral("curve-csv"), QString(), QStringLiteral("FILE")};
    QCommandLineOption plotJpeg{QStringLiteral("plot-jpeg"), QString(), QStringLiteral("FILE")};
    QCommandLineOption plotSize{QStringLiteral("plot-size"), QString(), QStringLiteral("WxH")};
    QCommandLineOption ribDxf{QStringLiteral("rib-dxf"), QString(), QStringLiteral("FILE")};
    QCommandLineOption ribSvg{QStringLiteral("rib-svg"), QString(), QStringLiteral("FILE")};
    QCommandLineOption buildSheetPdf{QStringLiteral("build-sheet-pdf"), QString(),
                                     QStringLiteral("FILE")};
    QCommandLineOption templatePdf{QStringLiteral("template-pdf"), QString(),
                                   QStringLiteral("FILE")};
    QCommandLineOption paper{QStringLiteral("paper"), QString(), QStringLiteral("NAME")};
    QCommandLineOption landscape{QStringLiteral("landscape")};
    QCommandLineOption margin{QStringLiteral("margin"), QString(), QStringLiteral("MM")};
    QCommandLineOption overlap{QStringLiteral("overlap"), QString(), QStringLiteral("MM")};
    QCommandLineOption onePiece{QStringLiteral("one-piece")};
    QCommandLineOption scaleX{QStringLiteral("scale-x"), QString(), QStringLiteral("PERCENT")};
    QCommandLineOption scaleY{QStringLiteral("scale-y"), QString(), QStringLiteral("PERCENT")};
};

// Parses the arguments after the command (args: command first). Returns
// false, with the reason in *error, for an unknown option or a missing value.
bool parseCommand(const QString& command, const QStringList& args, const CommandOptions& options,
                  QCommandLineParser& parser, QString* error)
{
    parser.addOption(kHelpOption);
    if (command == kReport)
        parser.addOption(options.json);
    else
        parser.addOptions({options.beamsCsv, options.curveCsv, options.plotJpeg, options.plotSize,
                           options.templatePdf, options.paper, options.landscape, options.margin,
                           options.overlap, options.onePiece, options.scaleX, options.scaleY,
                           options.ribDxf, options.ribSvg, options.buildSheetPdf});
    if (!parser.parse(QStringList{QStringLiteral("vardelo ") + command} + args)) {
        *error = parser.errorText();
        return false;
    }
    return true;
}

std::optional<QSize> parsePlotSize(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,9})x(\\d{1,9})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int width = match.captured(1).toInt();
    const int height = match.captured(2).toInt();
    if (width < 1 || height < 1 || width > kMaxPlotSide || height > kMaxPlotSide)
        return std::nullopt;
    return QSize(width, height);
}

// A template length in millimetres from 0 to max, with a decimal comma or point.
std::optional<double> parseTemplateMm(const QString& text, double max)
{
    QString comma = text;
    comma.replace(QLatin1Char('.'), QLatin1Char(','));
    const std::optional<double> mm = ParseNumber(comma);
    if (!mm || !(*mm >= 0 && *mm <= max))
        return std::nullopt;
    return mm;
}

// A printer correction in percent, with a decimal comma or point, within
// +-kMaxPrinterCorrectionPercent.
std::optional<double> parseCorrectionPercent(const QString& text)
{
    QString comma = text;
    comma.replace(QLatin1Char('.'), QLatin1Char(','));
    const std::optional<double> percent = ParseNumber(comma);
    if (!percent || !IsPlausibleCorrectionPercent(*percent))
        return std::nullopt;
    return percent;
}

// A design file read and calculated.
struct Calculated {
    DesignFileRead read;
    DesignResult result;
    // The build numbers with the design file's workshop inputs, or why not.
    std::optional<WorkshopData> workshop;
    std::optional<RibOutline> rib;
    QString workshopRefusal;
};

void computeWorkshop(Calculated& design)
{
    const int unit = design.read.data.unitIndex;
    const WorkshopInput input = WorkshopInputOf(
        design.result, static_cast<double>(ToMetres(design.read.sheetThickness, unit)),
        static_cast<double>(ToMetres(design.read.ribDepth, unit)), design.read.opticalErrorMrad);
    WorkshopData data;
    RibOutline rib;
    if (ComputeWorkshopData(input, &data, &design.workshopRefusal) &&
        MakeRibOutline(input, &rib, &design.workshopRefusal)) {
        design.workshop = std::move(data);
        design.rib = std::move(rib);
    }
}

// Nothing, with the failure reported on err, when the design cannot be
// read or calculated.
std::optional<Calculated> readAndCalculate(const QString& path, QTextStream& err)
{
    Calculated design;
    design.read = ReadDesignFile(path);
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
    try {
        design.result = CalculateDesign(DesignInputOf(design.read));
    } catch (const std::bad_alloc&) {
        failure(err, path, QStringLiteral("out of memory"));
        return std::nullopt;
    }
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

int runReport(const QString& path, bool json, QTextStream& out, QTextStream& err)
{
    const std::optional<Calculated> design = readAndCalculate(path, err);
    if (!design)
        return kFailed;
    Calculated calculated = *design;
    computeWorkshop(calculated);
    DesignReportInput report;
    report.path = path;
    report.read = &calculated.read;
    report.result = &calculated.result;
    report.workshop = calculated.workshop ? &*calculated.workshop : nullptr;
    report.workshopRefusal = calculated.workshopRefusal;
    if (json)
        out << QString::fromUtf8(DesignReportJson(report));
    else
        out << DesignReportText(report);
    return finishOutput(out, err);
}

struct ExportTargets {
    QString beamsCsv;
    QString curveCsv;
    QString plotJpeg;
    QString ribDxf;
    QString ribSvg;
    QString buildSheetPdf;
    QSize plotSize = kDefaultPlotSize;
    QString templatePdf;
    TemplateRequest templateOptions; // paper and options; the curve comes from the design
};

// A file not written, for the writers that give the reason alone.
int writeFailure(QTextStream& err, const QString& path, const QString& reason)
{
    return notWritten(err, CannotWriteText(path, reason));
}

// The rib files and the build sheet of a design whose build numbers exist.
int exportWorkshop(const QString& path, Calculated design, const ExportTargets& targets,
                   QTextStream& err)
{
    computeWorkshop(design);
    if (!design.workshop || !design.rib)
        return failure(err, path, design.workshopRefusal);
    int status = kDone;
    QString reason;
    if (!targets.ribDxf.isEmpty() && !WriteRibDxf(*design.rib, targets.ribDxf, &reason))
        status = notWritten(err, reason);
    if (!targets.ribSvg.isEmpty() && !WriteRibSvg(*design.rib, targets.ribSvg, &reason))
        status = notWritten(err, reason);
    if (!targets.buildSheetPdf.isEmpty()) {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return failure(err, targets.buildSheetPdf,
                           QStringLiteral("writing a PDF needs a GUI application"));
        BuildSheetContent content;
        content.data = *design.workshop;
        content.rib = *design.rib;
        content.beamSpacing = design.result.beamSpacing;
        content.unitIndex = design.read.data.unitIndex;
        content.date = QDate::currentDate();
        content.title = QFileInfo(path).completeBaseName();
        if (!WriteBuildSheetPdf(content, targets.buildSheetPdf, &reason))
            status = notWritten(err, reason);
    }
    return status;
}

int runExport(const QString& path, const ExportTargets& targets, QTextStream& err)
{
    const std::optional<Calculated> design = readAndCalculate(path, err);
    if (!design)
        return kFailed;
    const DesignResult& result = design->result;
    const int unitIndex = design->read.data.unitIndex;

    // Each file is written whole or not at all; a failed one does not keep
    // the others from being written.
    int status = kDone;
    QString reason;
    if (!targets.beamsCsv.isEmpty()) {
        // Without beams the window's beam table stays empty after opening.
        static const std::vector<TableRow> kNoRows;
        if (!WriteTableCsv(targets.beamsCsv, result.hasBeams ? result.beamRows : kNoRows, unitIndex,
                           &reason))
            status = writeFailure(err, targets.beamsCsv, reason);
    }
    if (!targets.curveCsv.isEmpty()) {
        if (!WriteTableCsv(targets.curveCsv, result.curveRows, unitIndex, &reason))
            status = writeFailure(err, targets.curveCsv, reason);
    }
    if (!targets.plotJpeg.isEmpty()) {
        // Text on the plot needs the fonts of a GUI application.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return failure(err, targets.plotJpeg,
                           QStringLiteral("drawing the plot needs a GUI application"));
        PlotImage image(targets.plotSize);
        CDraw plot(&image);
        DrawDesignPlot(plot, result);
        if (!WriteJpeg(image.raster(), targets.plotJpeg, &reason))
            status = writeFailure(err, targets.plotJpeg, reason);
    }
    if (!targets.templatePdf.isEmpty()) {
        // Its texts need the fonts of a GUI application.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return failure(err, targets.templatePdf,
                           QStringLiteral("drawing the template needs a GUI application"));
        TemplateRequest request = TemplateRequestOf(result, unitIndex);
        const TemplateRequest& options = targets.templateOptions;
        request.paper = options.paper;
        request.landscape = options.landscape;
        request.marginMm = options.marginMm;
        request.overlapMm = options.overlapMm;
        request.onePiece = options.onePiece;
        request.correction = options.correction;
        if (!WriteTemplatePdf(request, targets.templatePdf, &reason))
            status = notWritten(err, reason);
    }
    if (!targets.ribDxf.isEmpty() || !targets.ribSvg.isEmpty() || !targets.buildSheetPdf.isEmpty())
        status = std::max(status, exportWorkshop(path, *design, targets, err));
    return status;
}

// Each reads a part of the export's options into targets, or says what is
// wrong with them (a usage error).
using ExportOptionsReader = std::optional<QString> (*)(const QCommandLineParser&,
                                                       const CommandOptions&, ExportTargets&);

std::optional<QString> readFileTargets(const QCommandLineParser& parser,
                                       const CommandOptions& options, ExportTargets& targets)
{
    targets.beamsCsv = parser.value(options.beamsCsv);
    targets.curveCsv = parser.value(options.curveCsv);
    targets.plotJpeg = parser.value(options.plotJpeg);
    targets.templatePdf = parser.value(options.templatePdf);
    targets.ribDxf = parser.value(options.ribDxf);
    targets.ribSvg = parser.value(options.ribSvg);
    targets.buildSheetPdf = parser.value(options.buildSheetPdf);
    for (const QCommandLineOption* file :
         {&options.beamsCsv, &options.curveCsv, &options.plotJpeg, &options.templatePdf,
          &options.ribDxf, &options.ribSvg, &options.buildSheetPdf})
        if (parser.values(*file).size() > 1)
            return QStringLiteral("export: --%1 is given more than once")
                .arg(file->names().front());
    for (const QCommandLineOption* file :
         {&options.beamsCsv, &options.curveCsv, &options.plotJpeg, &options.templatePdf,
          &options.ribDxf, &options.ribSvg, &options.buildSheetPdf})
        if (parser.isSet(*file) && parser.value(*file).isEmpty())
            return QStringLiteral("export: --%1 needs a file name").arg(file->names().front());
    if (targets.beamsCsv.isEmpty() && targets.curveCsv.isEmpty() && targets.plotJpeg.isEmpty() &&
        targets.templatePdf.isEmpty() && targets.ribDxf.isEmpty() && targets.ribSvg.isEmpty() &&
        targets.buildSheetPdf.isEmpty())
        return QStringLiteral("export: give at least one of --beams-csv, --curve-csv, "
                              "--plot-jpeg, --template-pdf, --rib-dxf, --rib-svg, "
                              "--build-sheet-pdf");
    for (const QCommandLineOption* option :
         {&options.paper, &options.landscape, &options.margin, &options.overlap, &options.onePiece,
          &options.scaleX, &options.scaleY})
        if (parser.isSet(*option) && targets.templatePdf.isEmpty())
            return QStringLiteral("export: --%1 needs --template-pdf").arg(option->names().front());
    return std::nullopt;
}

std::optional<QString> readTemplateOptions(const QCommandLineParser& parser,
                                           const CommandOptions& options, ExportTargets& targets)
{
    TemplateRequest& templateOptions = targets.templateOptions;
    if (parser.isSet(options.paper)) {
        const std::optional<PaperKind> paper = PaperKindNamed(parser.value(options.paper));
        if (!paper)
            return QStringLiteral("export: --paper %1 is not one of A4, A3, "
                                  "A2, Letter, Legal, Tabloid")
                .arg(ShortenedText(parser.value(options.paper)));
        templateOptions.paper = *paper;
    }
    templateOptions.landscape = parser.isSet(options.landscape);
    templateOptions.onePiece = parser.isSet(options.onePiece);
    const struct {
        const QCommandLineOption* option;
        double max;
        double* value;
    } lengths[] = {{&options.margin, kMaxTemplateMarginMm, &templateOptions.marginMm},
                   {&options.overlap, kMaxTemplateOverlapMm, &templateOptions.overlapMm}};
    for (const auto& length : lengths) {
        if (!parser.isSet(*length.option))
            continue;
        const std::optional<double> mm = parseTemplateMm(parser.value(*length.option), length.max);
        if (!mm)
            return QStringLiteral("export: --%1 %2 is not a length from 0 to "
                                  "%3 mm")
                .arg(length.option->names().front(), ShortenedText(parser.value(*length.option)))
                .arg(length.max);
        *length.value = *mm;
    }
    const struct {
        const QCommandLineOption* option;
        double* value;
    } percents[] = {{&options.scaleX, &templateOptions.correction.xPercent},
                    {&options.scaleY, &templateOptions.correction.yPercent}};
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

std::optional<QString> readPlotSize(const QCommandLineParser& parser, const CommandOptions& options,
                                    ExportTargets& targets)
{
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
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        return QStringLiteral("file %1:%2").arg(st.st_dev).arg(st.st_ino);
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return QStringLiteral("path ") + (folder.isEmpty()
                                          ? QDir::cleanPath(info.absoluteFilePath())
                                          : folder + QLatin1Char('/') + info.fileName());
}

// An output that would replace the design it is made from, or another
// output of the same command, is refused before anything is written.
std::optional<QString> overlappingOutputs(const QString& design, const CommandOptions& options,
                                          const QCommandLineParser& parser)
{
    const QString designIdentity = fileIdentity(design);
    QStringList seen;   // identities of the outputs so far
    QStringList seenBy; // their options
    for (const QCommandLineOption* file :
         {&options.beamsCsv, &options.curveCsv, &options.plotJpeg, &options.templatePdf,
          &options.ribDxf, &options.ribSvg, &options.buildSheetPdf}) {
        if (!parser.isSet(*file))
            continue;
        const QString name = file->names().front();
        const QString identity = fileIdentity(parser.value(*file));
        if (identity == designIdentity)
            return QStringLiteral("export: --%1 %2 would replace the design file")
                .arg(name, parser.value(*file));
        if (const qsizetype other = seen.indexOf(identity); other >= 0)
            return QStringLiteral("export: --%1 and --%2 name the same file %3")
                .arg(seenBy.at(other), name, parser.value(*file));
        seen << identity;
        seenBy << name;
    }
    return std::nullopt;
}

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
    if (positional.isEmpty() || positional.front().isEmpty())
        return usageError(err, QStringLiteral("%1: missing the design file").arg(command));
    if (positional.size() > 1)
        return usageError(err, QStringLiteral("%1: one design file only, not also '%2'")
                                   .arg(command, positional.at(1)));
    const QString& design = positional.front();

    if (command == kReport)
        return runReport(design, parser.isSet(options.json), out, err);

    ExportTargets targets;
    for (ExportOptionsReader read : {readFileTargets, readTemplateOptions, readPlotSize})
        if (const std::optional<QString> problem = read(parser, options, targets))
            return usageError(err, *problem);
    if (const std::optional<QString> problem = overlappingOutputs(design, options, parser))
        return usageError(err, *problem);
    return runExport(design, targets, err);
}

// Qt's own options (vardelo -platform offscreen): the command line takes none
// of them, so it names the variable that does the same instead of reading
// "-platform" as the single-letter options p, l, a, t ...
std::optional<QString> qtOptionHint(const QStringList& args)
{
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
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (!arg.startsWith(QLatin1Char('-')) || arg.startsWith(QLatin1String("--")))
            continue;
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

LaunchKind LaunchKindOf(const QStringList& args)
{
    if (args.size() <= 1)
        return LaunchKind::Window;
    const QString& first = args.at(1);
    const bool command = first == kReport || first == kExport;
    if (args.size() == 2 && !command && !first.startsWith(QLatin1Char('-')))
        return LaunchKind::Window;
    if (first != kExport)
        return LaunchKind::CommandLine;
    // Parsed as the run will parse them, so that a drawing application is
    // made exactly when the plot picture will be drawn.
    CommandOptions options;
    QCommandLineParser parser;
    QString error;
    if (parseCommand(first, args.mid(2), options, parser, &error) && !parser.isSet(kHelpOption) &&
        (!parser.value(options.plotJpeg).isEmpty() ||
         !parser.value(options.templatePdf).isEmpty() ||
         !parser.value(options.buildSheetPdf).isEmpty()))
        return LaunchKind::CommandLineDrawing;
    return LaunchKind::CommandLine;
}

int RunCommandLine(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (args.size() <= 1)
        return usageError(err, QStringLiteral("missing command"));
    if (const std::optional<QString> hint = qtOptionHint(args)) {
        err << "vardelo: " << *hint << '\n';
        err.flush();
        return kWrongUsage;
    }
    const QString& first = args.at(1);
    if (first == kReport || first == kExport)
        return runCommand(first, args.mid(2), out, err);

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
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return usageError(err, QStringLiteral("missing command"));
    return usageError(err, QStringLiteral("unknown command '%1'").arg(positional.front()));
}
