#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "raster/vectoriseInk.h"

// The ink thinned to lines a pixel wide, and those lines cut at the
// junctions into runs from junction to junction or to a free end.
namespace raster::vectorising {

// Thins the ink in place to an 8-connected skeleton a pixel wide; `inked`
// lists the ink's cells, in order, and is left listing the skeleton's
// cells and the few its last tidying took away. False when `keepGoing` stops it.
bool thin(InkMap& ink, std::vector<std::size_t>& inked, const std::function<bool()>& keepGoing);

struct SkeletonRun {
    std::vector<snap::Vec> pixels;  // centres, a pixel apart, in order
    int from = -1;  // the junction at each end; -1 for a free end
    int to = -1;
    bool closed = false;  // a loop meeting no junction
};

struct Skeleton {
    std::vector<SkeletonRun> runs;
    std::vector<snap::Vec> junctions;  // the middle of each junction's pixels
};

// The runs of the thinned map, whose skeleton cells are among those listed in `cells`.
Skeleton skeletonRuns(InkMap& ink, const std::vector<std::size_t>& cells);

}  // namespace raster::vectorising
