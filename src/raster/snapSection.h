#pragma once

#include "raster/snapWindow.h"

namespace raster::snap {

// The cross-section of a stroke along a normal, from the darkness profile.
struct Section {
    bool ink = false;
    bool crowded = false;  // other ink lies close beside the stroke
    bool cut = false;  // the picture's edge cuts the stroke across
    double offset = 0;  // of the stroke's centre along the normal
    double width = 0;  // where the profile is above the threshold
};

// Other ink nearer than this to a stroke's thresholded run crowds it.
inline constexpr double crowdingGap = 2.5;
// The longest profile reaches this far either side.
inline constexpr double longestSpan = 12;

// The stroke whose ink lies nearest to `at` along `normal`, its near edge no
// farther than `reach`, from a profile `span` pixels either side. The centre
// is the centroid of the darkness above the paper over the stroke and its
// blurred flanks, not the middle of the thresholded run, so it holds to a
// fraction of a pixel.
Section crossSection(const DarknessWindow& window, const InkLevels& levels, Vec at, Vec normal, double reach,
                     double span);

}  // namespace raster::snap
