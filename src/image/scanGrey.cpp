#include "image/scanGrey.h"

#include <cmath>

#include "image/readers.h"

namespace image {

namespace {

std::size_t pixels(QSize size) { return static_cast<std::size_t>(size.width()) * static_cast<std::size_t>(size.height()); }

QSize dividedBy(QSize size, int factor)
{
    const auto side = [factor](int length) { return std::max(1, static_cast<int>(std::lround(double(length) / factor))); };
    return {side(size.width()), side(size.height())};
}

}  // namespace

int scanGreyFactor(QSize original, QSize prepared)
{
    if (original.isEmpty() || prepared.isEmpty())
        return 0;
    // While the copy is read the reader counts what it holds for a prepared
    // colour picture of that size, more than the grey copy takes; the
    // prepared picture and its turned copy stay.
    const std::size_t kept = 8 * pixels(prepared) + readers::preparationOverhead;
    for (int factor = 1; factor <= largestSide; ++factor) {
        const QSize copy = dividedBy(original, factor);
        if (std::max(copy.width(), copy.height()) <= std::max(prepared.width(), prepared.height()))
            return 0;
        if (8 * pixels(copy) + kept <= memoryLimit)
            return factor;
    }
    return 0;
}

QImage turnGrey(const QImage& grey)
{
    const int width = grey.width();
    const int height = grey.height();
    QImage turned(height, width, QImage::Format_Grayscale8);
    if (turned.isNull())
        return turned;
    for (int y = 0; y < height; ++y) {
        const uchar* row = grey.constScanLine(y);
        const int column = height - 1 - y;
        for (int x = 0; x < width; ++x)
            turned.scanLine(x)[column] = row[x];
    }
    return turned;
}

int scanGreyFactor(const QString& path, QSize original, QSize prepared, bool turned)
{
    if (readers::sniffFormat(path) == readers::Format::Pdf)
        return 0;
    return scanGreyFactor(original, turned ? prepared.transposed() : prepared);
}

ScanGrey readScanGrey(const QString& path, int factor, bool turned, int page, ReadControl* control)
{
    if (factor <= 0)
        return {};
    ReadRequest request;
    request.targetFor = [factor](QSize size) { return dividedBy(size, factor); };
    // At the scan's own size every pixel is its own centre: nothing to sum.
    request.sampling = factor == 1 ? Sampling::Plain : Sampling::Smooth;
    request.format = QImage::Format_Grayscale8;
    request.page = page;
    request.control = control;
    ReadPicture read = readPicture(path, request);
    if (read.failure != ReadFailure::None || read.image.isNull())
        return {};
    QImage grey = std::move(read.image);
    if (turned)
        grey = turnGrey(grey);
    if (grey.isNull())
        return {};
    return {grey, factor};
}

}  // namespace image
