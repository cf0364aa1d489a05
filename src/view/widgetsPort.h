#pragma once

#include <QImage>

#include "view/viewState.h"

namespace view {

// What the view asks of the widgets around the drawing surface. Positions and
// sizes are pixels of the viewport; the surface's left and top are at most 0.
class WidgetsPort {
public:
    virtual ~WidgetsPort() = default;

    // The surface's place in the viewport; the window repaints what shows.
    virtual void placeSurface(double left, double top, int width, int height) = 0;
    // Shows a scroll bar as given, without reporting it back as a change.
    virtual void showScrollBar(Bar bar, const ScrollBar& state, bool enabled) = 0;
    // Crosshair pointer (true) or the default arrow (false) on the surface.
    virtual void setCrossPointer(bool cross) = 0;
    // The area zoom's rectangle from the press point to the pointer, in the
    // positions the window reported.
    virtual void showRubberBand(PixelPoint anchor, PixelPoint corner) = 0;
    virtual void hideRubberBand() = 0;
    virtual void focusSurface() = 0;
    // The maximum-zoom probe's timer (500 ms); each tick calls the probe.
    virtual void setProbeTimer(bool running) = 0;
    // The picture the surface shows changed (null: none, and the image
    // layer is emptied).
    virtual void setPicture(const QImage& picture) = 0;
    // Paints the picture at this fit ratio and zoom into the image layer
    // (a null picture empties it).
    virtual void drawImageLayer(const QImage& picture, float fitRatio, int zoom) = 0;
    // The settings dialog's maximum-zoom box shows a newly found maximum.
    virtual void showMaxZoom(int maximum) = 0;
};

}  // namespace view
