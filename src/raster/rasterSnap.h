#pragma once

// Raster analysis of the scan's grey pixels at its own resolution; plain C++
// over a grey view.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace raster {

// A greyscale picture held by someone else: one byte a pixel, 0 black, 255
// white, `stride` bytes from the start of one row to the next. A colour
// picture is judged on its darkness: its grey image (QImage's
// Format_Grayscale8) is the view.
struct GreyView {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
};

// Picture coordinates: pixel (i, j) covers [i, i + 1) x [j, j + 1), y down.
struct SnapPoint {
    double x = 0;
    double y = 0;
};

// In the order of preference.
enum class SnapKind { Corner, End, Centre };

struct Snap {
    SnapKind kind = SnapKind::Centre;
    SnapPoint point;
};

// A wider aperture is taken as this one: the settings allow no more, and
// more would only cost time.
inline constexpr double widestSnapAperture = 30;

// Where a click at `click` lands on the drawn strokes: the crossing of the
// fitted centrelines of two strokes that meet or cross, else the end of a
// stroke, else the foot of the perpendicular on the centreline of the nearest
// stroke, each only when it lies within `aperture` picture pixels of the
// click. Nothing drawn within reach gives no snap. Works on any tone of paper
// and ink: the threshold between them is found around the click.
std::optional<Snap> rasterSnap(const GreyView& picture, SnapPoint click, double aperture);

}  // namespace raster
