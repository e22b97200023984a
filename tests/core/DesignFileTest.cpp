/*
 * Tests saving and opening design files, which are INI-style text with CRLF line ends and comma
 * decimals. WriteDesignFile turns a DesignFileData of typed texts into bytes and can return an
 * error text. ReadDesignFile gives back a DesignFileRead holding a status, a one-line message, the
 * texts, the sheet width as a number and the parsed workshop inputs under build. DesignInputOf
 * turns a read into the input of a calculation. Each test works in its own QTemporaryDir, places
 * fixed bytes with WriteBytes, and checks results byte for byte with ReadBytes against
 * kStartDesignFile.
 */
#include "DesignFile.h"

#include "ReadOnlyDir.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// The fields are positional: type, unit, then the sheet width, beam spacing and focal height
// texts, then the four workshop texts (sheet thickness, rib depth, optical error, tube diameter).
// Left empty, the workshop texts are not written, which keeps the file at exactly the bytes of
// kStartDesignFile.
DesignFileData startDesign()
{
    return {0,
            Unit::Millimetres,
            QStringLiteral("1000,00"),
            QStringLiteral("100,00"),
            QStringLiteral("300,00"),
            {},
            {},
            {},
            {}};
}

TEST(DesignFile, WritesTheStartDesignAsTenLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("trough.ini");
    QString error;
    // The error text is passed in so that a failed save prints its reason in the assertion.
    ASSERT_TRUE(WriteDesignFile(path, startDesign(), &error)) << error.toStdString();
    EXPECT_EQ(ReadBytes(path), kStartDesignFile);
}

TEST(DesignFile, RoundTripsInBothUnits)
{
    QTemporaryDir dir;
    const struct {
        Unit unit;
        const char* width;
        const char* spacing;
        const char* focal;
        double widthValue;
    } cases[] = {
        {Unit::Millimetres, "2500,00", "91,80", "300,00", 2500.0},
        {Unit::Metres, "2,50", "0,09", "0,30", 2.5},
    };
    for (const auto& c : cases) {
        // Each unit gets its own file name, so the second case cannot read what the first one left
        // behind.
        const QString path = dir.filePath(QStringLiteral("unit%1.ini").arg(NumberOfUnit(c.unit)));
        const DesignFileData data{0, c.unit, c.width, c.spacing, c.focal, {}, {}, {}, {}};
        ASSERT_TRUE(WriteDesignFile(path, data));
        const DesignFileRead read = ReadDesignFile(path);
        ASSERT_EQ(read.status, DesignFileRead::Status::Read) << UnitName(c.unit).toStdString();
        EXPECT_EQ(read.data.unit, c.unit);
        EXPECT_EQ(read.data.sheetWidthText, c.width);
        EXPECT_EQ(read.data.beamSpacingText, c.spacing);
        EXPECT_EQ(read.data.focalHeightText, c.focal);
        // The width is parsed in the file's own unit, so 2500,00 mm reads as 2500.0 and is not
        // converted to metres.
        EXPECT_EQ(read.sheetWidth, c.widthValue);

        // Only the sheet width arrives as a number; spacing and focal height stay as text for the
        // calculation to parse itself.
        const DesignInput input = DesignInputOf(read);
        EXPECT_EQ(input.unit, c.unit);
        EXPECT_EQ(input.sheetWidth, c.widthValue);
        EXPECT_EQ(input.beamSpacingText, c.spacing);
        EXPECT_EQ(input.focalHeightText, c.focal);
    }
}

TEST(DesignFile, FilesThatCannotBeUsed)
{
    using Status = DesignFileRead::Status;
    QTemporaryDir dir;
    const struct {
        const char* name;
        QByteArray content;
        Status status;
        // Each expected message is matched only by its start, after arg() puts the temporary path
        // in place of %1.
        const char* message; // the start of the message; %1 is the path
    } cases[] = {
        {"general-only", "[General]\r\nType=0\r\nUnit=1\r\n", Status::ConversionError,
         "%1: '' is not a valid floating point value"},
        {"bad-number",
         "[General]\r\nUnit=1\r\n[Material]\r\nReflectorWidth=1.5\r\n"
         "Sampling=1\r\n[Parabolar]\r\nFocalPointHeight=1\r\n",
         Status::ConversionError, "%1: '1.5' is not a valid floating point value"},
        {"bad-spacing",
         "[Material]\r\nReflectorWidth=1\r\nSampling=1x\r\n[Parabolar]\r\nFocalPointHeight=1\r\n",
         Status::ConversionError, "%1: '1x' is not a valid floating point value"},
        // Quoted texts are cut short.
        {"long-garbage",
         "[Material]\r\nReflectorWidth=" + QByteArray(5000, 'x') +
             "\r\nSampling=1\r\n[Parabolar]\r\nFocalPointHeight=1\r\n",
         Status::ConversionError, "%1: 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...' is not"},
        // Other .ini files (and anything else) are told apart from designs.
        {"binary",
         QByteArray("\x7f"
                    "ELF\0\0\x01\x02garbage",
                    16),
         Status::FileError, "%1 is not a Vardelo design: it has no [General] section."},
        {"php.ini", "[PHP]\r\nengine = On\r\nprecision = 14\r\n", Status::FileError,
         "%1 is not a Vardelo design: it has no [General] section."},
        {"settings.ini", "[General]\r\ngeometry=@ByteArray(1)\r\n[Recent]\r\nfile=a\r\n",
         Status::FileError,
         "%1 is not a Vardelo design: its [General] section has no "
         "VersionMajor key."},
        {"empty.ini", "", Status::FileError,
         "%1 is not a Vardelo design: it has no [General] section."},
        // In millimetres this width would be infinite, and a save would write
        // what no open can read.
        {"too-large",
         "[General]\r\nUnit=1\r\n[Material]\r\nReflectorWidth=1e308\r\n"
         "Sampling=1\r\n[Parabolar]\r\nFocalPointHeight=1\r\n",
         Status::FileError, "%1: the reflector width '1e308' is too large"},
        {"bad-unit",
         "[General]\r\nUnit=2\r\n[Material]\r\nReflectorWidth=1\r\n"
         "Sampling=1\r\n[Parabolar]\r\nFocalPointHeight=1\r\n",
         Status::FileError, "%1 is not a design file of this program"},
        {"bad-type",
         "[General]\r\nType=3\r\n[Material]\r\nReflectorWidth=1\r\n"
         "Sampling=1\r\n[Parabolar]\r\nFocalPointHeight=1\r\n",
         Status::FileError, "%1 is not a design file of this program"},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(c.name);
        WriteBytes(path, c.content);
        const DesignFileRead read = ReadDesignFile(path);
        EXPECT_EQ(read.status, c.status) << c.name;
        EXPECT_TRUE(read.message.startsWith(QString::fromUtf8(c.message).arg(path)))
            << c.name << ": " << read.message.toStdString();
        // Even for the 5000-character value, the message must stay on one line and under 200
        // characters.
        EXPECT_FALSE(read.message.contains(QLatin1Char('\n'))) << c.name;
        EXPECT_LT(read.message.size(), 200) << c.name << ": " << read.message.toStdString();
    }

    // A missing file has its own status and an exact message, unlike the file errors, which are
    // matched only by their start.
    const DesignFileRead missing = ReadDesignFile(dir.filePath("none.ini"));
    EXPECT_EQ(missing.status, Status::Missing);
    EXPECT_EQ(missing.message, "File does not exist: " + dir.filePath("none.ini"));

    // Neither a directory nor a FIFO is opened as a design.
    EXPECT_EQ(ReadDesignFile(dir.path()).status, Status::FileError);
    const QString fifo = dir.filePath("fifo");
    // POSIX mkfifo with owner-only permissions; the call must succeed, or the checks on the pipe
    // would test nothing.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // With no writer attached, opening a FIFO for reading would block, so this call returns only
    // if the pipe is refused as not a regular file.
    const DesignFileRead pipe = ReadDesignFile(fifo);
    EXPECT_EQ(pipe.status, Status::FileError);
    EXPECT_TRUE(pipe.message.contains(fifo));
    EXPECT_TRUE(pipe.message.contains("not a regular file")) << pipe.message.toStdString();
}

// Unknown keys and sections stay where they were, and Unit is replaced in place. Missing [General]
// keys are appended at the end of that section, and the design's own sections are appended at the
// end of the file.
TEST(DesignFile, SavingOverAnExistingFileKeepsItsOtherKeysAndLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("trough.ini");
    WriteBytes(path, "[General]\r\nUnit=1\r\nAuthor=me\r\n[Notes]\r\nText=x\r\n");
    ASSERT_TRUE(WriteDesignFile(path, startDesign()));
    EXPECT_EQ(ReadBytes(path),
              QByteArray("[General]\r\nUnit=0\r\nAuthor=me\r\nVersionMajor=1\r\nVersionMinor=1\r\n"
                         "Type=0\r\n[Notes]\r\nText=x\r\n[Material]\r\nReflectorWidth=1000,"
                         "00\r\nSampling=100,00\r\n[Parabolar]\r\nFocalPointHeight=300,00\r\n"));

    // Mixed line ends, a comment, blanks and a foreign section all survive;
    // only the changed line is rewritten.
    WriteBytes(path,
               "; my trough\n[General]\nVersionMajor=1\r\nVersionMinor=1\nType=0\nUnit = 1\n\n"
               "[Extra]\rNote=keep me\r[Material]\r\nReflectorWidth=1000,00\r\n"
               "Sampling=100,00\n[Parabolar]\nFocalPointHeight=300,00");
    ASSERT_TRUE(WriteDesignFile(path, startDesign()));
    EXPECT_EQ(ReadBytes(path),
              QByteArray("; my trough\n[General]\nVersionMajor=1\r\nVersionMinor=1\r\nType=0\r\n"
                         "Unit=0\r\n\n[Extra]\rNote=keep me\r[Material]\r\nReflectorWidth=1000,00"
                         "\r\nSampling=100,00\r\n[Parabolar]\nFocalPointHeight=300,00\r\n"));
}

// All or nothing: a file holding part of a design would be taken for the
// whole of it.
TEST(DesignFile, ARefusedValueOrAReadOnlyFolderWritesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("trough.ini");
    WriteBytes(path, "[Material]\r\nSampling=1\r\n");
    DesignFileData design = startDesign();
    // If a line break inside a value were written, the text after it would become a new [General]
    // section overriding the unit; the whole save is refused instead.
    design.focalHeightText = QStringLiteral("3\r\n[General]\r\nUnit=1");
    QString error;
    EXPECT_FALSE(WriteDesignFile(path, design, &error));
    EXPECT_EQ(error, "The design could not be saved to " + path + ": the value holds a line break");
    // The earlier file content is still there byte for byte, so the refusal came before anything
    // was written.
    EXPECT_EQ(ReadBytes(path), QByteArray("[Material]\r\nSampling=1\r\n"));

    ReadOnlyDir locked;
    const QString lockedPath = locked.filePath("d.ini");
    WriteBytes(lockedPath, "[General]\r\nUnit=1\r\n");
    // The folder is made read-only after the file is written, so the file already exists when the
    // save is attempted.
    ASSERT_TRUE(locked.makeReadOnly());
    EXPECT_FALSE(WriteDesignFile(lockedPath, startDesign(), &error));
    EXPECT_TRUE(error.startsWith("The design could not be saved to " + lockedPath + ": "));
    EXPECT_EQ(ReadBytes(lockedPath), QByteArray("[General]\r\nUnit=1\r\n"));
}

TEST(DesignFile, AFailedWriteNamesTheFileAndChangesNothing)
{
    QTemporaryDir dir;
    // The parent folder is never created, so the save has no place to write to.
    const QString path = dir.filePath("missing-dir/trough.ini");
    QString error;
    EXPECT_FALSE(WriteDesignFile(path, startDesign(), &error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_TRUE(error.contains("the folder does not exist")) << error.toStdString();
    // A failed save leaves no file behind, not even an empty one.
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace

namespace {

// When the [Build] section is absent, its texts take default values formatted in the file's unit:
// two decimals for millimetres, hence 50,00 for the rib depth.
TEST(DesignFile, WorkshopInputsUnderBuild)
{
    using Status = DesignFileRead::Status;
    QTemporaryDir dir;

    // Absent: the defaults, in the file's unit.
    const QString plain = dir.filePath("plain.ini");
    WriteBytes(plain, kStartDesignFile);
    const DesignFileRead defaults = ReadDesignFile(plain);
    ASSERT_EQ(defaults.status, Status::Read);
    EXPECT_EQ(defaults.data.sheetThicknessText, "0,00");
    EXPECT_EQ(defaults.data.ribDepthText, "50,00");
    EXPECT_EQ(defaults.data.opticalErrorText, "0,00");
    EXPECT_EQ(defaults.build.ribDepth, 50.0);

    // Written at their defaults, the start design keeps its ten lines.
    ASSERT_TRUE(WriteDesignFile(plain, defaults.data));
    EXPECT_EQ(ReadBytes(plain), kStartDesignFile);

    // Round trip in metres.
    const QString metres = dir.filePath("metres.ini");
    const DesignFileData data{0,       Unit::Metres, "1,000", "0,100", "0,300",
                              "0,002", "0,080",      "3,50",  {}};
    ASSERT_TRUE(WriteDesignFile(metres, data));
    // The section is appended last, with its keys in this order; the empty tube diameter writes no
    // key.
    EXPECT_TRUE(ReadBytes(metres).endsWith(
        "[Build]\r\nSheetThickness=0,002\r\nRibDepth=0,080\r\nOpticalError=3,50\r\n"));
    const DesignFileRead back = ReadDesignFile(metres);
    ASSERT_EQ(back.status, Status::Read);
    EXPECT_EQ(back.build.sheetThickness, 0.002);
    EXPECT_EQ(back.build.ribDepth, 0.08);
    // The optical error is read as typed, in milliradians, while lengths follow the file's unit,
    // here metres.
    EXPECT_EQ(back.build.opticalErrorMrad, 3.5);

    // Back at the defaults, a file that holds the section is kept up to date.
    const DesignFileData reset{0,       Unit::Metres, "1,000", "0,100", "0,300",
                               "0,000", "0,050",      "0,00",  {}};
    ASSERT_TRUE(WriteDesignFile(metres, reset));
    const DesignFileRead again = ReadDesignFile(metres);
    EXPECT_EQ(again.build.sheetThickness, 0.0);
    EXPECT_EQ(again.build.ribDepth, 0.05);

    // A bad value is refused like the other keys.
    const QString bad = dir.filePath("bad.ini");
    // The [Build] section is appended to the start design's bytes, so every other key reads
    // correctly and only the rib depth fails.
    WriteBytes(bad, kStartDesignFile + "[Build]\r\nRibDepth=deep\r\n");
    const DesignFileRead refused = ReadDesignFile(bad);
    EXPECT_EQ(refused.status, Status::ConversionError);
    EXPECT_TRUE(refused.message.contains("rib depth 'deep' is not a valid floating point value"))
        << refused.message.toStdString();
}

} // namespace

namespace {

TEST(DesignFile, TubeDiameterIsWrittenOnlyWhenChosen)
{
    using Status = DesignFileRead::Status;
    QTemporaryDir dir;

    // Absent: no diameter chosen, and a save keeps the file's bytes.
    const QString plain = dir.filePath("plain.ini");
    WriteBytes(plain, kStartDesignFile);
    const DesignFileRead none = ReadDesignFile(plain);
    ASSERT_EQ(none.status, Status::Read);
    EXPECT_TRUE(none.data.tubeDiameterText.isEmpty());
    EXPECT_FALSE(none.build.tubeDiameter.has_value());
    ASSERT_TRUE(WriteDesignFile(plain, none.data));
    EXPECT_EQ(ReadBytes(plain), kStartDesignFile);

    // Chosen, in either unit: the one key under [Build], the other inputs
    // staying unwritten at their defaults; read back as written.
    const struct {
        Unit unit;
        const char* width;
        const char* spacing;
        const char* focal;
        const char* tube;
        double value;
    } cases[] = {{Unit::Millimetres, "1000,00", "100,00", "300,00", "22", 22.0},
                 {Unit::Metres, "1,000", "0,100", "0,300", "0,0225", 0.0225}};
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("tube%1.ini").arg(NumberOfUnit(c.unit)));
        DesignFileData data{0, c.unit, c.width, c.spacing, c.focal, {}, {}, {}, c.tube};
        ASSERT_TRUE(WriteDesignFile(path, data));
        const QByteArray bytes = ReadBytes(path);
        // The key follows the start design's lines in a new section of its own.
        EXPECT_TRUE(bytes.endsWith(QByteArray("\r\n[Build]\r\nTubeDiameter=") + c.tube + "\r\n"))
            << bytes.toStdString();
        const DesignFileRead back = ReadDesignFile(path);
        ASSERT_EQ(back.status, Status::Read) << back.message.toStdString();
        EXPECT_EQ(back.data.tubeDiameterText, c.tube);
        ASSERT_TRUE(back.build.tubeDiameter.has_value());
        EXPECT_EQ(*back.build.tubeDiameter, c.value);
        // Saved again unchanged: the same bytes.
        ASSERT_TRUE(WriteDesignFile(path, back.data));
        EXPECT_EQ(ReadBytes(path), bytes);

        // Cleared: the key stays, empty, and reads as the default again.
        data.tubeDiameterText.clear();
        ASSERT_TRUE(WriteDesignFile(path, data));
        EXPECT_TRUE(ReadBytes(path).endsWith("[Build]\r\nTubeDiameter=\r\n"));
        const DesignFileRead cleared = ReadDesignFile(path);
        ASSERT_EQ(cleared.status, Status::Read);
        EXPECT_FALSE(cleared.build.tubeDiameter.has_value());
    }

    // Beside the other workshop inputs of a file written by hand.
    const QString both = dir.filePath("both.ini");
    // The values 80 and 30,5 are given in the file's millimetres and read without conversion; a
    // missing tube diameter would have shown as 0 through value_or.
    WriteBytes(both, kStartDesignFile + "[Build]\r\nRibDepth=80\r\nTubeDiameter=30,5\r\n");
    const DesignFileRead read = ReadDesignFile(both);
    ASSERT_EQ(read.status, Status::Read);
    EXPECT_EQ(read.build.ribDepth, 80.0);
    EXPECT_EQ(read.build.tubeDiameter.value_or(0), 30.5);

    // A bad value is refused like the other keys.
    const struct {
        const char* value;
        Status status;
        const char* message;
    } bad[] = {
        {"wide", Status::ConversionError, "tube diameter 'wide' is not a valid floating point"},
        {"1e12", Status::FileError, "tube diameter '1e12' is too large"},
    };
    for (const auto& b : bad) {
        // Both cases reuse one path; WriteBytes replaces the previous content each time.
        const QString path = dir.filePath("bad.ini");
        WriteBytes(path, kStartDesignFile + "[Build]\r\nTubeDiameter=" + b.value + "\r\n");
        const DesignFileRead refused = ReadDesignFile(path);
        EXPECT_EQ(refused.status, b.status) << b.value;
        EXPECT_TRUE(refused.message.contains(b.message)) << refused.message.toStdString();
    }
}

} // namespace
