/*
 * Works out how many image pixels fall on one surface pixel, and the size and transform used to
 * draw the image at a given zoom.
 */
#include "image/imageDrawing.h"

#include <algorithm>
#include <cmath>

namespace image {

namespace {

// A clamp at 1 keeps empty sizes from dividing by zero.
float side(int length) { return static_cast<float>(std::max(1, length)); }

}  // namespace

float computeFitRatio(QSize image, QSize surface)
{
    const float iw = side(image.width());
    const float ih = side(image.height());
    const float sw = side(surface.width());
    const float sh = side(surface.height());
    // Example: image 2000×1000 on 800×600: 0.5 is not above 0.75, so 2000/800×100+0.5 = 250.5,
    // floored to 250, gives 2.5.
    const float a = ih / iw > sh / sw ? ih / sh * 100 + 0.5f : iw / sw * 100 + 0.5f;
    return std::max(1.0f, std::floor(a)) / 100;
}

ImageDrawing imageDrawing(QSize image, float fitRatio, int zoomFactor)
{
    const auto stretched = [&](int length) {
        return static_cast<int>(std::nearbyint(static_cast<float>(length) / fitRatio * static_cast<float>(zoomFactor)));
    };
    const QSize size(stretched(image.width()), stretched(image.height()));
    // Example: 2000 / 2.5 × 1 = 800 pixels drawn, so the x scale is 800 / 2000 = 0.4.
    const QTransform transform = QTransform::fromScale(static_cast<double>(size.width()) / side(image.width()),
                                                       static_cast<double>(size.height()) / side(image.height()));
    return {size, transform};
}

}  // namespace image
