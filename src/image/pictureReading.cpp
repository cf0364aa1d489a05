/*
 * Holds the pieces every format reader shares, and the entry points that choose a reader. The
 * format is told from the first kilobyte of the file. refusal() and budgetLeft() weigh the
 * prepared picture plus a reader's working bytes against memoryLimit before anything is allocated.
 * RowCounter ties a read to a ReadControl: its constructor starts the progress bar, next() moves
 * it and reports cancelling, and its destructor hides the bar again.
 */
#include "image/pictureReading.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "image/readers.h"

namespace image {

namespace {

// Rounds up: 1001 pixels at 1/8 gives 126.
int scaledLength(int length, int denominator) { return (length + denominator - 1) / denominator; }

// Built from a pointer and a length, so that the zero bytes inside the TIFF signatures are
// counted.
bool startsWith(const QByteArray& head, const char* magic, qsizetype length) { return head.startsWith({magic, length}); }

std::size_t preparedBytes(QSize target)
{
    return 8 * static_cast<std::size_t>(target.width()) * static_cast<std::size_t>(target.height()) +
           readers::preparationOverhead;
}

}  // namespace

void ReadControl::startRows(int total)
{
    // The bar is moved every hundredth of the rows, and at least every row: 450 rows give a step
    // of 4. The step is set even when there is no bar.
    step_ = std::max(1, total / 100);
    if (!progress_)
        return;
    progress_->setMaximum(total);
    progress_->setValue(0);
    progress_->setVisible(true);
}

void ReadControl::rowsDone(int done)
{
    if (progress_ && done % step_ == 0)
        progress_->setValue(done);
}

void ReadControl::endRows()
{
    if (!progress_)
        return;
    progress_->setVisible(false);
    progress_->setValue(0);
}

int jpegScaleDenominator(QSize original, QSize target)
{
    // Tries 1/8, then 1/4, then 1/2. For 4000 by 3000 with a 400 by 300 target, 1/8 gives 500 by
    // 375, which falls short of 800 by 600, while 1/4 gives 1000 by 750, so 4 is returned.
    for (int denominator = 8; denominator > 1; denominator /= 2) {
        if (scaledLength(original.width(), denominator) >= 2 * target.width() &&
            scaledLength(original.height(), denominator) >= 2 * target.height())
            return denominator;
    }
    return 1;
}

namespace readers {

Format sniffFormat(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Format::Unknown;
    const QByteArray head = file.read(1024);
    if (startsWith(head, "\x89PNG\r\n\x1a\n", 8))
        return Format::Png;
    if (startsWith(head, "\xff\xd8\xff", 3))
        return Format::Jpeg;
    if (startsWith(head, "BM", 2))
        return Format::Bmp;
    if (startsWith(head, "GIF87a", 6) || startsWith(head, "GIF89a", 6))
        return Format::Gif;
    // Little- and big-endian TIFF, in the classic form and in BigTIFF.
    if (startsWith(head, "II*\0", 4) || startsWith(head, "MM\0*", 4) || startsWith(head, "II+\0", 4) ||
        startsWith(head, "MM\0+", 4))
        return Format::Tiff;
    // PDF readers accept the header anywhere in the first kilobyte.
    if (head.contains("%PDF-"))
        return Format::Pdf;
    return Format::Unknown;
}

std::optional<ReadPicture> refusal(QSize size, QSize target, std::size_t workingBytes)
{
    if (size.width() > largestSide || size.height() > largestSide)
        return failed(ReadFailure::TooLarge, size);
    const std::size_t prepared = preparedBytes(target);
    // workingBytes is tested alone first, so that a huge value is refused before the sum could
    // wrap around.
    if (workingBytes > memoryLimit || prepared + workingBytes > memoryLimit)
        return failed(ReadFailure::TooMuchMemory, size, prepared + workingBytes);
    return std::nullopt;
}

std::size_t budgetLeft(QSize target, std::size_t ownBytes)
{
    const std::size_t taken = preparedBytes(target) + ownBytes;
    // 0 when the prepared picture and the reader's own bytes already fill the limit.
    return taken < memoryLimit ? memoryLimit - taken : 0;
}

std::FILE* openFile(const QString& path) { return std::fopen(QFile::encodeName(path).constData(), "rb"); }

RowCounter::RowCounter(const ReadRequest& request, int total) : control_(request.control)
{
    if (control_)
        control_->startRows(total);
}

RowCounter::~RowCounter()
{
    if (control_)
        control_->endRows();
}

// Without a control the read always goes on.
bool RowCounter::next()
{
    if (!control_)
        return true;
    control_->rowsDone(++done_);
    return !control_->cancelled();
}

}  // namespace readers

ReadPicture readPicture(const QString& path, const ReadRequest& request)
{
    if (!QFileInfo(path).isFile())
        return readers::failed(ReadFailure::NotFound);
    switch (readers::sniffFormat(path)) {
    case readers::Format::Png: return readers::readPng(path, request);
    case readers::Format::Jpeg: return readers::readJpeg(path, request);
    case readers::Format::Bmp: return readers::readBmp(path, request);
    case readers::Format::Gif: return readers::readGif(path, request);
    case readers::Format::Tiff: return readers::readTiff(path, request);
    case readers::Format::Pdf: return readers::readPdf(path, request);
    case readers::Format::Unknown: break;
    }
    // An empty file counts as unreadable; a file with unknown content counts as unsupported.
    return readers::failed(QFileInfo(path).size() == 0 ? ReadFailure::Unreadable : ReadFailure::Unsupported);
}

int pageCount(const QString& path, const ReadControl* control)
{
    switch (readers::sniffFormat(path)) {
    case readers::Format::Tiff: return readers::tiffPageCount(path, control);
    case readers::Format::Pdf: return readers::pdfPageCount(path);
    // Unknown content also counts as one page.
    default: return 1;
    }
}

}  // namespace image
