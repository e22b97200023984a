#include "DesignFile.h"

#include "NumText.h"
#include "ProfileFile.h"

#include "DesignValues.h"

#include <cmath>
#include <string>

namespace {

// The keys of a design file, in the order they are written.
constexpr const char* kGeneral = "General";
constexpr const char* kMaterial = "Material";
constexpr const char* kParabolar = "Parabolar";
constexpr const char* kBuild = "Build";
constexpr size_t kTextBufferSize = 1024;

// Design files are 8-bit text.
std::string toFileText(const QString& text)
{
    return text.toLatin1().toStdString();
}
QString fromFileText(const std::string& text)
{
    // A value ends at its first zero byte, as the classic reader's buffer ends it.
    return QString::fromLatin1(text.c_str());
}

DesignFileRead failed(DesignFileRead::Status status, const QString& message)
{
    DesignFileRead read;
    read.status = status;
    read.message = message;
    return read;
}

// What a file lacks to be a design, or null for a design. Saved designs
// start with [General] and VersionMajor; a design written by hand may leave
// that out but then has the unit or one of the length sections.
const char* missingDesignPart(const ProfileDocument& document)
{
    if (document.Value(kGeneral, "VersionMajor") || document.Value(kGeneral, "Unit") ||
        document.Value(kGeneral, "Type") || document.HasSection(kMaterial) ||
        document.HasSection(kParabolar))
        return nullptr;
    return document.HasSection(kGeneral) ? "its [General] section has no VersionMajor key"
                                         : "it has no [General] section";
}

// A [Build] value, or the default text when the file has none.
QString buildText(const ProfileDocument& document, const char* key, const QString& defaultText)
{
    const std::optional<std::string> value = document.Value(kBuild, key);
    return value ? fromFileText(*value) : defaultText;
}

// Writes the workshop inputs when they are not all at their defaults, or
// when the file holds them already and they must be kept up to date.
// Returns false, with the reason, when a value was refused.
bool writeBuildInputs(ProfileDocument& document, const DesignFileData& data, QString* reason)
{
    const Unit unit = data.unit;
    const double defaultDepth = static_cast<double>(FromMetres(kDefaultRibDepthMetres, unit));
    const auto valueOr = [](const QString& text, double fallback) {
        return text.isEmpty() ? fallback : ParseNumber(text).value_or(-1.0);
    };
    const bool atDefaults = valueOr(data.sheetThicknessText, 0.0) == 0.0 &&
                            valueOr(data.ribDepthText, defaultDepth) == defaultDepth &&
                            valueOr(data.opticalErrorText, 0.0) == 0.0;
    bool present = false;
    for (const char* key : {"SheetThickness", "RibDepth", "OpticalError"})
        present = present || !document.GetString(kBuild, key, "", kTextBufferSize).empty();
    if (atDefaults && !present)
        return true;
    const auto orDefault = [](const QString& text, const QString& defaultText) {
        return toFileText(text.isEmpty() ? defaultText : text);
    };
    return document.SetValue(kBuild, "SheetThickness",
                             orDefault(data.sheetThicknessText, DefaultSheetThicknessText(unit)),
                             reason) &&
           document.SetValue(kBuild, "RibDepth",
                             orDefault(data.ribDepthText, DefaultRibDepthText(unit)), reason) &&
           document.SetValue(kBuild, "OpticalError",
                             orDefault(data.opticalErrorText, DefaultOpticalErrorText()), reason);
}

// The tube diameter: written when chosen, and kept up to date (emptied, the
// default again) when the file holds it; otherwise the file is left as it is.
bool writeTubeDiameter(ProfileDocument& document, const DesignFileData& data, QString* reason)
{
    if (data.tubeDiameterText.isEmpty() && !document.Value(kBuild, "TubeDiameter"))
        return true;
    return document.SetValue(kBuild, "TubeDiameter", toFileText(data.tubeDiameterText), reason);
}

BuildInputTexts BuildInputTextsOf(const DesignFileData& data)
{
    return {data.sheetThicknessText, data.ribDepthText, data.opticalErrorText,
            data.tubeDiameterText};
}

} // namespace

QString DefaultSheetThicknessText(Unit unit)
{
    return LengthText(0.0, unit);
}

QString DefaultRibDepthText(Unit unit)
{
    return LengthText(static_cast<double>(FromMetres(kDefaultRibDepthMetres, unit)), unit);
}

QString DefaultOpticalErrorText()
{
    return FormatFixed(0.0L, 2);
}

DesignFileRead ReadDesignFile(const QString& path)
{
    using Status = DesignFileRead::Status;
    // One read of the whole file, which refuses pipes, devices and files far
    // larger than any design before reading a byte.
    ProfileDocument document;
    QString reason;
    switch (LoadProfileDocument(path, &document, &reason)) {
    case ProfileLoad::Missing:
        return failed(Status::Missing, QStringLiteral("File does not exist: %1").arg(path));
    case ProfileLoad::Unreadable:
        return failed(Status::FileError,
                      QStringLiteral("%1: the file cannot be read: %2").arg(path, reason));
    case ProfileLoad::Loaded:
        break;
    }

    // Anything else saved as .ini (a php.ini, a desktop entry, Qt settings)
    // is told apart before its values are taken for lengths.
    if (const char* missing = missingDesignPart(document))
        return failed(Status::FileError,
                      QStringLiteral("%1 is not a Vardelo design: %2.").arg(path, missing));

    DesignFileRead read;
    read.data.typeIndex = document.GetInt(kGeneral, "Type", 0);
    const int unitNumber = document.GetInt(kGeneral, "Unit", 0);
    read.data.unit = UnitOfNumber(unitNumber);
    if (read.data.typeIndex != 0 || (unitNumber != 0 && unitNumber != 1))
        return failed(Status::FileError,
                      QStringLiteral("%1 is not a design file of this program: its type or "
                                     "unit is unknown.")
                          .arg(path));
    read.data.sheetWidthText =
        fromFileText(document.GetString(kMaterial, "ReflectorWidth", "", kTextBufferSize));
    read.data.beamSpacingText =
        fromFileText(document.GetString(kMaterial, "Sampling", "", kTextBufferSize));
    read.data.focalHeightText =
        fromFileText(document.GetString(kParabolar, "FocalPointHeight", "", kTextBufferSize));

    const struct {
        const char* name;
        const QString* text;
        double* value;
    } lengths[] = {
        {"reflector width", &read.data.sheetWidthText, &read.sheetWidth},
        {"supporting beam spacing", &read.data.beamSpacingText, &read.beamSpacing},
        {"focal point height", &read.data.focalHeightText, &read.focalHeight},
    };
    read.data.sheetThicknessText =
        buildText(document, "SheetThickness", DefaultSheetThicknessText(read.data.unit));
    read.data.ribDepthText = buildText(document, "RibDepth", DefaultRibDepthText(read.data.unit));
    read.data.opticalErrorText = buildText(document, "OpticalError", DefaultOpticalErrorText());
    read.data.tubeDiameterText = buildText(document, "TubeDiameter", QString());
    for (const auto& length : lengths) {
        const std::optional<double> number = ParseNumber(*length.text);
        if (!number)
            return failed(Status::ConversionError,
                          QStringLiteral("%1: %2").arg(path, NotANumberMessage(*length.text)));
        // A length must survive a switch of unit both ways and show as a
        // number, or the next save would write what no open can read.
        if (std::fabs(ToMetres(*number, read.data.unit)) > kLargestLengthMetres)
            return failed(
                Status::FileError,
                QStringLiteral("%1: the %2 %3 is too large; a length can be at most "
                               "1000000 km.")
                    .arg(path, QString::fromLatin1(length.name), ShortenedText(*length.text)));
        *length.value = *number;
    }
    const BuildInputsRead build =
        ReadBuildInputs(BuildInputTextsOf(read.data), static_cast<double>(kLargestLengthMetres));
    if (build.status == BuildInputsRead::Status::NotANumber)
        return failed(Status::ConversionError, QStringLiteral("%1: %2").arg(path, build.reason()));
    if (build.status == BuildInputsRead::Status::TooLarge)
        return failed(Status::FileError, QStringLiteral("%1: %2.").arg(path, build.reason()));
    read.build = build.values;
    read.status = Status::Read;
    return read;
}

bool WriteDesignFile(const QString& path, const DesignFileData& data, QString* error)
{
    // Every key is set in the file's bytes in memory, then the file is
    // replaced once: a refused value, a failed or an interrupted save leaves
    // the earlier file as it was, never a file with part of a design. The
    // other sections and lines of an existing file are kept.
    ProfileDocument document;
    QString reason;
    const auto number = [](int value) { return std::to_string(value); };
    const bool saved =
        LoadProfileDocument(path, &document, &reason) != ProfileLoad::Unreadable &&
        document.SetValue(kGeneral, "VersionMajor", number(1), &reason) &&
        document.SetValue(kGeneral, "VersionMinor", number(1), &reason) &&
        document.SetValue(kGeneral, "Type", number(data.typeIndex), &reason) &&
        document.SetValue(kGeneral, "Unit", number(NumberOfUnit(data.unit)), &reason) &&
        document.SetValue(kMaterial, "ReflectorWidth", toFileText(data.sheetWidthText), &reason) &&
        document.SetValue(kMaterial, "Sampling", toFileText(data.beamSpacingText), &reason) &&
        document.SetValue(kParabolar, "FocalPointHeight", toFileText(data.focalHeightText),
                          &reason) &&
        writeBuildInputs(document, data, &reason) && writeTubeDiameter(document, data, &reason) &&
        SaveProfileDocument(path, document, &reason);
    if (!saved && error)
        *error = QStringLiteral("The design could not be saved to %1: %2").arg(path, reason);
    return saved;
}

DesignInput DesignInputOf(const DesignFileRead& read)
{
    DesignInput input;
    input.sheetWidth = read.sheetWidth;
    input.beamSpacingText = read.data.beamSpacingText;
    input.focalHeightText = read.data.focalHeightText;
    input.unit = read.data.unit;
    return input;
}
