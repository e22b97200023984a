#include "DesignReport.h"

#include "DesignValues.h"
#include "NumText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <charconv>
#include <cstdlib>
#include <string>

namespace {

QString unitName(int unitIndex)
{
    return unitIndex == 1 ? QStringLiteral("m") : QStringLiteral("mm");
}

// Decimal places from metres to the design's unit.
int metresToUnitPlaces(int unitIndex)
{
    return unitIndex == 1 ? 0 : 3;
}

// The shortest decimal text of value, its point moved by places, read back as
// a double. Moving the point in the text rather than multiplying keeps
// 0.0918 * 1000 at 91.8 exactly.
template <typename Number> double shiftedDecimal(Number value, int places)
{
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (ec != std::errc())
        return double(value);
    std::string text(buffer, end);
    const size_t e = text.find('e');
    const int exponent = std::atoi(text.c_str() + e + 1) + places;
    text = text.substr(0, e + 1) + std::to_string(exponent);
    double shifted = 0;
    std::from_chars(text.data(), text.data() + text.size(), shifted);
    return shifted;
}

// A length held in metres as a float, in the design's unit and in metres.
double inUnit(float metres, int unitIndex)
{
    return shiftedDecimal(metres, metresToUnitPlaces(unitIndex));
}
double inMetres(float metres)
{
    return shiftedDecimal(metres, 0);
}

// A length held in the design's unit as a double, in metres.
double unitToMetres(double value, int unitIndex)
{
    return shiftedDecimal(value, -metresToUnitPlaces(unitIndex));
}

int curveRowCount(const DesignResult& result)
{
    return int(result.curveRows.size());
}

const std::vector<TableRow>& beamRows(const DesignResult& result)
{
    static const std::vector<TableRow> none;
    return result.hasBeams ? result.beamRows : none;
}

} // namespace

static QString beamTableText(const std::vector<TableRow>& beams, int unitIndex);
static QString workshopText(const DesignReportInput& report, int unitIndex);
static QJsonValue workshopJson(const DesignReportInput& report);

QString DesignReportText(const DesignReportInput& report)
{
    const DesignFileRead& read = *report.read;
    const DesignResult& result = *report.result;
    const int unitIndex = read.data.unitIndex;
    const QString unit = unitName(unitIndex);
    const auto length = [&](const QString& text) { return text + QLatin1Char(' ') + unit; };

    // An adjustment below the shown digits leaves the text as it was: saying
    // "0,100 m (adjusted from 0,100 m)" would only puzzle.
    const QString given = LengthText(read.sampling, unitIndex);
    const bool adjustedText = result.samplingAdjusted && result.samplingText != given;
    QString spacing = length(adjustedText ? result.samplingText : given);
    if (adjustedText)
        spacing += QStringLiteral(" (adjusted from %1 for an odd beam count)").arg(length(given));

    const std::vector<TableRow>& beams = beamRows(result);
    const QList<std::pair<QString, QString>> lines{
        {QStringLiteral("Design"), report.path},
        {QStringLiteral("Unit"), unit},
        {QStringLiteral("Sheet width"), length(LengthText(read.reflectorWidth, unitIndex))},
        {QStringLiteral("Beam spacing"), spacing},
        {QStringLiteral("Focal point height"),
         length(LengthText(read.focalPointHeight, unitIndex))},
        {QStringLiteral("Aperture"), length(result.parabolaWidthText)},
        {QStringLiteral("Half width"), length(TableLengthText(result.halfWidth, unitIndex))},
        {QStringLiteral("Chunks"), QString::number(result.chunkCount)},
        {QStringLiteral("Curve rows"), QString::number(curveRowCount(result))},
        {QStringLiteral("Beams"), QString::number(beams.size())},
    };
    QString text;
    for (const auto& [name, value] : lines)
        text += QStringLiteral("%1 %2\n").arg(name + QLatin1Char(':'), -19).arg(value);
    if (!beams.empty())
        text += beamTableText(beams, unitIndex);
    text += workshopText(report, unitIndex);
    return text;
}

static QString beamTableText(const std::vector<TableRow>& beams, int unitIndex)
{
    const QString unit = unitName(unitIndex);
    QString text;
    text += QLatin1Char('\n');
    const QString xHeader = QStringLiteral("X (%1)").arg(unit);
    const QString yHeader = QStringLiteral("Y (%1)").arg(unit);
    text += QStringLiteral("%1 %2 %3 %4\n")
                .arg(QStringLiteral("Beam"), 5)
                .arg(xHeader, 12)
                .arg(yHeader, 12)
                .arg(QStringLiteral("Angle (deg)"), 12);
    int number = 0;
    for (const TableRow& row : beams)
        text += QStringLiteral("%1 %2 %3 %4\n")
                    .arg(++number, 5)
                    .arg(TableLengthText(row.x, unitIndex), 12)
                    .arg(TableLengthText(row.y, unitIndex), 12)
                    .arg(AngleText(row.angle), 12);
    return text;
}

static QString workshopText(const DesignReportInput& report, int unitIndex)
{
    QString text = QStringLiteral("\nBuild\n");
    if (!report.workshop)
        return text + report.workshopRefusal + QLatin1Char('\n');
    for (const WorkshopTextRow& row : WorkshopNumberTexts(*report.workshop, unitIndex))
        text += QStringLiteral("%1 %2\n")
                    .arg(row.label + QLatin1Char(':'), -33)
                    .arg((row.value + QLatin1Char(' ') + row.unit).trimmed());
    text += WorkshopEdgeText(*report.workshop, unitIndex) + QLatin1Char('\n');
    text += QLatin1Char('\n');
    const QStringList headers = WorkshopBeamHeaders(unitIndex);
    QStringList cells;
    for (const QString& header : headers)
        cells << QStringLiteral("%1").arg(header, 22);
    text += cells.join(QString()) + QLatin1Char('\n');
    for (const QStringList& row : WorkshopBeamTexts(*report.workshop, unitIndex)) {
        cells.clear();
        for (const QString& cell : row)
            cells << QStringLiteral("%1").arg(cell, 22);
        text += cells.join(QString()) + QLatin1Char('\n');
    }
    return text;
}

static QJsonValue workshopJson(const DesignReportInput& report)
{
    if (!report.workshop)
        return QJsonObject{{QStringLiteral("refusal"), report.workshopRefusal}};
    const WorkshopData& d = *report.workshop;
    QJsonArray beams;
    for (const WorkshopBeam& b : d.beams)
        beams.append(QJsonObject{
            {QStringLiteral("xMetres"), b.x},
            {QStringLiteral("yMetres"), b.y},
            {QStringLiteral("markFromCentreMetres"), b.markFromCentre},
            {QStringLiteral("markFromEdgeMetres"), b.markFromEdge},
            {QStringLiteral("ribHeightMetres"), b.ribHeight},
            {QStringLiteral("tickXMetres"), b.tickX},
            {QStringLiteral("tickHeightMetres"), b.tickHeight},
        });
    return QJsonObject{
        {QStringLiteral("sheetThicknessMetres"), d.input.sheetThickness},
        {QStringLiteral("ribDepthMetres"), d.input.ribDepth},
        {QStringLiteral("opticalErrorMrad"), d.input.opticalErrorMrad},
        {QStringLiteral("troughDepthMetres"), d.troughDepth},
        {QStringLiteral("focusAboveRimMetres"), d.focusAboveRim},
        {QStringLiteral("rimAngleDegrees"), d.rimAngleDeg},
        {QStringLiteral("rimDistanceMetres"), d.rimDistance},
        {QStringLiteral("arcLengthMetres"), d.arcLength},
        {QStringLiteral("sheetEdgeXMetres"), d.sheetEdgeX},
        {QStringLiteral("curvePastEdgeMetres"), d.curvePastEdge},
        {QStringLiteral("ribEndXMetres"), d.ribEndX},
        {QStringLiteral("ribPastEdgeMetres"), d.ribPastEdge},
        {QStringLiteral("acceptanceMrad"), d.acceptanceMrad},
        {QStringLiteral("receiverDiameterMetres"), d.receiverDiameter},
        {QStringLiteral("concentration"), d.concentration},
        {QStringLiteral("beams"), beams},
    };
}

QByteArray DesignReportJson(const DesignReportInput& report)
{
    const DesignFileRead& read = *report.read;
    const DesignResult& result = *report.result;
    const int unitIndex = read.data.unitIndex;

    QJsonArray beams;
    for (const TableRow& row : beamRows(result))
        beams.append(QJsonObject{
            {QStringLiteral("x"), inUnit(row.x, unitIndex)},
            {QStringLiteral("y"), inUnit(row.y, unitIndex)},
            {QStringLiteral("xMetres"), inMetres(row.x)},
            {QStringLiteral("yMetres"), inMetres(row.y)},
            {QStringLiteral("angle"), shiftedDecimal(row.angle, 0)},
        });

    // Spacing and aperture come from the floats the beams and the curve were
    // computed with; their double copies in the display unit carry the float's
    // binary error (917.9999876 for 918).
    const float aperture = 2.0f * result.halfWidth;
    const QJsonObject object{
        {QStringLiteral("design"), report.path},
        {QStringLiteral("unit"), unitName(unitIndex)},
        {QStringLiteral("sheetWidth"), read.reflectorWidth},
        {QStringLiteral("sheetWidthMetres"), unitToMetres(read.reflectorWidth, unitIndex)},
        {QStringLiteral("spacing"), inUnit(result.beamSpacing, unitIndex)},
        {QStringLiteral("spacingMetres"), inMetres(result.beamSpacing)},
        {QStringLiteral("spacingAdjusted"), result.samplingAdjusted},
        {QStringLiteral("spacingGiven"), read.sampling},
        {QStringLiteral("focalHeight"), read.focalPointHeight},
        {QStringLiteral("focalHeightMetres"), unitToMetres(read.focalPointHeight, unitIndex)},
        {QStringLiteral("aperture"), inUnit(aperture, unitIndex)},
        {QStringLiteral("apertureMetres"), inMetres(aperture)},
        {QStringLiteral("halfWidth"), inUnit(result.halfWidth, unitIndex)},
        {QStringLiteral("halfWidthMetres"), inMetres(result.halfWidth)},
        {QStringLiteral("chunkCount"), result.chunkCount},
        {QStringLiteral("beamCount"), int(beams.size())},
        {QStringLiteral("beams"), beams},
        {QStringLiteral("curveRowCount"), curveRowCount(result)},
        {QStringLiteral("build"), workshopJson(report)},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}
