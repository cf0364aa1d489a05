#pragma once

// The grey copy of the scan that the raster analysis reads: the scan's own
// pixels, so that the snap and the follower are as fine as the scan, while
// the view shows the prepared picture.

#include <QImage>
#include <QSize>
#include <QString>

#include "image/pictureReading.h"

namespace image {

// The whole factor the scan is divided by for its grey copy: 1 when reading
// it at its own size keeps the program within memoryLimit beside the
// prepared picture of `prepared` pixels, else the smallest that does; 0 when
// the copy would be no larger than the prepared picture (then the prepared
// picture is analysed itself).
int scanGreyFactor(QSize original, QSize prepared);

struct ScanGrey {
    QImage grey;  // Format_Grayscale8; null: none
    int factor = 0;  // the scan's sides over the copy's
};

// The factor for the file at `path` whose prepared picture is `prepared`
// (as turned when `turned`): PDF pages are rendered at the prepared size, so
// they get none (0).
int scanGreyFactor(const QString& path, QSize original, QSize prepared, bool turned);

// Reads the scan again, area-averaged by `factor`, as grey, turned a quarter
// clockwise when the prepared picture was. A read that fails or is
// cancelled gives none: the prepared picture then stands alone.
ScanGrey readScanGrey(const QString& path, int factor, bool turned, int page, ReadControl* control);

// A grey picture turned a quarter clockwise: (x, y) lands at (height - 1 - y, x).
QImage turnGrey(const QImage& grey);

}  // namespace image
