/*
 * Writes a design's report either as aligned plain text or as indented JSON, handing it to a
 * QTextStream in pieces of about 32 KiB of UTF-8 so that tables with very many rows are never held
 * whole. The text path lists the summary lines, then the beam table, the workshop block and the
 * bent-sheet and optics rows. The JSON path collects JsonMember entries whose values write
 * themselves when their turn comes. writeObject sorts them by key as QJsonObject does,
 * writeNumberObjects streams the large number tables, and small objects are built as QJsonObject
 * and re-indented. Lengths move between metres and the design's unit by shifting the decimal point
 * in their shortest text. The sheet and optics analyses may be waited for through callbacks when
 * the writer reaches them.
 */
#include "DesignReport.h"

#include "DesignValues.h"
#include "JsonText.h"
#include "NumText.h"

#include <QFileDevice>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringConverter>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The shortest decimal text of value, its point moved by places, read back as
// a double. Moving the point in the text rather than multiplying keeps
// 0.0918 * 1000 at 91.8 exactly.
template <typename Number> double shiftedDecimal(Number value, int places)
{
    // In a buffer: a million rows make no million strings.
    char text[64];
    // Only 48 of the 64 chars are used here, so the exponent rewritten below always has room after
    // the old one. Example: 0.0918 gives "9.18e-02".
    const auto [end, ec] = std::to_chars(text, text + 48, value, std::chars_format::scientific);
    if (ec != std::errc())
        return double(value);
    char* e = std::find(text, end, 'e');
    int exponent = 0;
    // from_chars takes a leading '-' but not a '+', so a '+' sign is stepped over. In the example
    // the exponent read is -2.
    std::from_chars(e + 1 + (e[1] == '+'), end, exponent);
    // The new exponent overwrites the old one from just after the 'e'. Example: -2 + 3 places
    // gives "9.18e1". Any old digits past the new end are cut off by ending the parse at last.
    const char* last = std::to_chars(e + 1, text + sizeof text, exponent + places).ptr;
    double shifted = 0;
    // Reads the shifted text back; "9.18e1" gives exactly 91.8, not the product 0.0918 * 1000.
    std::from_chars(text, last, shifted);
    return shifted;
}

// A length held in metres as a float, in the design's unit and in metres.
double inUnit(float metres, Unit unit)
{
    // A float's shortest text is used, so 0.0918f yields 91.8 in millimetres rather than the
    // widened float's binary tail.
    return shiftedDecimal(metres, DecimalShiftFromMetres(unit));
}
double inMetres(float metres)
{
    // No shift: only the float's shortest text read as a double, e.g. 0.1f gives 0.1 instead of
    // 0.100000001490116.
    return shiftedDecimal(metres, 0);
}

// A length held in the design's unit as a double, in metres.
double unitToMetres(double value, Unit unit)
{
    // The opposite shift, from the unit back to metres.
    return shiftedDecimal(value, -DecimalShiftFromMetres(unit));
}

// A negative curveRowCount means no count was given, so the result's own curve rows are counted.
qsizetype curveRowCount(const DesignReportInput& report)
{
    return report.curveRowCount >= 0 ? report.curveRowCount
                                     : qsizetype(report.result->curveRows.size());
}

// A static empty vector keeps the returned reference valid when the result has no beams.
const std::vector<TableRow>& beamRows(const DesignResult& result)
{
    static const std::vector<TableRow> none;
    return result.hasBeams ? result.beamRows : none;
}

// What the report hands to its stream at a time.
constexpr size_t kPieceBytes = 1 << 15;

// Hands UTF-8 bytes to out: straight to its device where it writes UTF-8
// there (the standard output), which spares the report's hundreds of
// megabytes the way through UTF-16 and back; else as text.
void passUtf8(QTextStream& out, const std::string& bytes)
{
    QIODevice* device = out.device();
    // Direct writing is taken only when the stream would encode as UTF-8 and adds no byte order
    // mark, which writing past the stream would otherwise leave out.
    if (device && out.encoding() == QStringConverter::Utf8 && !out.generateByteOrderMark()) {
        // Text still queued in the stream must reach the device before these bytes, or the
        // report's order would be broken.
        out.flush();
        // A stream that has already failed gets nothing more.
        if (out.status() != QTextStream::Ok)
            return;
        // As the stream writes: a file's buffer is flushed at once, so that
        // a full disk is found out here.
        const qint64 size = qint64(bytes.size());
        auto* file = qobject_cast<QFileDevice*>(device);
        // A short write or a failed file flush marks the stream WriteFailed, so the caller finds
        // the failure through out.status() as with ordinary writes.
        if (device->write(bytes.data(), size) != size || (file && !file->flush()))
            out.setStatus(QTextStream::WriteFailed);
        return;
    }
    // Without a device, as with a stream on a QString, or with another encoding, the bytes go back
    // through UTF-16 and the stream's own encoding.
    out << QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

// Text made in pieces of UTF-8 and handed to the stream whenever a piece is full.
class TextPieces {
public:
    // The slack past kPieceBytes holds the line that takes a piece over its size before lineDone
    // passes it on.
    explicit TextPieces(QTextStream& out) : out_(out) { bytes_.reserve(kPieceBytes + 512); }
    // Passes whatever is left when the writer goes out of scope, so the last partial piece is not
    // lost.
    ~TextPieces() { pass(); }

    // toStdString gives UTF-8, matching the bytes passUtf8 expects.
    void add(const QString& text) { bytes_ += text.toStdString(); }
    std::string& bytes() { return bytes_; } // for ASCII
    void lineDone()
    {
        // Checked only at line ends, so a line is never split between two passes and a piece may
        // exceed kPieceBytes by one line.
        if (bytes_.size() >= kPieceBytes)
            pass();
    }
    void pass()
    {
        passUtf8(out_, bytes_);
        bytes_.clear();
    }

private:
    QTextStream& out_;
    std::string bytes_;
};

// FormatFixed's text (the same conversion), written into a buffer: a
// million rows make no million strings.
char* appendFixed(char* p, char* last, long double value, int decimals)
{
    // The same value as a double prints the same digits, without the C
    // library's slow path for long doubles: most cells are floats or doubles.
    const double narrow = static_cast<double>(value);
    // When the long double is exactly a double, as for every float or double cell, the double
    // conversion prints the same digits.
    const auto [end, ec] = static_cast<long double>(narrow) == value
                               ? std::to_chars(p, last, narrow, std::chars_format::fixed, decimals)
                               : std::to_chars(p, last, value, std::chars_format::fixed, decimals);
    // If the buffer is too small nothing is kept and the cell is empty.
    if (ec != std::errc())
        return p;
    // The decimal comma of the shown texts replaces the point.
    for (char* c = p; c < end; ++c)
        if (*c == '.')
            *c = ',';
    return end;
}

// The cell right-aligned in width characters, as QString::arg(cell, width) pads it.
void appendPadded(std::string& text, std::string_view cell, int width)
{
    // A cell already as wide as or wider than width is appended as it is, never cut.
    if (int(cell.size()) < width)
        text.append(size_t(width) - cell.size(), ' ');
    text += cell;
}

// TableLengthText and AngleText in a buffer.
std::string_view tableLength(char* buffer, float metres, Unit unit)
{
    // Three decimals in metres, one in any other unit.
    char* end =
        appendFixed(buffer, buffer + 64, FromMetres(metres, unit), unit == Unit::Metres ? 3 : 1);
    return std::string_view(buffer, size_t(end - buffer));
}

std::string_view angle(char* buffer, float degrees)
{
    return std::string_view(buffer, size_t(appendFixed(buffer, buffer + 64, degrees, 1) - buffer));
}

void writeBeamTable(TextPieces& text, const std::vector<TableRow>& beams, Unit unit)
{
    const QString unitText = UnitName(unit);
    const QString xHeader = QStringLiteral("X (%1)").arg(unitText);
    const QString yHeader = QStringLiteral("Y (%1)").arg(unitText);
    text.add(QStringLiteral("\n"));
    text.add(QStringLiteral("%1 %2 %3 %4\n")
                 .arg(QStringLiteral("Beam"), 5)
                 .arg(xHeader, 12)
                 .arg(yHeader, 12)
                 .arg(QStringLiteral("Angle (deg)"), 12));
    // A 16-char buffer holds any row count; the 64-char buffers match the bound tableLength passes
    // to appendFixed.
    char number[16], x[64], y[64], a[64];
    int count = 0;
    // Beams are numbered from 1, the counter being raised before it is printed.
    for (const TableRow& row : beams) {
        std::string& line = text.bytes();
        appendPadded(line,
                     std::string_view(
                         number, size_t(std::to_chars(number, number + 16, ++count).ptr - number)),
                     5);
        line += ' ';
        appendPadded(line, tableLength(x, row.x, unit), 12);
        line += ' ';
        appendPadded(line, tableLength(y, row.y, unit), 12);
        line += ' ';
        appendPadded(line, angle(a, row.angle), 12);
        line += '\n';
        text.lineDone();
    }
}

// WorkshopLengthText in a buffer.
// As WorkshopLengthText: never "-0,00".
std::string_view workshopLength(char* buffer, long double metres, Unit unit)
{
    char* end = appendFixed(buffer, buffer + 64, FromMetres(metres, unit), LengthDecimals(unit));
    std::string_view text(buffer, size_t(end - buffer));
    // Example: "-0,00" holds only zeros and commas after the sign, so the sign is dropped; "-0,01"
    // keeps it.
    if (text.starts_with('-') && text.find_first_not_of("0,", 1) == std::string_view::npos)
        text.remove_prefix(1);
    return text;
}

void writeWorkshopText(TextPieces& text, const DesignReportInput& report, Unit unit)
{
    text.add(QStringLiteral("\nBuild\n"));
    // Without workshop data the refusal text stands in the Build section instead.
    if (!report.workshop) {
        text.add(report.workshopRefusal + QLatin1Char('\n'));
        return;
    }
    // Each label with its colon is left-aligned in 33 chars; value and unit are trimmed together
    // so an empty unit leaves no trailing space.
    for (const WorkshopTextRow& row : WorkshopNumberTexts(*report.workshop, unit))
        text.add(QStringLiteral("%1 %2\n")
                     .arg(row.label + QLatin1Char(':'), -33)
                     .arg((row.value + QLatin1Char(' ') + row.unit).trimmed()));
    text.add(WorkshopEdgeText(*report.workshop, unit) + QLatin1Char('\n'));
    text.add(QStringLiteral("\n"));
    // Right-aligned over their columns, with at least a space between two
    // ("Rib height at tick [mm]" is wider than its column).
    for (const QString& header : WorkshopBeamHeaders(unit))
        text.add(QStringLiteral("%1").arg(header, std::max(22, int(header.size()) + 1)));
    text.add(QStringLiteral("\n"));
    // The rows of WorkshopBeamTexts, made one at a time.
    char cell[64];
    const WorkshopData& d = *report.workshop;
    // Rows are fetched by index one at a time, so no table of texts is built first.
    for (size_t i = 0, count = WorkshopBeamCount(d); i < count; ++i) {
        const WorkshopBeam b = WorkshopBeamAt(d, i);
        std::string& line = text.bytes();
        appendPadded(
            line, std::string_view(cell, size_t(std::to_chars(cell, cell + 16, i + 1).ptr - cell)),
            22);
        // The columns of WorkshopBeamRowTexts.
        for (double value :
             {b.x, b.y, b.markFromCentre, b.markFromEdge, b.ribHeight, b.tickX, b.tickHeight})
            appendPadded(line, workshopLength(cell, value, unit), 22);
        line += '\n';
        text.lineDone();
    }
}

// JSON made in pieces, laid out as QJsonDocument::toJson(Indented) lays it out.
class JsonPieces {
public:
    // Same piece handling as TextPieces, for the JSON output.
    explicit JsonPieces(QTextStream& out) : out_(out) { bytes_.reserve(kPieceBytes + 512); }
    ~JsonPieces() { pass(); }

    void raw(std::string_view text) { bytes_ += text; }
    void indent(int level) { bytes_.append(size_t(4 * level), ' '); }
    void number(double value)
    {
        char text[kJsonNumberChars];
        // WriteJsonNumber fills the buffer and returns how many chars it wrote.
        bytes_.append(text, WriteJsonNumber(text, value));
    }
    void string(QStringView text) { AppendJsonString(bytes_, text); }
    void elementDone()
    {
        if (bytes_.size() >= kPieceBytes)
            pass();
    }
    void pass()
    {
        passUtf8(out_, bytes_);
        bytes_.clear();
    }

private:
    QTextStream& out_;
    std::string bytes_;
};

// One member of an object: its key, and its value written at the object's level.
struct JsonMember {
    QString key;
    // The value is written at the level passed in, so a nested object or array can indent its
    // inner lines to match.
    std::function<void(JsonPieces&, int level)> value;
};

JsonMember numberMember(const char* key, double value)
{
    return {QString::fromLatin1(key), [value](JsonPieces& json, int) { json.number(value); }};
}

JsonMember stringMember(const char* key, const QString& value)
{
    return {QString::fromLatin1(key), [value](JsonPieces& json, int) { json.string(value); }};
}

JsonMember boolMember(const char* key, bool value)
{
    return {QString::fromLatin1(key),
            [value](JsonPieces& json, int) { json.raw(value ? "true" : "false"); }};
}

// A small object made as a QJsonObject when its turn comes: QJsonDocument's
// own text, its lines indented to the level it stands at, as a whole
// document would indent them.
JsonMember objectMember(const char* key, std::function<QJsonObject()> object)
{
    return {QString::fromLatin1(key), [object](JsonPieces& json, int level) {
                // The object is built only here, when the writer reaches its member, so any
                // analysis it waits for is waited for just then.
                QByteArray text = QJsonDocument(object()).toJson(QJsonDocument::Indented);
                text.chop(1); // the document's closing newline
                // Each inner line gains 4 spaces per level. Example: at level 1 QJsonDocument's
                // members at 4 spaces move to 8 and the closing brace to 4, under its key.
                text.replace("\n", "\n" + QByteArray(4 * level, ' '));
                json.raw(std::string_view(text.constData(), size_t(text.size())));
            }};
}

// An object at level, its members in QJsonObject's order: sorted by key.
void writeObject(JsonPieces& json, std::vector<JsonMember> members, int level)
{
    // Sorted by key; being stable, members with the same key keep their given order.
    std::stable_sort(members.begin(), members.end(),
                     [](const JsonMember& a, const JsonMember& b) { return a.key < b.key; });
    json.raw("{\n");
    // Members are separated by commas, with none after the last.
    for (size_t i = 0; i < members.size(); ++i) {
        json.indent(level + 1);
        json.string(members[i].key);
        json.raw(": ");
        members[i].value(json, level + 1);
        json.raw(i + 1 < members.size() ? ",\n" : "\n");
    }
    json.indent(level);
    json.raw("}");
}

// An array at level of count objects made of numbers under the same keys;
// values(i, out) gives element i's numbers in the order of keys.
template <size_t N>
void writeNumberObjects(JsonPieces& json, const std::array<const char*, N>& keys, size_t count,
                        const std::function<void(size_t, std::array<double, N>&)>& values,
                        int level)
{
    // The values stay in the caller's key order; order maps each written position to the key
    // sorted into it.
    std::array<size_t, N> order;
    for (size_t k = 0; k < N; ++k)
        order[k] = k;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return QLatin1StringView(keys[a]) < QLatin1StringView(keys[b]);
    });
    // Each member's text up to its value, made once.
    std::array<std::string, N> lead;
    for (size_t k = 0; k < N; ++k)
        lead[k] = std::string(size_t(4 * (level + 2)), ' ') + '"' + keys[order[k]] + "\": ";
    const std::string open = std::string(size_t(4 * (level + 1)), ' ') + "{\n";
    const std::string close = std::string(size_t(4 * (level + 1)), ' ') + '}';

    json.raw("[\n");
    // The same array is reused for every element, so values must set all N numbers each time.
    std::array<double, N> element{};
    for (size_t i = 0; i < count; ++i) {
        values(i, element);
        json.raw(open);
        for (size_t k = 0; k < N; ++k) {
            json.raw(lead[k]);
            json.number(element[order[k]]);
            json.raw(k + 1 < N ? ",\n" : "\n");
        }
        json.raw(close);
        json.raw(i + 1 < count ? ",\n" : "\n");
        // Each element ends with a check, so a full piece is handed on between elements and never
        // inside one.
        json.elementDone();
    }
    json.indent(level);
    json.raw("]");
}

// The bent sheet and the light, waited for where they are still being worked out.
const SheetAnalysis* sheetOf(const DesignReportInput& report)
{
    // When a waiting callback is set, it is called and preferred over the stored pointer; it may
    // block until the work is done.
    return report.awaitSheet ? report.awaitSheet() : report.sheet;
}
const OpticsAnalysis* opticsOf(const DesignReportInput& report)
{
    return report.awaitOptics ? report.awaitOptics() : report.optics;
}
// These only test presence and never wait.
bool hasSheet(const DesignReportInput& report)
{
    return report.sheet || report.awaitSheet;
}
bool hasOptics(const DesignReportInput& report)
{
    return report.optics || report.awaitOptics;
}

} // namespace

static QString sheetAnalysisText(const DesignReportInput& report, Unit unit);

// report.read and report.result are dereferenced, so both must be set.
void WriteDesignReportText(const DesignReportInput& report, QTextStream& out)
{
    const DesignFileRead& read = *report.read;
    const DesignResult& result = *report.result;
    const Unit unit = read.data.unit;
    const QString unitText = UnitName(unit);
    const auto length = [&](const QString& text) { return text + QLatin1Char(' ') + unitText; };

    // An adjustment below the shown digits leaves the text as it was: saying
    // "0,100 m (adjusted from 0,100 m)" would only puzzle.
    const QString given = LengthText(read.beamSpacing, unit);
    // Example: given "0,100" and adjusted "0,100" count as not adjusted, so the plain spacing is
    // shown without the note.
    const bool adjustedText = result.spacingAdjusted && result.adjustedSpacingText != given;
    QString spacing = length(adjustedText ? result.adjustedSpacingText : given);
    if (adjustedText)
        spacing += QStringLiteral(" (adjusted from %1 for an odd beam count)").arg(length(given));

    const std::vector<TableRow>& beams = beamRows(result);
    // Each pair is a label and its value; the labels with colons are left-aligned in 19 chars
    // below.
    const QList<std::pair<QString, QString>> lines{
        {QStringLiteral("Design"), report.path},
        {QStringLiteral("Unit"), unitText},
        {QStringLiteral("Sheet width"), length(LengthText(read.sheetWidth, unit))},
        {QStringLiteral("Beam spacing"), spacing},
        {QStringLiteral("Focal point height"), length(LengthText(read.focalHeight, unit))},
        {QStringLiteral("Aperture"), length(result.apertureWidthText)},
        {QStringLiteral("Half width"), length(TableLengthText(result.halfWidth, unit))},
        {QStringLiteral("Chunks"), QString::number(result.chunkCount)},
        {QStringLiteral("Curve rows"), QString::number(curveRowCount(report))},
        {QStringLiteral("Beams"), QString::number(beams.size())},
    };
    // The pieces are passed on as lines end and the last part when text goes out of scope, after
    // the analysis text has been added.
    TextPieces text(out);
    for (const auto& [name, value] : lines)
        text.add(QStringLiteral("%1 %2\n").arg(name + QLatin1Char(':'), -19).arg(value));
    if (!beams.empty())
        writeBeamTable(text, beams, unit);
    writeWorkshopText(text, report, unit);
    // This may wait for the bent sheet and the optics to be worked out.
    text.add(sheetAnalysisText(report, unit));
}

// The same report gathered into a string; with no device the stream takes each piece through
// QString.
QString DesignReportText(const DesignReportInput& report)
{
    QString text;
    QTextStream out(&text);
    WriteDesignReportText(report, out);
    out.flush();
    return text;
}

// Each section appears only when its analysis is stored or awaited.
static QString sheetAnalysisText(const DesignReportInput& report, Unit unit)
{
    QString text;
    if (hasSheet(report))
        text += QStringLiteral("\nBent sheet\n") +
                ReportRowsText(BentSheetNumberTexts(*sheetOf(report), unit));
    if (hasOptics(report)) {
        const OpticsAnalysis& optics = *opticsOf(report);
        text += QStringLiteral("\nLight on the tube\n");
        // Anything but Done shows the analysis's own message instead of its numbers.
        if (optics.status == OpticsAnalysis::Status::Done)
            text += ReportRowsText(
                OpticsNumberTexts(optics, report.result ? report.result->beamSpacing : 0.0, unit));
        else
            text += optics.message + QLatin1Char('\n');
    }
    return text;
}

// The same layout as the workshop rows: label left-aligned in 33 chars, value and unit trimmed.
QString ReportRowsText(const std::vector<WorkshopTextRow>& rows)
{
    QString text;
    for (const WorkshopTextRow& row : rows)
        text += QStringLiteral("%1 %2\n")
                    .arg(row.label + QLatin1Char(':'), -33)
                    .arg((row.value + QLatin1Char(' ') + row.unit).trimmed());
    return text;
}

static void writeWorkshopJson(JsonPieces& json, const DesignReportInput& report, int level)
{
    if (!report.workshop) {
        // Without workshop data the build object holds only the refusal.
        writeObject(json, {stringMember("refusal", report.workshopRefusal)}, level);
        return;
    }
    const WorkshopData& d = *report.workshop;
    const auto beams = [&d](JsonPieces& json, int level) {
        // "ribXMetres", where the tick meets the cutting line, is kept for
        // readers of earlier reports; "tickXMetres" is its new name.
        writeNumberObjects<8>(
            json,
            {"xMetres", "yMetres", "markFromCentreMetres", "markFromEdgeMetres", "ribXMetres",
             "ribHeightMetres", "tickXMetres", "tickHeightMetres"},
            WorkshopBeamCount(d),
            [&d](size_t i, std::array<double, 8>& v) {
                const WorkshopBeam b = WorkshopBeamAt(d, i);
                // Filled in the order of the keys above; writeNumberObjects writes them sorted by
                // key.
                v = {b.x,     b.y,         b.markFromCentre, b.markFromEdge,
                     b.tickX, b.ribHeight, b.tickX,          b.tickHeight};
            },
            level);
    };
    // writeObject sorts these by key, so the order written here does not matter.
    writeObject(json,
                {
                    numberMember("sheetThicknessMetres", d.input.sheetThickness),
                    numberMember("ribDepthMetres", d.input.ribDepth),
                    numberMember("opticalErrorMrad", d.input.opticalErrorMrad),
                    numberMember("troughDepthMetres", d.troughDepth),
                    numberMember("focusAboveRimMetres", d.focusAboveRim),
                    numberMember("rimAngleDegrees", d.rimAngleDeg),
                    numberMember("rimDistanceMetres", d.rimDistance),
                    numberMember("arcLengthMetres", d.arcLength),
                    numberMember("sheetEdgeXMetres", d.sheetEdgeX),
                    numberMember("curvePastEdgeMetres", d.curvePastEdge),
                    numberMember("ribEndXMetres", d.ribEndX),
                    numberMember("ribPastEdgeMetres", d.ribPastEdge),
                    numberMember("acceptanceMrad", d.acceptanceMrad),
                    numberMember("receiverDiameterMetres", d.receiverDiameter),
                    numberMember("concentration", d.concentration),
                    {QStringLiteral("beams"), beams},
                },
                level);
}

void WriteDesignReportJson(const DesignReportInput& report, QTextStream& out)
{
    const DesignFileRead& read = *report.read;
    const DesignResult& result = *report.result;
    const Unit unit = read.data.unit;
    const std::vector<TableRow>& rows = beamRows(result);

    const auto beams = [&rows, unit](JsonPieces& json, int level) {
        // In metres a length's two members are the same number: made once.
        const bool metres = DecimalShiftFromMetres(unit) == 0;
        writeNumberObjects<5>(
            json, {"x", "y", "xMetres", "yMetres", "angle"}, rows.size(),
            [&rows, unit, metres](size_t i, std::array<double, 5>& v) {
                const TableRow& row = rows[i];
                const double x = inMetres(row.x), y = inMetres(row.y);
                // The angle goes through the same shortest-text conversion with no shift, so a
                // float angle keeps its shortest digits.
                v = {metres ? x : inUnit(row.x, unit), metres ? y : inUnit(row.y, unit), x, y,
                     shiftedDecimal(row.angle, 0)};
            },
            level);
    };
    // Spacing and aperture come from the floats the beams and the curve were
    // computed with; their double copies in the display unit carry the float's
    // binary error (917.9999876 for 918).
    const float aperture = 2.0f * result.halfWidth;
    JsonPieces json(out);
    // sheetWidth, spacingGiven and focalHeight are the file's numbers in its unit as read; their
    // metre members shift the decimal point back.
    std::vector<JsonMember> members{
        stringMember("design", report.path),
        stringMember("unit", UnitName(unit)),
        numberMember("sheetWidth", read.sheetWidth),
        numberMember("sheetWidthMetres", unitToMetres(read.sheetWidth, unit)),
        numberMember("spacing", inUnit(result.beamSpacing, unit)),
        numberMember("spacingMetres", inMetres(result.beamSpacing)),
        boolMember("spacingAdjusted", result.spacingAdjusted),
        numberMember("spacingGiven", read.beamSpacing),
        numberMember("focalHeight", read.focalHeight),
        numberMember("focalHeightMetres", unitToMetres(read.focalHeight, unit)),
        numberMember("aperture", inUnit(aperture, unit)),
        numberMember("apertureMetres", inMetres(aperture)),
        numberMember("halfWidth", inUnit(result.halfWidth, unit)),
        numberMember("halfWidthMetres", inMetres(result.halfWidth)),
        numberMember("chunkCount", result.chunkCount),
        numberMember("beamCount", double(rows.size())),
        {QStringLiteral("beams"), beams},
        numberMember("curveRowCount", double(curveRowCount(report))),
        {QStringLiteral("build"),
         [&report](JsonPieces& json, int level) { writeWorkshopJson(json, report, level); }},
    };
    // Members for the bent sheet and the optics are added only when their analysis is stored or
    // awaited; their objects are built, and waited for, only when written.
    if (hasSheet(report))
        members.push_back(objectMember("bentSheet", [&report, &result, unit] {
            return BentSheetJson(*sheetOf(report), result.focalHeight, unit, report.shape);
        }));
    if (hasOptics(report))
        members.push_back(objectMember("optics", [&report, &result, unit] {
            return OpticsJson(*opticsOf(report), result.beamSpacing, unit);
        }));
    // The top object is at level 0, followed by the closing newline that toJson also ends with.
    writeObject(json, std::move(members), 0);
    json.raw("\n");
}

// Built as a whole string and turned to UTF-8; the stream has no device, so each piece goes
// through QString.
QByteArray DesignReportJson(const DesignReportInput& report)
{
    QString text;
    QTextStream out(&text);
    WriteDesignReportJson(report, out);
    out.flush();
    return text.toUtf8();
}

namespace {

// A length in metres as a double, in the unit: the shortest decimal moved.
double doubleInUnit(double metres, Unit unit)
{
    // The double counterpart of inUnit: the shortest decimal text of metres with its point
    // shifted.
    return shiftedDecimal(metres, DecimalShiftFromMetres(unit));
}

// A diameter that may be infinite (no tube catches the share): null then.
QJsonValue finiteOrNull(double value)
{
    // An infinite diameter is written as JSON null instead of a number.
    return std::isfinite(value) ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

QString sheetStatusName(BentSheetResult::Status status)
{
    switch (status) {
    case BentSheetResult::Status::Solved:
        return QStringLiteral("solved");
    case BentSheetResult::Status::NoBeams:
        return QStringLiteral("noBeams");
    case BentSheetResult::Status::Refused:
        return QStringLiteral("refused");
    case BentSheetResult::Status::Cancelled:
        return QStringLiteral("cancelled");
    }
    // Reached only for a value outside the four listed, which gives an empty name.
    return QString();
}

// Ray counts go out as 64-bit integers; the curve's diameters are in metres and the 90, 95 and 99
// diameters appear both in metres and in the unit.
QJsonObject traceJson(const RayTraceResult& r, Unit unit)
{
    QJsonArray curve;
    for (const InterceptPoint& p : r.curve)
        curve.append(QJsonObject{{QStringLiteral("diameterMetres"), p.diameter},
                                 {QStringLiteral("intercept"), p.intercept}});
    return QJsonObject{
        {QStringLiteral("rays"), qint64(r.rays)},
        {QStringLiteral("shadedRays"), qint64(r.shadedRays)},
        {QStringLiteral("reflectedRays"), qint64(r.reflectedRays)},
        {QStringLiteral("caughtRays"), qint64(r.caughtRays)},
        {QStringLiteral("intercept"), r.intercept},
        {QStringLiteral("interceptHalfWidth"), r.interceptHalfWidth},
        {QStringLiteral("precisionReached"), r.precisionReached},
        {QStringLiteral("shadowShare"), r.shadowShare},
        {QStringLiteral("concentration"), r.concentration},
        {QStringLiteral("apertureMetres"), r.aperture},
        {QStringLiteral("diameter90Metres"), finiteOrNull(r.diameter90)},
        {QStringLiteral("diameter95Metres"), finiteOrNull(r.diameter95)},
        {QStringLiteral("diameter99Metres"), finiteOrNull(r.diameter99)},
        {QStringLiteral("diameter90"), std::isfinite(r.diameter90)
                                           ? QJsonValue(doubleInUnit(r.diameter90, unit))
                                           : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("diameter95"), std::isfinite(r.diameter95)
                                           ? QJsonValue(doubleInUnit(r.diameter95, unit))
                                           : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("diameter99"), std::isfinite(r.diameter99)
                                           ? QJsonValue(doubleInUnit(r.diameter99, unit))
                                           : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("curve"), curve},
    };
}

QString adviceStatusName(SpacingAdvice::Status status)
{
    switch (status) {
    case SpacingAdvice::Status::Found:
        return QStringLiteral("found");
    case SpacingAdvice::Status::NotFound:
        return QStringLiteral("notFound");
    case SpacingAdvice::Status::Refused:
        return QStringLiteral("refused");
    case SpacingAdvice::Status::Cancelled:
        return QStringLiteral("cancelled");
    }
    // As in sheetStatusName, an unlisted value gives an empty name.
    return QString();
}

} // namespace

QJsonObject BentSheetJson(const SheetAnalysis& sheet, double focalHeight, Unit unit, bool shape)
{
    const BentSheetResult& r = sheet.sheet;
    QJsonObject object{{QStringLiteral("status"), sheetStatusName(r.status)}};
    // An unsolved sheet gives only its status and message.
    if (!sheet.solved()) {
        object.insert(QStringLiteral("message"), r.message);
        return object;
    }
    object.insert(QStringLiteral("maxDeviation"), doubleInUnit(r.maxDeviation, unit));
    object.insert(QStringLiteral("maxDeviationMetres"), r.maxDeviation);
    object.insert(QStringLiteral("maxDeviationX"), doubleInUnit(r.maxDeviationX, unit));
    object.insert(QStringLiteral("maxDeviationXMetres"), r.maxDeviationX);
    object.insert(QStringLiteral("maxSlopeErrorMrad"), r.maxSlopeErrorMrad);
    object.insert(QStringLiteral("maxSlopeErrorX"), doubleInUnit(r.maxSlopeErrorX, unit));
    object.insert(QStringLiteral("maxSlopeErrorXMetres"), r.maxSlopeErrorX);
    object.insert(QStringLiteral("rmsSlopeErrorMrad"), r.rmsSlopeErrorMrad);
    object.insert(QStringLiteral("edgeXMetres"), static_cast<double>(r.edgeX));
    object.insert(QStringLiteral("pinCount"), int(r.pins.size()));
    object.insert(QStringLiteral("pointCount"), int(r.profile.half.size()));
    // The shape array is written only when asked for; pointCount is given either way.
    if (shape) {
        // The ideal parabola is y = x² / (4f), so each x² is multiplied by 0.25 / f in long
        // double. Example: f = 0.5, x = 0.2 gives 0.04 × 0.5 = 0.02.
        const long double quarterOverF = 0.25L / static_cast<long double>(focalHeight);
        QJsonArray points;
        for (size_t i = 0; i < r.profile.half.size(); ++i) {
            const ProfilePoint& p = r.profile.half[i];
            points.append(QJsonObject{
                {QStringLiteral("xMetres"), static_cast<double>(p.x)},
                {QStringLiteral("yMetres"), static_cast<double>(p.y)},
                {QStringLiteral("parabolaYMetres"), static_cast<double>(p.x * p.x * quarterOverF)},
                {QStringLiteral("deviationMetres"), r.deviation[i]},
                {QStringLiteral("slopeErrorMrad"), r.slopeError[i] * 1000.0},
            });
        }
        object.insert(QStringLiteral("shape"), points);
    }
    return object;
}

QJsonObject OpticsJson(const OpticsAnalysis& a, double designSpacing, Unit unit)
{
    // Any status other than Done or Refused is named cancelled; only the message is added.
    if (a.status != OpticsAnalysis::Status::Done)
        return QJsonObject{{QStringLiteral("status"), a.status == OpticsAnalysis::Status::Refused
                                                          ? QStringLiteral("refused")
                                                          : QStringLiteral("cancelled")},
                           {QStringLiteral("message"), a.message}};
    QJsonObject object{
        {QStringLiteral("status"), QStringLiteral("done")},
        {QStringLiteral("tubeDiameter"), doubleInUnit(a.tubeDiameter, unit)},
        {QStringLiteral("tubeDiameterMetres"), a.tubeDiameter},
        {QStringLiteral("tubeIsDefault"), a.tubeIsDefault},
        {QStringLiteral("smallestDiameterMetres"), a.smallestDiameter},
        {QStringLiteral("edgeXMetres"), a.edgeX},
        {QStringLiteral("sun"), SunShapeText(a.sun)},
        {QStringLiteral("opticalErrorMrad"), a.opticalErrorMrad},
        {QStringLiteral("target"), a.target},
    };
    // Each trace appears only when it was run.
    if (a.idealTraced)
        object.insert(QStringLiteral("ideal"), traceJson(a.ideal, unit));
    if (a.bentTraced)
        object.insert(QStringLiteral("bent"), traceJson(a.bent, unit));
    else if (!a.bentMessage.isEmpty())
        object.insert(QStringLiteral("bent"),
                      QJsonObject{{QStringLiteral("message"), a.bentMessage}});
    if (a.advised) {
        const SpacingAdvice& advice = a.advice;
        QJsonObject adviceObject{
            {QStringLiteral("status"), adviceStatusName(advice.status)},
        };
        // Only found advice carries numbers; any other status carries the advice's message.
        if (advice.status == SpacingAdvice::Status::Found) {
            adviceObject.insert(QStringLiteral("spacing"), doubleInUnit(advice.spacing, unit));
            adviceObject.insert(QStringLiteral("spacingMetres"), advice.spacing);
            adviceObject.insert(QStringLiteral("spacingUsedMetres"), advice.spacingUsed);
            adviceObject.insert(QStringLiteral("beamCount"), advice.beamCount);
            adviceObject.insert(QStringLiteral("intercept"), advice.trace.intercept);
            adviceObject.insert(QStringLiteral("interceptHalfWidth"),
                                advice.trace.interceptHalfWidth);
            const EdgeBeamAdvice& edge = advice.edgeBeam;
            // The edge beam is reported only when it helps.
            if (edge.helps)
                adviceObject.insert(
                    QStringLiteral("edgeBeam"),
                    QJsonObject{{QStringLiteral("spacingMetres"), edge.spacing},
                                {QStringLiteral("spacingUsedMetres"), edge.spacingUsed},
                                {QStringLiteral("beamXMetres"), edge.beamX},
                                {QStringLiteral("beamCount"), edge.beamCount},
                                {QStringLiteral("intercept"), edge.trace.intercept}});
        } else {
            adviceObject.insert(QStringLiteral("message"), advice.message);
        }
        object.insert(QStringLiteral("advice"), adviceObject);
    }
    // The advice line in words, added only when it is not empty.
    const QString line = SpacingAdviceText(a, designSpacing, unit);
    if (!line.isEmpty())
        object.insert(QStringLiteral("adviceText"), line);
    return object;
}
