#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "view/viewState.h"
#include "view/widgetsPort.h"
#include "ports/StatusPort.h"

namespace view {

class View;

// The factor that makes a rectangle of width x height twips on the surface
// at `zoom` fill the viewport along its limiting side, rounded half up. A
// rectangle more than twice the viewport would give 0: it counts as 1.
int areaZoomFactor(double width, double height, const Surface& surface, Viewport viewport, int zoom);

// The area zoom: a rectangle dragged over the surface is enlarged to fill the
// viewport. While the mode is armed its hook draws a rubber band from the
// press point to the pointer; a release removes the hook even where the mode
// stays armed, and a later drag then zooms without a band. The armed flag and
// the press position are the area zoom's own.
class AreaZoom {
public:
    AreaZoom(View& view, ports::StatusPort& status, WidgetsPort& widgets)
        : view_(view), status_(status), widgets_(widgets)
    {
    }

    // "枠拡大".
    void mnuArea();
    // The same band for another command: the rectangle dragged (twips of the
    // surface, left < right, top < bottom) goes to `take` instead of being
    // enlarged. A click on one spot, a right click or disarm gives nothing.
    using TakeBox = std::function<void(double left, double top, double right, double bottom)>;
    void armForBox(TakeBox take, const std::string& status);
    bool boxWanted() const { return static_cast<bool>(takeBox_); }
    // Arms the mode when it is not armed; otherwise leaves it and returns the
    // surface to zoom 1 (the caller draws the image again).
    void toggleAreaZoom();
    // A right press while armed: the mode is armed again at once.
    void rightClick();
    // A left press while armed, in twips of the surface: where a drag starts.
    void press(double x, double y);
    // Any release while armed: the band ends, the pointer is the crosshair
    // again and the status clears. True when it is on the spot of the press,
    // which takes a point there (the caller's); otherwise the drag zooms.
    bool releaseArmed(double x, double y);
    // The release that ends a drag, in twips of the surface.
    void release(double x, double y);
    // Leaves the mode without zooming: no hook, not armed, no press pending.
    void disarm();

    void hookDragRect();
    void unhookDragRect();
    bool hooked() const { return hooked_; }
    bool armed() const { return armed_; }
    // Where the drag started, in twips of the surface; 0, 0 with no press.
    std::int32_t dragStartX() const { return dragStartX_; }
    std::int32_t dragStartY() const { return dragStartY_; }

    // The pointer over the surface, reported before the press and release
    // handlers see the same event; only the left button counts.
    void bandLeftDown(view::PixelPoint cursor);
    void bandMove(view::PixelPoint cursor);
    void bandLeftUp();
    bool bandPressed() const { return bandPressed_; }
    bool bandVisible() const { return bandVisible_; }

private:
    void arm();

    View& view_;
    ports::StatusPort& status_;
    WidgetsPort& widgets_;
    TakeBox takeBox_;
    bool armed_ = false;
    std::int32_t dragStartX_ = 0;
    std::int32_t dragStartY_ = 0;
    bool hooked_ = false;
    bool bandPressed_ = false;
    bool bandVisible_ = false;
    view::PixelPoint anchorPoint_;
    view::PixelPoint cornerPoint_;
};

}  // namespace view
