/*
 * Routes the window's presses, moves, releases and keys over the picture. A pan (middle button, or
 * Space with left) is checked first. Otherwise a press goes to the area zoom while it is armed; if
 * not, it grabs a control point, follows a stroke, or goes to the session after the raster snap.
 * The pointer is kept in viewport pixels in at_, together with shiftMask_, spaceHeld_ and
 * panButton_. followPointer rebuilds the feedback from these whenever any of them, or the surface,
 * changes. One RasterSnapping object serves both snapping and stroke following, so its grey copy
 * and its last followed stroke are shared between them.
 */
#include "interaction/toolContext.h"

#include "interaction/drawingPieces.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace trace {

namespace {

// Twips to whole pixels, rounded to the nearest pixel.
view::PixelPoint pixelOf(double x, double y)
{
    return {static_cast<int>(std::nearbyint(x / twipsPerPixel)), static_cast<int>(std::nearbyint(y / twipsPerPixel))};
}

ports::RasterMarkKind markKindOf(raster::SnapKind kind)
{
    switch (kind) {
    // Centre leaves the switch and reaches the final return.
    case raster::SnapKind::Corner: return ports::RasterMarkKind::Corner;
    case raster::SnapKind::End: return ports::RasterMarkKind::End;
    case raster::SnapKind::Centre: break;
    }
    return ports::RasterMarkKind::Centre;
}

}  // namespace

ToolContext::ToolContext(TraceSession& session, view::View& view, const TraceDocument& document,
                         const Settings& settings, ports::FeedbackPort& feedback, ports::StatusPort& status)
    : session_(session), view_(view), trace_(document.trace()), settings_(settings), feedback_(feedback),
      status_(status)
{
}

// Presses reach the area zoom's band first; then a press goes to the area
// zoom while it is armed and to the trace otherwise, unless it drags the
// picture.
void ToolContext::press(MouseButton button, int shiftMask, double x, double y)
{
    // A pan is checked before anything else, so its press never reaches the area zoom's band or
    // the trace.
    if (startsPan(button)) {
        session_.countPress();
        beginPan(button, x, y);
        return;
    }
    view::AreaZoom& areaZoom = view_.areaZoom();
    // The band sees every left press, whether or not the area zoom is armed.
    if (button == MouseButton::Left)
        areaZoom.bandLeftDown(pixelOf(x, y));
    // A grabbed control point consumes the press; its release moves the point.
    if (button == MouseButton::Left && !areaZoom.armed() && (draggedControlPoint_ = controlPointAt(x, y))) {
        session_.countPress();
        return;
    }
    if (!areaZoom.armed()) {
        // Only a left click with no modifier can follow a stroke.
        const Follow follow = button == MouseButton::Left && shiftMask == 0 ? followStroke(x, y) : Follow::Off;
        if (follow == Follow::Followed)
            return;
        // Only the left button is raster snapped; other buttons pass the raw position.
        const geometry::Point at = button == MouseButton::Left ? rasterSnapped(shiftMask, x, y) : geometry::Point{x, y};
        session_.mousePressed(button, shiftMask, at.x, at.y);
        if (follow == Follow::NoStroke)
            status_.statusCaption("クリックした近くにたどれる線がないため、その位置に点を指示しました");
        return;
    }
    session_.countPress();
    if (button == MouseButton::Left)
        areaZoom.press(x, y);
    else if (button == MouseButton::Right)
        areaZoom.rightClick();
}

void ToolContext::move(double x, double y, int shiftMask)
{
    if (!panButton_)
        view_.areaZoom().bandMove(pixelOf(x, y));
    at_ = inViewport(x, y);
    shiftMask_ = shiftMask;
    if (panButton_) {
        // The drag is measured from panFrom_ in viewport pixels and rounded: a pointer 12.6 pixels
        // right of the start gives dragPan(13, 0).
        view_.dragPan(static_cast<int>(std::lround(at_->x - panFrom_.x)),
                      static_cast<int>(std::lround(at_->y - panFrom_.y)));
        return;
    }
    followPointer();
}

// A release ends the drag that its button began; the area zoom's rectangle
// ends with the left button, and an armed area zoom's release may be a click.
void ToolContext::release(MouseButton button, double x, double y)
{
    // While panning, only the release of the button that started the pan ends it; other releases
    // are ignored.
    if (panButton_) {
        if (button == *panButton_)
            endPan();
        return;
    }
    if (draggedControlPoint_ && button == MouseButton::Left) {
        const std::size_t i = *draggedControlPoint_;
        draggedControlPoint_.reset();
        // The drop position is always snapped with mask 0, so a held modifier does not turn the
        // snap off here.
        const geometry::Point at = rasterSnapped(0, x, y);
        session_.moveControlPoint(i, at.x, at.y);
        return;
    }
    view::AreaZoom& areaZoom = view_.areaZoom();
    if (button == MouseButton::Left)
        areaZoom.bandLeftUp();
    if (areaZoom.armed() && areaZoom.releaseArmed(x, y)) {
        const geometry::Point at = rasterSnapped(0, x, y);
        session_.pickPoint(at.x, at.y);
    }
}

// The control point within a few screen pixels of (x, y), the nearest, while
// control points are placed.
std::optional<std::size_t> ToolContext::controlPointAt(double x, double y) const
{
    if (trace_.traceState != TraceState::PlacingControlPoints)
        return std::nullopt;
    // The grab radius is six screen pixels in twips. Because `<=` is used, the later of two
    // equally near points wins.
    constexpr double grabWithin = 6 * twipsPerPixel;
    std::optional<std::size_t> nearest;
    double best = grabWithin;
    for (std::size_t i = 0; i < trace_.controlPoints.size(); ++i) {
        // Control points are stored in picture coordinates and are mapped to the surface each
        // time, so the radius stays in screen pixels at any zoom.
        const geometry::Point p = view_.transform().surfaceFromPicture(trace_.controlPoints[i].picture);
        const double d = std::hypot(p.x - x, p.y - y);
        if (d <= best) {
            best = d;
            nearest = i;
        }
    }
    return nearest;
}

void ToolContext::pointerLeft()
{
    // With at_ cleared, followPointer does nothing until the next move.
    at_.reset();
    session_.pointerLeft();
}

void ToolContext::key(int keyCode, int shiftMask)
{
    if (!view_.scrollByKey(keyCode, shiftMask))
        session_.keyPressed(keyCode);
}

void ToolContext::holdSpace(bool held)
{
    spaceHeld_ = held;
    // During a pan the pointer keeps its Dragging look; endPan restores the Space look.
    if (!panButton_)
        feedback_.showPan(held ? ports::PanPointer::Ready : ports::PanPointer::None);
    followPointer();
}

void ToolContext::modifiersChanged(int shiftMask)
{
    if (shiftMask == shiftMask_)
        return;
    shiftMask_ = shiftMask;
    followPointer();
}

// Raster snap moves the pointer's feedback where it moves the click.
void ToolContext::followPointer()
{
    if (!at_)
        return;
    const view::Surface& surface = view_.surface();
    // The reverse of inViewport, using the current surface origin. So a surface that scrolled
    // under a still pointer gives a new surface position, for example at_ x 100 and left 40 give
    // 60 pixels.
    const double x = (at_->x - static_cast<double>(std::lround(surface.left))) * twipsPerPixel;
    const double y = (at_->y - static_cast<double>(std::lround(surface.top))) * twipsPerPixel;
    // No preview and no snap while the area zoom is armed, a pan is running, or Space is held.
    const bool picking = !view_.areaZoom().armed() && !panButton_ && !spaceHeld_;
    TraceSession::PointerMarks marks;
    if (picking)
        marks.followed = followPreview(x, y);
    // A follow preview takes precedence; the raster snap runs only when there is none.
    const auto snapped = picking && marks.followed.empty() ? rasterSnap(shiftMask_, x, y) : std::nullopt;
    if (!snapped) {
        session_.pointerMoved(x, y, shiftMask_, picking, std::move(marks));
        return;
    }
    marks.raster = ports::RasterMark{{snapped->twips.x(), snapped->twips.y()}, markKindOf(snapped->kind)};
    // The session is given the snapped position, not the pointer's, together with the mark.
    session_.pointerMoved(snapped->twips.x(), snapped->twips.y(), shiftMask_, picking, std::move(marks));
}

const QImage& ToolContext::scanGrey() const { return scanGreyOf(trace_, view_.picture()); }

std::optional<RasterSnapping::Result> ToolContext::rasterSnap(int shiftMask, double x, double y)
{
    // These are the states in which the trace takes clicks on the picture.
    const bool picking = trace_.traceState == TraceState::Tracing || trace_.traceState == TraceState::CalibratingX ||
                         trace_.traceState == TraceState::CalibratingY ||
                         trace_.traceState == TraceState::PlacingControlPoints;
    // Any modifier bit turns the raster snap off.
    if (!settings_.rasterSnap || shiftMask != 0 || !picking)
        return std::nullopt;
    return rasterSnapping_.snap(view_.picture(), scanGrey(), view_.fitRatio(), view_.transform().zoom, {x, y},
                                settings_.snapAperture);
}

void ToolContext::setFollowing(bool on)
{
    following_ = on;
    status_.statusCaption(on ? "線をたどります・・・線をクリックすると、その線を端か交点までたどって点を指示します"
                             : "線をたどるのをやめました");
}

// The stroke nearest the pointer within the raster snap's aperture (a stroke
// may be narrower than a screen pixel), followed.
std::optional<RasterSnapping::Run> ToolContext::followFrom(double x, double y)
{
    const QImage& picture = view_.picture();
    const int zoom = view_.transform().zoom;
    // Snapping first lets a click next to a stroke thinner than a pixel start following on that
    // stroke. With no snap, the raw click is used.
    const auto near =
        rasterSnapping_.snap(picture, scanGrey(), view_.fitRatio(), zoom, {x, y}, settings_.snapAperture);
    return rasterSnapping_.follow(picture, scanGrey(), view_.fitRatio(), zoom, near ? near->twips : QPointF(x, y));
}

// A plain click while tracing with following on: the stroke under it becomes
// a run of the pick. Where no stroke is found the click is a plain one (the
// caller says so).
// The lines, arcs and circle a plain click here would follow, as a polyline
// fine enough to show each arc round; none where it would not follow.
std::vector<ports::SurfaceTwips> ToolContext::followPreview(double x, double y)
{
    std::vector<ports::SurfaceTwips> points;
    // The preview shows only for the same case that followStroke and press would follow.
    if (!following_ || shiftMask_ != 0 || trace_.traceState != TraceState::Tracing)
        return points;
    const QImage& picture = view_.picture();
    const int zoom = view_.transform().zoom;
    const auto run = followFrom(x, y);
    if (!run)
        return points;
    const raster::AxisMap toSurface = RasterSnapping::toSurface(picture, scanGrey(), view_.fitRatio(), zoom);
    auto add = [&](raster::SnapPoint p) {
        const raster::SnapPoint at = toSurface(p);
        points.push_back({at.x, at.y});
    };
    // The start is added once, then each piece's end. Arcs also get points in between.
    add(run->pieces.front().from);
    for (const raster::StrokePiece& piece : run->pieces) {
        if (piece.kind != raster::PieceKind::Line) {
            const double from = std::atan2(piece.from.y - piece.centre.y, piece.from.x - piece.centre.x);
            // One step per 5 degrees (pi/36), at least two. A quarter-turn sweep gives 18 steps:
            // 17 inner points, then the end.
            const int steps = std::max(2, static_cast<int>(std::ceil(std::abs(piece.sweep) / (std::numbers::pi / 36))));
            for (int k = 1; k < steps; ++k) {
                // The sign of sweep sets which way round the points advance from the start angle.
                const double a = from + piece.sweep * k / steps;
                add({piece.centre.x + piece.radius * std::cos(a), piece.centre.y + piece.radius * std::sin(a)});
            }
        }
        add(piece.to);
    }
    return points;
}

ToolContext::Follow ToolContext::followStroke(double x, double y)
{
    // The modifier is not checked here; press only calls this for a plain left click.
    if (!following_ || trace_.traceState != TraceState::Tracing)
        return Follow::Off;
    const int zoom = view_.transform().zoom;
    const auto run = followFrom(x, y);
    if (!run)
        return Follow::NoStroke;
    const raster::AxisMap toSurface = RasterSnapping::toSurface(view_.picture(), scanGrey(), view_.fitRatio(), zoom);
    if (!fitsInDrawingPlane(trace_)) {
        // The pieces are used as fitted in pixels of the analysed picture.
        session_.pickRun(run->pieces, run->closed, toSurface);
        return Follow::Followed;
    }
    // Fitted where the drawing's circles are circles.
    const DrawingPlane plane = drawingPlane(trace_, view_.transform(), toSurface);
    // The pieces are refitted from the kept centreline, not taken from run->pieces.
    session_.pickRun(raster::strokePieces(strokeInPlane(run->stroke, plane)), run->closed, toSurface);
    return Follow::Followed;
}

geometry::Point ToolContext::rasterSnapped(int shiftMask, double x, double y)
{
    const auto snapped = rasterSnap(shiftMask, x, y);
    // Without a snap, the click stays where it is.
    return snapped ? geometry::Point{snapped->twips.x(), snapped->twips.y()} : geometry::Point{x, y};
}

ToolContext::Point ToolContext::inViewport(double x, double y) const
{
    const view::Surface& surface = view_.surface();
    // The surface origin is rounded to whole pixels here and in followPointer, so the two
    // conversions reverse each other.
    return {x / twipsPerPixel + static_cast<double>(std::lround(surface.left)),
            y / twipsPerPixel + static_cast<double>(std::lround(surface.top))};
}

bool ToolContext::startsPan(MouseButton button) const
{
    // A press during a pan never starts a second one.
    return !panButton_ && (button == MouseButton::Middle || (button == MouseButton::Left && spaceHeld_));
}

void ToolContext::beginPan(MouseButton button, double x, double y)
{
    panButton_ = button;
    // The start is kept in viewport pixels, so the pan moving the surface does not shift it.
    panFrom_ = inViewport(x, y);
    view_.beginPan();
    feedback_.showPan(ports::PanPointer::Dragging);
    session_.pointerMoved(x, y, 0, false);
}

void ToolContext::endPan()
{
    panButton_.reset();
    view_.endPan();
    // If Space is still held, the next left press can drag again; followPointer then restores the
    // pick feedback.
    feedback_.showPan(spaceHeld_ ? ports::PanPointer::Ready : ports::PanPointer::None);
    followPointer();
}

}  // namespace trace
