/*
 * Builds a smoothed darkness copy of a square of the picture around a point, and picks the paper
 * and ink levels inside it. The constructor clamps the square to the picture, then runs a
 * separable 1-2-1 blur: each row, padded by one pixel either side, is summed across into a rolling
 * buffer of three rows, and three of those are summed down and divided by 16. atBorder serves the
 * bilinear reads that fall past the square. inkLevels takes a histogram near a centre, chooses
 * Otsu's split, rejects too little contrast over the paper's noise, then sets the paper to a
 * median and derives the faint level.
 */
#include "raster/snapWindow.h"

#include <algorithm>
#include <array>

namespace raster::snap {

namespace {

// Below this difference of the class means, in grey levels and in standard
// deviations of the paper class, the square holds paper and its noise only.
constexpr double lowestContrast = 12;
constexpr double lowestContrastToNoise = 5;

int clamped(int value, int lowest, int highest) { return std::clamp(value, lowest, highest); }

// The spread of the paper's noise, from the side of the paper's commonest
// level away from the ink: on the other side the blurred edges of strokes
// add to it.
double paperSpread(const std::array<double, 256>& histogram, double threshold)
{
    // The mode is sought only below the threshold, so the ink's peak cannot be taken for the
    // paper's.
    std::size_t mode = 0;
    for (std::size_t level = 0; static_cast<double>(level) < threshold; ++level)
        if (histogram[level] > histogram[mode])
            mode = level;
    // Only levels at or below the mode count: the root mean square distance below the mode stands
    // for the whole symmetric spread.
    double squares = 0;
    double count = 0;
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
    // Interpolates inside the median's bin as if its counts spread evenly from level - 0.5 to
    // level + 0.5. Example: 4 pixels at level 10 and 6 at level 11, half of 10 is 5; level 10
    // gives 4 < 5, level 11 gives 10 >= 5, so 11 - 0.5 + (5 - 4) / 6 is about 10.67.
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
    // floor rather than truncation, so a centre at negative coordinates still lands in the pixel
    // that holds it.
    const int cx = static_cast<int>(std::floor(centre.x));
    const int cy = static_cast<int>(std::floor(centre.y));
    left = clamped(cx - halfSize, 0, picture.width);
    // right and bottom are clamped to at least left and top, so a square wholly off the picture
    // comes out empty rather than of negative size.
    right = clamped(cx + halfSize + 1, left, picture.width);
    top = clamped(cy - halfSize, 0, picture.height);
    bottom = clamped(cy + halfSize + 1, top, picture.height);
    const int columns = right - left;
    const int rows = bottom - top;
    values.resize(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    // Across each row of the square and its border of one pixel, the
    // picture's edge repeated; then down, three of those rows at a time.
    std::vector<std::uint8_t> line(static_cast<std::size_t>(columns) + 2);
    std::array<std::vector<std::uint16_t>, 3> across;
    // Rows above or below the picture repeat its first or last row; the pixel either side of the
    // square comes from the picture where it has one, otherwise its edge repeats. A sum is at most
    // 4 * 255, which fits in 16 bits.
    auto acrossRow = [&](int y, std::vector<std::uint16_t>& out) {
        const std::uint8_t* in =
            picture.pixels + static_cast<std::ptrdiff_t>(clamped(y, 0, picture.height - 1)) * picture.stride;
        line.front() = in[clamped(left - 1, 0, picture.width - 1)];
        std::copy(in + left, in + right, line.begin() + 1);
        line.back() = in[clamped(right, 0, picture.width - 1)];
        out.resize(static_cast<std::size_t>(columns));
        for (std::size_t c = 0; c < out.size(); ++c)
            out[c] = static_cast<std::uint16_t>(line[c] + 2 * line[c + 1] + line[c + 2]);
    };
    // Primes the buffer with the rows above and at the square's top; each pass adds the row below
    // into the slot no longer needed, so slots r, r + 1 and r + 2 modulo 3 are above, middle and
    // below.
    acrossRow(top - 1, across[0]);
    acrossRow(top, across[1]);
    for (int r = 0; r < rows; ++r) {
        acrossRow(top + r + 1, across[static_cast<std::size_t>((r + 2) % 3)]);
        const std::uint16_t* above = across[static_cast<std::size_t>(r % 3)].data();
        const std::uint16_t* middle = across[static_cast<std::size_t>((r + 1) % 3)].data();
        const std::uint16_t* below = across[static_cast<std::size_t>((r + 2) % 3)].data();
        float* out = values.data() + static_cast<std::ptrdiff_t>(r) * columns;
        for (int c = 0; c < columns; ++c)
            out[c] = 255.0f - static_cast<float>(above[c] + 2 * middle[c] + below[c]) / 16;
    }
}

double DarknessWindow::atBorder(int x, int y, double du, double dv) const
{
    // Each tap is clamped separately, so past an edge both taps read the same border pixel and the
    // value stays flat along that axis.
    const int x0 = clamped(x, left, right - 1);
    const int x1 = clamped(x + 1, left, right - 1);
    const int y0 = clamped(y, top, bottom - 1);
    const int y1 = clamped(y + 1, top, bottom - 1);
    const double above = pixel(x0, y0) + (pixel(x1, y0) - pixel(x0, y0)) * du;
    const double below = pixel(x0, y1) + (pixel(x1, y1) - pixel(x0, y1)) * du;
    return above + (below - above) * dv;
}

std::optional<InkLevels> inkLevels(const DarknessWindow& window, Vec centre, int halfSize)
{
    std::array<double, 256> histogram{};
    const int cx = static_cast<int>(std::floor(centre.x));
    const int cy = static_cast<int>(std::floor(centre.y));
    double count = 0;
    // An inclusive box, 2 * halfSize + 1 on a side, cut down to the window.
    for (int y = std::max(cy - halfSize, window.top); y <= std::min(cy + halfSize, window.bottom - 1); ++y)
        for (int x = std::max(cx - halfSize, window.left); x <= std::min(cx + halfSize, window.right - 1); ++x) {
            histogram[static_cast<std::size_t>(clamped(static_cast<int>(window.pixel(x, y) + 0.5), 0, 255))] += 1;
            count += 1;
        }
    // Fewer than two pixels cannot split into two classes.
    if (count < 2)
        return std::nullopt;
    double total = 0;
    for (std::size_t level = 0; level < histogram.size(); ++level)
        total += static_cast<double>(level) * histogram[level];
    double below = 0;
    double belowSum = 0;
    double bestSpread = -1;
    InkLevels best;
    // Each split between level and level + 1 is scored by Otsu's between-class term, below * above
    // * (difference of means) squared, the constant division by count squared left out.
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
    // Still negative only when every pixel shares one level, so no split had both classes.
    if (bestSpread < 0)
        return std::nullopt;
    const double paperNoise = paperSpread(histogram, best.threshold);
    // Example: paper noise of spread 3 needs ink 15 levels above the paper; with spread 2 the
    // floor of 12 applies.
    const double leastInk = std::max(lowestContrast, lowestContrastToNoise * paperNoise);
    if (best.ink - best.paper < leastInk)
        return std::nullopt;
    // Replaced only after the contrast test, which therefore compares class means.
    best.paper = paperLevel(histogram, best.threshold);
    // Example: paper 20, leastInk 12 and threshold 90 give faint 32; it never exceeds the
    // threshold.
    best.faint = std::min(best.paper + leastInk, best.threshold);
    return best;
}

}  // namespace raster::snap
