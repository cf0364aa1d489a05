#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "raster/snapSection.h"

// Following one stroke of the picture by its cross-sections.
namespace raster::snap {

enum class StationKind {
    Clean,  // a stroke alone, its centre to be trusted
    Crowded,  // other ink close beside it
    Wide,  // merged with other ink: a junction
    Missing,  // no ink where the stroke was expected
};

inline constexpr double wideRatio = 1.2;  // wider than this, the run has merged with other ink
inline constexpr double wideMargin = 0.5;

// How far from the expected centre a cross-section looks for the stroke.
inline double captureReach(double width) { return std::max(1.5, width / 2 + 1); }
// A centre moved farther aside than this from one station to the next is other ink.
inline double jumpLimit(double width) { return std::max(1.0, width / 4); }
// Enough to see the run widened by a junction and the ink that crowds it.
inline double profileSpan(double width)
{
    return std::min(longestSpan, captureReach(width) + wideRatio * width + crowdingGap);
}

inline StationKind kindOf(const Section& section, double width)
{
    // A run widened to one side, its centre moved by half the widening: other ink merged with it.
    const bool merged = std::abs(section.offset) > jumpLimit(width) &&
                        std::abs(section.offset) <= (section.width - width) / 2 + jumpLimit(width);
    if (section.width > wideRatio * width + wideMargin || merged)
        return StationKind::Wide;
    return section.crowded ? StationKind::Crowded : StationKind::Clean;
}

struct Station {
    Vec centre;
    Vec direction;  // of the stroke, unit length
    double width = 0;
    StationKind kind = StationKind::Clean;
};

enum class StrokeStop {
    Ends,  // the ink stops after clean stations: a free end
    Junction,  // the ink stops inside other ink, or the stroke cannot be told from it
    Edge,  // the picture ends
    Reach,  // the analysed disc or the length limit ends
};

struct Stroke {
    std::vector<Station> stations;  // one a pixel, in order along the stroke
    StrokeStop startStop = StrokeStop::Reach;
    StrokeStop endStop = StrokeStop::Reach;
    double width = 0;  // typical width above the threshold
    InkLevels levels;  // the threshold it was followed with
    bool faint = false;  // followed with a threshold of its own, below that of the ink around
};

// Stations are taken within `reach` of `click`, and beyond its `aperture`
// only as many as the fits use.
struct TrackArea {
    Vec click;
    double aperture = 0;
    double reach = 0;
};

// Whether the ink at a point belongs to a stroke followed before.
using KnownInk = std::function<bool(Vec)>;

// Follows the stroke through `seed` in both directions from `direction`,
// bending with it, bridging junctions and short gaps. Nothing when too few
// clean cross-sections make a stroke, or when most of them are known ink.
std::optional<Stroke> trackStroke(const DarknessWindow& window, const InkLevels& levels, Vec seed, Vec direction,
                                  const TrackArea& area, const KnownInk& known);

// The direction of the longest chord of ink through `seed`, leaving out
// directions within a few degrees of those in `avoid`.
std::optional<Vec> chordDirection(const DarknessWindow& window, const InkLevels& levels, Vec seed,
                                  const std::vector<Vec>& avoid);

}  // namespace raster::snap
