#pragma once

#include <vector>

#include "raster/snapStroke.h"

namespace raster::snap {

// Strokes are followed this far beyond the aperture, so that a corner in it
// is fitted from arms clear of the junction.
inline constexpr double analysedBeyond = 30;

// A circle around a run of crowded or merged cross-sections near the click,
// reaching past the junction and the stroke's width.
struct Ring {
    Vec centre;
    double radius = 0;
};

std::vector<Ring> junctionRings(const std::vector<Stroke>& strokes, Vec click, double aperture);

// Every stroke with ink within the aperture of the click, each followed once:
// seeds are the ink pixels nearest to the click that no stroke found so far
// accounts for.
std::vector<Stroke> strokesInReach(const DarknessWindow& window, const InkLevels& levels, Vec click, double aperture);

}  // namespace raster::snap
