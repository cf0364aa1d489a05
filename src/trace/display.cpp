#include "trace/display.h"

#include <QString>

#include <algorithm>
#include <cmath>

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
        const geometry::Point at = view_.surfaceFromMarker(m.startX, m.startY);
        drawCross(canvas_, at.x, at.y, markerDotColor(m.color), colorToRgb(m.color));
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
    geometry::Point at(double x, double y) const { return view_.elementToSurface(x, y, trace_); }
    double length(double r) const { return view_.lengthToSurface(r, trace_); }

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
        if (trace_.drawingMap() != nullptr) {
            curve(e, 0, 2 * geometry::pi);
            return;
        }
        const geometry::Point c = at(e.arc.centerX, e.arc.centerY);
        canvas_.circle(c.x, c.y, length(e.arc.radius), colorToRgb(e.color));
    }

    // The picture's y axis points down, but so does the arc's sense turn with
    // it: counter-clockwise on the screen from the start to the end angle is
    // the same arc as in element coordinates.
    void arc(const TraceElement& e) const
    {
        if (trace_.drawingMap() != nullptr) {
            const double start = toRadians(e.arc.startAngle);
            double sweep = toRadians(e.arc.endAngle) - start;
            if (sweep <= 0)
                sweep += 2 * geometry::pi;
            curve(e, start, sweep);
            return;
        }
        const geometry::Point c = at(e.arc.centerX, e.arc.centerY);
        canvas_.arc(c.x, c.y, length(e.arc.radius), toRadians(e.arc.startAngle), toRadians(e.arc.endAngle),
                    colorToRgb(e.color));
    }

    // An arc or circle of the drawing seen through the control points' map:
    // not a circle on the picture, so drawn as chords short enough to stay
    // within a quarter of a screen pixel of it.
    void curve(const TraceElement& e, double start, double sweep) const
    {
        const double radiusPixels = length(e.arc.radius) / twipsPerPixel;
        const double step = radiusPixels > curveTolerance ? 2 * std::acos(1 - curveTolerance / radiusPixels) : sweep;
        const int chords = std::clamp(static_cast<int>(std::ceil(sweep / step)), 8, maxChords);
        const Rgb color = colorToRgb(e.color);
        auto pointAt = [&](int i) {
            const double t = start + sweep * i / chords;
            return at(e.arc.centerX + e.arc.radius * std::cos(t), e.arc.centerY + e.arc.radius * std::sin(t));
        };
        geometry::Point from = pointAt(0);
        for (int i = 1; i <= chords; ++i) {
            const geometry::Point to = pointAt(i);
            canvas_.line(from.x, from.y, to.x, to.y, color);
            from = to;
        }
    }

    static constexpr double curveTolerance = 0.25;  // screen pixels
    static constexpr int maxChords = 4096;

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

namespace {

constexpr Rgb controlPointColor{255, 0, 255};
constexpr Rgb checkPointColor{0, 150, 255};
constexpr Rgb gridColor{0, 170, 0};
// A control point's error is drawn this many times its length.
constexpr double residualMagnification = 50;
// Grid lines stay at least this many screen pixels apart.
constexpr double gridSpacingPixels = 40;
constexpr int mostGridLines = 400;

// A control point: a square with its cross, a larger square when it is the
// chosen one, and an arrow from where it was clicked to where the map puts
// its typed coordinates, magnified.
void drawControlPoint(const ViewTransform& view, const geometry::ControlPoint& point,
                      const geometry::PointResidual* residual, bool chosen, ports::CanvasPort& canvas)
{
    const geometry::Point p = view.surfaceFromPicture(point.picture);
    const Rgb color = point.checkPoint ? checkPointColor : controlPointColor;
    drawCross(canvas, p.x, p.y, color, color);
    for (const double half : {75.0, 120.0}) {
        if (half > 75 && !chosen)
            break;
        canvas.line(p.x - half, p.y - half, p.x + half, p.y - half, color);
        canvas.line(p.x + half, p.y - half, p.x + half, p.y + half, color);
        canvas.line(p.x + half, p.y + half, p.x - half, p.y + half, color);
        canvas.line(p.x - half, p.y + half, p.x - half, p.y - half, color);
    }
    if (residual == nullptr)
        return;
    const double k = residualMagnification * twipsPerPixel * view.zoom;
    const geometry::Point tip{p.x + residual->pictureError.x * k, p.y + residual->pictureError.y * k};
    const double length = std::hypot(tip.x - p.x, tip.y - p.y);
    if (length < twipsPerPixel)
        return;
    canvas.line(p.x, p.y, tip.x, tip.y, color);
    const double ux = (p.x - tip.x) / length, uy = (p.y - tip.y) / length;
    const double head = std::min(length / 3, 8 * twipsPerPixel);
    for (const double turn : {0.45, -0.45}) {
        const double c = std::cos(turn), s = std::sin(turn);
        canvas.line(tip.x, tip.y, tip.x + head * (ux * c - uy * s), tip.y + head * (ux * s + uy * c), color);
    }
}

// The step of 1, 2 or 5 times a power of ten that keeps grid lines at least
// gridSpacingPixels apart on the screen.
double gridStep(const Trace& trace, const ViewTransform& view)
{
    const double least = gridSpacingPixels * twipsPerPixel * std::max(trace.scaleX, trace.scaleY) / view.zoom;
    const double decade = std::pow(10.0, std::floor(std::log10(least)));
    for (const double m : {1.0, 2.0, 5.0, 10.0})
        if (m * decade >= least)
            return m * decade;
    return 10 * decade;
}

// The drawing's grid over the whole picture, each line drawn through the
// calibration: straight, as every map of the calibration keeps lines so.
void drawGrid(const Trace& trace, const ViewTransform& view, ports::CanvasPort& canvas)
{
    const double w = view.pictureWidth * twipsPerPixel;
    const double h = view.pictureHeightTwips();
    double left = HUGE_VAL, right = -HUGE_VAL, bottom = HUGE_VAL, top = -HUGE_VAL;
    for (const geometry::Point corner : {geometry::Point{0, 0}, {w, 0}, {0, h}, {w, h}}) {
        const TraceVertex v = view.vertexAt(corner.x, corner.y, trace);
        left = std::min(left, v.x), right = std::max(right, v.x);
        bottom = std::min(bottom, v.y), top = std::max(top, v.y);
    }
    const double step = gridStep(trace, view);
    if (!std::isfinite(step) || step <= 0 || (right - left) / step > mostGridLines || (top - bottom) / step > mostGridLines)
        return;
    // Each line is labelled with its coordinate where it comes into view
    // from the bottom (X) or from the left (Y).
    auto line = [&](double x1, double y1, double x2, double y2, double value) {
        const geometry::Point a = view.elementToSurface(x1, y1, trace);
        const geometry::Point b = view.elementToSurface(x2, y2, trace);
        canvas.line(a.x, a.y, b.x, b.y, gridColor);
        canvas.lineLabel(a.x, a.y, b.x, b.y, QString::number(value, 'g', 12).toStdString(), gridColor);
    };
    for (long k = std::lround(std::ceil(left / step)); k * step <= right; ++k)
        line(k * step, bottom, k * step, top, k * step);
    for (long k = std::lround(std::ceil(bottom / step)); k * step <= top; ++k)
        line(left, k * step, right, k * step, k * step);
}

void drawCalibration(const Trace& trace, const ViewTransform& view, ports::CanvasPort& canvas)
{
    if (view.grid && trace.scaleX > 0 && trace.scaleY > 0 && !view.fittedPicture.isEmpty())
        drawGrid(trace, view, canvas);
    if (trace.traceState != TraceState::PlacingControlPoints && !view.grid)
        return;
    const geometry::ControlPointFit* map = trace.drawingMap();
    for (std::size_t i = 0; i < trace.controlPoints.size(); ++i)
        drawControlPoint(view, trace.controlPoints[i], map ? &map->points[i] : nullptr,
                         static_cast<int>(i) == view.selectedControlPoint, canvas);
}

}  // namespace

void redrawAll(const Trace& trace, const ViewTransform& view, ports::CanvasPort& canvas)
{
    drawCalibration(trace, view, canvas);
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
