#pragma once

#include <functional>
#include <vector>

#include "raster/strokePieces.h"

namespace trace {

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
