#include "text/typedNumber.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace text {

std::optional<double> typedNumber(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    // Digits or a point must follow the sign: "inf" and "nan" are words, not numbers.
    const std::size_t first = !text.empty() && text.front() == '-' ? 1 : 0;
    if (text.size() <= first || !(std::isdigit(static_cast<unsigned char>(text[first])) || text[first] == '.'))
        return std::nullopt;
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc{} || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double leadingNumber(std::string_view text) { return typedNumber(text).value_or(0); }

namespace {

// Blanks and the separators a person puts between X and Y, the full-width
// ones of a Japanese keyboard among them.
std::size_t separatorAt(std::string_view text)
{
    for (std::string_view s : {" ", "\t", ",", ";", "\xEF\xBC\x8C" /* ， */, "\xE3\x80\x81" /* 、 */,
                               "\xE3\x80\x80" /* full-width blank */})
        if (text.substr(0, s.size()) == s)
            return s.size();
    return 0;
}

std::string_view skipSeparators(std::string_view text)
{
    while (std::size_t n = separatorAt(text))
        text.remove_prefix(n);
    return text;
}

// The token at the start of `text`, up to the next separator, when it is
// one whole number; and what follows it.
std::optional<std::pair<double, std::string_view>> numberAt(std::string_view text)
{
    std::size_t end = 0;
    while (end < text.size() && separatorAt(text.substr(end)) == 0)
        ++end;
    std::string_view token = text.substr(0, end);
    if (!token.empty() && token.front() == '+')
        token.remove_prefix(1);
    if (!typedNumber(token))
        return std::nullopt;
    double value = 0;
    const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
    if (result.ptr != token.data() + token.size())
        return std::nullopt;
    return std::pair{value, text.substr(end)};
}

}  // namespace

std::optional<std::pair<double, double>> typedPair(std::string_view text)
{
    const auto x = numberAt(skipSeparators(text));
    if (!x)
        return std::nullopt;
    const auto y = numberAt(skipSeparators(x->second));
    if (!y || !skipSeparators(y->second).empty())
        return std::nullopt;
    return std::pair{x->first, y->first};
}

}  // namespace text
