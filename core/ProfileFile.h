// Profile (INI) files: keyed reads and in-place writes that behave like the
// Windows private-profile functions, so design files travel between machines.
//
// The format, as read and written here:
// - Texts are 8-bit bytes. A line ends at CR, LF or CR LF; the last line may
//   have no line end. Each line is trimmed of blanks (space, tab, VT, FF).
// - A trimmed line that starts with "[" and holds a "]" is a section header;
//   its name runs from after the "[" to the LAST "]" and is trimmed. Text
//   after that "]" is ignored.
// - Any other line that holds "=" is a key line: the key name is the text
//   before the first "=", the value the text after it, both trimmed.
// - Every other line (blank, no "=", comments) is passed over by reads and
//   kept as it is by writes. So are key lines before the first header: they
//   belong to no section.
// - Names match without regard to ASCII case. The first matching section,
//   and the first matching key in it, wins.
// - Nothing else is special: ";" and "#" start no comment, no escapes.
//
// Every line that a write does not touch keeps all of its bytes, line end
// included; lines that a write emits end in CR LF.
#pragma once

#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// One profile file held in memory as its bytes: looked up, changed and
// handed back as bytes.
class ProfileDocument {
public:
    // An empty file.
    ProfileDocument() = default;
    // Takes any bytes; never fails. Every lookup and write is linear in the
    // size of the file.
    explicit ProfileDocument(std::string bytes) : bytes_(std::move(bytes)) {}

    // The trimmed value of the first matching key of the first matching
    // section, with one pair of matching outer quotes ("..." or '...')
    // removed from a value longer than one character. Nothing when the
    // section or the key is missing.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;

    // Whether a section of that name (any case) stands in the file.
    bool HasSection(std::string_view section) const;

    // Like GetPrivateProfileString: the value, else defaultValue with its
    // trailing blanks removed, cut to bufferSize - 1 bytes (empty for a
    // bufferSize of 0).
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view defaultValue, size_t bufferSize) const;

    // Like GetPrivateProfileInt: the value parsed by ParseProfileInt, or
    // defaultValue when the value is missing or empty.
    int GetInt(std::string_view section, std::string_view key, int defaultValue) const;

    // Sets the value of the first matching key of the first matching section
    // by replacing that key's line with "key=value" CR LF (the key keeps its
    // spelling in the file). A missing key is added after the last key line
    // of its section (right after the header when it has none); a missing
    // section is added at the end of the file. A last line without a line end
    // first gets CR LF. Returns false, changing nothing and with a reason in
    // *error when given, for names and values that would not read back as
    // written or would shadow other lines:
    // - any of them holding a CR or LF ("the value holds a line break");
    // - a section or key name with a blank at either end ("the key name
    //   starts or ends with a blank");
    // - a key name holding "=" ("the key name holds '='") or starting with
    //   "[" ("the key name starts with '['").
    // Anything else is taken: "]", "[" and "=" inside a section name read back.
    bool SetValue(std::string_view section, std::string_view key, std::string_view value,
                  QString* error = nullptr);

    // The file's bytes: the original bytes of every untouched line.
    const std::string& Bytes() const { return bytes_; }

private:
    // The file's bytes are the whole state: lookups scan them line by line,
    // writes splice them. A 1 MB file of empty lines thus costs 1 MB, not a
    // vector of a million line objects.
    std::string bytes_;
};

// Parses a profile integer: skips leading blanks, takes one "+" or "-" and the
// decimal digits up to the first other character ("12abc" gives 12, "abc"
// gives 0). Too many digits wrap like a 32-bit unsigned value read back as
// signed ("4294967295" gives -1).
int ParseProfileInt(std::string_view text);

// Reading a whole file, through ReadSmallFile: a pipe or device is never
// opened, a file over 16 MiB never read.
enum class ProfileLoad {
    Loaded,    // the document holds the file
    Missing,   // no file at the path (or a link to none): the document is empty
    Unreadable // the path exists but cannot be read (access denied, a directory,
               // a pipe or device, a file over 16 MiB)
};
// Unreadable leaves the document as it was and puts a one-line reason in
// *error when given.
ProfileLoad LoadProfileDocument(const QString& path, ProfileDocument* document,
                                QString* error = nullptr);

// Replaces the file at path with the document's bytes in one step (written
// beside it and renamed). Returns false if that failed, with a one-line
// reason in *error when given; the file is then exactly as it was.
bool SaveProfileDocument(const QString& path, const ProfileDocument& document,
                         QString* error = nullptr);
