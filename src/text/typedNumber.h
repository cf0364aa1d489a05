#pragma once

// Small text helpers: numbers as a person types them, the folder of a path.

#include <optional>
#include <string_view>
#include <utility>

namespace text {

// The leading number of a typed text, 0 when there is none ("12.5abc" -> 12.5).
double leadingNumber(std::string_view text);
// The same, or nothing when the text does not start with a number.
std::optional<double> typedNumber(std::string_view text);

// Two numbers typed as a coordinate pair ("12.5, 30", "12.5 30", "12.5，30"),
// nothing unless the text holds exactly two.
std::optional<std::pair<double, double>> typedPair(std::string_view text);

}  // namespace text
