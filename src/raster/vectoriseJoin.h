#pragma once

#include <vector>

#include "raster/snapWindow.h"
#include "raster/strokePieces.h"

// Ends that meet at a junction moved to one point: where the fitted
// centrelines cross.
namespace raster::vectorising {

struct FittedStroke {
    std::vector<StrokePiece> pieces;
    int startJunction = -1;  // -1 for a free end
    int endJunction = -1;
    std::vector<int> through;  // junctions the stroke passes
    bool closed = false;
};

// Neighbouring lines in line as one line, neighbouring arcs of one circle
// as one arc, and a closed stroke of such arcs as the circle: the fits
// split a stroke where crossing strokes or an arrowhead left its centres
// stray.
void mergeAlikePieces(FittedStroke& stroke, double within);

void joinAtJunctions(std::vector<FittedStroke>& strokes, const std::vector<snap::Vec>& junctions);

// The length of a piece along its centreline.
double pieceLength(const StrokePiece& piece);

}  // namespace raster::vectorising
