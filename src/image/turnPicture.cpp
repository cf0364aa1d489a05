/*
 * Turns a picture a quarter clockwise. It first brings the pixels to 32 bits so each is one QRgb,
 * then copies each source row, taken from the bottom, into one column of a picture with width and
 * height swapped, reporting rows to an optional progress port.
 */
#include "image/turnPicture.h"

namespace image {

namespace {

QImage thirtyTwoBits(const QImage& picture)
{
    switch (picture.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: return picture;
    // Other formats are converted, keeping an alpha channel only when the picture has one.
    default: return picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }
}

}  // namespace

QImage turnPicture(const QImage& picture, ports::ProgressPort* progress)
{
    const QImage source = thirtyTwoBits(picture);
    const int width = source.width();
    const int height = source.height();
    QImage turned(height, width, source.format());
    // A null picture, for example from an empty source, comes back without touching progress.
    if (turned.isNull())
        return turned;

    if (progress) {
        progress->setMaximum(height - 1);
        progress->setVisible(true);
    }
    uchar* bits = turned.bits();
    const qsizetype bytesPerLine = turned.bytesPerLine();
    for (int fromBottom = 0; fromBottom < height; ++fromBottom) {
        if (progress)
            progress->setValue(fromBottom);
        const int y = height - 1 - fromBottom;
        const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        // Source row y fills column fromBottom. For example, with height 2, the pixel at x = 2, y
        // = 1 (fromBottom 0) lands in row 2, column 0.
        for (int x = 0; x < width; ++x)
            reinterpret_cast<QRgb*>(bits + x * bytesPerLine)[fromBottom] = row[x];
    }
    if (progress) {
        progress->setMaximum(height - 1);
        progress->setVisible(false);
        progress->setValue(0);
    }
    return turned;
}

}  // namespace image
