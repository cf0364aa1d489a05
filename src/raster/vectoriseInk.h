#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "raster/snapWindow.h"
#include "raster/vectorise.h"

// The ink of a region: where the picture is darker than its paper, the
// paper's and the ink's darkness tile by tile, and the marks to leave out.
namespace raster::vectorising {

// Paper and ink closer than this in darkness are the paper's noise.
constexpr double leastContrast = 40;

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
    // 1 ink, 0 paper; the skeleton is thinned in place. A few cells of
    // paper follow the map, for reading a cell's neighbours a word at a time.
    std::vector<std::uint8_t> cells;
    static constexpr std::size_t cellsAfter = 4;

    // The paper's and the ink's levels are read in squares of this side.
    static constexpr int tile = 64;

    // Darkness (255 - grey) of the picture, bilinear between pixel centres.
    double darkness(snap::Vec p) const;
    // The darkness at `p` as a share of the way from the paper to the ink.
    double inkShare(snap::Vec p) const;
    // The tile holding `p`, as inkShare reads it.
    std::size_t tileOf(snap::Vec p) const
    {
        const int tx = std::clamp(static_cast<int>(p.x) - region.left, 0, region.width - 1) / tile;
        const int ty = std::clamp(static_cast<int>(p.y) - region.top, 0, region.height - 1) / tile;
        return static_cast<std::size_t>(ty) * static_cast<std::size_t>(tilesX) + static_cast<std::size_t>(tx);
    }
    // Whether `p` lies between the picture's outermost pixel centres, where
    // inkShareIn reads the same as inkShare; so does every point between two such.
    bool inside(snap::Vec p) const
    {
        return p.x >= 0.5 && p.x < picture.width - 0.5 && p.y >= 0.5 && p.y < picture.height - 0.5;
    }
    // The darkness at `p` inside the picture as a share of the way from tile
    // t's paper to the ink, t being the tile holding `p`.
    double inkShareIn(snap::Vec p, std::size_t t) const;

private:
    void findLevels();
    void threshold();

    GreyView picture;
    PixelBox region;
    bool found = false;

    int tilesX = 0;
    int tilesY = 0;
    std::vector<float> paper;  // darkness of the paper, tile by tile
    std::vector<float> cut;  // the threshold, tile by tile
    std::vector<double> spread;  // from the paper to the ink in darkness, tile by tile
    double inkLevel = 0;  // darkness of solid ink, over the region
};

inline double InkMap::darkness(snap::Vec p) const
{
    const double u = std::clamp(p.x - 0.5, 0.0, picture.width - 1.0);
    const double v = std::clamp(p.y - 0.5, 0.0, picture.height - 1.0);
    const int x = std::min(static_cast<int>(u), std::max(0, picture.width - 2));
    const int y = std::min(static_cast<int>(v), std::max(0, picture.height - 2));
    const int x1 = std::min(x + 1, picture.width - 1);
    const int y1 = std::min(y + 1, picture.height - 1);
    const std::uint8_t* upper = picture.pixels + y * picture.stride;
    const std::uint8_t* lower = picture.pixels + y1 * picture.stride;
    const double du = u - x;
    const double dv = v - y;
    const double above = upper[x] + (upper[x1] - upper[x]) * du;
    const double below = lower[x] + (lower[x1] - lower[x]) * du;
    return 255 - (above + (below - above) * dv);
}

inline double InkMap::inkShare(snap::Vec p) const
{
    const std::size_t t = tileOf(p);
    return (darkness(p) - paper[t]) / spread[t];
}

// The darkness read as darkness() does, without its clamping at the picture's edges.
inline double InkMap::inkShareIn(snap::Vec p, std::size_t t) const
{
    const double u = p.x - 0.5;
    const double v = p.y - 0.5;
    const int x = static_cast<int>(u);
    const int y = static_cast<int>(v);
    const std::uint8_t* upper = picture.pixels + y * picture.stride + x;
    const std::uint8_t* lower = upper + picture.stride;
    const double du = u - x;
    const double dv = v - y;
    const double above = upper[0] + (upper[1] - upper[0]) * du;
    const double below = lower[0] + (lower[1] - lower[0]) * du;
    const double dark = 255 - (above + (below - above) * dv);
    return (dark - paper[t]) / spread[t];
}

// Removes marks (connected ink) whose bounding box fits in a square of
// `smallest` pixels, or of `largestText` when not 0; returns the ink pixels left.
std::vector<std::size_t> keptMarks(InkMap& ink, double smallest, double largestText);

}  // namespace raster::vectorising
