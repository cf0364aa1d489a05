#pragma once

#include <optional>
#include <vector>

#include "raster/snapWindow.h"

// Reading the ink about a junction the stroke follower has run into: the
// other strokes leaving it, where they meet the followed stroke, whether
// they merely cross it thinly, and the stroke's course beyond a crossing.
namespace raster {

// The blurred flanks of a stroke reach this far beyond its thresholded run.
constexpr double drawnFlank = 3;
// Another stroke with no more than this share of the followed stroke's ink
// (or its width) crosses it thinly: hatching or text over a wider stroke.
constexpr double thinCrossing = 0.35;

// The darkness read around a junction's middle and the ink levels there.
struct JunctionInk {
    const snap::DarknessWindow& darkness;
    const snap::InkLevels& levels;
};

// Where the followed stroke's centreline meets the other strokes' at the
// junction whose widened stretch has its middle at `middle`. `before` holds
// the stroke's last centres, the nearest first; `width` is its width. The
// middle itself when no other stroke's line is found.
snap::Vec junctionPoint(const JunctionInk& ink, snap::Vec middle, const std::vector<snap::Vec>& before, double width);

// Whether the stroke, heading along `heading`, goes on straight through
// `middle` and every other stroke there carries less than a thin crossing's
// share of its ink.
bool crossedThinly(const JunctionInk& ink, snap::Vec middle, snap::Vec heading, double width);

// The way on when the stroke, heading along `heading`, turns a corner at
// `meeting`: one other stroke leaves it, carrying about as much ink as this
// one. Nothing where more strokes meet or the stroke goes on at another width.
std::optional<snap::Vec> cornerOnward(const JunctionInk& ink, snap::Vec meeting, snap::Vec heading, double width);

// The way a stroke goes on beyond a crossing, where its own centres are
// lost in the other ink.
struct Course {
    snap::Vec at;
    snap::Vec heading;
    double turn = 0;  // radians a pixel
};

// `ahead` px on from `from`, the last of `centres` (the stroke's last
// centres in order, heading along `heading`), on the line or arc through
// them; straight on along `heading` where they are too few to fit.
Course courseAhead(const std::vector<snap::Vec>& centres, snap::Vec from, snap::Vec heading, double ahead);

}  // namespace raster
