#pragma once

#include "ports/CanvasPort.h"

namespace trace {

using ports::Rgb;

// Colour numbers are DXF colour numbers: 1 red, 2 yellow, 3 green, 4 cyan,
// 5 blue, 6 magenta, anything else black. Crosses, lines and arcs.
Rgb colorToRgb(int color);

// The centre dots of markers and point elements: 4 is blue and 5 dark blue
// here, unlike the colour table.
Rgb markerDotColor(int color);

}  // namespace trace
