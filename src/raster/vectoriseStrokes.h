#pragma once

#include <vector>

#include "raster/strokeFollow.h"
#include "raster/vectoriseSkeleton.h"

// The skeleton's runs as the strokes a person drew: each run's centres
// moved to the middle of its ink, the runs that go on straight or round
// through a junction joined, the spurs of the thinning and filled areas
// left out.
namespace raster::vectorising {

// A stroke and the junctions it starts at, ends at and passes through;
// -1 for a free end.
struct JoinedStroke {
    FollowedStroke stroke;
    int startJunction = -1;
    int endJunction = -1;
    std::vector<int> through;
};

struct StrokeSettings {
    double widestStroke = 16;
    double tolerance = 0.25;
};

// The junctions of the skeleton, some merged where they lay a stroke's
// width apart, and the strokes between them.
struct Strokes {
    std::vector<snap::Vec> junctions;
    std::vector<JoinedStroke> strokes;
};

Strokes strokesOf(const InkMap& ink, const Skeleton& skeleton, const StrokeSettings& settings);

}  // namespace raster::vectorising
