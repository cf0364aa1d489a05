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

}  // namespace text
