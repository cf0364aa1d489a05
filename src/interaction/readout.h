#pragma once

// The texts of the status bar's readout: where the pointer is in the
// drawing's units, the segment to it, and the scale. Numbers are written
// with "." whatever the locale.

#include <optional>
#include <string>

#include "document/traceTypes.h"

namespace trace {

// Decimals that show a tenth to a hundredth of a picture pixel: two
// significant digits of the length of one pixel.
int readoutDecimals(double unitsPerPixel);

// value rounded to `decimals` places, never "-0".
std::string fixedText(double value, int decimals);

// "X 37.50  Y 75.00"
std::string positionText(const TraceVertex& at, int decimals);

// "長さ 50.00  角度 53.13°": the angle counter-clockwise from +x, 0 to 360.
std::string segmentText(const TraceVertex& from, const TraceVertex& to, int decimals);

// Drawing units per pixel, along X and Y.
struct PixelSize {
    double x = 0;
    double y = 0;
};

// "スケール 0.375/画面の画素  0.214/イメージの画素", or with two scales
// "スケール X 0.375  Y 0.4/画面の画素  X 0.214  Y 0.229/イメージの画素": the
// drawing units of one pixel of the unzoomed screen (six significant digits)
// and of one pixel of the working picture (three, the limit of what a click
// can tell), each one value when X and Y read the same. Without a picture,
// the screen's alone. Where the snap reads the scan's own pixels, their size
// follows: "  スナップ 0.0536/スキャンの画素", or "/スキャンの2×2画素" when the
// scan was read at a whole part of its size to stay within memory.
struct ScanPixels {
    PixelSize size;
    int factor = 1;
};
std::string scaleText(PixelSize screen, std::optional<PixelSize> picture, std::optional<ScanPixels> scan = {});

}  // namespace trace
