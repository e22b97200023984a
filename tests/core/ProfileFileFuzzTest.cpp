// Random and hostile documents: a write must set its key, leave every other
// key's value alone, and change the bytes only where the rules allow.
#include "ProfileFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Names that writes use; each reads back as itself.
const std::vector<std::string> kSections = {"a", "A", "b", "", "a]b", "General"};
const std::vector<std::string> kKeys = {"k", "K", "j", "", "Unit"};
// Names that only reads use: some can never match a written header or key.
const std::vector<std::string> kProbeSections = {"a", "b", "", "a]b", "General", " a ", "x", "["};
const std::vector<std::string> kProbeKeys = {"k", "j", "", "Unit", " k ", "=", ";k"};
const std::vector<std::string> kOddLines = {"[", "[a", "=", "k", "]["};

// The file's lines with their line ends, split independently of the code under test.
std::vector<std::string> RawLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = pos;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        if (end < bytes.size())
            end += (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ? 2 : 1;
        lines.push_back(bytes.substr(pos, end - pos));
        pos = end;
    }
    return lines;
}

// Names match without regard to ASCII case only.
bool SameName(const std::string& a, const std::string& b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; };
    return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

class Fuzzer {
public:
    explicit Fuzzer(unsigned seed) : rng_(seed) {}

    size_t Below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }
    template <class T> const T& Pick(const std::vector<T>& v) { return v[Below(v.size())]; }

    char Byte()
    {
        static const std::string structural = "[]=\r\n \t\"'\0aAkK;"s;
        return Below(2) ? structural[Below(structural.size())] : static_cast<char>(Below(256));
    }
    std::string Bytes(size_t maxSize)
    {
        std::string s(Below(maxSize + 1), '\0');
        for (char& c : s)
            c = Byte();
        return s;
    }
    std::string Junk(size_t maxSize)
    {
        std::string s = Bytes(maxSize);
        std::erase_if(s, [](char c) { return c == '\r' || c == '\n'; });
        return s;
    }
    std::string Blanks() { return std::string(Below(3), Below(2) ? ' ' : '\t'); }

    // A document built from INI-like lines with every kind of line end.
    std::string IniDocument()
    {
        static const std::vector<std::string> ends = {"\r\n", "\n", "\r"};
        std::string doc;
        const size_t lines = Below(30);
        for (size_t i = 0; i < lines; ++i) {
            switch (Below(6)) {
            case 0:
            case 1:
                doc += Blanks() + "[" + Blanks() + Pick(kProbeSections) + Blanks() + "]" +
                       (Below(4) ? "" : Junk(5));
                break;
            case 2:
            case 3:
                doc += Blanks() + Pick(kProbeKeys) + Blanks() + "=" + Junk(8);
                break;
            case 4:
                doc += Below(2) ? Blanks() : Pick(kOddLines);
                break;
            default:
                doc += Junk(12);
            }
            if (i + 1 < lines || Below(2))
                doc += Pick(ends);
        }
        return doc;
    }

    // A value that reads back as written: no line break, no outer blanks or quotes.
    std::string Value()
    {
        std::string v = Junk(10);
        const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
        while (!v.empty() && blank(v.front()))
            v.erase(0, 1);
        while (!v.empty() && blank(v.back()))
            v.pop_back();
        if (v.size() > 1 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v.insert(0, "x");
        return v;
    }

private:
    std::mt19937 rng_;
};

// Writes section/key := value into before and checks everything a write promises.
void CheckWrite(const std::string& before, const std::string& section, const std::string& key,
                const std::string& value)
{
    SCOPED_TRACE(testing::Message() << "file " << testing::PrintToString(before) << " write ["
                                    << section << "] " << key << "=" << value);
    ProfileDocument doc(before);
    const bool hadKey = doc.Value(section, key).has_value();
    std::vector<std::optional<std::string>> others;
    for (const auto& s : kProbeSections)
        for (const auto& k : kProbeKeys)
            others.push_back(doc.Value(s, k));

    ASSERT_TRUE(doc.SetValue(section, key, value));
    EXPECT_EQ(doc.Value(section, key), value);
    size_t n = 0;
    for (const auto& s : kProbeSections)
        for (const auto& k : kProbeKeys) {
            if (!(SameName(s, section) && SameName(k, key))) {
                EXPECT_EQ(doc.Value(s, k), others[n]) << "[" << s << "] " << k;
            }
            ++n;
        }

    const std::vector<std::string> old = RawLines(before);
    const std::vector<std::string> now = RawLines(doc.Bytes());
    const std::string keyLineEnd = "=" + value + "\r\n";
    if (hadKey) {
        // One line replaced, all others byte for byte.
        ASSERT_EQ(now.size(), old.size());
        int changed = 0;
        for (size_t i = 0; i < old.size(); ++i)
            if (now[i] != old[i]) {
                ++changed;
                EXPECT_TRUE(now[i].ends_with(keyLineEnd)) << now[i];
            }
        EXPECT_LE(changed, 1);
        return;
    }
    // One or two lines inserted at one place; an unended last line before them
    // may have gained CR LF.
    ASSERT_GT(now.size(), old.size());
    const size_t added = now.size() - old.size();
    ASSERT_LE(added, 2u);
    size_t i = 0;
    while (i < old.size() && now[i] == old[i])
        ++i;
    size_t start = i;
    if (i + 1 == old.size() && now[i] == old[i] + "\r\n")
        start = i + 1;
    EXPECT_EQ(now[start + added - 1], key + keyLineEnd);
    if (added == 2) {
        EXPECT_EQ(now[start], "[" + section + "]\r\n");
    }
    for (size_t j = start; j < old.size(); ++j)
        EXPECT_EQ(now[j + added], old[j]) << "line " << j;
}

TEST(ProfileFileFuzz, WritesOnRandomIniDocumentsKeepEverythingElse)
{
    Fuzzer fuzz(20240611u);
    for (int round = 0; round < 3000 && !testing::Test::HasFailure(); ++round)
        CheckWrite(fuzz.IniDocument(), fuzz.Pick(kSections), fuzz.Pick(kKeys), fuzz.Value());
}

TEST(ProfileFileFuzz, WritesOnRandomBytesKeepEverythingElse)
{
    Fuzzer fuzz(77u);
    for (int round = 0; round < 2000 && !testing::Test::HasFailure(); ++round)
        CheckWrite(fuzz.Bytes(300), fuzz.Pick(kSections), fuzz.Pick(kKeys), fuzz.Value());
}

TEST(ProfileFileFuzz, ReadsOfRandomBytesStayInTheirBuffer)
{
    Fuzzer fuzz(5u);
    for (int round = 0; round < 3000; ++round) {
        const ProfileDocument doc(round % 2 ? fuzz.Bytes(400) : fuzz.IniDocument());
        const size_t bufferSize = fuzz.Below(12);
        const std::string text =
            doc.GetString(fuzz.Pick(kProbeSections), fuzz.Pick(kProbeKeys), "default", bufferSize);
        EXPECT_LE(text.size(), bufferSize == 0 ? 0 : bufferSize - 1);
        (void)doc.GetInt(fuzz.Pick(kProbeSections), fuzz.Pick(kProbeKeys), 0);
    }
}

} // namespace
