#pragma once

#include <QImage>
#include <QPointF>
#include <QTransform>
#include <optional>
#include <vector>

#include "document/trace.h"
#include "raster/rasterSnap.h"
#include "raster/strokePieces.h"

namespace trace {

// Raster snap and stroke following from a position on the drawing surface:
// the scan's grey copy, where the trace holds one (`scanGrey`), or else the
// prepared picture is looked at in its own pixels, whatever the zoom.
// Positions are twips of the zoomed surface, as presses reach the trace.
// The scan's grey copy the trace holds for its picture, while `shown` is that
// picture; none otherwise (the maximum-zoom probe shows a test picture).
const QImage& scanGreyOf(const Trace& trace, const QImage& shown);

class RasterSnapping {
public:
    struct Result {
        QPointF twips;
        raster::SnapKind kind;
    };

    // Where a click at `twips` lands on the strokes of `picture` drawn at
    // this fit ratio and zoom, within `aperture` pixels of the picture;
    // nothing in reach gives no result.
    std::optional<Result> snap(const QImage& picture, const QImage& scanGrey, float fitRatio, int zoom, QPointF twips,
                               int aperture);

    // The stroke under a click at `twips`, followed both ways to its stops,
    // as the lines, arcs or circle it is drawn with (pixels of the picture
    // analysed: see toSurface). Nothing
    // when no stroke lies under the click. The last stroke found is kept: a
    // pointer that moves along it is answered without following it again.
    struct Run {
        std::vector<raster::StrokePiece> pieces;
        bool closed = false;
        raster::FollowedStroke stroke;  // the centreline the pieces were fitted to
    };
    std::optional<Run> follow(const QImage& picture, const QImage& scanGrey, float fitRatio, int zoom, QPointF twips);
    // Pixels of the picture analysed (the scan's grey copy, or `picture`) to
    // twips of the surface at this fit ratio and zoom.
    static raster::AxisMap toSurface(const QImage& picture, const QImage& scanGrey, float fitRatio, int zoom);

private:
    // The grey picture is made once for each prepared picture.
    const QImage& greyOf(const QImage& picture);
    const QImage& analysed(const QImage& picture, const QImage& scanGrey);
    static QTransform drawingOf(const QImage& picture, const QImage& scanGrey, float fitRatio, int zoom);

    QImage grey_;
    qint64 greyKey_ = 0;
    struct FollowedHere {
        qint64 pictureKey = 0;
        std::vector<raster::SnapPoint> chain;
        Run run;
    };
    std::optional<FollowedHere> lastFollowed_;
};

}  // namespace trace
