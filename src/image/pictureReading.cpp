#include "image/pictureReading.h"

#include <QFileInfo>
#include <QImageReader>

#include "image/pngRows.h"

namespace image {

namespace {

// Room for a whole picture of largestSide x largestSide at 32 bits, in MiB.
constexpr int wholePictureLimitMiB = 1600;

bool tooLarge(QSize size) { return size.width() > largestSide || size.height() > largestSide; }

int scaledLength(int length, int denominator) { return (length + denominator - 1) / denominator; }

ReadPicture failed(ReadFailure failure, QSize originalSize = {}) { return {QImage(), originalSize, failure}; }

ReadPicture reduceRows(PngRows& rows, QSize target, Sampling sampling)
{
    RowReducer reducer(rows.size(), target, sampling);
    if (reducer.result().isNull())
        return failed(ReadFailure::Unreadable, rows.size());
    while (!reducer.finished()) {
        const uchar* row = rows.readRow();
        if (!row)
            return failed(ReadFailure::Unreadable, rows.size());
        reducer.addRow(row, rows.layout());
    }
    return {reducer.result(), rows.size(), ReadFailure::None};
}

RowLayout layoutOf(QImage& picture)
{
    if (picture.format() == QImage::Format_Grayscale8)
        return RowLayout::Gray;
    if (picture.hasAlphaChannel()) {
        picture.convertTo(QImage::Format_ARGB32);
        return RowLayout::Argb32;
    }
    picture.convertTo(QImage::Format_RGB32);
    return RowLayout::Rgb32;
}

ReadPicture reduceWhole(QImage picture, QSize originalSize, QSize target, Sampling sampling)
{
    const RowLayout layout = layoutOf(picture);
    if (picture.isNull())
        return failed(ReadFailure::Unreadable, originalSize);
    RowReducer reducer(picture.size(), target, sampling);
    if (reducer.result().isNull())
        return failed(ReadFailure::Unreadable, originalSize);
    for (int y = 0; y < picture.height(); ++y)
        reducer.addRow(picture.constScanLine(y), layout);
    return {reducer.result(), originalSize, ReadFailure::None};
}

// Everything Qt reads as a whole; JPEG at the scale that smoothing allows.
ReadPicture readWithQt(const QString& path, const std::function<QSize(QSize)>& targetFor, Sampling sampling)
{
    QImageReader::setAllocationLimit(wholePictureLimitMiB);
    QImageReader reader(path);
    // Pixels as the file stores them, in the size its header gives.
    reader.setAutoTransform(false);
    const QSize headerSize = reader.size();
    if (headerSize.isValid() && tooLarge(headerSize))
        return failed(ReadFailure::TooLarge, headerSize);

    QSize target;
    if (headerSize.isValid()) {
        target = targetFor(headerSize);
        const int denominator = jpegScaleDenominator(headerSize, target);
        if (sampling == Sampling::Smooth && reader.format() == "jpeg" && denominator > 1)
            reader.setScaledSize(
                QSize(scaledLength(headerSize.width(), denominator), scaledLength(headerSize.height(), denominator)));
    }
    QImage picture = reader.read();
    if (picture.isNull())
        return failed(ReadFailure::Unreadable, headerSize);
    const QSize originalSize = headerSize.isValid() ? headerSize : picture.size();
    if (tooLarge(originalSize))
        return failed(ReadFailure::TooLarge, originalSize);
    if (!target.isValid())
        target = targetFor(originalSize);
    if (picture.width() < target.width() || picture.height() < target.height())
        return failed(ReadFailure::Unreadable, originalSize);
    return reduceWhole(std::move(picture), originalSize, target, sampling);
}

}  // namespace

int jpegScaleDenominator(QSize original, QSize target)
{
    for (int denominator = 8; denominator > 1; denominator /= 2) {
        if (scaledLength(original.width(), denominator) >= 2 * target.width() &&
            scaledLength(original.height(), denominator) >= 2 * target.height())
            return denominator;
    }
    return 1;
}

ReadPicture readPicture(const QString& path, const std::function<QSize(QSize)>& targetFor, Sampling sampling)
{
    if (!QFileInfo::exists(path))
        return failed(ReadFailure::NotFound);
    if (PngRows::isPngFile(path)) {
        PngRows rows(path);
        if (!rows.isOpen())
            return failed(ReadFailure::Unreadable);
        if (tooLarge(rows.size()))
            return failed(ReadFailure::TooLarge, rows.size());
        if (!rows.isInterlaced())
            return reduceRows(rows, targetFor(rows.size()), sampling);
    }
    return readWithQt(path, targetFor, sampling);
}

}  // namespace image
