#include "DesignReport.h"

#include "DesignValues.h"
#include "NumText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <charconv>
#include <cmath>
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
static QString sheetAnalysisText(const DesignReportInput& report, int unitIndex);
static QJsonValue workshopJson(const DesignReportInput& report);

QString DesignReportText(const DesignReportInput& report)
{
    const DesignFileRead& read = *report.read;
    const DesignResult& result = *report.result;
    const int unitIndex = read.data.unitIndex;
    const QString unit = unitName(unitIndex);
    const auto length = [&](const QString& text) { return text + QLatin1Char(' ') + unit; };

    QString spacing = length(result.samplingAdjusted ? result.samplingText
                                                     : LengthText(read.sampling, unitIndex));
    if (result.samplingAdjusted)
        spacing += QStringLiteral(" (adjusted from %1 for an odd beam count)")
                       .arg(length(LengthText(read.sampling, unitIndex)));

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
    text += sheetAnalysisText(report, unitIndex);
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

static QString sheetAnalysisText(const DesignReportInput& report, int unitIndex)
{
    QString text;
    if (report.sheet)
        text += QStringLiteral("\nBent sheet\n") +
                ReportRowsText(BentSheetNumberTexts(*report.sheet, unitIndex));
    if (report.optics) {
        text += QStringLiteral("\nLight on the tube\n");
        if (report.optics->status == OpticsAnalysis::Status::Done)
            text += ReportRowsText(OpticsNumberTexts(
                *report.optics, report.result ? report.result->beamSpacing : 0.0, unitIndex));
        else
            text += report.optics->message + QLatin1Char('\n');
    }
    return text;
}

QString ReportRowsText(const std::vector<WorkshopTextRow>& rows)
{
    QString text;
    for (const WorkshopTextRow& row : rows)
        text += QStringLiteral("%1 %2\n")
                    .arg(row.label + QLatin1Char(':'), -33)
                    .arg((row.value + QLatin1Char(' ') + row.unit).trimmed());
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
            {QStringLiteral("ribXMetres"), b.ribX},
            {QStringLiteral("ribHeightMetres"), b.ribHeight},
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
    QJsonObject object{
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
    if (report.sheet)
        object.insert(QStringLiteral("bentSheet"),
                      BentSheetJson(*report.sheet, result.focalHeight, unitIndex, report.shape));
    if (report.optics)
        object.insert(QStringLiteral("optics"),
                      OpticsJson(*report.optics, result.beamSpacing, unitIndex));
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

namespace {

// A length in metres as a double, in the unit: the shortest decimal moved.
double doubleInUnit(double metres, int unitIndex)
{
    return shiftedDecimal(metres, metresToUnitPlaces(unitIndex));
}

// A diameter that may be infinite (no tube catches the share): null then.
QJsonValue finiteOrNull(double value)
{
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
    return QString();
}

QJsonObject traceJson(const RayTraceResult& r, int unitIndex)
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
                                           ? QJsonValue(doubleInUnit(r.diameter90, unitIndex))
                                           : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("diameter95"), std::isfinite(r.diameter95)
                                           ? QJsonValue(doubleInUnit(r.diameter95, unitIndex))
                                           : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("diameter99"), std::isfinite(r.diameter99)
                                           ? QJsonValue(doubleInUnit(r.diameter99, unitIndex))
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
    return QString();
}

} // namespace

QJsonObject BentSheetJson(const SheetAnalysis& sheet, double focalHeight, int unitIndex, bool shape)
{
    const BentSheetResult& r = sheet.sheet;
    QJsonObject object{{QStringLiteral("status"), sheetStatusName(r.status)}};
    if (!sheet.solved()) {
        object.insert(QStringLiteral("message"), r.message);
        return object;
    }
    object.insert(QStringLiteral("maxDeviation"), doubleInUnit(r.maxDeviation, unitIndex));
    object.insert(QStringLiteral("maxDeviationMetres"), r.maxDeviation);
    object.insert(QStringLiteral("maxDeviationX"), doubleInUnit(r.maxDeviationX, unitIndex));
    object.insert(QStringLiteral("maxDeviationXMetres"), r.maxDeviationX);
    object.insert(QStringLiteral("maxSlopeErrorMrad"), r.maxSlopeErrorMrad);
    object.insert(QStringLiteral("maxSlopeErrorX"), doubleInUnit(r.maxSlopeErrorX, unitIndex));
    object.insert(QStringLiteral("maxSlopeErrorXMetres"), r.maxSlopeErrorX);
    object.insert(QStringLiteral("rmsSlopeErrorMrad"), r.rmsSlopeErrorMrad);
    object.insert(QStringLiteral("edgeXMetres"), static_cast<double>(r.edgeX));
    object.insert(QStringLiteral("pinCount"), int(r.pins.size()));
    object.insert(QStringLiteral("pointCount"), int(r.profile.half.size()));
    if (shape) {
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

QJsonObject OpticsJson(const OpticsAnalysis& a, double designSpacing, int unitIndex)
{
    if (a.status != OpticsAnalysis::Status::Done)
        return QJsonObject{{QStringLiteral("status"), a.status == OpticsAnalysis::Status::Refused
                                                          ? QStringLiteral("refused")
                                                          : QStringLiteral("cancelled")},
                           {QStringLiteral("message"), a.message}};
    QJsonObject object{
        {QStringLiteral("status"), QStringLiteral("done")},
        {QStringLiteral("tubeDiameter"), doubleInUnit(a.tubeDiameter, unitIndex)},
        {QStringLiteral("tubeDiameterMetres"), a.tubeDiameter},
        {QStringLiteral("tubeIsDefault"), a.tubeIsDefault},
        {QStringLiteral("smallestDiameterMetres"), a.smallestDiameter},
        {QStringLiteral("edgeXMetres"), a.edgeX},
        {QStringLiteral("sun"), SunShapeText(a.sun)},
        {QStringLiteral("opticalErrorMrad"), a.opticalErrorMrad},
        {QStringLiteral("target"), a.target},
    };
    if (a.idealTraced)
        object.insert(QStringLiteral("ideal"), traceJson(a.ideal, unitIndex));
    if (a.bentTraced)
        object.insert(QStringLiteral("bent"), traceJson(a.bent, unitIndex));
    else if (!a.bentMessage.isEmpty())
        object.insert(QStringLiteral("bent"),
                      QJsonObject{{QStringLiteral("message"), a.bentMessage}});
    if (a.advised) {
        const SpacingAdvice& advice = a.advice;
        QJsonObject adviceObject{
            {QStringLiteral("status"), adviceStatusName(advice.status)},
        };
        if (advice.status == SpacingAdvice::Status::Found) {
            adviceObject.insert(QStringLiteral("spacing"), doubleInUnit(advice.spacing, unitIndex));
            adviceObject.insert(QStringLiteral("spacingMetres"), advice.spacing);
            adviceObject.insert(QStringLiteral("spacingUsedMetres"), advice.spacingUsed);
            adviceObject.insert(QStringLiteral("beamCount"), advice.beamCount);
            adviceObject.insert(QStringLiteral("intercept"), advice.trace.intercept);
            adviceObject.insert(QStringLiteral("interceptHalfWidth"),
                                advice.trace.interceptHalfWidth);
            const EdgeBeamAdvice& edge = advice.edgeBeam;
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
    const QString line = SpacingAdviceText(a, designSpacing, unitIndex);
    if (!line.isEmpty())
        object.insert(QStringLiteral("adviceText"), line);
    return object;
}
