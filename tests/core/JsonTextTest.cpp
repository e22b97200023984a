/*
 * Checks that the JSON writers produce byte for byte the text that Qt's QJsonDocument writes for a
 * single number or string. qtJson gives the reference text by serialising the value inside a
 * one-element array and cutting off the brackets. ours writes a double through WriteJsonNumber
 * into a stack buffer and wraps the result in a std::string. Strings are appended with
 * AppendJsonString. The number test runs a fixed list of edge values first and then 200000
 * generated doubles.
 */
#include "JsonText.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace {

// What QJsonDocument writes for the one value.
std::string qtJson(const QJsonValue& value)
{
    // A QJsonDocument holds only an array or an object, so the value is wrapped. Compact output is
    // "[value]", and mid(1, size - 2) drops the first and last byte: "[1]" has size 3, and mid(1,
    // 1) gives "1".
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2).toStdString();
}

std::string ours(double value)
{
    // kJsonNumberChars must hold the longest text of any double; WriteJsonNumber's return value
    // marks where the written text ends.
    char text[kJsonNumberChars];
    return std::string(text, WriteJsonNumber(text, value));
}

TEST(JsonText, NumbersAreWrittenAsQJsonDocumentWritesThem)
{
    // Signed zeros, whole numbers, doubles near 2^53 where the step is 2, small and large powers
    // of ten, the smallest subnormal, the largest double, infinity and NaN; the non-finite values
    // must come out as whatever Qt writes for them.
    const double special[] = {0.0,
                              -0.0,
                              1.0,
                              -1.0,
                              1e6,
                              918.0,
                              0.45900002,
                              459.00002,
                              0.1,
                              1e-4,
                              1e-5,
                              0.0001234,
                              123.456,
                              1e15 + 0.5,
                              9007199254740992.0,
                              9007199254740994.0,
                              -9007199254740994.0,
                              1e17,
                              1.2345678901234568e17,
                              1e18,
                              1e21,
                              1e100,
                              -1e-300,
                              5e-324,
                              std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};
    for (double d : special)
        EXPECT_EQ(ours(d), qtJson(QJsonValue(d))) << d;

    // Floats widened, decimals of every size, whole numbers near 2^53,
    // arbitrary bit patterns: the layout decisions at every exponent.
    std::mt19937_64 random(20);
    for (int i = 0; i < 200000; ++i) {
        double d = 0;
        // random() >> 11 keeps 53 bits, a full double mantissa, scaled by 2^-130 to 2^29. random()
        // >> 40 keeps 24 bits, scaled by 2^-40 to 2^19 and rounded through float. Case 2 is up to
        // eight decimal digits times 10^-22 to 10^21. The default case is 2^53 plus or minus up to
        // 1000.
        switch (i % 4) {
        case 0:
            d = std::ldexp(double(random() >> 11), int(random() % 160) - 130);
            break;
        case 1:
            d = double(float(std::ldexp(double(random() >> 40), int(random() % 60) - 40)));
            break;
        case 2:
            d = double(random() % 100000000) * std::pow(10.0, int(random() % 44) - 22);
            break;
        default:
            d = std::ldexp(1.0, 53) + double(int(random() % 2000) - 1000);
        }
        if (random() & 1)
            d = -d;
        // ASSERT stops at the first mismatch, so one layout bug does not report thousands of
        // failures.
        ASSERT_EQ(ours(d), qtJson(QJsonValue(d))) << d;
    }
}

TEST(JsonText, StringsAreEscapedAsQJsonDocumentEscapesThem)
{
    // A null QString, plain text, quotes and a backslash, control characters, non-ASCII text
    // including a character outside the BMP (a surrogate pair), and unpaired surrogates.
    const QString texts[] = {
        QString(),
        QStringLiteral("/home/builder/trough.ini"),
        QStringLiteral("a \"quoted\" back\\slash"),
        QString::fromUtf8("\x01\x08\x09\x0a\x0c\x0d\x1b\x1f\x7f end"),
        QString::fromUtf8("café °, ∞ and 🌞"),
        QString(QChar(0xd800)) + QStringLiteral("lone") + QChar(0xdfff),
    };
    for (const QString& text : texts) {
        std::string out;
        AppendJsonString(out, text);
        EXPECT_EQ(out, qtJson(QJsonValue(text))) << text.toStdString();
    }
}

} // namespace
