#pragma once

#include <string>
#include <string_view>

namespace dxf {

// The short text of a real: at most 15 significant digits, "." whatever the
// locale, no "0" before the point below 1 (".5", "-.25"), exponent form such
// as "1.5E-05" or "1E+15" for very small and very large magnitudes.
std::string realText(double value);

// The same text with the "0" before the point kept ("0.5"): the text of
// numbers in settings, status texts and text fields. It always reads back:
// next to the largest double, where 15 rounded digits would lie beyond it,
// the digits are cut instead (1.79769313486231E+308).
std::string numberText(double value);

// The DXF form of a short text: plain positional, exactly eight decimals
// where the text has fewer (see the rounding of texts with more). Any text is
// taken; one whose exponent lies beyond +-400 (no double has one) comes back
// unchanged.
std::string dxfNumberText(std::string_view text);

// A real as the DXF file writes it: dxfNumberText(realText(value)), computed
// without the detour through texts where the magnitude allows.
std::string dxfNumber(double value);

// The same text written to out, which must hold maxDxfNumberLength characters;
// returns the end of what was written.
inline constexpr std::size_t maxDxfNumberLength = 400;
char* formatDxfNumber(double value, char* out);

// "1.5E-05" -> "0.000015"; a text without "E", or with an exponent beyond
// +-400, comes back unchanged.
std::string expandExponent(std::string_view text);

// Half up at 1..10 decimals; 0 for any other count.
double roundDecimals(double value, int decimals);

}  // namespace dxf
