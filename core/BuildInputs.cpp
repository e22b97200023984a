/*
 * Reads the Build tab's four texts into numbers, stopping at the first that fails, words that
 * failure in one line, and turns the read lengths into a workshop input. ReadBuildInputs fills the
 * values through a table of pointers, and reason() words the status, field and text it left
 * behind.
 */
#include "BuildInputs.h"

#include "NumText.h"
#include "WorkshopData.h"

#include <cmath>

QString BuildInputsRead::reason() const
{
    switch (status) {
    case Status::Read:
        break;
    case Status::NotANumber:
        return QStringLiteral("the %1 %2").arg(field, NotANumberMessage(text));
    case Status::TooLarge:
        return QStringLiteral("the %1 %2 is too large").arg(field, ShortenedText(text));
    }
    return QString();
}

BuildInputsRead ReadBuildInputs(const BuildInputTexts& texts, double largest)
{
    BuildInputsRead read;
    // The table holds plain double pointers while values.tubeDiameter is optional, so the number
    // lands here first and is copied into the optional below.
    double tubeDiameter = 0.0;
    const struct {
        const char* name;
        const QString* text;
        double* value;
    } inputs[] = {
        {"sheet thickness", &texts.sheetThickness, &read.values.sheetThickness},
        {"rib depth", &texts.ribDepth, &read.values.ribDepth},
        {"optical error", &texts.opticalError, &read.values.opticalErrorMrad},
        {"tube diameter", &texts.tubeDiameter, &tubeDiameter},
    };
    for (const auto& input : inputs) {
        // Only the tube diameter is skipped when empty, which leaves values.tubeDiameter unset so
        // the design's default applies.
        const bool tube = input.value == &tubeDiameter;
        if (tube && input.text->isEmpty())
            continue;
        const std::optional<double> number = ParseNumber(*input.text);
        // Whether ParseNumber returned a number decides between TooLarge and NotANumber; fields
        // read before the failing one stay stored in values.
        if (!number || std::fabs(*number) > largest) {
            read.status =
                number ? BuildInputsRead::Status::TooLarge : BuildInputsRead::Status::NotANumber;
            read.field = QString::fromLatin1(input.name);
            read.text = *input.text;
            return read;
        }
        *input.value = *number;
        if (tube)
            read.values.tubeDiameter = *number;
    }
    return read;
}

WorkshopInput WorkshopInputOf(const DesignResult& result, const BuildInputValues& values, Unit unit,
                              size_t mostBeams)
{
    // Only the two lengths pass through ToMetres; the optical error stays in milliradians, and the
    // tube diameter is not passed on here.
    return WorkshopInputOf(result, static_cast<double>(ToMetres(values.sheetThickness, unit)),
                           static_cast<double>(ToMetres(values.ribDepth, unit)),
                           values.opticalErrorMrad, mostBeams);
}
