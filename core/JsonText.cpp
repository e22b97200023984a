/*
 * Writes JSON numbers into a character buffer and JSON strings into a std::string. WriteJsonNumber
 * writes a non-finite value as null and an exact whole number as an integer. Any other value gets
 * its shortest round-trip digits, in whichever of fixed or exponent form is shorter.
 * AppendJsonString copies runs of plain characters as UTF-8 in one piece, and escapes quotes,
 * backslashes, control characters and lone surrogates.
 */
#include "JsonText.h"

#include <QString>

#include <charconv>
#include <cmath>
#include <cstring>

char* WriteJsonNumber(char* first, double value)
{
    if (!std::isfinite(value)) {
        std::memcpy(first, "null", 4);
        return first + 4;
    }
    // QJsonValue keeps a whole double that an integer holds without more
    // precision than the double has as that integer.
    constexpr double kExactIntegers = 9007199254740992.0; // 2^53
    // 459.0 writes "459"; 1e300 is whole but above 2^53, so it goes through the digit path and
    // writes "1e+300".
    if (std::trunc(value) == value && std::fabs(value) <= kExactIntegers)
        return std::to_chars(first, first + kJsonNumberChars, static_cast<long long>(value)).ptr;

    // The shortest digits that read back as the value, and their exponent.
    char sci[kJsonNumberChars];
    const char* end =
        std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
    const char* p = sci;
    char* out = first;
    if (*p == '-')
        *out++ = *p++;
    char digits[20];
    int count = 0;
    for (; *p != 'e'; ++p)
        if (*p != '.')
            digits[count++] = *p;
    int exponent = 0;
    // The 'e' and an optional '+' are skipped before the exponent is read.
    std::from_chars(p + 1 + (p[1] == '+'), end, exponent);

    // Lengths of the two forms without the sign.
    const int absExponent = exponent < 0 ? -exponent : exponent;
    // 0.45900002 has 8 digits and exponent -1. The exponent form needs 8+1+2+2 = 13 characters and
    // the fixed form 2+0+8 = 10, so fixed wins.
    const int sciLength = count + (count > 1) + 2 + (absExponent >= 100 ? 3 : 2);
    int fixedLength;
    if (exponent >= 0)
        fixedLength = count <= exponent + 1 ? exponent + 1 : count + 1;
    else
        fixedLength = 2 + (-exponent - 1) + count;

    // A tie goes to fixed notation: digits 5 with exponent -3 need 5 characters either way and
    // write "0.005".
    if (sciLength < fixedLength) {
        *out++ = digits[0];
        if (count > 1) {
            *out++ = '.';
            std::memcpy(out, digits + 1, size_t(count - 1));
            out += count - 1;
        }
        *out++ = 'e';
        *out++ = exponent < 0 ? '-' : '+';
        if (absExponent < 10)
            *out++ = '0';
        return std::to_chars(out, out + 4, absExponent).ptr;
    }
    // Digits short of the whole part are padded with zeros. 2^60 gives 16 digits with exponent 18,
    // and fixed (19 characters) beats exponent form (21), writing "1152921504606847000".
    if (exponent >= 0) {
        const int whole = exponent + 1;
        for (int i = 0; i < whole; ++i)
            *out++ = i < count ? digits[i] : '0';
        if (count > whole) {
            *out++ = '.';
            std::memcpy(out, digits + whole, size_t(count - whole));
            out += count - whole;
        }
        return out;
    }
    *out++ = '0';
    *out++ = '.';
    for (int i = 0; i < -exponent - 1; ++i)
        *out++ = '0';
    std::memcpy(out, digits, size_t(count));
    return out + count;
}

void AppendJsonString(std::string& out, QStringView text)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    qsizetype plainFrom = 0;
    const auto flushPlain = [&](qsizetype to) {
        if (to > plainFrom)
            out += text.mid(plainFrom, to - plainFrom).toUtf8().toStdString();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A valid surrogate pair stays in the plain run and is encoded as one code point by the
        // later toUtf8.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i;
            continue;
        }
        // A lone surrogate has no UTF-8: written as its code.
        if (QChar::isSurrogate(c)) {
            flushPlain(i);
            plainFrom = i + 1;
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hex[(c >> shift) & 0xf];
            continue;
        }
        // Everything from U+0020 up, except quote and backslash, stays in the plain run, so DEL
        // and non-ASCII characters are not escaped.
        if (c >= 0x20 && c != u'"' && c != u'\\')
            continue;
        flushPlain(i);
        plainFrom = i + 1;
        out += '\\';
        switch (c) {
        case u'"':
            out += '"';
            break;
        case u'\\':
            out += '\\';
            break;
        case 0x8:
            out += 'b';
            break;
        case 0xc:
            out += 'f';
            break;
        case 0xa:
            out += 'n';
            break;
        case 0xd:
            out += 'r';
            break;
        case 0x9:
            out += 't';
            break;
        default:
            out += "u00";
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
    }
    flushPlain(text.size());
    out += '"';
}
