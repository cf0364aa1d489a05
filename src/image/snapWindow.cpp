/*
 * Builds a smoothed darkness map of a square around a point of a grey picture and splits the
 * square's levels into paper and ink. The DarknessWindow constructor copies the square, turns each
 * grey level into darkness (255 minus it) and blurs it with a 3×3 binomial kernel. at()
 * interpolates that map between pixel centres, while inPicture() tests against the whole picture.
 * inkLevels() builds a histogram of the window's values, picks the threshold that best separates
 * two classes, and refuses squares whose contrast is low for the paper's noise.
 */
#include "image/snapWindow.h"

#include <algorithm>
#include <array>

namespace image::snap {

namespace {

// Below this difference of the class means, in grey levels and in standard
// deviations of the paper class, the square holds paper and its noise only.
constexpr double lowestContrast = 12;
// Whichever limit is larger applies: with a paper spread of 3 the ink must be 15 levels darker,
// while with a spread of 2 it must still be 12.
constexpr double lowestContrastToNoise = 5;

int clamped(int value, int lowest, int highest) { return std::clamp(value, lowest, highest); }

// The spread of the paper's noise, from the side of the paper's commonest
// level away from the ink: on the other side the blurred edges of strokes
// add to it.
double paperSpread(const std::array<double, 256>& histogram, double threshold)
{
    // The mode is sought only below the threshold, in the paper class; darkness grows with the
    // level, so levels 0 up to the mode are the side away from the ink.
    std::size_t mode = 0;
    for (std::size_t level = 0; static_cast<double>(level) < threshold; ++level)
        if (histogram[level] > histogram[mode])
            mode = level;
    double squares = 0;
    double count = 0;
    // Each level's squared distance from the mode, weighted by its count: 2 pixels at level 8 and
    // 6 at the mode 10 give sqrt(8 / 8) = 1.
    for (std::size_t level = 0; level <= mode; ++level) {
        const double off = static_cast<double>(mode - level);
        squares += histogram[level] * off * off;
        count += histogram[level];
    }
    return std::sqrt(squares / count);
}

// The paper's level: the median of the class below the threshold, which the
// blurred edges of strokes in that class pull less than they pull its mean.
double paperLevel(const std::array<double, 256>& histogram, double threshold)
{
    double count = 0;
    for (std::size_t level = 0; static_cast<double>(level) < threshold; ++level)
        count += histogram[level];
    double below = 0;
    // The median is interpolated within its level, each level spanning half a level either side: 4
    // pixels at level 3 and 4 at level 4 reach half the count inside level 3, giving 3 - 0.5 + 4 /
    // 4 = 3.5.
    for (std::size_t level = 0; static_cast<double>(level) < threshold; ++level) {
        if (below + histogram[level] >= count / 2)
            return static_cast<double>(level) - 0.5 + (count / 2 - below) / histogram[level];
        below += histogram[level];
    }
    return threshold;
}

}  // namespace

DarknessWindow::DarknessWindow(const GreyView& picture, Vec centre, int halfSize)
    : pictureWidth(picture.width), pictureHeight(picture.height)
{
    const int cx = static_cast<int>(std::floor(centre.x));
    const int cy = static_cast<int>(std::floor(centre.y));
    // The square is 2 × halfSize + 1 pixels around the pixel holding the centre, cut at the
    // picture's sides: x 10.7 with halfSize 3 gives columns 7 to 13. Clamping right to at least
    // left keeps the count from going negative.
    left = clamped(cx - halfSize, 0, picture.width);
    right = clamped(cx + halfSize + 1, left, picture.width);
    top = clamped(cy - halfSize, 0, picture.height);
    bottom = clamped(cy + halfSize + 1, top, picture.height);
    const int columns = right - left;
    const int rows = bottom - top;
    // The square with a border of one pixel, the picture's edge repeated.
    const int wide = columns + 2;
    std::vector<float> raw(static_cast<std::size_t>(wide) * static_cast<std::size_t>(rows + 2));
    for (int r = 0; r < rows + 2; ++r) {
        const std::uint8_t* line =
            picture.pixels + static_cast<std::ptrdiff_t>(clamped(top + r - 1, 0, picture.height - 1)) * picture.stride;
        float* out = raw.data() + static_cast<std::ptrdiff_t>(r) * wide;
        for (int c = 0; c < wide; ++c)
            out[c] = 255.0f - line[clamped(left + c - 1, 0, picture.width - 1)];
    }
    // Across, then down.
    std::vector<float> across(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows + 2));
    // Weights 1, 2, 1 across and then down form a 3×3 kernel summing to 16, hence the division;
    // the border is used only here, so values keeps the square's own size.
    for (int r = 0; r < rows + 2; ++r) {
        const float* in = raw.data() + static_cast<std::ptrdiff_t>(r) * wide;
        float* out = across.data() + static_cast<std::ptrdiff_t>(r) * columns;
        for (int c = 0; c < columns; ++c)
            out[c] = in[c] + 2 * in[c + 1] + in[c + 2];
    }
    values.resize(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        const float* above = across.data() + static_cast<std::ptrdiff_t>(r) * columns;
        float* out = values.data() + static_cast<std::ptrdiff_t>(r) * columns;
        for (int c = 0; c < columns; ++c)
            out[c] = (above[c] + 2 * above[c + columns] + above[c + 2 * columns]) / 16;
    }
}

double DarknessWindow::at(Vec p) const
{
    // Pixel centres lie at half-integer coordinates, so (12.5, 7.5) lands exactly on the value of
    // column 12, row 7.
    const double u = p.x - 0.5;
    const double v = p.y - 0.5;
    const double fu = std::floor(u);
    const double fv = std::floor(v);
    const double du = u - fu;
    const double dv = v - fv;
    int x0 = static_cast<int>(fu);
    int y0 = static_cast<int>(fv);
    int x1 = x0 + 1;
    int y1 = y0 + 1;
    // A point near or past the square's side takes the nearest values, so the darkness stays flat
    // beyond the edge.
    if (x0 < left || y0 < top || x1 >= right || y1 >= bottom) {
        x0 = clamped(x0, left, right - 1);
        x1 = clamped(x1, left, right - 1);
        y0 = clamped(y0, top, bottom - 1);
        y1 = clamped(y1, top, bottom - 1);
    }
    const float* upper = values.data() + index(left, y0);
    const float* lower = values.data() + index(left, y1);
    const int c0 = x0 - left;
    const int c1 = x1 - left;
    return (upper[c0] * (1 - du) + upper[c1] * du) * (1 - dv) + (lower[c0] * (1 - du) + lower[c1] * du) * dv;
}

bool DarknessWindow::inPicture(Vec p) const
{
    return p.x >= 0 && p.y >= 0 && p.x < pictureWidth && p.y < pictureHeight;
}

std::optional<InkLevels> inkLevels(const DarknessWindow& window, Vec centre, int halfSize)
{
    std::array<double, 256> histogram{};
    const int cx = static_cast<int>(std::floor(centre.x));
    const int cy = static_cast<int>(std::floor(centre.y));
    double count = 0;
    // Only the part of the requested square inside the window counts.
    for (int y = std::max(cy - halfSize, window.top); y <= std::min(cy + halfSize, window.bottom - 1); ++y)
        for (int x = std::max(cx - halfSize, window.left); x <= std::min(cx + halfSize, window.right - 1); ++x) {
            histogram[static_cast<std::size_t>(clamped(static_cast<int>(window.pixel(x, y) + 0.5), 0, 255))] += 1;
            count += 1;
        }
    if (count < 2)
        return std::nullopt;
    double total = 0;
    for (std::size_t level = 0; level < histogram.size(); ++level)
        total += static_cast<double>(level) * histogram[level];
    double below = 0;
    double belowSum = 0;
    double bestSpread = -1;
    InkLevels best;
    // For each split, the two counts times the squared difference of the class means is largest
    // where the classes lie furthest apart; the threshold sits half a level above the last paper
    // level.
    for (std::size_t level = 0; level + 1 < histogram.size(); ++level) {
        below += histogram[level];
        belowSum += static_cast<double>(level) * histogram[level];
        const double above = count - below;
        if (below == 0 || above == 0)
            continue;
        const double paper = belowSum / below;
        const double ink = (total - belowSum) / above;
        const double spread = below * above * (ink - paper) * (ink - paper);
        if (spread > bestSpread) {
            bestSpread = spread;
            best = {paper, ink, static_cast<double>(level) + 0.5};
        }
    }
    // Still negative only when every pixel shares one level, so no split had pixels on both sides.
    if (bestSpread < 0)
        return std::nullopt;
    const double paperNoise = paperSpread(histogram, best.threshold);
    if (best.ink - best.paper < std::max(lowestContrast, lowestContrastToNoise * paperNoise))
        return std::nullopt;
    best.paper = paperLevel(histogram, best.threshold);
    return best;
}

}  // namespace image::snap
