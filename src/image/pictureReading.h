#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <atomic>
#include <cstddef>
#include <functional>

#include "image/rowReducer.h"
#include "ports/ProgressPort.h"

namespace image {

// Pictures larger than this on either side are refused.
inline constexpr int largestSide = 20000;

// No picture may make the program take more than this while it is read,
// reduced and turned; the need is worked out before anything is allocated.
inline constexpr std::size_t memoryLimit = std::size_t(256) << 20;

enum class ReadFailure {
    None,
    NotFound,
    Unreadable,  // not a picture, or a header that makes no sense
    Unsupported,  // a format this program does not read
    Damaged,  // cut short or with damaged data
    TooLarge,  // a side over largestSide
    TooMuchMemory,  // more than memoryLimit would be needed
    Cancelled,
};

struct ReadPicture {
    QImage image;  // the reduced picture, in the format asked for
    QSize originalSize;  // known as soon as the header was read
    ReadFailure failure = ReadFailure::None;
    std::size_t neededBytes = 0;  // for TooMuchMemory: what reading would take
};

// Cancelling and the progress of one read. The reader runs on a thread of
// its own: cancel() may come from any thread, and the progress port must
// take calls from the reading thread.
class ReadControl {
public:
    explicit ReadControl(ports::ProgressPort* progress = nullptr) : progress_(progress) { }

    void cancel() { cancelled_ = true; }
    bool cancelled() const { return cancelled_; }

    // The bar shows rows read out of `total`, moving in hundredths.
    void startRows(int total);
    void rowsDone(int done);
    void endRows();

private:
    ports::ProgressPort* progress_;
    std::atomic<bool> cancelled_{false};
    int step_ = 1;
};

struct ReadRequest {
    std::function<QSize(QSize)> targetFor;  // the reduced size for the true size
    Sampling sampling = Sampling::Smooth;
    int page = 0;  // of a TIFF or PDF file, counted from 0
    int pixel = 1200;  // a PDF page is rendered with this long side
    // The picture read: RGB32, or grey (Format_Grayscale8) for a file other
    // than a PDF.
    QImage::Format format = QImage::Format_RGB32;
    ReadControl* control = nullptr;
};

// Reads a picture file and reduces it to the size `targetFor` gives for its
// true size. The format is told by the file's content, not its name: PNG,
// JPEG, BMP, GIF, TIFF and PDF, each with a reader of its own that knows the
// true size before any pixel is decoded and never holds the whole picture
// at full size. Other formats are refused.
ReadPicture readPicture(const QString& path, const ReadRequest& request);

// The pages of a TIFF or PDF file; 1 for other pictures, 0 when the file
// cannot be read or the count was cancelled.
int pageCount(const QString& path, const ReadControl* control = nullptr);

// The JPEG decoding scale: the largest of 1/2, 1/4 and 1/8 at which the
// decoded picture is still at least twice the target on both sides; 1 when
// none is.
int jpegScaleDenominator(QSize original, QSize target);

}  // namespace image
