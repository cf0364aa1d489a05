/*
 * Builds the status bar's readout texts. fixedDigits writes numbers with std::to_chars, so the
 * locale never changes the decimal point. fixedText and significantText round and trim those
 * digits. The position, segment and scale texts join them with their labels. readoutDecimals picks
 * how many decimals a position or length shows from the size of one pixel.
 */
#include "interaction/readout.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "geometry/primitives.h"

namespace trace {

namespace {

// to_chars writes the shortest or a fixed form without the locale's comma.
std::string fixedDigits(double value, int decimals)
{
    char text[400];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
    return {text, end};
}

std::string significantText(double value, int digits)
{
    // Zero, negative and non-finite values skip the significant-digit form; fixedText then gives
    // "-" for a non-finite value.
    if (!(value > 0) || !std::isfinite(value))
        return fixedText(value, 0);
    // Outside this range the fixed form would need too many digits, so the general form with
    // `digits` significant digits is used.
    if (value < 1e-9 || value >= 1e15) {
        char text[32];
        return {text, std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits).ptr};
    }
    // Worked example: 0.375 with 6 digits has floor(log10) = -1, so it gets 6 decimals,
    // "0.375000", trimmed to "0.375". 1234 with 3 digits gives 0 decimals and stays "1234".
    const int decimals = std::max(0, digits - 1 - static_cast<int>(std::floor(std::log10(value))));
    std::string text = fixedDigits(value, decimals);
    if (text.find('.') != std::string::npos) {
        // Trailing zeros are cut only after a decimal point, so "1200" keeps its zeros; a bare "."
        // left behind is dropped too.
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
    }
    return text;
}

}  // namespace

int readoutDecimals(double unitsPerPixel)
{
    if (!(unitsPerPixel > 0) || !std::isfinite(unitsPerPixel))
        return 0;
    // Worked example: 0.0536 units per pixel has floor(log10) = -2, so 3 decimals; 50 gives 0. The
    // result is clamped to 0..9.
    return std::clamp(1 - static_cast<int>(std::floor(std::log10(unitsPerPixel))), 0, 9);
}

std::string fixedText(double value, int decimals)
{
    if (!std::isfinite(value))
        return "-";
    std::string text = fixedDigits(value, decimals);
    // Only a string made of '-', '0' and '.' loses its sign, such as "-0.00" from -0.001 at 2
    // decimals.
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return text;
}

std::string positionText(const TraceVertex& at, int decimals)
{
    return "X " + fixedText(at.x, decimals) + "  Y " + fixedText(at.y, decimals);
}

std::string segmentText(const TraceVertex& from, const TraceVertex& to, int decimals)
{
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    double angle = geometry::radiansToDegrees(std::atan2(dy, dx));
    if (angle < 0)
        angle += 360;
    std::string angleText = fixedText(angle, 2);
    // An angle just under 360, such as 359.999, rounds to "360.00" and is shown as 0.
    if (angleText == "360.00")
        angleText = "0.00";
    return "長さ " + fixedText(std::hypot(dx, dy), decimals) + "  角度 " + angleText + "°";
}

namespace {

std::string sizeText(PixelSize size, int digits, const char* pixel)
{
    const std::string x = significantText(size.x, digits);
    const std::string y = significantText(size.y, digits);
    // When X and Y give the same text, only one value is shown.
    return (x == y ? x : "X " + x + "  Y " + y) + pixel;
}

}  // namespace

std::string scaleText(PixelSize screen, std::optional<PixelSize> picture, std::optional<ScanPixels> scan)
{
    std::string text = "スケール " + sizeText(screen, 6, "/画面の画素");
    if (picture)
        text += "  " + sizeText(*picture, 3, "/イメージの画素");
    if (scan) {
        const std::string pixel = scan->factor == 1 ? "/スキャンの画素"
                                                    : "/スキャンの" + std::to_string(scan->factor) + "×" +
                                                          std::to_string(scan->factor) + "画素";
        text += "  スナップ " + sizeText(scan->size, 3, pixel.c_str());
    }
    return text;
}

}  // namespace trace
