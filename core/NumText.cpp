/*
 * Formats numbers with std::to_chars in the C locale and then swaps the point for a comma, so the
 * system locale never takes part. Parsing runs the other way: numberAscii checks the comma syntax
 * and rewrites it as the ASCII that from_chars reads, scanNumber runs from_chars on it, and the
 * two public parsers differ only in how they treat from_chars' out-of-range verdict.
 * GeneralNumberText rounds to 15 significant digits through the scientific form and then lays the
 * digits out itself, fixed or with an E exponent.
 */
#include "NumText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>
#include <utility>

namespace {

QString withComma(const char* first, const char* last)
{
    // to_chars writes only ASCII, so Latin-1 reads it byte for byte; a fixed number holds at most
    // one point, and "nan" or "inf" hold none.
    QString text = QString::fromLatin1(first, int(last - first));
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

QString FormatFixed(long double value, int decimals)
{
    // Large enough for the 4933-digit integer part of the biggest long double.
    static thread_local char buffer[5200];
    // Static thread_local keeps the large buffer off the stack, and threads that format at the
    // same time each get their own.
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // A failed conversion gives an empty text.
    if (ec != std::errc())
        return QString();
    return withComma(buffer, end);
}

QString FormatFixedNoMinusZero(long double value, int decimals)
{
    QString text = FormatFixed(value, decimals);
    // With 3 decimals, -0.0004 gives "-0,000" and loses its sign; -0.001 gives "-0,001" and keeps
    // it.
    if (text.startsWith(QLatin1Char('-')) && std::isfinite(value)) {
        bool allZero = true;
        for (const QChar c : QStringView(text).mid(1))
            allZero = allZero && (c == QLatin1Char('0') || c == QLatin1Char(','));
        if (allZero)
            text.remove(0, 1);
    }
    return text;
}

QString LengthText(double value, Unit unit)
{
    return FormatFixed(value, LengthDecimals(unit));
}

QString TableLengthText(float metres, Unit unit)
{
    // Metres show 3 decimals; any other unit gets 1 decimal after FromMetres converts the value.
    return FormatFixed(FromMetres(metres, unit), unit == Unit::Metres ? 3 : 1);
}

QString AngleText(float degrees)
{
    return FormatFixed(degrees, 1);
}

char* WriteFixed(char* first, char* last, double value, int decimals)
{
    // On failure, for example too little room before last, the result is nullptr.
    const auto [end, ec] = std::to_chars(first, last, value, std::chars_format::fixed, decimals);
    if (ec != std::errc())
        return nullptr;
    // The point sits decimals + 1 places before the end: "12.50" with 2 decimals has it at
    // end[-3]. Zero decimals write no point, and "inf" and "nan" have none.
    if (decimals > 0 && std::isfinite(value))
        end[-decimals - 1] = ',';
    return end;
}

QString ShortenedText(const QString& text)
{
    constexpr int kLongest = 40;
    // A 45-character text keeps its first 40 characters, followed by "...", all inside the quotes.
    if (text.size() <= kLongest)
        return QStringLiteral("'%1'").arg(text);
    return QStringLiteral("'%1...'").arg(text.left(kLongest));
}

QString NotANumberMessage(const QString& text)
{
    return QStringLiteral("%1 is not a valid floating point value").arg(ShortenedText(text));
}

namespace {

// The text of a number in ParseNumber's syntax as from_chars reads it
// ("-12.5e3"), or nothing when the text is not such a number.
std::optional<std::string> numberAscii(QStringView text)
{
    // Blanks around the number are allowed, so they are trimmed before any character is checked.
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = t.size();
    std::string ascii;
    ascii.reserve(size_t(n));

    // A '+' is read but not copied, because from_chars does not accept a leading plus sign.
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        if (t[i] == QLatin1Char('-'))
            ascii.push_back('-');
        ++i;
    }
    int mantissaDigits = 0;
    while (i < n && isDigit(t[i])) {
        ascii.push_back(char(t[i].unicode()));
        ++i;
        ++mantissaDigits;
    }
    // Only the comma is a separator; it becomes the point that from_chars expects. A full stop is
    // never consumed, so the final check rejects it.
    if (i < n && t[i] == QLatin1Char(',')) {
        ascii.push_back('.');
        ++i;
        while (i < n && isDigit(t[i])) {
            ascii.push_back(char(t[i].unicode()));
            ++i;
            ++mantissaDigits;
        }
    }
    // ",5" and "5," each count one digit and are accepted; a lone comma counts none and is
    // refused.
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ascii.push_back('e');
        ++i;
        // An exponent sign, '+' included, is copied as it stands because from_chars reads both
        // after the 'e'.
        if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
            ascii.push_back(char(t[i].unicode()));
            ++i;
        }
        int exponentDigits = 0;
        while (i < n && isDigit(t[i])) {
            ascii.push_back(char(t[i].unicode()));
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return std::nullopt;
    }
    // Any character left over, such as a second comma, a full stop or a letter, makes the whole
    // text no number.
    if (i != n)
        return std::nullopt;
    return ascii;
}

// For a number from_chars finds out of a double's range: true when it is too
// large, false when too small. Its decimal order decides: out of range, it
// is beyond +-300.
bool isTooLarge(const std::string& ascii)
{
    // Tracing "0.00123e-400": the leading zeros and point are skipped up to the '1', so first =
    // -3; with the exponent the order is -403, which is too small. "123e400" gives first = 2 and
    // order 402, which is too large.
    const size_t begin = ascii.front() == '-' ? 1 : 0;
    const size_t e = ascii.find('e');
    const size_t end = std::min(e, ascii.size());
    const size_t point = std::min(ascii.find('.'), end);
    size_t j = begin;
    while (j < end && (ascii[j] == '0' || ascii[j] == '.'))
        ++j;
    // The power of ten of the first digit that is not 0.
    const long long first = j < point ? (long long)(point - j) - 1 : -(long long)(j - point);
    long long exponent = 0;
    if (e != std::string::npos) {
        size_t k = e + 1;
        const bool negative = k < ascii.size() && ascii[k] == '-';
        if (k < ascii.size() && (ascii[k] == '-' || ascii[k] == '+'))
            ++k;
        for (; k < ascii.size(); ++k) // held short of overflow
            exponent = std::min(exponent * 10 + (ascii[k] - '0'), 1000000000000LL);
        if (negative)
            exponent = -exponent;
    }
    // An out-of-range value lies beyond order +-300, so the sign of the combined order settles
    // which way it overflowed.
    return first + exponent > 0;
}

// A text of the number syntax read by from_chars to its end: the value and
// from_chars' verdict. Nothing for a text outside the syntax or one that
// from_chars does not read whole.
struct ScannedNumber {
    std::string ascii;
    double value = 0.0;
    std::errc ec = std::errc();
};

std::optional<ScannedNumber> scanNumber(QStringView text)
{
    std::optional<std::string> ascii = numberAscii(text);
    if (!ascii)
        return std::nullopt;
    // The ASCII is kept with the value because ParseNumberRounded needs its sign and its order
    // once from_chars has refused it.
    ScannedNumber number{std::move(*ascii)};
    const char* first = number.ascii.data();
    const char* last = first + number.ascii.size();
    const auto [ptr, ec] = std::from_chars(first, last, number.value);
    // On result_out_of_range, from_chars still points past the text it matched, so such texts get
    // through here with their error code.
    if (ptr != last)
        return std::nullopt;
    number.ec = ec;
    return number;
}

} // namespace

std::optional<double> ParseNumber(QStringView text)
{
    const std::optional<ScannedNumber> number = scanNumber(text);
    // Out-of-range texts are refused here, not rounded.
    if (!number || number->ec != std::errc() || !std::isfinite(number->value))
        return std::nullopt;
    return number->value;
}

std::optional<double> ParseNumberRounded(QStringView text)
{
    const std::optional<ScannedNumber> number = scanNumber(text);
    if (!number)
        return std::nullopt;
    if (number->ec == std::errc::result_out_of_range) {
        // from_chars fails exactly where the nearest double is 0 or infinity.
        const bool negative = number->ascii.front() == '-';
        if (isTooLarge(number->ascii))
            return negative ? -std::numeric_limits<double>::infinity()
                            : std::numeric_limits<double>::infinity();
        return negative ? -0.0 : 0.0;
    }
    // Any other error from from_chars leaves the text unread.
    if (number->ec != std::errc())
        return std::nullopt;
    return number->value;
}

QString GeneralNumberText(long double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");

    // Round to 15 significant digits first; the exponent of the rounded value
    // decides between fixed and scientific notation.
    char buffer[64];
    // Scientific with 14 decimals gives 15 significant digits: 1234.5 becomes
    // "1.23450000000000e+03".
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    if (ec != std::errc())
        return QString();
    const std::string sci(buffer, end);
    const size_t ePos = sci.find('e');
    // stoi reads the signed exponent after the 'e', "+03" as 3.
    const int exponent = std::stoi(sci.substr(ePos + 1));
    const bool negative = sci[0] == '-';
    std::string digits;
    for (size_t k = negative ? 1 : 0; k < ePos; ++k)
        if (sci[k] != '.')
            digits.push_back(sci[k]);
    // The digits without the point then lose their trailing zeros: "123450000000000" becomes
    // "12345".
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = negative ? "-" : "";
    // The 0.00001 limit is tested on the value before rounding, while the 15-digit limit is tested
    // on the exponent of the rounded value.
    const bool fixed = exponent < 15 && std::fabs(value) >= 0.00001L;
    if (fixed) {
        // For 0.00015 the exponent is -4 and the digits are "15", so three zeros follow "0,":
        // "0,00015".
        if (exponent < 0) {
            out += "0,";
            out.append(size_t(-exponent - 1), '0');
            out += digits;
        } else {
            // With exponent 3 there are 4 integer digits: "12345" becomes "1234,5", while "12" is
            // padded to "1200".
            const size_t intDigits = size_t(exponent) + 1;
            if (digits.size() <= intDigits) {
                out += digits;
                out.append(intDigits - digits.size(), '0');
            } else {
                out += digits.substr(0, intDigits);
                out += ',';
                out += digits.substr(intDigits);
            }
        }
    } else {
        // For 1.5e-6 this gives "1,5E-6"; for 1e20 the single digit gets no comma, giving "1E20".
        out += digits.substr(0, 1);
        if (digits.size() > 1) {
            out += ',';
            out += digits.substr(1);
        }
        out += 'E';
        out += std::to_string(exponent);
    }
    return QString::fromLatin1(out.data(), int(out.size()));
}

QString TenthsText(double value)
{
    QString text = FormatFixed(value, 1);
    // 12.04 rounds to "12,0" and prints as "12".
    if (text.endsWith(QStringLiteral(",0")))
        text.chop(2);
    return text;
}
