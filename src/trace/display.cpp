#include "trace/display.h"

#include "geometry/primitives.h"
#include "trace/colors.h"
#include "trace/coordinates.h"

namespace trace {

namespace {

geometry::Point toPicture(const Trace& trace, double x, double y)
{
    return elementToPicture(x, y, trace.zoomFactor, trace.pictureHeight, trace.scaleX, trace.scaleY);
}

double toRadians(double degrees)
{
    if (degrees < 0)
        degrees += 360;
    return degrees / 180 * geometry::pi;
}

}  // namespace

void drawCross(ports::CanvasPort& canvas, double x, double y, Rgb dotColor, Rgb lineColor)
{
    canvas.dot(x, y, dotColor);
    canvas.line(x - 50, y - 50, x + 50, y + 50, lineColor);
    canvas.line(x - 50, y + 50, x + 50, y - 50, lineColor);
}

void drawMarker(const TraceElement& marker, int zoomFactor, ports::CanvasPort& canvas)
{
    drawCross(canvas, marker.startX * zoomFactor, marker.startY * zoomFactor, markerDotColor(marker.color),
              colorToRgb(marker.color));
}

void drawMarker(const Trace& trace, std::size_t i, ports::CanvasPort& canvas)
{
    drawMarker(trace.pickedPoints[i], trace.zoomFactor, canvas);
}

void drawPointElement(const Trace& trace, std::size_t i, ports::CanvasPort& canvas)
{
    const TraceElement& e = trace.elements[i];
    const geometry::Point p = toPicture(trace, e.startX, e.startY);
    drawCross(canvas, p.x, p.y, markerDotColor(e.color), colorToRgb(e.color));
}

void writeLine(const Trace& trace, std::size_t i, ports::CanvasPort& canvas)
{
    const TraceElement& e = trace.elements[i];
    const geometry::Point s = toPicture(trace, e.startX, e.startY);
    const geometry::Point t = toPicture(trace, e.endX, e.endY);
    canvas.line(s.x, s.y, t.x, t.y, colorToRgb(e.color));
}

void writeCircle(const Trace& trace, std::size_t i, ports::CanvasPort& canvas)
{
    const TraceElement& e = trace.elements[i];
    const geometry::Point c = toPicture(trace, e.arc.centerX, e.arc.centerY);
    canvas.circle(c.x, c.y, lengthToPicture(e.arc.radius, trace.zoomFactor, trace.scaleX, trace.scaleY),
                  colorToRgb(e.color));
}

// The picture's y axis points down, but so does the arc's sense turn with it:
// counter-clockwise on the screen from the start to the end angle is the
// same arc as in element coordinates.
void writeARC(const Trace& trace, std::size_t i, ports::CanvasPort& canvas)
{
    const TraceElement& e = trace.elements[i];
    const geometry::Point c = toPicture(trace, e.arc.centerX, e.arc.centerY);
    canvas.arc(c.x, c.y, lengthToPicture(e.arc.radius, trace.zoomFactor, trace.scaleX, trace.scaleY),
               toRadians(e.arc.startAngle), toRadians(e.arc.endAngle), colorToRgb(e.color));
}

void redrawAll(const Trace& trace, ports::CanvasPort& canvas)
{
    for (const TraceElement& marker : trace.calibrationMarkers)
        drawMarker(marker, trace.zoomFactor, canvas);
    const auto markers = static_cast<std::size_t>(trace.pickedCount);
    if (trace.traceState == TraceState::CalibratingX) {
        for (std::size_t i = 0; i < markers; ++i)
            drawMarker(trace, i, canvas);
        return;
    }
    if (trace.scaleX == 0)
        return;
    for (std::size_t i = 0; i < markers; ++i)
        drawMarker(trace, i, canvas);
    for (std::size_t i = 0; i < static_cast<std::size_t>(trace.elementCount); ++i)
        drawElement(trace, i, canvas);
}

void drawElement(const Trace& trace, std::size_t i, ports::CanvasPort& canvas)
{
    switch (trace.elements[i].kind) {
    case ElementKind::Point: drawPointElement(trace, i, canvas); break;
    case ElementKind::Line: writeLine(trace, i, canvas); break;
    case ElementKind::Arc: writeARC(trace, i, canvas); break;
    case ElementKind::Circle: writeCircle(trace, i, canvas); break;
    }
}

}  // namespace trace
