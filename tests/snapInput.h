#pragma once

// A small picture, a click and an aperture made from arbitrary bytes, for
// the raster snap's fuzz target and its seeded random test: both feed the
// snap the same kinds of pictures.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "raster/rasterSnap.h"

namespace snapInput {

struct Input {
    std::vector<std::uint8_t> pixels;
    int width = 1;
    int height = 1;
    raster::SnapPoint click;
    double aperture = 1;

    raster::GreyView view() const { return {pixels.data(), width, height, width}; }
};

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data(data), size(size) { }
    bool empty() const { return used >= size; }
    std::uint8_t next() { return used < size ? data[used++] : 0; }
    // Two bytes, high first.
    unsigned pair()
    {
        const unsigned high = next();
        return high * 256 + next();
    }
    // A fraction in [0, 1].
    double unit() { return pair() / 65535.0; }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t used = 0;
};

// Anti-aliased ink of a segment `width` wide: each pixel as dark as the
// share of it within the stroke, roughly.
inline void drawSegment(Input& in, double x0, double y0, double x1, double y1, double width, std::uint8_t ink)
{
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double squared = dx * dx + dy * dy;
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            const double px = x + 0.5 - x0;
            const double py = y + 0.5 - y0;
            const double along = squared > 0 ? std::clamp((px * dx + py * dy) / squared, 0.0, 1.0) : 0;
            const double distance = std::hypot(px - along * dx, py - along * dy);
            const double cover = std::clamp(width / 2 + 0.5 - distance, 0.0, 1.0);
            std::uint8_t& pixel = in.pixels[static_cast<std::size_t>(y * in.width + x)];
            pixel = static_cast<std::uint8_t>(std::min<double>(pixel, 255 - (255 - ink) * cover));
        }
}

// The first bytes give the size, the click, the aperture and how the rest
// is drawn: as the pixels themselves, as single dark pixels on white paper,
// or as strokes (then blurred, when asked).
inline Input decode(const std::uint8_t* data, std::size_t size)
{
    Bytes bytes(data, size);
    Input in;
    in.width = 1 + bytes.next() % 64;
    in.height = 1 + bytes.next() % 64;
    const int mode = bytes.next() % 3;
    // The click may fall a little beyond the picture, the aperture beyond the widest.
    in.click = {-8 + bytes.unit() * (in.width + 16), -8 + bytes.unit() * (in.height + 16)};
    in.aperture = 0.25 + bytes.unit() * 34;
    in.pixels.assign(static_cast<std::size_t>(in.width * in.height), 255);
    if (mode == 0) {
        std::vector<std::uint8_t> rest;
        while (!bytes.empty())
            rest.push_back(bytes.next());
        for (std::size_t i = 0; i < in.pixels.size() && !rest.empty(); ++i)
            in.pixels[i] = rest[i % rest.size()];
    } else if (mode == 1) {
        while (!bytes.empty()) {
            const std::size_t at = bytes.pair() % in.pixels.size();
            in.pixels[at] = bytes.next() % 64;
        }
    } else {
        const bool blur = bytes.next() % 2 != 0;
        while (!bytes.empty()) {
            const double x0 = bytes.unit() * in.width;
            const double y0 = bytes.unit() * in.height;
            const double x1 = bytes.unit() * in.width;
            const double y1 = bytes.unit() * in.height;
            const double width = 0.5 + bytes.next() % 8;
            const auto ink = static_cast<std::uint8_t>(bytes.next() % 128);
            drawSegment(in, x0, y0, x1, y1, width, ink);
        }
        if (blur) {
            // A 3 x 3 binomial, as a scan's optics soften its strokes.
            const std::vector<std::uint8_t> sharp = in.pixels;
            auto at = [&](int x, int y) {
                return sharp[static_cast<std::size_t>(std::clamp(y, 0, in.height - 1) * in.width +
                                                      std::clamp(x, 0, in.width - 1))];
            };
            for (int y = 0; y < in.height; ++y)
                for (int x = 0; x < in.width; ++x) {
                    int sum = 0;
                    for (int j = -1; j <= 1; ++j)
                        for (int i = -1; i <= 1; ++i)
                            sum += at(x + i, y + j) * (2 - std::abs(i)) * (2 - std::abs(j));
                    in.pixels[static_cast<std::size_t>(y * in.width + x)] = static_cast<std::uint8_t>(sum / 16);
                }
        }
    }
    return in;
}

// What every snap must give: nothing, or a finite point within the
// aperture of the click (no wider than the widest the snap takes).
inline bool soundSnap(const Input& in, const std::optional<raster::Snap>& snap)
{
    if (!snap)
        return true;
    const double reach = std::min(in.aperture, raster::widestSnapAperture);
    const double off = std::hypot(snap->point.x - in.click.x, snap->point.y - in.click.y);
    return std::isfinite(snap->point.x) && std::isfinite(snap->point.y) && off <= reach * (1 + 1e-12);
}

}  // namespace snapInput
