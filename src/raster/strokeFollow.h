#pragma once

#include <optional>
#include <vector>

#include "raster/rasterSnap.h"

namespace raster {

// Why following stopped at one side of a stroke.
enum class FollowStop {
    End,  // the ink ends: a free end
    Gap,  // the ink ends, and the stroke goes on beyond a gap wider than the bridge
    Junction,  // other ink meets or crosses the stroke, or it goes on at another width
    Edge,  // the stroke leaves the picture
    Closed,  // the stroke came back to where it started
    Limit,  // the length limit: a winding beyond any drawing
};

struct FollowEnd {
    SnapPoint at;  // the free end, the junction's middle or where the stroke leaves the picture
    FollowStop reason = FollowStop::End;
};

struct FollowedStroke {
    // Centres a pixel apart, in order, and the sharp corners the stroke
    // turns, where the centres either side stop short of the corner's ink;
    // a closed stroke does not repeat its first.
    std::vector<SnapPoint> chain;
    bool closed = false;
    FollowEnd start;  // before chain.front()
    FollowEnd end;  // after chain.back()
    double width = 0;  // drawn by the pen: the blurred flanks are not counted
};

struct FollowOptions {
    // The widest gap bridged, in picture pixels; 0 takes twice the stroke's width.
    double bridge = 0;
};

// Follows the stroke under `from` both ways along its centreline until each
// side ends, meets a junction, leaves the picture or meets a gap wider than
// the bridge; round its sharp corners, so that a closed outline is followed
// back to its start. Nothing when no stroke lies within a few pixels of `from`, or
// its ink is too short to be a stroke.
std::optional<FollowedStroke> followStroke(const GreyView& picture, SnapPoint from, const FollowOptions& options = {});

}  // namespace raster
