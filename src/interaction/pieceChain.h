#pragma once

// Followed strokes as chains of pieces (picture pixels): turning them round,
// finding where a point lies on them, and cutting off what another chain
// already covers.

#include <vector>

#include "raster/strokePieces.h"

namespace trace {

double distance(raster::SnapPoint a, raster::SnapPoint b);
// The pieces in the other order, each from its end to its start.
void turn(std::vector<raster::StrokePiece>& pieces);
// The middle of the longest piece: a point well inside a chain.
raster::SnapPoint middleOf(const std::vector<raster::StrokePiece>& pieces);
// Whether p lies on one of the pieces, within `within` pixels.
bool onPieces(raster::SnapPoint p, const std::vector<raster::StrokePiece>& pieces, double within);
// A chain that runs back over the other chain's end or start keeps only what
// lies beyond it, from that point on.
void trimOverlap(std::vector<raster::StrokePiece>& pieces, const std::vector<raster::StrokePiece>& chain, double within);

}  // namespace trace
