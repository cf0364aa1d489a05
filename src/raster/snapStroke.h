#pragma once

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
