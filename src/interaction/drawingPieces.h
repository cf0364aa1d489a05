#pragma once

#include <functional>
#include <vector>

#include "raster/strokePieces.h"

namespace trace {

class Trace;
struct ViewTransform;

// The drawing's own plane at the size of picture pixels: drawing coordinates
// divided by the drawing units a picture pixel spans at the picture's
// middle. Where a map that is no similarity (or an X scale other than the Y
// scale) lies between the picture and the drawing, strokes are fitted here,
// where the drawing's circles are circles.
struct DrawingPlane {
    std::function<raster::SnapPoint(raster::SnapPoint)> toDrawing;  // picture pixels -> drawing
    double unitsPerPixel = 1;

    raster::SnapPoint operator()(raster::SnapPoint picture) const
    {
        const raster::SnapPoint d = toDrawing(picture);
        return {d.x / unitsPerPixel, d.y / unitsPerPixel};
    }
    // From the plane to the drawing.
    raster::AxisMap toUnits() const { return {unitsPerPixel, 0, unitsPerPixel, 0}; }
};

// Whether strokes are fitted in the drawing's plane: the trace has a map
// that is no similarity, or scales of its own along each axis.
bool fitsInDrawingPlane(const Trace& trace);
// The plane of the trace, its picture's pixels shown through `toSurface`.
DrawingPlane drawingPlane(const Trace& trace, const ViewTransform& view, const raster::AxisMap& toSurface);

// A followed stroke with its centres and stops taken to the plane.
raster::FollowedStroke strokeInPlane(const raster::FollowedStroke& stroke, const DrawingPlane& plane);

// The followed pieces as the drawing has them, where a map that is no
// similarity lies between the picture and the drawing: lines stay lines, but
// a circle of the drawing is an ellipse on the picture, which the follower
// took for the circle nearest to it, or for several arcs. Each arc and
// circle is sampled densely, taken to the drawing plane by `toPlane` and
// fitted there again, the ends taken over as they are; consecutive arcs on
// one circle there become one arc, and a closed chain of them its circle.
std::vector<raster::StrokePiece> piecesInPlane(const std::vector<raster::StrokePiece>& pieces,
                                               const std::function<raster::SnapPoint(raster::SnapPoint)>& toPlane,
                                               bool closed = false);

}  // namespace trace
