#pragma once

// The coordinate chain between the window and the drawing. Positions on the
// surface are twips from the zoomed picture's top-left corner, y down;
// markers are twips of the unzoomed picture, y down; element and vertex
// coordinates are real-world units from the bottom-left corner of the
// unzoomed picture, y up (or, calibrated by control points, wherever the
// typed coordinates put them). The scales (real-world units per twip of the
// unzoomed picture) and the control points' map are the trace's; the zoom and
// the fit are the view's.

#include <QSize>

#include "document/trace.h"
#include "geometry/primitives.h"

namespace trace {

// The view's part of the chain. The view owns the one instance and changes it
// as it fits and zooms; everybody else reads it.
struct ViewTransform {
    int zoom = 1;
    int pictureHeight = 0;  // pixels of the zoomed picture as drawn
    int pictureWidth = 0;
    // Pixels of the picture as drawn at zoom 1, the fit that relates the
    // scales to the picture; empty without a picture.
    QSize fittedPicture;
    // What the overlay shows beside the trace: the drawing's grid through
    // the calibration, and the control point chosen in their table (-1: none).
    bool grid = false;
    int selectedControlPoint = -1;

    // Height of the zoomed picture in twips.
    double pictureHeightTwips() const { return pictureHeight * twipsPerPixel; }

    // Surface twips per unzoomed twip along each axis. Each zoom draws the
    // picture with each side rounded on its own, so this is the zoom only
    // nearly; going by the sides as drawn, a picture point has one marker
    // and one vertex at every zoom.
    double zoomX() const
    {
        return fittedPicture.isEmpty() || pictureWidth == 0 ? zoom
                                                            : static_cast<double>(pictureWidth) / fittedPicture.width();
    }
    double zoomY() const
    {
        return fittedPicture.isEmpty() || pictureHeight == 0
                   ? zoom
                   : static_cast<double>(pictureHeight) / fittedPicture.height();
    }

    // Surface position <-> marker.
    geometry::Point markerFromSurface(double x, double y) const { return {x / zoomX(), y / zoomY()}; }
    geometry::Point surfaceFromMarker(double x, double y) const { return {x * zoomX(), y * zoomY()}; }
    // Surface position <-> pixels of the unzoomed picture, where the control
    // points are.
    geometry::Point pictureFromSurface(double x, double y) const
    {
        return {x / zoomX() / twipsPerPixel, y / zoomY() / twipsPerPixel};
    }
    geometry::Point surfaceFromPicture(geometry::Point p) const
    {
        return {p.x * twipsPerPixel * zoomX(), p.y * twipsPerPixel * zoomY()};
    }
    // Surface position -> vertex: through the control points' map when the
    // trace has one, else by the scales.
    TraceVertex vertexAt(double x, double y, const Trace& trace) const
    {
        if (const geometry::ControlPointFit* map = trace.drawingMap()) {
            const geometry::Point d = map->toDrawing(pictureFromSurface(x, y));
            return {d.x, d.y};
        }
        return {x * trace.scaleX / zoomX(), (pictureHeightTwips() * trace.scaleY - y * trace.scaleY) / zoomY()};
    }
    // Element point -> surface position for drawing.
    geometry::Point elementToSurface(double x, double y, const Trace& trace) const
    {
        if (const geometry::ControlPointFit* map = trace.drawingMap())
            return surfaceFromPicture(map->toPicture({x, y}));
        return {x / trace.scaleX * zoomX(), pictureHeightTwips() - y / trace.scaleY * zoomY()};
    }
    // Element length (a radius) -> twips on the surface, by the mean scale.
    double lengthToSurface(double r, const Trace& trace) const
    {
        return r / ((trace.scaleX + trace.scaleY) / 2) * ((zoomX() + zoomY()) / 2);
    }

    // Snapping compares in real-world units times the zoom: the click ...
    geometry::Point clickInSnapUnits(double x, double y, const Trace& trace) const
    {
        if (trace.drawingMap() != nullptr) {
            const TraceVertex v = vertexAt(x, y, trace);
            return {v.x * zoom, v.y * zoom};
        }
        return {x * trace.scaleX, (pictureHeightTwips() - y) * trace.scaleY};
    }
    // ... and an element point.
    geometry::Point elementInSnapUnits(double x, double y) const { return {x * zoom, y * zoom}; }
};

}  // namespace trace
