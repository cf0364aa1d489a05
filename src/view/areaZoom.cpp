// The area zoom: the rectangle between the press and the release fills the
// viewport at the zoom that fits it, within the stored maximum.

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
    view_.ports_.widgets.setCrossPointer(false);
}

void AreaZoom::mnuArea()
{
    if (view_.needsImage() || armed_)
        return;
    arm();
    view_.ports_.status.statusCaption("拡大する領域を指定してください");
}

void AreaZoom::armForBox(TakeBox take, const std::string& status)
{
    if (view_.needsImage() || armed_)
        return;
    arm();
    takeBox_ = std::move(take);
    view_.ports_.status.statusCaption(status);
}

void AreaZoom::toggleAreaZoom()
{
    if (!armed_) {
        arm();
        view_.ports_.status.statusCaption("標準に戻す");
        return;
    }
    disarm();
    view_.graphRet(true);
    view_.ports_.widgets.setCrossPointer(true);
    view_.ports_.status.statusCaption("");
}

void AreaZoom::rightClick()
{
    if (takeBox_) {
        disarm();
        view_.ports_.widgets.setCrossPointer(true);
        view_.ports_.status.statusCaption("");
        return;
    }
    unhookDragRect();
    armed_ = false;
    view_.ports_.widgets.setCrossPointer(true);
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
        view_.ports_.widgets.hideRubberBand();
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
    view_.ports_.widgets.showRubberBand(anchorPoint_, cornerPoint_);
}

void AreaZoom::bandLeftUp()
{
    if (!hooked_)
        return;
    if (bandPressed_)
        bandPressed_ = false;
    else if (bandVisible_)
        view_.ports_.widgets.hideRubberBand();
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
    view_.ports_.widgets.setCrossPointer(true);
    view_.ports_.status.statusCaption("");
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
    for (Bar bar : {Bar::Horizontal, Bar::Vertical})
        view_.setScrollBar(bar, view_.scrollBar(bar), true);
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
    zoomToRectangle(std::min(x, startX), std::min(y, startY), std::max(x, startX), std::max(y, startY));
}

void AreaZoom::zoomToRectangle(double x1, double y1, double x2, double y2)
{
    int& zoom = view_.transform_.zoom;
    const int z0 = zoom;
    const int k = areaZoomFactor(x2 - x1, y2 - y1, view_.surface_, view_.viewport_, z0);
    const double cx = std::floor((x1 + x2) / 2 + 0.5);
    const double cy = std::floor((y1 + y2) / 2 + 0.5);
    const int limit = view_.settings_.storedLimit();
    const bool limited =
        static_cast<double>(view_.surface_.height) * k > static_cast<double>(view_.fitted_.height) * limit;
    const int z1 = limited ? limit : z0 * k;
    if (!surfaceFits(view_.fitted_, z1)) {
        view_.refuseZoom();
        return;
    }
    if (limited) {
        zoom = limit;
        centreAtLimit(limit, cx, cy);
    } else {
        enlarge(k, cx, cy);
        if (k == 1) {
            // Centred on the rectangle at the same zoom, within the surface,
            // and the scroll bars follow.
            clampSurface(view_.surface_, view_.viewport_);
            view_.showSurface();
            view_.showSurfaceOnScrollBars();
            toggleAreaZoom();
            return;
        }
    }
    zoom = z1;
    view_.showZoomStatus();
    finishZoom();
}

// The rectangle's centre keeps its place relative to the whole surface.
void AreaZoom::centreAtLimit(int limit, double cx, double cy)
{
    Surface& surface = view_.surface_;
    const double oldWidth = surface.width * twipsPerPixel;
    const double oldHeight = surface.height * twipsPerPixel;
    view_.sizeSurfaceForZoom(limit);
    const double ncx = std::nearbyint(surface.width * twipsPerPixel * (cx / oldWidth));
    const double ncy = std::nearbyint(surface.height * twipsPerPixel * (cy / oldHeight));
    surface.top = static_cast<float>(-(ncy / twipsPerPixel) + view_.viewport_.height / 2.0);
    surface.left = static_cast<float>(-(ncx / twipsPerPixel) + view_.viewport_.width / 2.0);
}

void AreaZoom::enlarge(int k, double cx, double cy)
{
    Surface& surface = view_.surface_;
    surface.top = static_cast<float>(-(cy / twipsPerPixel * k) + view_.viewport_.height / 2.0);
    surface.left = static_cast<float>(-(cx / twipsPerPixel * k) + view_.viewport_.width / 2.0);
    view_.sizeSurfaceForZoom(view_.transform_.zoom * k);
}

// Without a range in one direction (zoom 1) the bars have nothing to show;
// the image is drawn again in any case so that the view matches the zoom.
void AreaZoom::finishZoom()
{
    Surface& surface = view_.surface_;
    clampSurface(surface, view_.viewport_);
    view_.showSurface();
    const int horizontalRange = view_.scrollRange(Bar::Horizontal);
    const int verticalRange = view_.scrollRange(Bar::Vertical);
    if (horizontalRange != 0 && verticalRange != 0) {
        view_.setZoomedScrollBars(true);
        view_.showSurfaceOnScrollBars();
    } else {
        for (Bar bar : {Bar::Horizontal, Bar::Vertical})
            view_.clearScrollRange(bar, true);
    }
    view_.drawImage();
}

}  // namespace view
