#include "interaction/rasterSnapping.h"

#include "document/traceTypes.h"
#include "image/imageDrawing.h"

namespace trace {

const QImage& RasterSnapping::greyOf(const QImage& picture)
{
    if (picture.cacheKey() != greyKey_ || grey_.isNull()) {
        grey_ = picture.convertToFormat(QImage::Format_Grayscale8);
        greyKey_ = picture.cacheKey();
    }
    return grey_;
}

std::optional<RasterSnapping::Result> RasterSnapping::snap(const QImage& picture, float fitRatio, int zoom,
                                                           QPointF twips, int aperture)
{
    if (picture.isNull())
        return std::nullopt;
    const QTransform toSurface = image::imageDrawing(picture.size(), fitRatio, zoom).transform;
    bool invertible = false;
    const QTransform toPicture = toSurface.inverted(&invertible);
    if (!invertible)
        return std::nullopt;
    const QImage& grey = greyOf(picture);
    const raster::GreyView view{grey.constBits(), grey.width(), grey.height(), grey.bytesPerLine()};
    const QPointF click = toPicture.map(twips / twipsPerPixel);
    const std::optional<raster::Snap> found = raster::rasterSnap(view, {click.x(), click.y()}, aperture);
    if (!found)
        return std::nullopt;
    const QPointF onSurface = toSurface.map(QPointF(found->point.x, found->point.y));
    return Result{onSurface * twipsPerPixel, found->kind};
}

}  // namespace trace
