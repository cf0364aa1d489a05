// The area zoom's mode: armed or not, the rubber band and the press; the
// rectangle between the press and the release goes to the view, or to the
// command that asked for a box.

#include "view/areaZoom.h"

#include <algorithm>
#include <cmath>

#include "view/view.h"
#include "trace/coordinates.h"

namespace view {

using trace::twipsPerPixel;

int areaZoomFactor(double width, double height, const Surface& surface, Viewport viewport, int zoom)
{
    const double surfaceWidth = surface.width * twipsPerPixel;
    const double surfaceHeight = surface.height * twipsPerPixel;
    const bool atLeastAsTallAsViewport = static_cast<double>(viewport.height) / viewport.width <= height / width;
    const double k = atLeastAsTallAsViewport ? surfaceHeight / (height * zoom) : surfaceWidth / (width * zoom);
    return std::max(1, static_cast<int>(std::floor(k + 0.5)));
}

void AreaZoom::arm()
{
    hookDragRect();
    armed_ = true;
    widgets_.setCrossPointer(false);
}

void AreaZoom::mnuArea()
{
    if (view_.needsImage() || armed_)
        return;
    arm();
    status_.statusCaption("拡大する領域を指定してください");
}

void AreaZoom::armForBox(TakeBox take, const std::string& status)
{
    if (view_.needsImage() || armed_)
        return;
    arm();
    takeBox_ = std::move(take);
    status_.statusCaption(status);
}

void AreaZoom::toggleAreaZoom()
{
    if (!armed_) {
        arm();
        status_.statusCaption("標準に戻す");
        return;
    }
    disarm();
    view_.graphRet(true);
    widgets_.setCrossPointer(true);
    status_.statusCaption("");
}

void AreaZoom::rightClick()
{
    if (takeBox_) {
        disarm();
        widgets_.setCrossPointer(true);
        status_.statusCaption("");
        return;
    }
    unhookDragRect();
    armed_ = false;
    widgets_.setCrossPointer(true);
    toggleAreaZoom();
}

void AreaZoom::disarm()
{
    if (hooked_)
        unhookDragRect();
    armed_ = false;
    dragStartX_ = 0;
    dragStartY_ = 0;
    takeBox_ = {};
}

void AreaZoom::hookDragRect()
{
    hooked_ = true;
    bandPressed_ = false;
    bandVisible_ = false;
}

// A band still on the surface goes with the hook.
void AreaZoom::unhookDragRect()
{
    if (bandVisible_)
        widgets_.hideRubberBand();
    hooked_ = false;
    bandPressed_ = false;
    bandVisible_ = false;
}

void AreaZoom::bandLeftDown(view::PixelPoint cursor)
{
    if (!hooked_ || bandPressed_)
        return;
    bandPressed_ = true;
    anchorPoint_ = cursor;
}

void AreaZoom::bandMove(view::PixelPoint cursor)
{
    if (!hooked_ || !(bandPressed_ || bandVisible_))
        return;
    bandPressed_ = false;
    bandVisible_ = true;
    cornerPoint_ = cursor;
    widgets_.showRubberBand(anchorPoint_, cornerPoint_);
}

void AreaZoom::bandLeftUp()
{
    if (!hooked_)
        return;
    if (bandPressed_)
        bandPressed_ = false;
    else if (bandVisible_)
        widgets_.hideRubberBand();
    bandVisible_ = false;
}

void AreaZoom::press(double x, double y)
{
    dragStartX_ = static_cast<std::int32_t>(std::nearbyint(x));
    dragStartY_ = static_cast<std::int32_t>(std::nearbyint(y));
}

bool AreaZoom::releaseArmed(double x, double y)
{
    unhookDragRect();
    widgets_.setCrossPointer(true);
    status_.statusCaption("");
    if (x == dragStartX_ && y == dragStartY_) {
        if (!takeBox_)
            return true;
        disarm();
        return false;
    }
    release(x, y);
    return false;
}

// A press at x = 0 or y = 0 leaves no press position: such a drag zooms
// nothing and the mode stays armed.
void AreaZoom::release(double x, double y)
{
    if (!armed_ || dragStartX_ == 0 || dragStartY_ == 0)
        return;
    armed_ = false;
    view_.enableScrollBars();
    if (x == dragStartX_ || y == dragStartY_) {
        takeBox_ = {};
        return;
    }
    const double startX = dragStartX_;
    const double startY = dragStartY_;
    dragStartX_ = 0;
    dragStartY_ = 0;
    if (takeBox_) {
        const TakeBox take = std::move(takeBox_);
        takeBox_ = {};
        take(std::min(x, startX), std::min(y, startY), std::max(x, startX), std::max(y, startY));
        return;
    }
    // At the same zoom the view only centres on the rectangle, and the mode
    // is armed again.
    if (view_.zoomToArea(std::min(x, startX), std::min(y, startY), std::max(x, startX), std::max(y, startY)))
        toggleAreaZoom();
}

}  // namespace view
