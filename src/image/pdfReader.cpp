// PDF through poppler: the chosen page is rendered straight at the size the
// preparation asks for, so nothing larger than the prepared picture is made.
#include <cmath>
#include <poppler-qt6.h>

#include "image/readers.h"

namespace image::readers {

namespace {

// Poppler passes the payload back on each call. It holds the ReadControl pointer as an integer,
// and without one rendering never aborts.
bool shouldAbort(const QVariant& payload)
{
    const auto* control = reinterpret_cast<const ReadControl*>(payload.value<quintptr>());
    return control && control->cancelled();
}

std::unique_ptr<Poppler::Document> openPdf(const QString& path)
{
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    // A document that needs a password is treated like one that could not be loaded.
    if (!document || document->isLocked())
        return nullptr;
    return document;
}

// The page's long side becomes `pixel` pixels (at most largestSide).
QSize renderedSize(QSizeF points, int pixel)
{
    // For example, an A4 page of 595 by 842 points with pixel 1200 gives scale 1200 / 842, so the
    // picture is 848 by 1200. The max with 1 keeps a very thin side from rounding to 0.
    const double scale = std::min(pixel, largestSide) / std::max(points.width(), points.height());
    return {std::max(1, static_cast<int>(std::lround(points.width() * scale))),
            std::max(1, static_cast<int>(std::lround(points.height() * scale)))};
}

}  // namespace

ReadPicture readPdf(const QString& path, const ReadRequest& request)
{
    const std::unique_ptr<Poppler::Document> document = openPdf(path);
    if (!document)
        return failed(ReadFailure::Unreadable);
    const std::unique_ptr<Poppler::Page> page = document->page(request.page);
    if (!page)
        return failed(ReadFailure::Unreadable);
    const QSizeF points = page->pageSizeF();
    // Written as a negation so that a NaN size is refused as well.
    if (!(points.width() > 0 && points.height() > 0))
        return failed(ReadFailure::Unreadable);
    const QSize size = renderedSize(points, request.pixel);
    // poppler draws into a bitmap of its own and copies it into the picture.
    const std::size_t rendering = 8 * static_cast<std::size_t>(size.width()) * static_cast<std::size_t>(size.height());
    // The rendering is itself the prepared picture, so its size serves as both the original and
    // the target.
    if (auto refused = refusal(size, size, rendering))
        return *refused;

    const bool smooth = request.sampling == Sampling::Smooth;
    document->setRenderHint(Poppler::Document::Antialiasing, smooth);
    document->setRenderHint(Poppler::Document::TextAntialiasing, smooth);
    // At 72 points per inch this resolution makes the page's width come out at exactly
    // size.width() pixels, and the height gets its own resolution. For 595 points to 848 pixels,
    // that is about 102.6 dpi.
    const double dpi = 72.0 * size.width() / points.width();
    RowCounter counter(request, 1);
    QImage rendered = page->renderToImage(dpi, 72.0 * size.height() / points.height(), 0, 0, size.width(),
                                          size.height(), Poppler::Page::Rotate0, nullptr, nullptr, shouldAbort,
                                          QVariant::fromValue(reinterpret_cast<quintptr>(request.control)));
    // Checked before the null test, so that a rendering stopped by cancelling reports Cancelled
    // and not Damaged.
    if (request.control && request.control->cancelled())
        return failed(ReadFailure::Cancelled, size);
    if (rendered.isNull())
        return failed(ReadFailure::Damaged, size);
    counter.next();
    // Always RGB32, whatever format the request asks for.
    return {rendered.convertToFormat(QImage::Format_RGB32), size, ReadFailure::None, 0};
}

int pdfPageCount(const QString& path)
{
    const std::unique_ptr<Poppler::Document> document = openPdf(path);
    return document ? document->numPages() : 0;
}

}  // namespace image::readers
