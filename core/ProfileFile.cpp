/*
 * Looks up and edits an INI text held as one string, without splitting it into line objects. Every
 * lookup runs Locate, which walks the lines with LineAt and Classify and stops at the first
 * matching key of the first matching section. Value strips outer quotes, and GetString and GetInt
 * apply their defaults on top of it. SetValue first refuses anything WriteProblem names. It then
 * replaces the key's line, or inserts a new line (and a header) at the place Locate reported, so
 * every other byte stays as it was. Whole files go in through ReadSmallFile and out through
 * WriteFileAtomically.
 */
#include "ProfileFile.h"

#include "AtomicFile.h"
#include "SmallFile.h"

#include <QByteArray>

#include <cstdint>

namespace {

constexpr size_t npos = std::string_view::npos;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s)
{
    size_t begin = 0;
    while (begin < s.size() && IsBlank(s[begin]))
        ++begin;
    size_t end = s.size();
    // Stopping at begin makes an all-blank string give an empty view rather than running end below
    // begin.
    while (end > begin && IsBlank(s[end - 1]))
        --end;
    return s.substr(begin, end - begin);
}

// ASCII only: the same on every machine, whatever its locale.
char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

bool HasLineBreak(std::string_view s)
{
    return s.find_first_of("\r\n") != npos;
}

// One line: [begin, contentEnd) is its text, [contentEnd, end) its line end.
struct LineSpan {
    size_t begin = 0, contentEnd = 0, end = 0;
};

// The line that starts at pos, which is inside bytes.
LineSpan LineAt(std::string_view bytes, size_t pos)
{
    // CR LF counts as one line end and a lone CR or LF as one each: for "a\r\nb" at pos 0, brk is
    // 1 and end becomes 3, giving {0, 1, 3}.
    const size_t brk = bytes.find_first_of("\r\n", pos);
    if (brk == npos)
        return {pos, bytes.size(), bytes.size()};
    size_t end = brk + 1;
    if (bytes[brk] == '\r' && end < bytes.size() && bytes[end] == '\n')
        ++end;
    return {pos, brk, end};
}

enum class Kind { Other, Section, Key };
struct Parsed {
    Kind kind = Kind::Other;
    std::string_view name, value;
};

Parsed Classify(std::string_view content)
{
    const std::string_view line = Trim(content);
    if (!line.empty() && line.front() == '[') {
        // Taking the last "]" makes "[a]b]" name the section "a]b"; close is at least 1 because
        // front is "[", so "[]" gives an empty name.
        const size_t close = line.rfind(']');
        if (close != npos)
            return {Kind::Section, Trim(line.substr(1, close - 1)), {}};
    }
    // A line starting with "[" but holding no "]" falls through to here: "[a=b" is a key named
    // "[a", which is why WriteProblem refuses keys starting with "[".
    const size_t eq = line.find('=');
    if (eq == npos)
        return {};
    return {Kind::Key, Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))};
}

// Where a key stands in the file, or where it would go.
struct Location {
    bool sectionFound = false;
    bool keyFound = false;
    LineSpan keyLine;      // when keyFound
    std::string_view name; // the key's name as the file spells it, when keyFound
    std::string_view value;
    LineSpan insertAfter; // last key line of the section, else its header
};

Location Locate(std::string_view bytes, std::string_view section, std::string_view key)
{
    Location loc;
    bool inSection = false;
    for (size_t pos = 0; pos < bytes.size();) {
        const LineSpan line = LineAt(bytes, pos);
        pos = line.end;
        const Parsed parsed = Classify(bytes.substr(line.begin, line.contentEnd - line.begin));
        if (parsed.kind == Kind::Section) {
            // Reaching the next header ends the search. A key not found by then is inserted after
            // insertAfter, so blank and comment lines after the section's last key stay below the
            // new key.
            if (inSection)
                break; // only the first matching section counts
            if (SameName(parsed.name, section)) {
                inSection = loc.sectionFound = true;
                // With no key lines in the section, insertAfter stays on the header and a new key
                // goes right under it.
                loc.insertAfter = line;
            }
        } else if (parsed.kind == Kind::Key && inSection) {
            loc.insertAfter = line;
            if (SameName(parsed.name, key)) {
                loc.keyFound = true;
                loc.keyLine = line;
                loc.name = parsed.name;
                loc.value = parsed.value;
                break;
            }
        }
    }
    return loc;
}

bool HasOuterBlank(std::string_view s)
{
    return !s.empty() && (IsBlank(s.front()) || IsBlank(s.back()));
}

// Why section, key and value would not read back as written, or could hide
// other lines; nullptr when they are fine. A name with outer blanks reads
// back trimmed, so it is never found and every write adds another line; a key
// holding "=" reads as a shorter key; a key line that starts with "[" reads as
// a header when a "]" follows.
const char* WriteProblem(std::string_view section, std::string_view key, std::string_view value)
{
    if (HasLineBreak(section))
        return "the section name holds a line break";
    if (HasOuterBlank(section))
        return "the section name starts or ends with a blank";
    if (HasLineBreak(key))
        return "the key name holds a line break";
    if (HasOuterBlank(key))
        return "the key name starts or ends with a blank";
    if (key.find('=') != npos)
        return "the key name holds '='";
    if (!key.empty() && key.front() == '[')
        return "the key name starts with '['";
    if (HasLineBreak(value))
        return "the value holds a line break";
    return nullptr;
}

std::string KeyLine(std::string_view key, std::string_view value)
{
    std::string line;
    line.reserve(key.size() + value.size() + 3);
    line.append(key).append("=").append(value).append("\r\n");
    return line;
}

} // namespace

std::optional<std::string> ProfileDocument::Value(std::string_view section,
                                                  std::string_view key) const
{
    const Location loc = Locate(bytes_, section, key);
    if (!loc.keyFound)
        return std::nullopt;
    std::string_view value = loc.value;
    // The size check leaves a lone quote character alone: "\"ab\"" gives ab, while "\"" stays as
    // it is.
    if (value.size() > 1 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

bool ProfileDocument::HasSection(std::string_view section) const
{
    return Locate(bytes_, section, {}).sectionFound;
}

std::string ProfileDocument::GetString(std::string_view section, std::string_view key,
                                       std::string_view defaultValue, size_t bufferSize) const
{
    std::optional<std::string> value = Value(section, key);
    if (!value) {
        // Only trailing blanks of the default are dropped; leading ones are kept, and a found
        // value is never trimmed here.
        size_t end = defaultValue.size();
        while (end > 0 && IsBlank(defaultValue[end - 1]))
            --end;
        value = std::string(defaultValue.substr(0, end));
    }
    // The zero case must come first, because bufferSize - 1 would wrap around below; for example,
    // bufferSize 4 cuts "hello" to "hel".
    if (bufferSize == 0)
        return {};
    if (value->size() > bufferSize - 1)
        value->resize(bufferSize - 1);
    return std::move(*value);
}

int ProfileDocument::GetInt(std::string_view section, std::string_view key, int defaultValue) const
{
    const std::optional<std::string> value = Value(section, key);
    // Only a missing or empty value gives the default; "abc" is present, so it parses to 0.
    if (!value || value->empty())
        return defaultValue;
    return ParseProfileInt(*value);
}

bool ProfileDocument::SetValue(std::string_view section, std::string_view key,
                               std::string_view value, QString* error)
{
    const char* const problem = WriteProblem(section, key, value);
    if (problem) {
        if (error)
            *error = QString::fromLatin1(problem);
        return false;
    }
    const Location loc = Locate(bytes_, section, key);
    if (loc.keyFound) {
        // Built before the splice: loc.name points into bytes_.
        const std::string line = KeyLine(loc.name, value);
        // The old line end is replaced too, so a key line that ended in LF now ends in CR LF.
        bytes_.replace(loc.keyLine.begin, loc.keyLine.end - loc.keyLine.begin, line);
        return true;
    }
    std::string added;
    size_t at = bytes_.size();
    if (loc.sectionFound) {
        at = loc.insertAfter.end;
        // contentEnd equals end only for a last line that has no line end; CR LF goes first so
        // that the new key does not join that line.
        if (loc.insertAfter.contentEnd == loc.insertAfter.end) // the last line, unended
            added = "\r\n";
    } else {
        // A new section is appended at the end of the file, after a CR LF when the file does not
        // already end in a line break.
        if (!bytes_.empty() && bytes_.back() != '\r' && bytes_.back() != '\n')
            added = "\r\n";
        added.append("[").append(section).append("]\r\n");
    }
    added += KeyLine(key, value);
    bytes_.insert(at, added);
    return true;
}

int ParseProfileInt(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Unsigned, so that overflow wraps instead of being undefined.
    std::uint32_t result = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        result = result * 10u + static_cast<std::uint32_t>(text[i] - '0');
    // Negation is done modulo 2^32: "-5" gives 5, then 0u - 5 = 4294967291, which the cast reads
    // back as -5.
    if (negative)
        result = 0u - result;
    return static_cast<std::int32_t>(result); // modular since C++20
}

ProfileLoad LoadProfileDocument(const QString& path, ProfileDocument* document, QString* error)
{
    QByteArray bytes;
    switch (ReadSmallFile(path, &bytes, error)) {
    case SmallFileRead::Missing:
        *document = ProfileDocument();
        return ProfileLoad::Missing;
    case SmallFileRead::Failed:
        return ProfileLoad::Unreadable;
    case SmallFileRead::Read:
        break;
    }
    *document = ProfileDocument(std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
    return ProfileLoad::Loaded;
}

bool SaveProfileDocument(const QString& path, const ProfileDocument& document, QString* error)
{
    const std::string& bytes = document.Bytes();
    // fromRawData does not copy, so the bytes are read straight from the document, which the
    // caller holds for the whole call.
    return WriteFileAtomically(
        path, QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())), error);
}
