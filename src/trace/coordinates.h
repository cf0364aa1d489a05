#pragma once

// The coordinate chain between the window and the drawing. Positions on the
// surface are twips from the zoomed picture's top-left corner, y down;
// markers are twips of the unzoomed picture, y down; element and vertex
// coordinates are real-world units from the bottom-left corner of the
// unzoomed picture, y up. The scales (real-world units per twip of the
// unzoomed picture) are the trace's; the zoom and the fit are the view's.

#include <QSize>

#include "document/traceTypes.h"
#include "geometry/primitives.h"

namespace trace {

// The view's part of the chain. The view owns the one instance and changes it
// as it fits and zooms; everybody else reads it.
struct ViewTransform {
    int zoom = 1;
    int pictureHeight = 0;  // pixels of the zoomed picture as drawn
    // Pixels of the picture as drawn at zoom 1, the fit that relates the
    // scales to the picture; empty without a picture.
    QSize fittedPicture;

    // Height of the zoomed picture in twips.
    double pictureHeightTwips() const { return pictureHeight * twipsPerPixel; }

    // Surface position -> marker.
    geometry::Point markerFromSurface(double x, double y) const { return {x / zoom, y / zoom}; }
    // Surface position -> vertex.
    TraceVertex vertexAt(double x, double y, double scaleX, double scaleY) const
    {
        return {x * scaleX / zoom, (pictureHeightTwips() * scaleY - y * scaleY) / zoom};
    }
    // Element point -> surface position for drawing.
    geometry::Point elementToSurface(double x, double y, double scaleX, double scaleY) const
    {
        return {x / scaleX * zoom, pictureHeightTwips() - y / scaleY * zoom};
    }
    // Element length (a radius) -> twips on the surface.
    double lengthToSurface(double r, double scaleX, double scaleY) const { return r / ((scaleX + scaleY) / 2) * zoom; }

    // Snapping compares in real-world units times the zoom: the click ...
    geometry::Point clickInSnapUnits(double x, double y, double scaleX, double scaleY) const
    {
        return {x * scaleX, (pictureHeightTwips() - y) * scaleY};
    }
    // ... and an element point.
    geometry::Point elementInSnapUnits(double x, double y) const { return {x * zoom, y * zoom}; }
};

}  // namespace trace
