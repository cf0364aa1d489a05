#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "raster/snapFit.h"
#include "raster/snapStroke.h"

// The stations of a followed stroke that the snap's fits trust, and the runs
// of them clear of junctions that give the stroke's arms.
namespace raster::snap {

inline constexpr std::size_t leastArmStations = 6;  // fewer: no arm, such as the tip where two strokes merge
inline constexpr int clearanceBeyond = 2;  // stations left beside a junction or a kink, beyond half the width

inline bool isClean(const Station& s) { return s.kind == StationKind::Clean; }
inline bool isInk(const Station& s) { return s.kind != StationKind::Missing; }

inline int count(const Stroke& stroke) { return static_cast<int>(stroke.stations.size()); }
inline const Station& at(const Stroke& stroke, int i) { return stroke.stations[static_cast<std::size_t>(i)]; }

inline double misfit(const LineFit& line) { return std::sqrt(line.squares / std::max(line.count, 1)); }

// `direction`, or its opposite, whichever runs along `reference`.
inline Vec alongStroke(Vec direction, Vec reference)
{
    return dot(direction, reference) < 0 ? direction * -1 : direction;
}

inline bool atJunction(const Station& s) { return s.kind == StationKind::Crowded || s.kind == StationKind::Wide; }

// Stations this near a junction may be drawn aside by the other stroke's blurred edge.
int junctionClearance(const Stroke& stroke);

// For each station: clean, and more than `clear` stations from a junction.
std::vector<char> clearOfJunctions(const Stroke& stroke, int clear);

// Runs of clean stations clear of junctions, long enough to give a line.
std::vector<std::vector<Vec>> arms(const Stroke& stroke, int clearance, std::size_t least = leastArmStations);

}  // namespace raster::snap
