#pragma once

#include <vector>

#include "raster/snapStroke.h"

namespace raster::snap {

// Strokes are followed this far beyond the aperture, so that a corner in it
// is fitted from arms clear of the junction.
inline constexpr double analysedBeyond = 30;

// Every stroke with ink within the aperture of the click, each followed once:
// seeds are the ink pixels nearest to the click that no stroke found so far
// accounts for.
std::vector<Stroke> strokesInReach(const DarknessWindow& window, const InkLevels& levels, Vec click, double aperture);

}  // namespace raster::snap
