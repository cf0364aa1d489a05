#include "raster/vectoriseInk.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace raster::vectorising {

namespace {

constexpr int fewestInkPixels = 6;

struct Split {
    double low = 0;  // mean darkness below the threshold
    double high = 0;  // and above it
    std::size_t highCount = 0;
};

// Otsu's split of a histogram of darkness.
Split otsu(const std::array<std::size_t, 256>& histogram)
{
    double total = 0;
    double sum = 0;
    for (int i = 0; i < 256; ++i) {
        total += static_cast<double>(histogram[static_cast<std::size_t>(i)]);
        sum += i * static_cast<double>(histogram[static_cast<std::size_t>(i)]);
    }
    double below = 0;
    double belowSum = 0;
    double best = -1;
    Split split;
    for (int t = 0; t < 255; ++t) {
        below += static_cast<double>(histogram[static_cast<std::size_t>(t)]);
        belowSum += t * static_cast<double>(histogram[static_cast<std::size_t>(t)]);
        // No pixel of this darkness: the split is as good as the one before.
        if (histogram[static_cast<std::size_t>(t)] == 0)
            continue;
        const double above = total - below;
        if (below == 0 || above == 0)
            continue;
        const double low = belowSum / below;
        const double high = (sum - belowSum) / above;
        const double between = below * above * (high - low) * (high - low);
        if (between > best) {
            best = between;
            split = {low, high, static_cast<std::size_t>(above)};
        }
    }
    if (best < 0)
        split.low = split.high = total > 0 ? sum / total : 0;
    return split;
}

// A row of a whole tile, a fixed count of pixels apart from the map, so
// that the compiler does them many at a time.
void thresholdTile(const std::uint8_t* __restrict grey, std::uint8_t* __restrict out, int limit)
{
    for (int x = 0; x < InkMap::tile; ++x)
        out[x] = grey[x] < limit ? 1 : 0;
}

}  // namespace

InkMap::InkMap(const GreyView& picture, PixelBox box) : picture(picture)
{
    const int left = std::clamp(box.left, 0, picture.width);
    const int top = std::clamp(box.top, 0, picture.height);
    const int right = std::clamp(box.left + box.width, left, picture.width);
    const int bottom = std::clamp(box.top + box.height, top, picture.height);
    region = {left, top, right - left, bottom - top};
    cells.assign(static_cast<std::size_t>(region.width + 2) * static_cast<std::size_t>(region.height + 2) + cellsAfter, 0);
    if (region.width == 0 || region.height == 0)
        return;
    findLevels();
    if (found)
        threshold();
}

void InkMap::findLevels()
{
    tilesX = (region.width + tile - 1) / tile;
    tilesY = (region.height + tile - 1) / tile;
    // Each tile's histogram is split as soon as it is counted: only the
    // splits and the whole region's histogram are kept.
    std::vector<Split> splits(static_cast<std::size_t>(tilesX) * static_cast<std::size_t>(tilesY));
    std::array<std::size_t, 256> whole{};
    std::array<std::size_t, 256> h{};
    // Neighbouring pixels of paper are mostly of one grey: counted into
    // four histograms in turn, they do not wait on each other's count.
    std::array<std::array<std::uint32_t, 256>, 4> counts{};
    for (int ty = 0; ty < tilesY; ++ty)
        for (int tx = 0; tx < tilesX; ++tx) {
            for (auto& c : counts)
                c.fill(0);
            const int left = tx * tile;
            const int width = std::min(tile, region.width - left);
            for (int y = ty * tile; y < std::min((ty + 1) * tile, region.height); ++y) {
                const std::uint8_t* row = picture.pixels + (region.top + y) * picture.stride + region.left + left;
                int x = 0;
                for (; x + 4 <= width; x += 4)
                    for (int k = 0; k < 4; ++k)
                        ++counts[static_cast<std::size_t>(k)][row[x + k]];
                for (; x < width; ++x)
                    ++counts[0][row[x]];
            }
            for (std::size_t grey = 0; grey < 256; ++grey) {
                h[255 - grey] = counts[0][grey] + counts[1][grey] + counts[2][grey] + counts[3][grey];
                whole[255 - grey] += h[255 - grey];
            }
            splits[static_cast<std::size_t>(ty) * static_cast<std::size_t>(tilesX) + static_cast<std::size_t>(tx)] =
                otsu(h);
        }
    const Split overall = otsu(whole);
    found = overall.high - overall.low >= leastContrast && overall.highCount >= fewestInkPixels;
    // Solid ink; a thin stroke's blurred middle stays lighter.
    inkLevel = overall.high;
    paper.resize(splits.size());
    cut.resize(splits.size());
    spread.resize(splits.size());
    for (std::size_t i = 0; i < splits.size(); ++i) {
        const Split& local = splits[i];
        const bool inked = local.high - local.low >= leastContrast && local.highCount >= fewestInkPixels;
        // A tile of paper alone: its noise lies below the threshold midway to the region's ink.
        paper[i] = static_cast<float>(inked ? local.low : std::min(local.low, overall.low));
        const double ink = inked ? local.high : overall.high;
        cut[i] = static_cast<float>(std::max(paper[i] + leastContrast / 2, (paper[i] + ink) / 2));
        spread[i] = std::max(leastContrast, inkLevel - paper[i]);
    }
}

void InkMap::threshold()
{
    // Darkness above a tile's cut is grey below a whole number: 255 - g > c
    // holds for whole g just when g < ceil(255 - c).
    std::vector<int> below(cut.size());
    for (std::size_t i = 0; i < cut.size(); ++i)
        below[i] = static_cast<int>(std::ceil(255.0 - static_cast<double>(cut[i])));
    for (int y = 0; y < region.height; ++y) {
        const std::uint8_t* row = picture.pixels + (region.top + y) * picture.stride + region.left;
        const int* limits = &below[static_cast<std::size_t>(y / tile) * static_cast<std::size_t>(tilesX)];
        std::uint8_t* out = &cells[indexOf(0, y)];
        for (int left = 0; left < region.width; left += tile) {
            const int limit = limits[left / tile];
            if (left + tile <= region.width)
                thresholdTile(row + left, out + left, limit);
            else
                for (int x = left; x < region.width; ++x)
                    out[x] = row[x] < limit ? 1 : 0;
        }
    }
}

snap::Vec InkMap::centreOf(std::size_t index) const
{
    const auto length = static_cast<std::size_t>(rowLength());
    return {static_cast<double>(index % length) - 1 + region.left + 0.5,
            static_cast<double>(index / length) - 1 + region.top + 0.5};
}

std::vector<std::size_t> keptMarks(InkMap& ink, double smallest, double largestText)
{
    const std::ptrdiff_t row = ink.rowLength();
    const std::array<std::ptrdiff_t, 8> around{-row - 1, -row, -row + 1, -1, 1, row - 1, row, row + 1};
    std::vector<std::size_t> kept;
    std::size_t keptCount = 0;
    std::vector<std::size_t> mark;
    std::vector<std::size_t> stack;
    const double largest = std::max(smallest, largestText);
    const auto length = static_cast<std::size_t>(row);
    std::uint8_t* const cells = ink.cells.data();
    const std::size_t count = ink.cells.size();
    for (std::size_t start = 0; start < count; ++start) {
        // Paper is most of a sheet: skipped a stretch at a time.
        const void* found = std::memchr(cells + start, 1, count - start);
        if (found == nullptr)
            break;
        start = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - cells);
        mark.clear();
        stack.assign(1, start);
        ink.cells[start] = 2;
        std::size_t left = start % length, right = left, top = start / length, bottom = top;
        while (!stack.empty()) {
            const std::size_t at = stack.back();
            stack.pop_back();
            mark.push_back(at);
            const std::size_t y = at / length;
            const std::size_t x = at - y * length;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            for (const std::ptrdiff_t step : around) {
                const std::size_t next = at + static_cast<std::size_t>(step);
                if (ink.cells[next] == 1) {
                    ink.cells[next] = 2;
                    stack.push_back(next);
                }
            }
        }
        const double size = static_cast<double>(std::max(right - left, bottom - top) + 1);
        if (size <= largest) {
            for (const std::size_t at : mark)
                ink.cells[at] = 0;
            continue;
        }
        keptCount += mark.size();
    }
    kept.reserve(keptCount);
    // The marks kept are still marked 2: listed in order, and ink again.
    for (std::size_t at = 0; at < count; ++at) {
        const void* found = std::memchr(cells + at, 2, count - at);
        if (found == nullptr)
            break;
        at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - cells);
        cells[at] = 1;
        kept.push_back(at);
    }
    return kept;
}

}  // namespace raster::vectorising
