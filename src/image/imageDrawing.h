#pragma once

#include <QSize>
#include <QTransform>

namespace image {

// fitRatio: image pixels per drawing-surface pixel at zoom 1, in single
// precision, cut to two decimals after adding a half hundredth. The side on
// which the image is relatively longer decides. Never below 0.01, so that a
// tiny image still has a size to be drawn at.
float computeFitRatio(QSize image, QSize surface);

// Where drawImage puts the prepared image: stretched from the drawing
// surface's top-left corner to `size`; the rest of the surface stays white.
struct ImageDrawing {
    QSize size;
    QTransform transform;  // image pixels to drawing-surface pixels
};

// Each side is the image's side / fitRatio x zoomFactor, rounded half to
// even. The surface paints the prepared image through `transform`, so no
// picture of the zoomed size is ever made.
ImageDrawing imageDrawing(QSize image, float fitRatio, int zoomFactor);

}  // namespace image
