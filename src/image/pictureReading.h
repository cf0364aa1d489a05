#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <functional>

#include "image/rowReducer.h"

namespace image {

// Pictures larger than this on either side are refused.
inline constexpr int largestSide = 20000;

enum class ReadFailure { None, NotFound, Unreadable, TooLarge };

struct ReadPicture {
    QImage image;  // the reduced picture, RGB32
    QSize originalSize;  // known as soon as the header was read
    ReadFailure failure = ReadFailure::None;
};

// Reads a picture file (BMP, JPEG, PNG, GIF or any other format Qt reads)
// and reduces it to the size `targetFor` gives for its own size. PNG files
// are read row by row and JPEG files are decoded at a reduced scale where
// smoothing allows it, so large scans are never held whole.
ReadPicture readPicture(const QString& path, const std::function<QSize(QSize)>& targetFor, Sampling sampling);

// The JPEG decoding scale: the largest of 1/2, 1/4 and 1/8 at which the
// decoded picture is still at least twice the target on both sides; 1 when
// none is.
int jpegScaleDenominator(QSize original, QSize target);

}  // namespace image
