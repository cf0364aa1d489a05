// The area zoom's arithmetic on the view: the rectangle dragged fills the
// viewport at the zoom that fits it, within the stored maximum.

#include <cmath>

#include "view/view.h"
#include "trace/coordinates.h"

namespace view {

using trace::twipsPerPixel;

void View::enableScrollBars()
{
    for (Bar bar : {Bar::Horizontal, Bar::Vertical})
        setScrollBar(bar, scrollBar(bar), true);
}

bool View::zoomToArea(double x1, double y1, double x2, double y2)
{
    int& zoom = transform_.zoom;
    const int z0 = zoom;
    const int k = areaZoomFactor(x2 - x1, y2 - y1, surface_, viewport_, z0);
    const double cx = std::floor((x1 + x2) / 2 + 0.5);
    const double cy = std::floor((y1 + y2) / 2 + 0.5);
    const int limit = settings_.storedLimit();
    const bool limited =
        static_cast<double>(surface_.height) * k > static_cast<double>(fitted_.height) * limit;
    const int z1 = limited ? limit : z0 * k;
    if (!surfaceFits(fitted_, z1)) {
        refuseZoom();
        return false;
    }
    if (limited) {
        zoom = limit;
        centreAtLimit(limit, cx, cy);
    } else {
        enlarge(k, cx, cy);
        if (k == 1) {
            // Centred on the rectangle at the same zoom, within the surface,
            // and the scroll bars follow.
            clampSurface(surface_, viewport_);
            showSurface();
            showSurfaceOnScrollBars();
            return true;
        }
    }
    zoom = z1;
    showZoomStatus();
    finishZoom();
    return false;
}

// The rectangle's centre keeps its place relative to the whole surface.
void View::centreAtLimit(int limit, double cx, double cy)
{
    Surface& surface = surface_;
    const double oldWidth = surface.width * twipsPerPixel;
    const double oldHeight = surface.height * twipsPerPixel;
    sizeSurfaceForZoom(limit);
    const double ncx = std::nearbyint(surface.width * twipsPerPixel * (cx / oldWidth));
    const double ncy = std::nearbyint(surface.height * twipsPerPixel * (cy / oldHeight));
    surface.top = static_cast<float>(-(ncy / twipsPerPixel) + viewport_.height / 2.0);
    surface.left = static_cast<float>(-(ncx / twipsPerPixel) + viewport_.width / 2.0);
}

void View::enlarge(int k, double cx, double cy)
{
    Surface& surface = surface_;
    surface.top = static_cast<float>(-(cy / twipsPerPixel * k) + viewport_.height / 2.0);
    surface.left = static_cast<float>(-(cx / twipsPerPixel * k) + viewport_.width / 2.0);
    sizeSurfaceForZoom(transform_.zoom * k);
}

// Without a range in one direction (zoom 1) the bars have nothing to show;
// the image is drawn again in any case so that the view matches the zoom.
void View::finishZoom()
{
    Surface& surface = surface_;
    clampSurface(surface, viewport_);
    showSurface();
    const int horizontalRange = scrollRange(Bar::Horizontal);
    const int verticalRange = scrollRange(Bar::Vertical);
    if (horizontalRange != 0 && verticalRange != 0) {
        setZoomedScrollBars(true);
        showSurfaceOnScrollBars();
    } else {
        for (Bar bar : {Bar::Horizontal, Bar::Vertical})
            clearScrollRange(bar, true);
    }
    drawImage();
}

}  // namespace view
