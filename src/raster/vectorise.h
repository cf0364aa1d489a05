#pragma once

#include <functional>
#include <vector>

#include "raster/rasterSnap.h"
#include "raster/strokePieces.h"

// A region of a scan turned into the lines, arcs and circles a person would
// have drawn there, their ends meeting where the strokes meet.
namespace raster {

// A rectangle of picture pixels: [left, left + width) x [top, top + height).
struct PixelBox {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct VectoriseOptions {
    // Strokes shorter than this, in picture pixels, are left out.
    double shortestStroke = 10;
    // The farthest a centre may lie from its line or arc, as a share of the stroke's width.
    double tolerance = 0.25;
    // Whether marks that fit in a square of `largestText` pixels are left out as text.
    bool leaveOutText = true;
    double largestText = 40;
    // Ink wider than this, in pixels, is a filled area rather than a stroke.
    double widestStroke = 16;
    // Parallel lines closer together than this, in pixels, are hatching and left out; 0 keeps them.
    double finestHatching = 0;
};

// Reports the share of the work done, 0 to 1; returns false to stop.
using VectoriseProgress = std::function<bool(double done)>;

// The lines, arcs and circles drawn in `box`, in picture pixels (y down as
// the picture): each stroke followed from junction to junction, fitted,
// and the ends meeting at a junction moved to the crossing of the fitted
// centrelines. Nothing when `progress` stops the work.
std::vector<StrokePiece> vectoriseRegion(const GreyView& picture, PixelBox box, const VectoriseOptions& options = {},
                                         const VectoriseProgress& progress = {});

}  // namespace raster
