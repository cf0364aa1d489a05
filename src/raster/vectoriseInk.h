#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "raster/snapWindow.h"
#include "raster/vectorise.h"

// The ink of a region: where the picture is darker than its paper, the
// paper's and the ink's darkness tile by tile, and the marks to leave out.
namespace raster::vectorising {

class InkMap {
public:
    InkMap(const GreyView& picture, PixelBox box);

    // False when the region holds no ink distinct from the paper's noise.
    bool hasInk() const { return found; }
    const PixelBox& box() const { return region; }
    // The map has a one-pixel border of paper about the box.
    int rowLength() const { return region.width + 2; }
    std::size_t indexOf(int x, int y) const
    {
        return static_cast<std::size_t>(y + 1) * static_cast<std::size_t>(rowLength()) +
               static_cast<std::size_t>(x + 1);
    }
    // Picture coordinates of the centre of a map pixel.
    snap::Vec centreOf(std::size_t index) const;
    // 1 ink, 0 paper; the skeleton is thinned in place.
    std::vector<std::uint8_t> cells;

    // Darkness (255 - grey) of the picture, bilinear between pixel centres.
    double darkness(snap::Vec p) const;
    // The darkness at `p` as a share of the way from the paper to the ink.
    double inkShare(snap::Vec p) const;

private:
    void findLevels();
    void threshold();

    GreyView picture;
    PixelBox region;
    bool found = false;
    static constexpr int tile = 64;
    int tilesX = 0;
    int tilesY = 0;
    std::vector<float> paper;  // darkness of the paper, tile by tile
    std::vector<float> cut;  // the threshold, tile by tile
    double inkLevel = 0;  // darkness of solid ink, over the region
};

// Removes marks (connected ink) whose bounding box fits in a square of
// `smallest` pixels, or of `largestText` when not 0; returns the ink pixels left.
std::vector<std::size_t> keptMarks(InkMap& ink, double smallest, double largestText);

}  // namespace raster::vectorising
