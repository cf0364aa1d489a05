#pragma once

#include "ports/CanvasPort.h"
#include "trace/colors.h"
#include "trace/coordinates.h"
#include "document/trace.h"

namespace trace {

// A marker cross: a dot, then two diagonals 50 twips each way, whatever the
// zoom.
void drawCross(ports::CanvasPort& canvas, double x, double y, Rgb dotColor, Rgb lineColor);

// Draws the markers of the current pick and every element over the image
// through the view's transform. While the X scale is measured only the
// markers show; before a scale exists nothing does. The caller clears the
// overlay first.
void redrawAll(const Trace& trace, const ViewTransform& view, ports::CanvasPort& canvas);

// Element i by its kind.
void drawElement(const Trace& trace, const ViewTransform& view, std::size_t i, ports::CanvasPort& canvas);

}  // namespace trace
