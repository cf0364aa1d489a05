#pragma once

// The tool context: the window hands it every press, move, release and key
// over the picture, and it gives each to the tool that takes it: the drag of
// the picture (the middle button, or Space and the left button), the area
// zoom while it is armed, and otherwise the trace's pick or measurement,
// whose clicks go through the snap chain (the element snap with a modifier
// key, which the pick finds itself, else the raster snap when it is on).
// While following is on, a plain click of the pick follows the drawn stroke
// under it to its stops instead.

#include <optional>

#include "interaction/rasterSnapping.h"
#include "interaction/traceSession.h"
#include "ports/FeedbackPort.h"
#include "ports/StatusPort.h"
#include "view/view.h"

namespace trace {

class ToolContext {
public:
    ToolContext(TraceSession& session, view::View& view, const TraceDocument& document, const Settings& settings,
                ports::FeedbackPort& feedback, ports::StatusPort& status);
    ToolContext(const ToolContext&) = delete;
    ToolContext& operator=(const ToolContext&) = delete;

    // Positions are twips of the drawing surface; shiftMask as the trace
    // takes it (1 Shift, 2 Ctrl, 4 Alt).
    void press(MouseButton button, int shiftMask, double x, double y);
    void move(double x, double y, int shiftMask);
    void release(MouseButton button, double x, double y);
    void pointerLeft();
    // The arrow keys scroll the view; every other key goes to the trace.
    void key(int keyCode, int shiftMask);
    // Space held or let go: a press of the left button drags the picture.
    void holdSpace(bool held);
    // A modifier key changed what a click would do; the feedback shows it.
    void modifiersChanged(int shiftMask);
    // The feedback at the pointer where it is now: also after the surface
    // moved under a pointer that stayed, or the raster snap was switched.
    void followPointer();

    // Following drawn strokes: on, a plain left click while tracing follows
    // the stroke under it; where there is none it is a plain click.
    void setFollowing(bool on);
    bool following() const { return following_; }

    // Where raster snap takes a click at (x, y): only without a modifier key,
    // while the trace takes clicks on the picture and the snap is on.
    std::optional<RasterSnapping::Result> rasterSnap(int shiftMask, double x, double y);

private:
    // Pixels of the viewport, where the drag of the picture is measured.
    struct Point {
        double x = 0;
        double y = 0;
    };
    Point inViewport(double x, double y) const;
    bool startsPan(MouseButton button) const;
    void beginPan(MouseButton button, double x, double y);
    void endPan();
    geometry::Point rasterSnapped(int shiftMask, double x, double y);
    enum class Follow { Off, Followed, NoStroke };
    std::vector<ports::SurfaceTwips> followPreview(double x, double y);
    std::optional<RasterSnapping::Run> followFrom(double x, double y);
    const QImage& scanGrey() const;
    Follow followStroke(double x, double y);

    TraceSession& session_;
    view::View& view_;
    const Trace& trace_;
    const Settings& settings_;
    ports::FeedbackPort& feedback_;
    ports::StatusPort& status_;
    RasterSnapping rasterSnapping_;

    std::optional<Point> at_;  // the pointer over the surface, in the viewport
    int shiftMask_ = 0;
    std::optional<MouseButton> panButton_;
    // A control point pressed while they are placed, which the release puts
    // where it is let go.
    std::optional<std::size_t> draggedControlPoint_;
    std::optional<std::size_t> controlPointAt(double x, double y) const;
    Point panFrom_;
    bool spaceHeld_ = false;
    bool following_ = false;
};

}  // namespace trace
