#pragma once

#include <QImage>
#include <QPointF>
#include <optional>

#include "raster/rasterSnap.h"

namespace trace {

// Raster snap of a position on the drawing surface: the prepared picture is
// looked at in its own pixels, whatever the zoom. Positions are twips of the
// zoomed surface, as presses reach the trace.
class RasterSnapping {
public:
    struct Result {
        QPointF twips;
        raster::SnapKind kind;
    };

    // Where a click at `twips` lands on the strokes of `picture` drawn at
    // this fit ratio and zoom, within `aperture` picture pixels; nothing in
    // reach gives no result.
    std::optional<Result> snap(const QImage& picture, float fitRatio, int zoom, QPointF twips, int aperture);

private:
    // The grey picture is made once for each prepared picture.
    const QImage& greyOf(const QImage& picture);

    QImage grey_;
    qint64 greyKey_ = 0;
};

}  // namespace trace
