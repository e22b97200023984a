/*
 * Tests CIni, which reads and writes integer and string keys in sectioned text files, only through
 * its public calls. The tests cover reads from missing files or keys, editing one line while every
 * other byte survives, and BeginBatch/EndBatch grouping. Within a batch, writes collect in memory,
 * reads see them, and the file is written once at EndBatch. Failure is tracked through WriteFailed
 * and LastError, which a refused value, a header-like key name or a read-only folder set and
 * SetFileName clears. Each test works in its own temporary directory, so no file carries over
 * between tests.
 */
#include "Cini.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "ReadOnlyDir.h"

#include <climits>
#include <string>

namespace {

// The seven keys of a design file, as the Save command writes them.
void WriteDesign(CIni& ini)
{
    ini.WriteInt("General", "VersionMajor", 1);
    ini.WriteInt("General", "VersionMinor", 1);
    ini.WriteInt("General", "Type", 0);
    ini.WriteInt("General", "Unit", 0);
    ini.WriteString("Material", "ReflectorWidth", "1000,00");
    ini.WriteString("Material", "Sampling", "100,00");
    ini.WriteString("Parabolar", "FocalPointHeight", "300,00");
}

// Bytes expected after WriteDesign on a new file: sections in order of first write, keys in write
// order, every line ended by CR LF, the last one included.
const QByteArray kDesignFile =
    "[General]\r\nVersionMajor=1\r\nVersionMinor=1\r\nType=0\r\nUnit=0\r\n"
    "[Material]\r\nReflectorWidth=1000,00\r\nSampling=100,00\r\n"
    "[Parabolar]\r\nFocalPointHeight=300,00\r\n";

TEST(CIni, EmptyPathDoesNothing)
{
    // The directory exists only so that a real path is at hand for SetFileName further down.
    QTemporaryDir dir;
    // With an empty path every read and write returns false and leaves its output argument as it
    // was; WriteFailed stays false because no disk write was tried.
    CIni ini{QString()};
    int number = 42;
    std::string text = "untouched";
    EXPECT_FALSE(ini.ReadInt("General", "Unit", number));
    EXPECT_FALSE(ini.ReadString("Material", "Sampling", text));
    EXPECT_FALSE(ini.WriteInt("General", "Unit", 1));
    EXPECT_FALSE(ini.WriteString("Material", "Sampling", "1"));
    ini.BeginBatch();
    EXPECT_FALSE(ini.WriteInt("General", "Unit", 1));
    // A batch begun on an empty path still ends with false.
    EXPECT_FALSE(ini.EndBatch());
    EXPECT_EQ(number, 42);
    EXPECT_EQ(text, "untouched");
    EXPECT_FALSE(ini.WriteFailed());

    // A path set later makes the same object work.
    ini.SetFileName(dir.filePath("d.ini"));
    EXPECT_TRUE(ini.WriteInt("General", "Unit", 1));
    EXPECT_TRUE(ini.ReadInt("General", "Unit", number));
    EXPECT_EQ(number, 1);
}

TEST(CIni, ReadsValuesAndDefaults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("d.ini");
    // The file holds a 1500-character value and a value with a zero byte inside it, to probe the
    // read buffer's limits.
    WriteBytes(path, "[General]\r\nUnit=1\r\n[Material]\r\nSampling=100,00\r\nLong=" +
                         QByteArray(1500, 'y') + "\r\nNul=ab" + QByteArray(1, '\0') + "cd\r\n");
    CIni ini(path);
    int number = 42;
    std::string text = "untouched";
    EXPECT_TRUE(ini.ReadInt("General", "Unit", number));
    EXPECT_EQ(number, 1);
    EXPECT_TRUE(ini.ReadInt("General", "Type", number));
    // A missing key reads as zero and still returns true, so the earlier 1 is overwritten.
    EXPECT_EQ(number, 0) << "missing key";
    EXPECT_TRUE(ini.ReadString("Material", "Sampling", text));
    EXPECT_EQ(text, "100,00");
    EXPECT_TRUE(ini.ReadString("Material", "ReflectorWidth", text));
    EXPECT_EQ(text, "") << "missing key";
    EXPECT_TRUE(ini.ReadString("Material", "Long", text));
    // Only the first 1023 of the 1500 characters come back, so values longer than that are cut on
    // read.
    EXPECT_EQ(text, std::string(1023, 'y'));
    EXPECT_TRUE(ini.ReadString("Material", "Nul", text));
    EXPECT_EQ(text, "ab") << "the read buffer ends the text at its zero byte";

    // A file that does not exist acts like one with no keys: both reads return true and give 0 and
    // an empty string.
    CIni missing(dir.filePath("none.ini"));
    number = 42;
    text = "untouched";
    EXPECT_TRUE(missing.ReadInt("General", "Unit", number));
    EXPECT_TRUE(missing.ReadString("Material", "Sampling", text));
    EXPECT_EQ(number, 0);
    EXPECT_EQ(text, "");
}

TEST(CIni, WritesIntegersAsDecimalText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("d.ini");
    CIni ini(path);
    EXPECT_TRUE(ini.WriteInt("A", "zero", 0));
    EXPECT_TRUE(ini.WriteInt("A", "neg", -5));
    EXPECT_TRUE(ini.WriteInt("A", "min", INT_MIN));
    EXPECT_TRUE(ini.WriteInt("A", "max", INT_MAX));
    // INT_MIN and INT_MAX are written as plain decimal with no padding, and INT_MIN reads back
    // unchanged.
    EXPECT_EQ(ReadBytes(path),
              QByteArray("[A]\r\nzero=0\r\nneg=-5\r\nmin=-2147483648\r\nmax=2147483647\r\n"));
    int number = 0;
    EXPECT_TRUE(ini.ReadInt("A", "min", number));
    EXPECT_EQ(number, INT_MIN);
    EXPECT_FALSE(ini.WriteFailed());
}

TEST(CIni, EmptyValueKeepsTheKey)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("d.ini");
    WriteBytes(path, "[Material]\r\nSampling=100,00\r\n");
    CIni ini(path);
    // Writing an empty string keeps the key as "Sampling=" rather than removing it.
    EXPECT_TRUE(ini.WriteString("Material", "Sampling", ""));
    EXPECT_EQ(ReadBytes(path), QByteArray("[Material]\r\nSampling=\r\n"));
    std::string text = "untouched";
    EXPECT_TRUE(ini.ReadString("Material", "Sampling", text));
    EXPECT_EQ(text, "");
}

TEST(CIni, ChangingOneKeyChangesThatLineAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("d.ini");
    // Mixed line ends, a comment, blanks and a foreign section must all survive.
    WriteBytes(path, "; my trough\n[General]\nVersionMajor=1\r\nUnit = 0\n\n[Extra]\rNote=keep me\r"
                     "[Material]\r\nSampling=100,00");
    CIni ini(path);
    EXPECT_TRUE(ini.WriteInt("General", "Unit", 1));
    // Only the Unit line is rebuilt: the spaces around '=' go and its LF end becomes CR LF. The
    // comment, the blank line, the lone-CR lines and the unterminated last line stay byte for
    // byte.
    EXPECT_EQ(ReadBytes(path),
              QByteArray("; my trough\n[General]\nVersionMajor=1\r\nUnit=1\r\n\n[Extra]\rNote=keep "
                         "me\r[Material]\r\nSampling=100,00"));
}

TEST(CIni, NewFileHoldsSectionsAndKeysInWriteOrder)
{
    // Key-by-key and batched saving must produce the same bytes.
    for (const bool batch : {false, true}) {
        QTemporaryDir dir;
        const QString path = dir.filePath("trough.ini");
        CIni ini(path);
        if (batch)
            ini.BeginBatch();
        WriteDesign(ini);
        if (batch) {
            EXPECT_TRUE(ini.EndBatch());
        }
        EXPECT_EQ(ReadBytes(path), kDesignFile) << (batch ? "batch" : "key by key");
        EXPECT_FALSE(ini.WriteFailed());
    }
}

TEST(CIni, SavingOverAnExistingFileKeepsItsOtherKeys)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("trough.ini");
    WriteBytes(path, "[General]\r\nUnit=1\r\nAuthor=me\r\n[Notes]\r\nText=x\r\n");
    CIni ini(path);
    ini.BeginBatch();
    WriteDesign(ini);
    EXPECT_TRUE(ini.EndBatch());
    // Existing keys change in place, new keys of an existing section follow its last key, and new
    // sections are appended at the end in write order.
    EXPECT_EQ(ReadBytes(path),
              QByteArray("[General]\r\nUnit=0\r\nAuthor=me\r\nVersionMajor=1\r\nVersionMinor=1\r\n"
                         "Type=0\r\n[Notes]\r\nText=x\r\n[Material]\r\nReflectorWidth=1000,"
                         "00\r\nSampling=100,00\r\n[Parabolar]\r\nFocalPointHeight=300,00\r\n"));
}

TEST(CIni, BatchWritesOnceAtTheEndAndReadsSeePendingValues)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("d.ini");
    WriteBytes(path, "[General]\r\nUnit=1\r\n");
    CIni ini(path);
    ini.BeginBatch();
    EXPECT_TRUE(ini.WriteInt("General", "Unit", 0));
    EXPECT_TRUE(ini.WriteString("Material", "Sampling", "5,00"));
    EXPECT_EQ(ReadBytes(path), QByteArray("[General]\r\nUnit=1\r\n")) << "nothing written yet";
    int number = -1;
    std::string text;
    EXPECT_TRUE(ini.ReadInt("General", "Unit", number));
    EXPECT_TRUE(ini.ReadString("Material", "Sampling", text));
    EXPECT_EQ(number, 0);
    EXPECT_EQ(text, "5,00");
    EXPECT_TRUE(ini.EndBatch());
    EXPECT_EQ(ReadBytes(path),
              QByteArray("[General]\r\nUnit=0\r\n[Material]\r\nSampling=5,00\r\n"));
    // The first EndBatch closed the batch, so a second one has nothing to end.
    EXPECT_FALSE(ini.EndBatch()) << "no batch open any more";

    // A batch that is dropped by SetFileName writes nothing.
    ini.BeginBatch();
    ini.WriteInt("General", "Unit", 7);
    // SetFileName, even to the same path, drops the pending Unit=7, so the read finds the 0
    // already on disk.
    ini.SetFileName(path);
    EXPECT_TRUE(ini.ReadInt("General", "Unit", number));
    EXPECT_EQ(number, 0);
}

TEST(CIni, FailedWritesAreReportedAndLeaveTheFile)
{
    ReadOnlyDir dir;
    const QString path = dir.filePath("d.ini");
    WriteBytes(path, "[General]\r\nUnit=1\r\n");
    ASSERT_TRUE(dir.makeReadOnly());

    CIni direct(path);
    // WriteInt returns true whenever a path is set; the refused disk write shows only through
    // WriteFailed.
    EXPECT_TRUE(direct.WriteInt("General", "Unit", 0)) << "true: the path is set";
    EXPECT_TRUE(direct.WriteFailed());

    CIni batched(path);
    batched.BeginBatch();
    WriteDesign(batched);
    // Batched writes stay in memory, so the read-only folder is not hit until EndBatch.
    EXPECT_FALSE(batched.WriteFailed()) << "nothing has touched the disk yet";
    EXPECT_FALSE(batched.EndBatch());
    EXPECT_TRUE(batched.WriteFailed());
    EXPECT_FALSE(batched.LastError().isEmpty()) << "the reason reaches the caller";

    EXPECT_EQ(ReadBytes(path), QByteArray("[General]\r\nUnit=1\r\n"));
    batched.SetFileName(path);
    EXPECT_FALSE(batched.WriteFailed()) << "a new path starts afresh";
}

TEST(CIni, RefusedValueFailsTheWholeBatch)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("d.ini");
    WriteBytes(path, "[Material]\r\nSampling=1\r\n");
    CIni ini(path);
    ini.BeginBatch();
    EXPECT_TRUE(ini.WriteString("Material", "Sampling", "2"));
    // A value with a line break would plant a [General] header in the file. WriteString still
    // returns true, but the batch is marked failed, so EndBatch writes nothing, not even the valid
    // Sampling=2.
    EXPECT_TRUE(ini.WriteString("Material", "ReflectorWidth", "3\r\n[General]\r\nUnit=1"));
    EXPECT_TRUE(ini.WriteFailed());
    EXPECT_FALSE(ini.EndBatch());
    EXPECT_EQ(ini.LastError(), "the value holds a line break");
    EXPECT_EQ(ReadBytes(path), QByteArray("[Material]\r\nSampling=1\r\n"));
    ini.SetFileName(path);
    EXPECT_EQ(ini.LastError(), "") << "a new path starts afresh";
}

TEST(CIni, KeyThatWouldReadAsAHeaderFailsTheBatch)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("d.ini");
    WriteBytes(path, kDesignFile);
    CIni ini(path);
    ini.BeginBatch();
    WriteDesign(ini);
    // A key starting with '[' would read back as a section header, so it fails the batch like a
    // bad value does.
    EXPECT_TRUE(ini.WriteString("General", "[Parabolar]", ""));
    EXPECT_TRUE(ini.WriteFailed());
    EXPECT_FALSE(ini.EndBatch());
    EXPECT_EQ(ini.LastError(), "the key name starts with '['");
    EXPECT_EQ(ReadBytes(path), kDesignFile);
}

} // namespace
