#include "DecimalText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// "00" to "99", two characters each.
constexpr auto kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[size_t(2 * i)] = char('0' + i / 10);
        pairs[size_t(2 * i + 1)] = char('0' + i % 10);
    }
    return pairs;
}();

// value < 10^8 as exactly eight digits, two at a time.
inline char* eightDigits(std::uint32_t value, char* out)
{
    const std::uint32_t high = value / 10000, low = value - high * 10000;
    const std::uint32_t a = high / 100, b = high - a * 100, c = low / 100, d = low - c * 100;
    std::memcpy(out, kDigitPairs.data() + 2 * a, 2);
    std::memcpy(out + 2, kDigitPairs.data() + 2 * b, 2);
    std::memcpy(out + 4, kDigitPairs.data() + 2 * c, 2);
    std::memcpy(out + 6, kDigitPairs.data() + 2 * d, 2);
    return out + 8;
}

constexpr auto kPowersOf5 = [] {
    std::array<std::uint64_t, 17> powers{};
    powers[0] = 1;
    for (size_t i = 1; i < powers.size(); ++i)
        powers[i] = powers[i - 1] * 5;
    return powers;
}();

constexpr auto kPowersOf10 = [] {
    std::array<std::uint64_t, 17> powers{};
    powers[0] = 1;
    for (size_t i = 1; i < powers.size(); ++i)
        powers[i] = powers[i - 1] * 10;
    return powers;
}();

} // namespace

char* FixedDecimals(double value, int decimals, Halves halves, char* out)
{
    if (!std::isfinite(value) || !(std::fabs(value) < 0x1p53) || decimals < 1 || decimals > 16) {
        // Out of the fast path's reach, and no rib has such numbers: the
        // general formatter, its halves to even.
        const auto [end, ec] =
            std::to_chars(out, out + kFixedDecimalsRoom, value, std::chars_format::fixed,
                          std::clamp(decimals, 0, 100));
        return ec == std::errc() ? end : out;
    }
    if (std::signbit(value))
        *out++ = '-';
    // Whole part and fraction apart; below 2^53 both are exact.
    const double magnitude = std::fabs(value);
    auto whole = std::uint64_t(magnitude);
    const double fraction = magnitude - double(whole);
    std::uint64_t scaled = 0; // the fraction times 10^decimals, rounded
    const auto bits = std::bit_cast<std::uint64_t>(fraction);
    const int exponent = int(bits >> 52); // biased; 0 is zero or far below any decimal
    if (exponent > 0) {
        // fraction = mantissa * 2^(exponent - 1075), so fraction * 10^decimals
        // = mantissa * 5^decimals / 2^down, exactly, with down >= 37.
        const std::uint64_t mantissa =
            (bits & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1) << 52);
        const int down = 1075 - decimals - exponent;
        if (down < 120) { // else below half of the last decimal
            using Wide = unsigned __int128;
            const Wide product = Wide(mantissa) * kPowersOf5[size_t(decimals)];
            const Wide rest = product & ((Wide(1) << down) - 1);
            const Wide half = Wide(1) << (down - 1);
            scaled = std::uint64_t(product >> down);
            if (rest > half ||
                (rest == half && (halves == Halves::AwayFromZero || (scaled & 1) != 0)))
                ++scaled;
        }
        if (scaled == kPowersOf10[size_t(decimals)]) {
            scaled = 0;
            ++whole;
        }
    }
    out = std::to_chars(out, out + 24, whole).ptr;
    *out++ = '.';
    // Straight into place: digits staged and copied on stall the processor.
    if (decimals == 16) {
        eightDigits(std::uint32_t(scaled % 100000000),
                    eightDigits(std::uint32_t(scaled / 100000000), out));
    } else if (decimals == 4) {
        std::memcpy(out, kDigitPairs.data() + 2 * (scaled / 100), 2);
        std::memcpy(out + 2, kDigitPairs.data() + 2 * (scaled % 100), 2);
    } else {
        for (int i = decimals - 1; i >= 0; --i, scaled /= 10)
            out[i] = char('0' + scaled % 10);
    }
    return out + decimals;
}
