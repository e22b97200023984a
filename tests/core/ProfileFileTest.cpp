#include "ProfileFile.h"

#include "DesignFile.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "ReadOnlyDir.h"

#include <climits>
#include <cstdlib>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::string_literals;

struct LookupCase {
    const char* name;
    std::string bytes;
    const char* section;
    const char* key;
    std::optional<std::string> expected;
};

TEST(ProfileDocument, LooksUpValues)
{
    const LookupCase cases[] = {
        {"CR LF", "[General]\r\nType=0\r\nUnit=1\r\n", "General", "Unit", "1"},
        {"LF", "[General]\nType=0\nUnit=1\n", "General", "Unit", "1"},
        {"CR", "[General]\rType=0\rUnit=1\r", "General", "Unit", "1"},
        {"last line unended", "[General]\r\nUnit=1", "General", "Unit", "1"},
        {"names ignore case", "[gENERAL]\r\nUNIT=1\r\n", "General", "unit", "1"},
        {"blanks trimmed", " \t[ General ] \r\n \tUnit \t= 1 \t\r\n", "General", "Unit", "1"},
        {"blank lines skipped", "[A]\r\n\r\n \t\r\n\nk=1\r\n", "A", "k", "1"},
        {"first key wins", "[A]\r\nk=1\r\nK=2\r\n", "A", "k", "1"},
        {"first section wins", "[A]\r\nk=1\r\n[a]\r\nk=2\r\n", "A", "k", "1"},
        {"only the first section counts", "[A]\r\nx=1\r\n[A]\r\nk=2\r\n", "A", "k", std::nullopt},
        {"key of another section", "[A]\r\n[B]\r\nk=1\r\n", "A", "k", std::nullopt},
        {"missing section", "[A]\r\nk=1\r\n", "B", "k", std::nullopt},
        {"name runs to the last ]", "[a]b]\r\nk=1\r\n", "a]b", "k", "1"},
        {"not to the first ]", "[a]b]\r\nk=1\r\n", "a", "k", std::nullopt},
        {"text after ] ignored", "[A] ; note\r\nk=1\r\n", "A", "k", "1"},
        {"[ without ] is no header", "[A\r\nk=1\r\n", "A", "k", std::nullopt},
        {"empty section name", "[]\r\nk=1\r\n", "", "k", "1"},
        {"keys before any header", "k=1\r\n[A]\r\n", "", "k", std::nullopt},
        {"line without = passed over", "[A]\r\nk\r\nk=2\r\n", "A", "k", "2"},
        {"only a line without =", "[A]\r\nk\r\n", "A", "k", std::nullopt},
        {"split at the first =", "[A]\r\nk = a=b \r\n", "A", "k", "a=b"},
        {"empty key name", "[A]\r\n=7\r\n", "A", "", "7"},
        {"empty value", "[A]\r\nk=\r\n", "A", "k", ""},
        {"no comment syntax", "[A]\r\n;k=1\r\nk=2\r\n", "A", ";k", "1"},
        {"double quotes removed", "[A]\r\nk=\"a b\"\r\n", "A", "k", "a b"},
        {"single quotes removed", "[A]\r\nk='a'\r\n", "A", "k", "a"},
        {"inner blanks kept", "[A]\r\nk=\" a \"\r\n", "A", "k", " a "},
        {"one pair only", "[A]\r\nk=\"\"x\"\"\r\n", "A", "k", "\"x\""},
        {"empty quotes", "[A]\r\nk=''\r\n", "A", "k", ""},
        {"lone quote kept", "[A]\r\nk=\"\r\n", "A", "k", "\""},
        {"unmatched quotes kept", "[A]\r\nk=\"a'\r\n", "A", "k", "\"a'"},
        {"NUL bytes are bytes", "[A]\r\nk=a\0b\r\n"s, "A", "k", "a\0b"s},
        {"case folding is ASCII only", "[\xC4]\r\nk=1\r\n", "\xE4", "k", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProfileDocument(c.bytes).Value(c.section, c.key), c.expected) << c.name;
}

struct IntCase {
    const char* text;
    int expected;
};

TEST(ProfileDocument, ParsesIntegersLikeTheProfileFunctions)
{
    const IntCase cases[] = {
        {"0", 0},
        {"1", 1},
        {"-5", -5},
        {"+7", 7},
        {" \t42", 42},
        {"12abc", 12},
        {"1,5", 1},
        {"1 2", 1},
        {"0x10", 0},
        {"abc", 0},
        {"-", 0},
        {"--5", 0},
        {"- 5", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MIN},
        {"-2147483648", INT_MIN},
        {"4294967295", -1},
        {"4294967296", 0},
        {"-4294967297", -1},
        {"99999999999", 1215752191},  // 0x174876E7FF: the low 32 bits
        {"000000000000000000009", 9}, // leading zeros never overflow
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseProfileInt(c.text), c.expected) << c.text;
}

TEST(ProfileDocument, IntegerReadsFallBackOnlyForEmptyOrMissingValues)
{
    const ProfileDocument doc("[A]\r\nempty=\r\nblank=  \r\nquoted=\"7\"\r\nword=x\r\n"s);
    EXPECT_EQ(doc.GetInt("A", "empty", 9), 9);
    EXPECT_EQ(doc.GetInt("A", "blank", 9), 9);
    EXPECT_EQ(doc.GetInt("A", "missing", 9), 9);
    EXPECT_EQ(doc.GetInt("B", "word", 9), 9);
    EXPECT_EQ(doc.GetInt("A", "quoted", 9), 7);
    EXPECT_EQ(doc.GetInt("A", "word", 9), 0);
}

TEST(ProfileDocument, TextReadsAreCutToTheBuffer)
{
    const ProfileDocument doc("[A]\r\nk=" + std::string(1500, 'x') + "\r\nshort=abc\r\n");
    EXPECT_EQ(doc.GetString("A", "k", "", 1024), std::string(1023, 'x'));
    EXPECT_EQ(doc.GetString("A", "short", "", 3), "ab");
    EXPECT_EQ(doc.GetString("A", "short", "", 1), "");
    EXPECT_EQ(doc.GetString("A", "short", "", 0), "");
    EXPECT_EQ(doc.GetString("A", "missing", "dflt  ", 1024), "dflt") << "trailing blanks go";
    EXPECT_EQ(doc.GetString("A", "missing", "dflt", 3), "df");
}

struct WriteCase {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

TEST(ProfileDocument, WritesChangeOnlyTheirLine)
{
    const WriteCase cases[] = {
        {"empty file", "", "A", "k", "v", "[A]\r\nk=v\r\n"},
        {"replace, other sections untouched",
         "[General]\r\nUnit=0\r\n[Material]\r\nSampling=1\r\n[X]\r\nSampling=3\r\n", "Material",
         "Sampling", "2",
         "[General]\r\nUnit=0\r\n[Material]\r\nSampling=2\r\n[X]\r\nSampling=3\r\n"},
        {"replace in LF file", "[A]\nk=1\nj=2\n", "A", "k", "5", "[A]\nk=5\r\nj=2\n"},
        {"replace in CR file", "[A]\rk=1\rj=2\r", "A", "j", "5", "[A]\rk=1\rj=5\r\n"},
        {"replace keeps the file's spelling", "[A]\r\n  KEY = old  \r\n", "a", "key", "new",
         "[A]\r\nKEY=new\r\n"},
        {"replace unended last line", "[A]\r\nk=1", "A", "k", "2", "[A]\r\nk=2\r\n"},
        {"replace first section only", "[A]\r\nx=1\r\n[A]\r\nk=1\r\n", "A", "k", "2",
         "[A]\r\nx=1\r\nk=2\r\n[A]\r\nk=1\r\n"},
        {"empty value keeps the key", "[A]\r\nk=1\r\n", "A", "k", "", "[A]\r\nk=\r\n"},
        {"new key after the last key line", "[A]\r\na=1\r\n;note\r\n\r\n[B]\r\nb=2\r\n", "A", "c",
         "3", "[A]\r\na=1\r\nc=3\r\n;note\r\n\r\n[B]\r\nb=2\r\n"},
        {"new key in a section without keys", "[A]\r\n[B]\r\n", "A", "k", "v",
         "[A]\r\nk=v\r\n[B]\r\n"},
        {"new key after an unended header", "[A]", "A", "k", "v", "[A]\r\nk=v\r\n"},
        {"new key after an unended key", "[A]\na=1", "A", "k", "v", "[A]\na=1\r\nk=v\r\n"},
        {"line without = kept", "[A]\r\nk\r\n", "A", "k", "v", "[A]\r\nk=v\r\nk\r\n"},
        {"new section at the end", "[A]\r\na=1\r\n\r\n", "B", "k", "v",
         "[A]\r\na=1\r\n\r\n[B]\r\nk=v\r\n"},
        {"new section after an unended line", "[A]\r\na=1", "B", "k", "v",
         "[A]\r\na=1\r\n[B]\r\nk=v\r\n"},
        {"new section after a final CR", "[A]\ra=1\r", "B", "k", "v", "[A]\ra=1\r[B]\r\nk=v\r\n"},
        {"NUL bytes of other lines kept", "[A]\r\nx=\0\r\n"s, "A", "k", "v",
         "[A]\r\nx=\0\r\nk=v\r\n"s},
    };
    for (const auto& c : cases) {
        ProfileDocument doc(c.before);
        EXPECT_TRUE(doc.SetValue(c.section, c.key, c.value)) << c.name;
        EXPECT_EQ(doc.Bytes(), c.after) << c.name;
        EXPECT_EQ(doc.Value(c.section, c.key), std::string(c.value)) << c.name;
    }
}

TEST(ProfileDocument, RefusesLineBreaksThatWouldInjectLines)
{
    const std::string before = "[General]\r\nUnit=0\r\n";
    const char* const texts[][3] = {
        {"General", "Unit", "1\r\n[General]"},
        {"General", "Unit", "1\nUnit=5"},
        {"General", "Unit", "1\r"},
        {"General\r\n[X]", "Unit", "1"},
        {"General", "U\nnit", "1"},
    };
    for (const auto& t : texts) {
        ProfileDocument doc(before);
        EXPECT_FALSE(doc.SetValue(t[0], t[1], t[2])) << t[0] << "/" << t[1] << "/" << t[2];
        EXPECT_EQ(doc.Bytes(), before);
    }
}

struct RefusedCase {
    const char* section;
    const char* key;
    const char* value;
    const char* reason;
};

TEST(ProfileDocument, RefusesNamesThatWouldNotReadBackOrWouldHideLines)
{
    const std::string before = "[General]\r\nUnit=0\r\n[Parabolar]\r\nFocalPointHeight=300\r\n";
    const RefusedCase cases[] = {
        {"General", "[Parabolar]", "", "the key name starts with '['"},
        {"General", "[x", "y]", "the key name starts with '['"},
        {"General", "Unit=5", "x", "the key name holds '='"},
        {"General", "=", "x", "the key name holds '='"},
        {"General", " Unit", "1", "the key name starts or ends with a blank"},
        {"General", "Unit\t", "1", "the key name starts or ends with a blank"},
        {"General", " ", "1", "the key name starts or ends with a blank"},
        {"General", "U\nnit", "1", "the key name holds a line break"},
        {" General", "Unit", "1", "the section name starts or ends with a blank"},
        {"General\f", "Unit", "1", "the section name starts or ends with a blank"},
        {"General\r\n[X]", "Unit", "1", "the section name holds a line break"},
        {"General", "Unit", "1\rUnit=5", "the value holds a line break"},
    };
    for (const auto& c : cases) {
        ProfileDocument doc(before);
        QString error;
        EXPECT_FALSE(doc.SetValue(c.section, c.key, c.value, &error)) << c.section << "/" << c.key;
        EXPECT_EQ(error, c.reason) << c.section << "/" << c.key;
        EXPECT_EQ(doc.Bytes(), before) << c.section << "/" << c.key;
    }
}

TEST(ProfileDocument, UnusualNamesThatReadBackAreTaken)
{
    const char* const names[][2] = {
        {"a]b", "k"}, {"[x", "k"}, {"a=b", "k"}, {"", "k"},
        {"A", "k]"},  {"A", ""},   {"A", ";k"},  {"A", "k[x]"},
    };
    for (const auto& n : names) {
        ProfileDocument doc("[A]\r\nk=0\r\n");
        ASSERT_TRUE(doc.SetValue(n[0], n[1], "1")) << n[0] << "/" << n[1];
        const std::string once = doc.Bytes();
        ASSERT_TRUE(doc.SetValue(n[0], n[1], "2")) << n[0] << "/" << n[1];
        EXPECT_EQ(doc.Value(n[0], n[1]), "2") << n[0] << "/" << n[1];
        EXPECT_EQ(doc.Bytes().size(), once.size()) << n[0] << "/" << n[1] << ": no line added";
    }
}

// Hostile files: each must parse without crash or hang and give sensible answers.
TEST(ProfileDocument, SurvivesHostileFiles)
{
    const size_t mb = 1 << 20;
    EXPECT_EQ(ProfileDocument(std::string(mb, '[')).Value("[", "k"), std::nullopt);
    EXPECT_EQ(ProfileDocument(std::string(mb, '\0')).Value("", ""), std::nullopt);
    EXPECT_EQ(ProfileDocument(std::string(mb, '\r')).Value("", ""), std::nullopt);
    EXPECT_EQ(ProfileDocument("[A]\r\nk=" + std::string(mb, 'x')).GetString("A", "k", "", 1024),
              std::string(1023, 'x'));

    std::string many;
    for (int i = 0; i < 50000; ++i)
        many += "[s" + std::to_string(i) + "]\r\nk=" + std::to_string(i) + "\r\n";
    ProfileDocument doc(many);
    EXPECT_EQ(doc.GetInt("S49999", "K", -1), 49999);
    ASSERT_TRUE(doc.SetValue("s49999", "j", "x"));
    ASSERT_TRUE(doc.SetValue("new", "k", "y"));
    EXPECT_EQ(doc.Bytes(), many + "j=x\r\n[new]\r\nk=y\r\n");
}

// Files on disk.

// One key into the file at path: load, set, save.
bool writeKey(const char* section, const char* key, const char* value, const QString& path)
{
    ProfileDocument document;
    return LoadProfileDocument(path, &document) != ProfileLoad::Unreadable &&
           document.SetValue(section, key, value) && SaveProfileDocument(path, document);
}

ProfileDocument loaded(const QString& path)
{
    ProfileDocument document;
    LoadProfileDocument(path, &document);
    return document;
}

TEST(ProfileFile, MissingFileReadsDefaults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("none.ini");
    ProfileDocument document;
    EXPECT_EQ(LoadProfileDocument(path, &document), ProfileLoad::Missing);
    EXPECT_EQ(document.GetInt("A", "k", 7), 7);
    EXPECT_EQ(document.GetString("A", "k", "d", 1024), "d");
    EXPECT_FALSE(QFile::exists(path)) << "reading creates nothing";
}

TEST(ProfileFile, WriteCreatesAndThenChangesInPlace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("d.ini");
    ASSERT_TRUE(writeKey("B", "x", "1", path));
    ASSERT_TRUE(writeKey("A", "y", "2", path));
    ASSERT_TRUE(writeKey("B", "z", "3", path));
    ASSERT_TRUE(writeKey("b", "X", "4", path));
    EXPECT_EQ(ReadBytes(path), QByteArray("[B]\r\nx=4\r\nz=3\r\n[A]\r\ny=2\r\n"));
    EXPECT_EQ(loaded(path).GetInt("B", "x", 0), 4);
    EXPECT_EQ(loaded(path).GetString("A", "y", "", 1024), "2");
}

TEST(ProfileFile, WriteFailsWithoutAWritableDirectory)
{
    QTemporaryDir tmp;
    EXPECT_FALSE(writeKey("A", "k", "v", tmp.filePath("no/such/dir/d.ini")));

    ReadOnlyDir dir;
    const QString path = dir.filePath("d.ini");
    WriteBytes(path, "[A]\nk=old\n");
    ASSERT_TRUE(dir.makeReadOnly());
    EXPECT_FALSE(writeKey("A", "k", "new", path));
    EXPECT_EQ(ReadBytes(path), QByteArray("[A]\nk=old\n"));
}

// A file the process may not read, in a directory it may write, also as root
// (which reads anything, so it becomes "nobody" while the object lives).
class UnreadableFile {
public:
    explicit UnreadableFile(const QByteArray& bytes) : path_(dir_.filePath("locked.ini"))
    {
        QFile f(path_);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return;
        f.close();
        const QByteArray file = QFile::encodeName(path_);
        const QByteArray dir = QFile::encodeName(dir_.path());
        if (::chmod(file.constData(), 0222) != 0 || ::chmod(dir.constData(), 0777) != 0)
            return;
        if (::geteuid() == 0) {
            if (::seteuid(65534) != 0)
                return;
            dropped_ = true;
        }
        ready_ = ::eaccess(file.constData(), R_OK) != 0 && ::eaccess(dir.constData(), W_OK) == 0;
    }
    ~UnreadableFile() { restore(); }
    bool ready() const { return ready_; }
    const QString& path() const { return path_; }
    // Back to full rights, so the file can be checked.
    void restore()
    {
        // Without root back every later test would fail in confusing ways.
        if (dropped_ && ::seteuid(0) != 0)
            std::abort();
        dropped_ = false;
        ::chmod(QFile::encodeName(path_).constData(), 0600);
    }

private:
    QTemporaryDir dir_;
    QString path_;
    bool dropped_ = false;
    bool ready_ = false;
};

// Saving a design over a file that could not be read would lose all its
// other keys.
TEST(ProfileFile, UnreadableFileIsNeverReplaced)
{
    UnreadableFile file("[A]\r\nother=1\r\n");
    ASSERT_TRUE(file.ready());
    ProfileDocument document;
    EXPECT_EQ(LoadProfileDocument(file.path(), &document), ProfileLoad::Unreadable);
    EXPECT_EQ(document.GetInt("A", "other", 5), 5);
    EXPECT_FALSE(writeKey("A", "k", "v", file.path()));
    DesignFileData design;
    design.sheetWidthText = QStringLiteral("1000,00");
    QString error;
    EXPECT_FALSE(WriteDesignFile(file.path(), design, &error));
    EXPECT_TRUE(error.contains(file.path())) << error.toStdString();
    file.restore();
    EXPECT_EQ(ReadBytes(file.path()), QByteArray("[A]\r\nother=1\r\n"));
}

} // namespace
