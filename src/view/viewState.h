#pragma once

// The arithmetic of the view: the drawing surface is the viewport's size
// times the zoom, placed at left, top (at most 0) inside the viewport, and
// two scroll bars move it. All lengths are pixels of the viewport.

namespace view {

enum class Bar { Horizontal, Vertical };

struct ScrollBar {
    int value = 0;
    int maximum = 0;
    int smallChange = 1;
    int largeChange = 1;
};

// A position in pixels, as the window reports the pointer.
struct PixelPoint {
    int x = 0;
    int y = 0;
    bool operator==(const PixelPoint&) const = default;
};


// Sizes of the surface and the scroll-bar maxima are 16-bit.
inline constexpr int largestSurfaceLength = 32767;

struct Viewport {
    int width = 0;
    int height = 0;
};

// Positions are single precision, as the window's controls hold them.
struct Surface {
    float left = 0;
    float top = 0;
    int width = 0;
    int height = 0;
};

// A point of the surface in its pixels.
struct SurfacePoint {
    int x = 0;
    int y = 0;
};

// A point of the viewport in its pixels, as the pointer lies over it.
struct ViewportPoint {
    double x = 0;
    double y = 0;
};

// rnd(length x zoom), halves to even.
int zoomedLength(int length, int zoom);

// Whether the surface at this zoom has a representable size.
bool surfaceFits(Viewport viewport, int zoom);

// The largest zoom whose surface is representable; never below 1.
int largestZoom(Viewport viewport);

// The viewport's centre in surface pixels: rnd(-left + Vw / 2), rnd(-top + Vh / 2).
SurfacePoint viewportCentre(const Surface& surface, Viewport viewport);

// Places a surface that was oldWidth x oldHeight before a zoom so that the
// point `centre` of the old surface comes to the viewport's centre; the
// ratios are single precision.
void centreOn(Surface& surface, Viewport viewport, int oldWidth, int oldHeight, SurfacePoint centre);

// Places a surface that was oldWidth x oldHeight before a zoom so that the
// picture point under `pointer` stays under it. Positions stay unrounded, so
// that steps in and back out return to where they began.
void keepUnderPointer(Surface& surface, int oldWidth, int oldHeight, ViewportPoint pointer);

// Pulls the surface back so that it covers the viewport: left and top at most
// 0, and no further than its far edge allows.
void clampSurface(Surface& surface, Viewport viewport);

// A scroll bar over `maximum` pixels after zooming in: large change
// rnd(maximum / 20), small change rnd(maximum / 100); the value is left at 0.
view::ScrollBar zoomInBar(int maximum);

// The same after zooming out, except that a bar without range steps by 1.
view::ScrollBar zoomOutBar(int maximum);

}  // namespace view
