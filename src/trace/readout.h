#pragma once

// The texts of the status bar's readout: where the pointer is in the
// drawing's units, the segment to it, and the scale. Numbers are written
// with "." whatever the locale.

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

// "スケール 0.375/画素", or with two scales "スケール X 0.375  Y 0.4/画素":
// drawing units per pixel of the unzoomed picture, six significant digits.
std::string scaleText(double unitsPerPixelX, double unitsPerPixelY);

}  // namespace trace
