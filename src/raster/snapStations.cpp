/*
 * Picks the clean stations of a followed stroke that lie more than a clearance away from every
 * junction station, then groups their centres into runs long enough to serve as the stroke's arms.
 */
#include "raster/snapStations.h"

#include <algorithm>

namespace raster::snap {

// A stroke 3 wide gives ceil(1.5) + 2 = 4 stations.
int junctionClearance(const Stroke& stroke) { return static_cast<int>(std::ceil(stroke.width / 2)) + clearanceBeyond; }

std::vector<char> clearOfJunctions(const Stroke& stroke, int clear)
{
    const int n = count(stroke);
    std::vector<int> sinceJunction(static_cast<std::size_t>(n));
    // Starting past n + clear means a stretch with no junction before it counts as clear on that
    // side.
    int since = n + clear + 1;
    for (int i = 0; i < n; ++i) {
        since = atJunction(at(stroke, i)) ? 0 : since + 1;
        sinceJunction[static_cast<std::size_t>(i)] = since;
    }
    std::vector<char> clearOf(static_cast<std::size_t>(n));
    int until = n + clear + 1;
    for (int i = n - 1; i >= 0; --i) {
        until = atJunction(at(stroke, i)) ? 0 : until + 1;
        // A station is usable only when the junctions behind and ahead are both more than `clear`
        // stations away.
        clearOf[static_cast<std::size_t>(i)] =
            isClean(at(stroke, i)) && std::min(until, sinceJunction[static_cast<std::size_t>(i)]) > clear;
    }
    return clearOf;
}

std::vector<std::vector<Vec>> arms(const Stroke& stroke, int clearance, std::size_t least)
{
    const std::vector<char> usable = clearOfJunctions(stroke, clearance);
    std::vector<std::vector<Vec>> found;
    std::vector<Vec> run;
    // Running one past the end flushes the last run; runs shorter than `least` are dropped.
    for (int i = 0; i <= count(stroke); ++i) {
        if (i < count(stroke) && usable[static_cast<std::size_t>(i)]) {
            run.push_back(at(stroke, i).centre);
            continue;
        }
        if (run.size() >= least)
            found.push_back(run);
        run.clear();
    }
    return found;
}

}  // namespace raster::snap
