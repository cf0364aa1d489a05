/*
 * Holds the arithmetic behind the view's zoom and scrolling: the surface's length at a zoom, the
 * largest zoom it can represent, where it goes after a zoom step, and the scroll bars' steps. The
 * view resizes the surface first, then calls centreOn or keepUnderPointer with the old size, then
 * clampSurface. That is why the placement functions may leave the surface out of range. No state
 * is kept here.
 */
#include "view/viewState.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace view {

// The product is cast back to int; zoomIn checks surfaceFits before it sizes the surface.
int zoomedLength(int length, int zoom) { return static_cast<int>(static_cast<std::int64_t>(length) * zoom); }

bool surfaceFits(Viewport viewport, int zoom)
{
    const std::int64_t longest = std::max(viewport.width, viewport.height);
    // A 64-bit product; for an 800 x 600 viewport zoom 40 gives 32000 and fits, zoom 41 gives
    // 32800 and does not.
    return zoom >= 1 && longest * zoom <= largestSurfaceLength;
}

int largestZoom(Viewport viewport)
{
    // The 1 keeps a viewport of no size from dividing by zero; 800 x 600 gives 32767 / 800 = 40.
    const int longest = std::max({viewport.width, viewport.height, 1});
    return std::max(1, largestSurfaceLength / longest);
}

SurfacePoint viewportCentre(const Surface& surface, Viewport viewport)
{
    const float x = -surface.left + static_cast<float>(viewport.width) / 2;
    const float y = -surface.top + static_cast<float>(viewport.height) / 2;
    return {static_cast<int>(std::nearbyint(x)), static_cast<int>(std::nearbyint(y))};
}

namespace {

// rnd(newLength x (point / oldLength)) in single precision. A surface of no
// size has no point to keep.
float scaledPoint(int point, int oldLength, int newLength)
{
    if (oldLength == 0)
        return 0;
    const float ratio = static_cast<float>(point) / static_cast<float>(oldLength);
    return std::nearbyint(static_cast<float>(newLength) * ratio);
}

// A surface shorter than the viewport stays at its top-left corner.
float clamped(float position, int surfaceLength, int viewportLength)
{
    if (position > 0)
        return 0;
    // A surface shorter than the viewport makes the difference negative, so min with 0 puts it at
    // 0. With a 1600 surface and an 800 viewport, -900 becomes -800.
    if (-position > static_cast<float>(surfaceLength - viewportLength))
        return std::min(0.0f, -static_cast<float>(surfaceLength - viewportLength));
    return position;
}

}  // namespace

void centreOn(Surface& surface, Viewport viewport, int oldWidth, int oldHeight, SurfacePoint centre)
{
    const float ncx = scaledPoint(centre.x, oldWidth, surface.width);
    const float ncy = scaledPoint(centre.y, oldHeight, surface.height);
    surface.top = -ncy + static_cast<float>(viewport.height) / 2;
    surface.left = -ncx + static_cast<float>(viewport.width) / 2;
}

void keepUnderPointer(Surface& surface, int oldWidth, int oldHeight, ViewportPoint pointer)
{
    if (oldWidth == 0 || oldHeight == 0)
        return;
    const double kx = static_cast<double>(surface.width) / oldWidth;
    const double ky = static_cast<double>(surface.height) / oldHeight;
    // With the pointer at x 100, left 0 and the width going from 800 to 1600, kx is 2 and left
    // becomes -100.
    surface.left = static_cast<float>(pointer.x - (pointer.x - surface.left) * kx);
    surface.top = static_cast<float>(pointer.y - (pointer.y - surface.top) * ky);
}

void clampSurface(Surface& surface, Viewport viewport)
{
    surface.top = clamped(surface.top, surface.height, viewport.height);
    surface.left = clamped(surface.left, surface.width, viewport.width);
}

view::ScrollBar zoomInBar(int maximum)
{
    view::ScrollBar bar;
    bar.maximum = maximum;
    bar.largeChange = static_cast<int>(std::nearbyint(maximum / 20.0));
    bar.smallChange = static_cast<int>(std::nearbyint(maximum / 100.0));
    return bar;
}

view::ScrollBar zoomOutBar(int maximum)
{
    // For a range of 0, zoomInBar would round both steps to 0.
    if (maximum != 0)
        return zoomInBar(maximum);
    view::ScrollBar bar;
    bar.largeChange = 1;
    bar.smallChange = 1;
    return bar;
}

}  // namespace view
