/*
 * Keeps a length as decimal text, so that a unit switch moves its decimal point instead of
 * multiplying a double. ShortestFixedText gives the shortest fixed decimal of a double and
 * ShiftedDecimal moves the point in such a text. ExactLengthText joins the two through ParseNumber
 * when the requested unit differs from the text's own.
 */
#include "ExactLength.h"

#include "DesignValues.h"
#include "NumText.h"

#include <charconv>

QString ShortestFixedText(double value)
{
    // Fixed notation needs at most a few hundred characters for a double.
    char buffer[400];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    // If to_chars reports an error, seventeen fixed decimals from FormatFixed take the place of
    // the shortest form.
    if (error != std::errc())
        return FormatFixed(value, 17);
    QString text = QString::fromLatin1(buffer, int(end - buffer));
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

QString ShiftedDecimal(const QString& text, int places)
{
    QString digits = text;
    QString sign;
    if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+'))) {
        // A leading plus is dropped and only a minus is carried into the result.
        sign = digits.left(1) == QLatin1String("-") ? QStringLiteral("-") : QString();
        digits.remove(0, 1);
    }
    qsizetype point = digits.indexOf(QLatin1Char(','));
    if (point < 0)
        point = digits.size();
    else
        digits.remove(point, 1);
    // For "91,8" and places -3 the digits are "918" with the point at 2. The point moves to -1, so
    // one zero is prepended and the point set to 0. The whole part "" becomes "0", which gives
    // "0,0918".
    point += places;
    if (point < 0) {
        digits.prepend(QString(-point, QLatin1Char('0')));
        point = 0;
    }
    if (point > digits.size())
        digits.append(QString(point - digits.size(), QLatin1Char('0')));
    QString whole = digits.left(point);
    QString fraction = digits.mid(point);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    return sign + whole + (fraction.isEmpty() ? QString() : QLatin1Char(',') + fraction);
}

ExactLength ExactLengthOf(double value, Unit unit)
{
    return {ShortestFixedText(value), unit};
}

QString ExactLengthText(const ExactLength& exact, Unit unit)
{
    // Only whether each unit is Metres is compared, so every other unit counts as the same unit
    // here.
    const bool sameUnit = (exact.unit == Unit::Metres) == (unit == Unit::Metres);
    if (sameUnit)
        return exact.text;
    const std::optional<double> value = ParseNumber(exact.text);
    if (!value)
        return exact.text;
    // A unit switch moves the decimal point of the shortest decimal by three
    // places: no binary rounding, so 91,8 mm is 0,0918 m exactly.
    return ShiftedDecimal(ShortestFixedText(*value), unit == Unit::Metres ? -3 : 3);
}
