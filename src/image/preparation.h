#pragma once

// Pictures: one reader per format, streamed into the reduction, the quarter
// turn and the prepared picture the view shows.

#include <QImage>
#include <QSize>
#include <QString>
#include <string>

#include "image/pictureReading.h"
#include "ports/ProgressPort.h"
#include "ports/StatusPort.h"

namespace image {

// The settings the preparation reads (jouken/pixel, harftone, autoturn).
struct PreparationSettings {
    int pixel = 1200;  // longest side of the prepared picture
    int harftone = 0;  // 0: smooth the reduction; 1: plain sampling
    int autoturn = 1;  // 0: turn a portrait picture to landscape
};

// The status while a picture is prepared.
inline constexpr char processingStatus[] = "イメージの加工中・・・しばらくお待ちください";

enum class LoadFailure { None, NotFound, Unreadable, TooLarge, NotWritable, Cancelled };

// The prepared picture, or why there is none and what to tell the person.
struct PreparedImage {
    QImage image;
    // The scan's own pixels in grey for the raster analysis, divided by
    // scanFactor (1: as scanned); null when the prepared picture is as fine.
    QImage scanGrey;
    int scanFactor = 0;
    LoadFailure failure = LoadFailure::None;
    std::string message;

    bool ok() const { return failure == LoadFailure::None; }
};

// The ratio a picture with this long side is divided by: the long side over
// `pixel`, rounded half up to two decimals in single precision, never below 1.
float reductionRatio(int longSide, int pixel);

// The prepared size: both sides divided by the ratio and rounded half to
// even; a side never shrinks below one pixel.
QSize reducedSize(QSize original, int pixel);

// Only a picture strictly taller than wide is turned, and only when asked.
bool needsTurn(QSize reduced, int autoturn);

// "paint.bmp" in the program folder.
QString paintFilePath(const QString& programFolder);

// Reads `sourcePath`, reduces it to the `pixel` limit (smoothing unless
// `harftone` is 1), turns a portrait picture when `autoturn` is 0 and stores
// the result as "paint.bmp" in the program folder. The status texts of the
// turn go to `status` and its progress to `progress` (either may be null).
// `page` chooses the page of a TIFF or PDF file; `control` cancels the
// preparation and shows the rows read.
PreparedImage prepareImage(const QString& sourcePath, const PreparationSettings& settings, const QString& programFolder,
                           ports::StatusPort* status, ports::ProgressPort* progress, int page = 0,
                           ReadControl* control = nullptr);

// Writes a picture as "paint.bmp" in the program folder, keeping the
// previous copy whole when it fails.
bool writePaintFile(const QImage& picture, const QString& programFolder);

// The title of every box that explains a failed load.
inline constexpr char loadFailureTitle[] = "イメージを読み込めません";

}  // namespace image
