#pragma once

#include <vector>

#include "raster/vectoriseSkeleton.h"

// The skeleton's runs measured on the grey picture: centres moved to the
// middle of the ink across the run, the ink's width there, and the graph of
// runs and junctions tidied of what the thinning adds.
namespace raster::vectorising {

// Fewer centres than this read a run's width where the other strokes' ink widens it.
constexpr std::size_t fewestForWidth = 8;

struct Run {
    std::vector<snap::Vec> points;  // centres in order, those inside a junction left out
    std::vector<double> widths;  // of the ink across, at each centre
    double width = 0;  // the median of the widths across
    int from = -1;  // junctions; -1 for a free end
    int to = -1;
    bool closed = false;
    // Between two junctions so close that the other strokes disturb all its
    // centres: it has none, and runs from one junction's middle to the other's.
    bool hollow = false;
    bool gone = false;  // left out
};

struct Junction {
    snap::Vec middle;
    double reach = 0;  // centres nearer than this are disturbed by the other strokes' ink
};

struct RunGraph {
    std::vector<Run> runs;
    std::vector<Junction> junctions;
};

// The measured runs; those of ink wider than `widestStroke` are left out.
RunGraph measuredRuns(const InkMap& ink, const Skeleton& skeleton, double widestStroke);

// The point where the ink ends beyond `last`, heading along `outward`:
// where its darkness falls to half of that at `last`.
snap::Vec inkEnd(const InkMap& ink, snap::Vec last, snap::Vec outward, double width);

}  // namespace raster::vectorising
