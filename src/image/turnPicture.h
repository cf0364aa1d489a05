#pragma once

#include <QImage>

#include "ports/ProgressPort.h"

namespace image {

// The picture turned a quarter clockwise at 32 bits per pixel: the pixel at
// (x, y) lands at (height - 1 - y, x). The progress bar counts the source
// rows from the bottom and is hidden at 0 afterwards; `progress` may be null.
QImage turnPicture(const QImage& picture, ports::ProgressPort* progress);

}  // namespace image
