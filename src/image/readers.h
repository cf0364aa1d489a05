#pragma once

// The readers of the single formats, behind readPicture.

#include <QString>
#include <cstddef>
#include <cstdio>
#include <optional>

#include "image/pictureReading.h"

namespace image::readers {

enum class Format { Unknown, Png, Jpeg, Bmp, Gif, Tiff, Pdf };

// The format by the first bytes of the file.
Format sniffFormat(const QString& path);

ReadPicture readPng(const QString& path, const ReadRequest& request);
ReadPicture readJpeg(const QString& path, const ReadRequest& request);
ReadPicture readBmp(const QString& path, const ReadRequest& request);
ReadPicture readGif(const QString& path, const ReadRequest& request);
ReadPicture readTiff(const QString& path, const ReadRequest& request);
// 0 when cancelled.
int tiffPageCount(const QString& path, const ReadControl* control);
ReadPicture readPdf(const QString& path, const ReadRequest& request);
int pdfPageCount(const QString& path);

inline ReadPicture failed(ReadFailure failure, QSize size = {}, std::size_t needed = 0)
{
    return {QImage(), size, failure, needed};
}

// What the process grows by while any picture is prepared, besides the
// reader's working memory and the reduced picture: the reading thread, the
// libraries' set-up, writing "paint.bmp" (about 12 MB in bench_image).
inline constexpr std::size_t preparationOverhead = std::size_t(16) << 20;

// The need shown when a library finds during the read that its share of
// memory is not enough.
inline constexpr std::size_t overLimit = memoryLimit + (std::size_t(1) << 20);

// Refuses a picture before anything is allocated for it: a side over the
// limit, or more memory than allowed for the reduced picture, its turned
// copy, the preparation's overhead and `workingBytes` of the reader's own
// (its libraries' buffers included).
std::optional<ReadPicture> refusal(QSize size, QSize target, std::size_t workingBytes);

// What a library may still take once the reduced picture, its turned copy,
// the overhead and `ownBytes` are counted.
std::size_t budgetLeft(QSize target, std::size_t ownBytes);

// Opens a file by its name, for the C libraries.
std::FILE* openFile(const QString& path);

// Keeps the progress and cancelling of one read in step with its rows.
class RowCounter {
public:
    RowCounter(const ReadRequest& request, int total);
    ~RowCounter();
    RowCounter(const RowCounter&) = delete;
    RowCounter& operator=(const RowCounter&) = delete;
    // False when the read has been cancelled.
    bool next();

private:
    ReadControl* control_;
    int done_ = 0;
};

}  // namespace image::readers
