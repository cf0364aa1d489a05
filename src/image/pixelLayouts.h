/*
 * Reads one pixel of a row in any RowLayout as an opaque colour, with alpha laid over white paper.
 * It also rounds a float sum to a channel value, and turns a layout known only at run time into a
 * template argument, so the reducers' inner loops are compiled once per layout.
 */
#pragma once

#include <QRgb>
#include <algorithm>

#include "image/rowReducer.h"

namespace image::pixels {

struct Color {
    int red;
    int green;
    int blue;
};

// A colour seen through its alpha on white paper.
inline int overWhite(int value, int alpha) { return (value * alpha + 255 * (255 - alpha) + 127) / 255; }

template <RowLayout layout> inline Color pixelAt(const uchar* row, int x)
{
    // x counts pixels, not bytes.
    if constexpr (layout == RowLayout::Gray) {
        const int v = row[x];
        return {v, v, v};
    } else if constexpr (layout == RowLayout::GrayAlpha) {
        const int v = overWhite(row[2 * x], row[2 * x + 1]);
        return {v, v, v};
    } else if constexpr (layout == RowLayout::Rgb) {
        const uchar* p = row + 3 * x;
        return {p[0], p[1], p[2]};
    } else if constexpr (layout == RowLayout::Rgba) {
        const uchar* p = row + 4 * x;
        return {overWhite(p[0], p[3]), overWhite(p[1], p[3]), overWhite(p[2], p[3])};
    } else if constexpr (layout == RowLayout::Rgb32) {
        const QRgb p = reinterpret_cast<const QRgb*>(row)[x];
        return {qRed(p), qGreen(p), qBlue(p)};
    } else {
        const QRgb p = reinterpret_cast<const QRgb*>(row)[x];
        const int alpha = qAlpha(p);
        return {overWhite(qRed(p), alpha), overWhite(qGreen(p), alpha), overWhite(qBlue(p), alpha)};
    }
}

// Rounds half up and clamps: -0.3 gives 0, and 255.7 gives 255.
inline int channelValue(float value) { return std::clamp(static_cast<int>(value + 0.5f), 0, 255); }

// Calls `action` with the layout of the rows as a compile-time value.
template <typename Action> inline void withLayout(RowLayout layout, Action&& action)
{
    // A value outside these six calls nothing.
    switch (layout) {
    case RowLayout::Gray: action.template operator()<RowLayout::Gray>(); break;
    case RowLayout::GrayAlpha: action.template operator()<RowLayout::GrayAlpha>(); break;
    case RowLayout::Rgb: action.template operator()<RowLayout::Rgb>(); break;
    case RowLayout::Rgba: action.template operator()<RowLayout::Rgba>(); break;
    case RowLayout::Rgb32: action.template operator()<RowLayout::Rgb32>(); break;
    case RowLayout::Argb32: action.template operator()<RowLayout::Argb32>(); break;
    }
}

}  // namespace image::pixels
