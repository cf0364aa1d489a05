#include "dxf/numberText.h"

#include "text/typedNumber.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

namespace dxf {

namespace {

// printf's %.15G without the locale: exponent form below 1E-04 and from 1E+15.
std::string generalText(double value)
{
    if (value == 0)
        value = 0;  // no "-0"
    std::array<char, 64> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general, 15);
    std::string text(buffer.data(), result.ptr);
    for (char& c : text) {
        if (c == 'e')
            c = 'E';
    }
    return text;
}

std::string withoutLeadingZero(std::string text)
{
    if (text.rfind("0.", 0) == 0)
        return text.substr(1);
    if (text.rfind("-0.", 0) == 0)
        return "-" + text.substr(2);
    return text;
}

std::string withLeadingZero(std::string text)
{
    if (!text.empty() && text[0] == '.')
        return "0" + text;
    if (text.size() > 1 && text[0] == '-' && text[1] == '.')
        return "-0" + text.substr(1);
    return text;
}

std::string withoutTrailingFractionZeros(std::string text)
{
    if (text.find('.') == std::string::npos)
        return text;
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text;
}

// Characters after the first point, or -1 without a point.
long long fractionLength(const std::string& text)
{
    const auto point = text.find('.');
    if (point == std::string::npos)
        return -1;
    return static_cast<long long>(text.size() - point - 1);
}

// Fifteen significant digits cut, not rounded: near the largest double the
// rounded ones lie beyond it (1.79769313486232E+308).
std::string cutText(double value)
{
    std::array<char, 64> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific, 16);
    const std::string_view exact(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
    const auto e = exact.find('e');
    const std::size_t point = exact.find('.');
    std::string text = withoutTrailingFractionZeros(std::string(exact.substr(0, point + 15)));
    return text + "E" + std::string(exact.substr(e + 1));
}

bool readsBack(const std::string& text)
{
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc{} && std::isfinite(value);
}

// No double needs a longer decimal exponent; a longer one would only make
// the expanded text huge.
constexpr int largestExponent = 400;

// The exponent after "E": an optional sign and the leading digits (none
// count as 0), or nothing when it lies beyond largestExponent.
std::optional<int> exponentOf(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int exponent = 0;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        exponent = exponent * 10 + (c - '0');
        if (exponent > largestExponent)
            return std::nullopt;
    }
    return negative ? -exponent : exponent;
}

}  // namespace

std::string realText(double value) { return withoutLeadingZero(generalText(value)); }

std::string numberText(double value)
{
    std::string text = generalText(value);
    if (std::isfinite(value) && !readsBack(text))
        text = cutText(value);
    return text;
}

std::string expandExponent(std::string_view text)
{
    const auto e = text.find('E');
    if (e == std::string_view::npos)
        return std::string(text);
    const auto parsedExponent = exponentOf(text.substr(e + 1));
    if (!parsedExponent)
        return std::string(text);

    std::string_view mantissa = text.substr(0, e);
    const int exponent = *parsedExponent;

    std::string sign;
    if (!mantissa.empty() && (mantissa[0] == '-' || mantissa[0] == '+')) {
        if (mantissa[0] == '-')
            sign = "-";
        mantissa.remove_prefix(1);
    }
    const auto point = mantissa.find('.');
    const std::size_t integerDigits = point == std::string_view::npos ? mantissa.size() : point;
    std::string digits(mantissa.substr(0, integerDigits));
    if (point != std::string_view::npos)
        digits += mantissa.substr(point + 1);

    if (exponent < 0)
        return sign + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;

    // The point moves right; zeros fill up when the digits run out.
    const std::size_t newPoint = integerDigits + static_cast<std::size_t>(exponent);
    if (digits.size() <= newPoint)
        return sign + digits + std::string(newPoint - digits.size(), '0');
    return sign + digits.substr(0, newPoint) + "." + digits.substr(newPoint);
}

double roundDecimals(double value, int decimals)
{
    static constexpr std::array<double, 11> powers{1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
    if (decimals < 1 || decimals > 10)
        return 0;
    const double factor = powers[static_cast<std::size_t>(decimals)];
    return std::floor(value * factor + 0.5) / factor;
}

std::string dxfNumberText(std::string_view input)
{
    std::string text(input);
    if (text.find('E') != std::string::npos) {
        text = expandExponent(text);
        if (text.find('E') != std::string::npos)
            return text;  // an exponent beyond any double's
    }
    text = withLeadingZero(std::move(text));

    if (fractionLength(text) > 8) {
        const double rounded = roundDecimals(::text::leadingNumber(text), 8);
        text = withLeadingZero(withoutTrailingFractionZeros(expandExponent(generalText(rounded))));
    }

    const long long n = fractionLength(text);
    if (n < 0)
        return text + ".00000000";
    if (n >= 1 && n <= 7)
        return text + std::string(static_cast<std::size_t>(8 - n), '0');
    return text;
}

namespace {

// The fast road to the same text as dxfNumberText(realText(value)) for the
// magnitudes a drawing has. The 15-digit rounding is done exactly in integers,
// the eight-decimal rounding with the same double arithmetic as roundDecimals.
// The result is always a whole number of 1e-8 units, returned as that integer.
struct EightDecimals {
    bool negative = false;
    std::uint64_t units = 0;  // value x 1e8
};

// Powers of ten up to 10^22, the largest that is an exact double.
constexpr auto powersOfTen = [] {
    std::array<std::uint64_t, 20> integers{};
    std::array<double, 23> reals{};
    integers[0] = 1;
    reals[0] = 1;
    for (std::size_t i = 1; i < reals.size(); ++i) {
        if (i < integers.size())
            integers[i] = integers[i - 1] * 10;
        reals[i] = reals[i - 1] * 10;
    }
    return std::pair{integers, reals};
}();

constexpr std::uint64_t pow10u(int n) { return powersOfTen.first[static_cast<std::size_t>(n)]; }
constexpr double pow10d(int n) { return powersOfTen.second[static_cast<std::size_t>(n)]; }

__extension__ typedef unsigned __int128 Wide;

// round-half-even(|v| x 10^k) for |v| = m x 2^e, 0 <= k <= 22.
std::uint64_t scaledRounded(std::uint64_t m, int e, int k)
{
    static constexpr auto powersOfFive = [] {
        std::array<std::uint64_t, 23> p{};
        p[0] = 1;
        for (std::size_t i = 1; i < p.size(); ++i)
            p[i] = p[i - 1] * 5;
        return p;
    }();
    const Wide n = static_cast<Wide>(m) * powersOfFive[static_cast<std::size_t>(k)];
    const int shift = e + k;
    if (shift >= 0)
        return static_cast<std::uint64_t>(n << shift);
    const int drop = -shift;
    if (drop >= 120)
        return 0;
    const Wide kept = n >> drop;
    const Wide rest = n - (kept << drop);
    const Wide half = static_cast<Wide>(1) << (drop - 1);
    const bool up = rest > half || (rest == half && (kept & 1) != 0);
    return static_cast<std::uint64_t>(kept + (up ? 1 : 0));
}

std::optional<EightDecimals> fastEightDecimals(double value)
{
    const double magnitude = std::fabs(value);
    // From 1e-8 every power of ten involved is an exact double, below 1e10 the
    // units fit 64 bits.
    if (!(magnitude >= 1e-8 && magnitude < 1e10))
        return std::nullopt;

    // magnitude = m x 2^e exactly (normal numbers only in this range).
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int exp2 = static_cast<int>(bits >> 52) - 1022;
    const int e = exp2 - 53;

    // Fifteen significant digits: digits x 10^(d - 14), 10^14 <= digits < 10^15.
    // A first guess of the decimal exponent from the binary one; the loop
    // below corrects it by one where needed.
    int d = ((exp2 - 1) * 78913) >> 18;  // floor((exp2 - 1) * log10(2))
    std::uint64_t digits = 0;
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (d < -8 || d > 14)
            return std::nullopt;
        digits = scaledRounded(m, e, 14 - d);
        if (digits >= pow10u(15))
            ++d;
        else if (digits < pow10u(14))
            --d;
        else
            break;
    }
    if (digits < pow10u(14) || digits >= pow10u(15) || d < -8 || d > 9)
        return std::nullopt;

    EightDecimals result;
    result.negative = value < 0;
    if (d >= 6) {
        // At most eight decimals: the short text is padded, not rounded.
        result.units = digits * pow10u(d - 6);
        return result;
    }
    // The short text's value, rounded half up at eight decimals. Where the
    // short text has no more than eight decimals this gives its own digits
    // back exactly, so one road serves both.
    const double shortValue = static_cast<double>(digits) / pow10d(14 - d);
    const double units = std::floor((result.negative ? -shortValue : shortValue) * 1e8 + 0.5);
    if (!(std::fabs(units) < 1e15))
        return std::nullopt;
    result.negative = units < 0;
    result.units = static_cast<std::uint64_t>(std::fabs(units));
    return result;
}

}  // namespace

char* formatDxfNumber(double value, char* out)
{
    const auto fast = fastEightDecimals(value);
    if (!fast) {
        const std::string text = dxfNumberText(realText(value));
        return std::copy(text.begin(), text.end(), out);
    }
    if (fast->negative && fast->units != 0)
        *out++ = '-';
    out = std::to_chars(out, out + 24, fast->units / 100000000).ptr;
    *out++ = '.';
    // Eight decimals, two at a time.
    static constexpr char pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                    "8081828384858687888990919293949596979899";
    std::uint64_t fraction = fast->units % 100000000;
    for (int i = 6; i >= 0; i -= 2) {
        const std::size_t pair = 2 * static_cast<std::size_t>(fraction % 100);
        out[i] = pairs[pair];
        out[i + 1] = pairs[pair + 1];
        fraction /= 100;
    }
    return out + 8;
}

std::string dxfNumber(double value)
{
    char buffer[maxDxfNumberLength];
    return std::string(buffer, formatDxfNumber(value, buffer));
}

}  // namespace dxf
