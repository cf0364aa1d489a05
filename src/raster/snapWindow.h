#pragma once

#include <cmath>
#include <optional>
#include <vector>

#include "raster/rasterSnap.h"

// The raster snap's view of the picture: vectors in picture coordinates and
// the darkness of the picture around the click.
namespace raster::snap {

struct Vec {
    double x = 0;
    double y = 0;
};

inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
inline Vec operator*(Vec a, double k) { return {a.x * k, a.y * k}; }
inline double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
inline double cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
inline double length(Vec a) { return std::sqrt(a.x * a.x + a.y * a.y); }
inline Vec normalised(Vec a)
{
    const double size = length(a);
    return size > 0 ? a * (1 / size) : Vec{1, 0};
}
// A quarter turn: the normal of a direction.
inline Vec perpendicular(Vec a) { return {-a.y, a.x}; }

// The darkness (255 - grey) of the pixels of a square around the click,
// smoothed by a 3 x 3 binomial so that thresholds and profiles see less
// noise; smoothing with a symmetric kernel leaves every centre where it was.
class DarknessWindow {
public:
    DarknessWindow(const GreyView& picture, Vec centre, int halfSize);

    // Bilinear between pixel centres; beyond the square its border repeats.
    // Inline: the profile of every cross-section reads it many times.
    double at(Vec p) const
    {
        const double u = p.x - 0.5;
        const double v = p.y - 0.5;
        int x = static_cast<int>(u);
        int y = static_cast<int>(v);
        x -= u < x ? 1 : 0;
        y -= v < y ? 1 : 0;
        if (x < left || y < top || x + 1 >= right || y + 1 >= bottom)
            return atBorder(x, y, u - x, v - y);
        const float* upper = values.data() + index(x, y);
        const float* lower = upper + (right - left);
        const double du = u - x;
        const double above = upper[0] + (upper[1] - upper[0]) * du;
        const double below = lower[0] + (lower[1] - lower[0]) * du;
        return above + (below - above) * (v - y);
    }
    // Of a pixel inside the square.
    double pixel(int x, int y) const { return values[index(x, y)]; }
    bool inPicture(Vec p) const { return p.x >= 0 && p.y >= 0 && p.x < pictureWidth && p.y < pictureHeight; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    std::size_t index(int x, int y) const
    {
        return static_cast<std::size_t>(y - top) * static_cast<std::size_t>(right - left) +
               static_cast<std::size_t>(x - left);
    }
    std::size_t size() const { return values.size(); }

    // The pixels of the square, within the picture: [left, right) x [top, bottom).
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

private:
    // Bilinear from pixel (x, y) and the next ones, those beyond the square
    // taken from its border.
    double atBorder(int x, int y, double du, double dv) const;

    std::vector<float> values;
    int pictureWidth = 0;
    int pictureHeight = 0;
};

// Darkness levels of the paper and the ink around the click, and the
// threshold between them.
struct InkLevels {
    double paper = 0;
    double ink = 0;
    double threshold = 0;
    // Darker than this, a pixel is ink rather than the paper's noise: a thin
    // stroke beside thick ones may stay below the threshold yet reach it.
    double faint = 0;
};

// Otsu's threshold over the pixels within `halfSize` of `centre`; nothing when
// the two classes are too close to be paper and ink rather than noise.
std::optional<InkLevels> inkLevels(const DarknessWindow& window, Vec centre, int halfSize);

}  // namespace raster::snap
