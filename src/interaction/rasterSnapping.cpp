#include "interaction/rasterSnapping.h"

#include <algorithm>
#include <cmath>

#include "document/traceTypes.h"
#include "image/imageDrawing.h"
#include "raster/strokePieces.h"

namespace trace {

const QImage& scanGreyOf(const Trace& trace, const QImage& shown)
{
    static const QImage none;
    return shown.size() == trace.picture.size() ? trace.scanGrey : none;
}

const QImage& RasterSnapping::greyOf(const QImage& picture)
{
    if (picture.cacheKey() != greyKey_ || grey_.isNull()) {
        grey_ = picture.convertToFormat(QImage::Format_Grayscale8);
        greyKey_ = picture.cacheKey();
    }
    return grey_;
}

const QImage& RasterSnapping::analysed(const QImage& picture, const QImage& scanGrey)
{
    return scanGrey.isNull() ? greyOf(picture) : scanGrey;
}

// Pixels of the analysed picture to pixels of the surface: the scan's grey
// copy covers the prepared picture's area at its own size.
QTransform RasterSnapping::drawingOf(const QImage& picture, const QImage& scanGrey, float fitRatio, int zoom)
{
    const QTransform prepared = image::imageDrawing(picture.size(), fitRatio, zoom).transform;
    if (scanGrey.isNull())
        return prepared;
    return QTransform::fromScale(double(picture.width()) / scanGrey.width(),
                                 double(picture.height()) / scanGrey.height()) *
           prepared;
}

// An aperture wider in the scan's pixels than the snap reads is read on the
// prepared picture: the reach the person set holds, at its pixels' fineness.
std::optional<RasterSnapping::Result> RasterSnapping::snap(const QImage& picture, const QImage& scanGrey,
                                                           float fitRatio, int zoom, QPointF twips, int aperture)
{
    if (picture.isNull())
        return std::nullopt;
    // The aperture is in pixels of the prepared picture.
    const double reach = scanGrey.isNull() ? aperture : aperture * double(scanGrey.width()) / picture.width();
    if (reach > raster::widestSnapAperture && !scanGrey.isNull())
        return snap(picture, QImage(), fitRatio, zoom, twips, aperture);
    const QTransform toSurface = drawingOf(picture, scanGrey, fitRatio, zoom);
    bool invertible = false;
    const QTransform toPicture = toSurface.inverted(&invertible);
    if (!invertible)
        return std::nullopt;
    const QImage& grey = analysed(picture, scanGrey);
    const raster::GreyView view{grey.constBits(), grey.width(), grey.height(), grey.bytesPerLine()};
    const QPointF click = toPicture.map(twips / twipsPerPixel);
    const std::optional<raster::Snap> found = raster::rasterSnap(view, {click.x(), click.y()}, reach);
    if (!found)
        return std::nullopt;
    const QPointF onSurface = toSurface.map(QPointF(found->point.x, found->point.y));
    return Result{onSurface * twipsPerPixel, found->kind};
}

std::optional<RasterSnapping::Run> RasterSnapping::follow(const QImage& picture, const QImage& scanGrey,
                                                          float fitRatio, int zoom, QPointF twips)
{
    if (picture.isNull())
        return std::nullopt;
    bool invertible = false;
    const QTransform toPicture = drawingOf(picture, scanGrey, fitRatio, zoom).inverted(&invertible);
    if (!invertible)
        return std::nullopt;
    const QImage& grey = analysed(picture, scanGrey);
    const QPointF click = toPicture.map(twips / twipsPerPixel);
    if (lastFollowed_ && lastFollowed_->pictureKey == grey.cacheKey()) {
        // Within a pixel and a half of the stroke's centreline: the same stroke.
        const bool onIt = std::any_of(lastFollowed_->chain.begin(), lastFollowed_->chain.end(), [&](raster::SnapPoint p) {
            return std::hypot(p.x - click.x(), p.y - click.y()) < 1.5;
        });
        if (onIt)
            return lastFollowed_->run;
    }
    const raster::GreyView view{grey.constBits(), grey.width(), grey.height(), grey.bytesPerLine()};
    const std::optional<raster::FollowedStroke> stroke = raster::followStroke(view, {click.x(), click.y()});
    if (!stroke)
        return std::nullopt;
    Run run{raster::strokePieces(*stroke), stroke->closed, *stroke};
    if (run.pieces.empty())
        return std::nullopt;
    lastFollowed_ = FollowedHere{grey.cacheKey(), stroke->chain, run};
    return run;
}

// The drawing transform scales and shifts each axis on its own.
raster::AxisMap RasterSnapping::toSurface(const QImage& picture, const QImage& scanGrey, float fitRatio, int zoom)
{
    const QTransform t = drawingOf(picture, scanGrey, fitRatio, zoom);
    return {t.m11() * twipsPerPixel, t.dx() * twipsPerPixel, t.m22() * twipsPerPixel, t.dy() * twipsPerPixel};
}

}  // namespace trace
