#include "trace/display.h"

#include "geometry/primitives.h"
#include "trace/colors.h"
#include "trace/coordinates.h"

namespace trace {

namespace {

double toRadians(double degrees)
{
    if (degrees < 0)
        degrees += 360;
    return degrees / 180 * geometry::pi;
}

// One element or marker through the view's transform.
class ElementPainter {
public:
    ElementPainter(const Trace& trace, const ViewTransform& view, ports::CanvasPort& canvas)
        : trace_(trace), view_(view), canvas_(canvas)
    {
    }

    void marker(const TraceElement& m) const
    {
        drawCross(canvas_, m.startX * view_.zoom, m.startY * view_.zoom, markerDotColor(m.color),
                  colorToRgb(m.color));
    }

    void element(const TraceElement& e) const
    {
        switch (e.kind) {
        case ElementKind::Point: point(e); break;
        case ElementKind::Line: line(e); break;
        case ElementKind::Arc: arc(e); break;
        case ElementKind::Circle: circle(e); break;
        }
    }

private:
    geometry::Point at(double x, double y) const { return view_.elementToSurface(x, y, trace_.scaleX, trace_.scaleY); }
    double length(double r) const { return view_.lengthToSurface(r, trace_.scaleX, trace_.scaleY); }

    void point(const TraceElement& e) const
    {
        const geometry::Point p = at(e.startX, e.startY);
        drawCross(canvas_, p.x, p.y, markerDotColor(e.color), colorToRgb(e.color));
    }

    void line(const TraceElement& e) const
    {
        const geometry::Point s = at(e.startX, e.startY);
        const geometry::Point t = at(e.endX, e.endY);
        canvas_.line(s.x, s.y, t.x, t.y, colorToRgb(e.color));
    }

    void circle(const TraceElement& e) const
    {
        const geometry::Point c = at(e.arc.centerX, e.arc.centerY);
        canvas_.circle(c.x, c.y, length(e.arc.radius), colorToRgb(e.color));
    }

    // The picture's y axis points down, but so does the arc's sense turn with
    // it: counter-clockwise on the screen from the start to the end angle is
    // the same arc as in element coordinates.
    void arc(const TraceElement& e) const
    {
        const geometry::Point c = at(e.arc.centerX, e.arc.centerY);
        canvas_.arc(c.x, c.y, length(e.arc.radius), toRadians(e.arc.startAngle), toRadians(e.arc.endAngle),
                    colorToRgb(e.color));
    }

    const Trace& trace_;
    const ViewTransform& view_;
    ports::CanvasPort& canvas_;
};

}  // namespace

void drawCross(ports::CanvasPort& canvas, double x, double y, Rgb dotColor, Rgb lineColor)
{
    canvas.dot(x, y, dotColor);
    canvas.line(x - 50, y - 50, x + 50, y + 50, lineColor);
    canvas.line(x - 50, y + 50, x + 50, y - 50, lineColor);
}

void redrawAll(const Trace& trace, const ViewTransform& view, ports::CanvasPort& canvas)
{
    const ElementPainter paint(trace, view, canvas);
    for (const TraceElement& marker : trace.calibrationMarkers)
        paint.marker(marker);
    const auto markers = static_cast<std::size_t>(trace.pickedCount);
    if (trace.traceState == TraceState::CalibratingX) {
        for (std::size_t i = 0; i < markers; ++i)
            paint.marker(trace.pickedPoints[i]);
        return;
    }
    if (trace.scaleX == 0)
        return;
    for (std::size_t i = 0; i < markers; ++i)
        paint.marker(trace.pickedPoints[i]);
    for (const TraceElement& e : trace.storedElements())
        paint.element(e);
}

void drawElement(const Trace& trace, const ViewTransform& view, std::size_t i, ports::CanvasPort& canvas)
{
    ElementPainter(trace, view, canvas).element(trace.elements[i]);
}

}  // namespace trace
