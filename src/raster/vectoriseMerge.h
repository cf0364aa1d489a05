#pragma once

#include <vector>

#include "raster/strokePieces.h"

// Pieces of different strokes that continue each other, as one piece: the
// halves of a line cut at a crossing, the arcs of a circle broken where
// other strokes cross it close together.
namespace raster::vectorising {

// Lines on one line and arcs on one circle (centres and radii no farther
// apart than `within`) whose ends meet or overlap are joined; arcs that go
// all round become the circle.
void mergeContinuations(std::vector<StrokePiece>& pieces, double within);

}  // namespace raster::vectorising
