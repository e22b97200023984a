/*
 * Converts between the raw bytes of system path names and QString, escaping each byte that is not
 * valid UTF-8 as the lone surrogate U+DC00 plus that byte. validSequenceAt measures each valid
 * UTF-8 character. PathFromSystem passes runs of valid bytes through fromUtf8 and escapes the
 * bytes between them, and PathToSystem reverses this. PathFromDecoded repairs a path that Qt
 * decoded lossily. It walks the path one component at a time, testing each with lstat and matching
 * directory entries through QFile::decodeName.
 */
#include "SystemPath.h"

#include <QFile>
#include <QStringList>

#include <optional>

#include <dirent.h>
#include <sys/stat.h>

namespace {

// The length of the valid UTF-8 sequence at bytes[i], or 0 when there is none
// (overlong forms, surrogates and code points beyond U+10FFFF are invalid).
int validSequenceAt(const QByteArray& bytes, qsizetype i)
{
    // Reads the byte as unsigned, so the comparisons with 0x80 and above hold whether char is
    // signed or not.
    const auto at = [&bytes](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char b = at(i);
    if (b < 0x80)
        return 1;
    int length = 0;
    // The narrowed ranges reject overlong forms (after 0xe0 and 0xf0), UTF-8-encoded surrogates
    // (after 0xed) and values beyond U+10FFFF (after 0xf4); lead bytes 0xc0, 0xc1 and above 0xf4
    // return 0.
    unsigned char low = 0x80, high = 0xbf; // the range of the second byte
    if (b >= 0xc2 && b <= 0xdf)
        length = 2;
    else if (b >= 0xe0 && b <= 0xef) {
        length = 3;
        if (b == 0xe0)
            low = 0xa0;
        else if (b == 0xed)
            high = 0x9f;
    } else if (b >= 0xf0 && b <= 0xf4) {
        length = 4;
        if (b == 0xf0)
            low = 0x90;
        else if (b == 0xf4)
            high = 0x8f;
    } else
        return 0;
    // A sequence cut off by the end is invalid, so its bytes get escaped one at a time.
    if (i + length > bytes.size())
        return 0;
    if (at(i + 1) < low || at(i + 1) > high)
        return 0;
    for (int k = 2; k < length; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xbf)
            return 0;
    return length;
}

bool pathExists(const QByteArray& bytes)
{
    struct stat st {};
    // lstat, so a dangling symbolic link still counts as existing.
    return ::lstat(bytes.constData(), &st) == 0;
}

// The one entry of folder whose name Qt decodes to name, or nothing.
std::optional<QByteArray> onlyEntryDecodedAs(const QByteArray& folder, const QString& name)
{
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return std::nullopt;
    std::optional<QByteArray> found;
    int matches = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray bytes(entry->d_name);
        if (QFile::decodeName(bytes) == name) {
            found = bytes;
            ++matches;
        }
    }
    ::closedir(dir);
    // Two entries that decode alike are ambiguous and give nothing.
    return matches == 1 ? found : std::nullopt;
}

bool isEscapedByte(char16_t u)
{
    return u >= 0xdc80 && u <= 0xdcff;
}

} // namespace

QString PathFromSystem(const QByteArray& bytes)
{
    QString path;
    path.reserve(bytes.size());
    qsizetype run = 0; // start of the current run of valid UTF-8
    qsizetype i = 0;
    while (i < bytes.size()) {
        const int length = validSequenceAt(bytes, i);
        if (length > 0) {
            i += length;
            continue;
        }
        // For "a\xffb": the run "a" is appended, then U+DCFF, run moves to 2, and the tail "b" is
        // appended after the loop.
        path += QString::fromUtf8(bytes.constData() + run, i - run);
        // Only bytes of 0x80 and up reach here, so escapes lie in U+DC80–U+DCFF, the range
        // isEscapedByte accepts.
        path += QChar(char16_t(0xdc00 + static_cast<unsigned char>(bytes[i])));
        run = ++i;
    }
    path += QString::fromUtf8(bytes.constData() + run, bytes.size() - run);
    return path;
}

QByteArray PathToSystem(const QString& path)
{
    QByteArray bytes;
    bytes.reserve(path.size());
    qsizetype run = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t u = path.at(i).unicode();
        // A low surrogate after a high one is half of a real character.
        if (!isEscapedByte(u) || (i > 0 && path.at(i - 1).isHighSurrogate()))
            continue;
        bytes += QStringView(path).mid(run, i - run).toUtf8();
        bytes += static_cast<char>(u - 0xdc00);
        run = i + 1;
    }
    bytes += QStringView(path).mid(run).toUtf8();
    return bytes;
}

QString PathFromDecoded(const QString& path)
{
    const QChar replacement(QChar::ReplacementCharacter);
    // Without U+FFFD nothing was lost; a path that exists as encoded needs no lookup.
    if (!path.contains(replacement) || pathExists(PathToSystem(path)))
        return path;
    const QStringList parts = path.split(QLatin1Char('/'));
    QByteArray resolved;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // For an absolute path, parts[0] is empty, so the next component is looked up in "/"; a
        // relative path starts in ".".
        const QByteArray folder = i == 0 ? QByteArray(".") : resolved.isEmpty() ? "/" : resolved;
        if (i > 0)
            resolved += '/';
        QByteArray part = PathToSystem(parts[i]);
        // Only a component holding U+FFFD that does not exist as encoded is searched for; with no
        // single match, it keeps its own UTF-8 bytes.
        if (parts[i].contains(replacement) && !pathExists(resolved + part))
            part = onlyEntryDecodedAs(folder, parts[i]).value_or(part);
        resolved += part;
    }
    return PathFromSystem(resolved);
}
