#pragma once

#include "ports/CanvasPort.h"
#include "trace/colors.h"
#include "document/trace.h"

namespace trace {

// A marker cross: a dot, then two diagonals 50 twips each way, whatever the
// zoom.
void drawCross(ports::CanvasPort& canvas, double x, double y, Rgb dotColor, Rgb lineColor);

// Draws the markers of the current pick and every element over the image at
// the current zoom. While the X scale is measured only the markers show;
// before a scale exists nothing does. The caller clears the overlay first.
void redrawAll(const Trace& trace, ports::CanvasPort& canvas);

// Element i by its kind; other kinds draw nothing.
void drawElement(const Trace& trace, std::size_t i, ports::CanvasPort& canvas);

void drawMarker(const Trace& trace, std::size_t i, ports::CanvasPort& canvas);
void drawMarker(const TraceElement& marker, int zoomFactor, ports::CanvasPort& canvas);
void drawPointElement(const Trace& trace, std::size_t i, ports::CanvasPort& canvas);
void writeLine(const Trace& trace, std::size_t i, ports::CanvasPort& canvas);
void writeARC(const Trace& trace, std::size_t i, ports::CanvasPort& canvas);
void writeCircle(const Trace& trace, std::size_t i, ports::CanvasPort& canvas);

}  // namespace trace
