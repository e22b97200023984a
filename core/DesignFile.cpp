#include "DesignFile.h"

#include "Cini.h"
#include "NumText.h"
#include "ProfileFile.h"

#include <QFileInfo>

#include <array>

namespace {

// The keys of a design file, in the order they are written.
constexpr const char* kGeneral = "General";
constexpr const char* kMaterial = "Material";
constexpr const char* kParabolar = "Parabolar";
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

} // namespace

DesignFileRead ReadDesignFile(const QString& path)
{
    using Status = DesignFileRead::Status;
    const QFileInfo info(path);
    if (!info.exists())
        return failed(Status::Missing, QStringLiteral("File does not exist."));
    // Reading a FIFO or a device could block or never end.
    if (!info.isFile())
        return failed(Status::FileError, QStringLiteral("%1 is not a regular file.").arg(path));

    ProfileDocument document;
    if (LoadProfileDocument(path, &document) != ProfileLoad::Loaded)
        return failed(Status::FileError, QStringLiteral("%1 could not be read.").arg(path));

    DesignFileRead read;
    read.data.typeIndex = document.GetInt(kGeneral, "Type", 0);
    read.data.unitIndex = document.GetInt(kGeneral, "Unit", 0);
    if (read.data.typeIndex != 0 || (read.data.unitIndex != 0 && read.data.unitIndex != 1))
        return failed(Status::FileError,
                      QStringLiteral("%1 is not a design file of this program: its type or "
                                     "unit is unknown.")
                          .arg(path));
    read.data.reflectorWidthText =
        fromFileText(document.GetString(kMaterial, "ReflectorWidth", "", kTextBufferSize));
    read.data.samplingText =
        fromFileText(document.GetString(kMaterial, "Sampling", "", kTextBufferSize));
    read.data.focalPointHeightText =
        fromFileText(document.GetString(kParabolar, "FocalPointHeight", "", kTextBufferSize));

    const std::array<std::pair<const QString*, double*>, 3> lengths{{
        {&read.data.reflectorWidthText, &read.reflectorWidth},
        {&read.data.samplingText, &read.sampling},
        {&read.data.focalPointHeightText, &read.focalPointHeight},
    }};
    for (const auto& [text, value] : lengths) {
        const std::optional<double> number = ParseNumber(*text);
        if (!number)
            return failed(Status::ConversionError, NotANumberMessage(*text));
        *value = *number;
    }
    read.status = Status::Read;
    return read;
}

bool WriteDesignFile(const QString& path, const DesignFileData& data, QString* error)
{
    // One replacement of the file for all keys: a failed or interrupted save
    // leaves the earlier file as it was.
    CIni ini(path);
    ini.BeginBatch();
    ini.WriteInt(kGeneral, "VersionMajor", 1);
    ini.WriteInt(kGeneral, "VersionMinor", 1);
    ini.WriteInt(kGeneral, "Type", data.typeIndex);
    ini.WriteInt(kGeneral, "Unit", data.unitIndex);
    ini.WriteString(kMaterial, "ReflectorWidth", toFileText(data.reflectorWidthText));
    ini.WriteString(kMaterial, "Sampling", toFileText(data.samplingText));
    ini.WriteString(kParabolar, "FocalPointHeight", toFileText(data.focalPointHeightText));
    if (ini.EndBatch())
        return true;
    if (error)
        *error = QStringLiteral("The design could not be saved to %1.").arg(path);
    return false;
}

DesignInput DesignInputOf(const DesignFileRead& read)
{
    DesignInput input;
    input.reflectorWidth = read.reflectorWidth;
    input.samplingText = read.data.samplingText;
    input.focalPointHeightText = read.data.focalPointHeightText;
    input.unitIndex = read.data.unitIndex;
    return input;
}
