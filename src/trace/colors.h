#pragma once

namespace trace {

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const Rgb&) const = default;
};

// Colour numbers are DXF colour numbers: 1 red, 2 yellow, 3 green, 4 cyan,
// 5 blue, 6 magenta, anything else black.
Rgb colorToRgb(int color);

}  // namespace trace
