/*
 * Turns colour numbers into RGB; marker dots differ from the table only at 4 and 5 and take the
 * table's colour otherwise.
 */
#include "trace/colors.h"

namespace trace {

Rgb colorToRgb(int color)
{
    switch (color) {
    case 1: return {255, 0, 0};
    case 2: return {255, 255, 0};
    case 3: return {0, 255, 0};
    case 4: return {0, 255, 255};
    case 5: return {0, 0, 255};
    case 6: return {255, 0, 255};
    // Zero, negative numbers and anything above 6 all come out black.
    default: return {0, 0, 0};
    }
}

Rgb markerDotColor(int color)
{
    switch (color) {
    case 4: return {0, 0, 255};
    case 5: return {0, 0, 128};
    default: return colorToRgb(color);
    }
}

}  // namespace trace
