/*
 * Turns a source file into the prepared picture. readPicture streams the file down to the size
 * reducedSize gives, needsTurn may call for a quarter turn, readScanGrey reads the source a second
 * time for the grey scan copy, and writeBmp stores the result as paint.bmp. Each failed step
 * becomes a PreparedImage with null pictures, a LoadFailure kind and a message built by
 * readFailure, which shows the path and, for size refusals, the original size. Cancellation is
 * checked after the turn and again after the grey read, so a preparation cancelled at either check
 * writes nothing.
 */
#include "image/preparation.h"

#include <QDir>
#include <QImageWriter>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

#include "image/pictureReading.h"
#include "image/scanGrey.h"
#include "image/turnPicture.h"

namespace image {

namespace {

constexpr char turningStatus[] = "イメージの回転中を行います・・・しばらくお待ちください";

// Paths in messages use the platform's own separators, not the forward slashes Qt keeps
// internally.
std::string shown(const QString& path) { return QDir::toNativeSeparators(path).toStdString(); }

// Numbers in messages carry one leading blank.
std::string number(int value) { return " " + std::to_string(value); }

// Both pictures stay null and scanFactor is 0, so only `kind` tells the failures apart.
PreparedImage failure(LoadFailure kind, std::string message) { return {QImage(), QImage(), 0, kind, std::move(message)}; }

std::string sizeText(QSize size)
{
    // With number's leading blank, a 3000 by 2000 picture reads as " 3000 × 2000" inside the text.
    return "大きさは" + number(size.width()) + " ×" + number(size.height()) + " ピクセルです。";
}

PreparedImage readFailure(const ReadPicture& read, const QString& path)
{
    // TooLarge and TooMuchMemory both become LoadFailure::TooLarge but explain different limits.
    // Unsupported, Damaged and every other read failure become Unreadable, each with its own text.
    switch (read.failure) {
    case ReadFailure::NotFound:
        return failure(LoadFailure::NotFound, "イメージファイルが見つかりません。\r\n" + shown(path));
    case ReadFailure::TooLarge:
        return failure(LoadFailure::TooLarge, "イメージが大きすぎるため読み込めません。\r\n" + shown(path) +
                                                  "\r\n\r\n" + sizeText(read.originalSize) + "縦横とも" +
                                                  number(largestSide) + " ピクセルまで読み込めます。");
    // neededBytes is rounded up to whole megabytes: 5,242,881 bytes plus 1,048,575, shifted right
    // by 20, shows 6 MB, so the need shown is never below the real one. The limit is shifted
    // without rounding, so it is shown rounded down.
    case ReadFailure::TooMuchMemory:
        return failure(LoadFailure::TooLarge,
                       "イメージが大きすぎるため読み込めません。\r\n" + shown(path) + "\r\n\r\n" +
                           sizeText(read.originalSize) + "読み込むには約" +
                           number(static_cast<int>((read.neededBytes + (1 << 20) - 1) >> 20)) +
                           " MB のメモリが要りますが、使えるのは" + number(static_cast<int>(memoryLimit >> 20)) +
                           " MB までです。");
    case ReadFailure::Unsupported:
        return failure(LoadFailure::Unreadable, "このファイルの形式は読み込めません。\r\n" + shown(path) +
                                                    "\r\n\r\n読み込めるのは BMP、JPEG、PNG、GIF、TIFF、PDF "
                                                    "のファイルです。");
    case ReadFailure::Damaged:
        return failure(LoadFailure::Unreadable, "このファイルは壊れているため読み込めません。\r\n" + shown(path) +
                                                    "\r\n\r\n途中で切れているか、中のデータに誤りがあります。");
    // Cancelled carries an empty message and no path.
    case ReadFailure::Cancelled: return failure(LoadFailure::Cancelled, "");
    default:
        return failure(LoadFailure::Unreadable, "このファイルはイメージとして読み込めません。\r\n" + shown(path) +
                                                    "\r\n\r\n形式が違うか、ファイルが壊れているか、"
                                                    "メモリが足りません。");
    }
}

// Written beside the previous copy first, so a failure leaves that one whole.
bool writeBmp(const QImage& picture, const QString& path)
{
    // commit runs only after the writer succeeds, because && stops at the first false. Without a
    // commit, QSaveFile drops its temporary file and paint.bmp keeps its earlier contents.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, "bmp");
    return writer.write(picture) && file.commit();
}

}  // namespace

float reductionRatio(int longSide, int pixel)
{
    // Rounds half up to two decimals. A long side of 4000 with pixel 1200 gives 3.3333…; times 100
    // plus 0.5 is 333.83, floored to 333, so the ratio is 3.33.
    const auto ratio = static_cast<float>(std::floor(static_cast<double>(longSide) / pixel * 100 + 0.5) / 100);
    // A picture already within the limit keeps its size, because a ratio below 1 becomes 1 and the
    // reduction never enlarges.
    return ratio < 1 ? 1.0f : ratio;
}

QSize reducedSize(QSize original, int pixel)
{
    const float ratio = reductionRatio(std::max(original.width(), original.height()), pixel);
    const auto side = [ratio](int length) {
        // nearbyint rounds in the current mode, half to even by default. With ratio 3.33, 4000
        // becomes 1201.2, rounded to 1201, and 3000 becomes 900.9, rounded to 901, so the long
        // side can end up a pixel over `pixel`.
        return std::max(1, static_cast<int>(std::nearbyint(static_cast<float>(length) / ratio)));
    };
    return {side(original.width()), side(original.height())};
}

bool needsTurn(QSize reduced, int autoturn) { return autoturn == 0 && reduced.height() > reduced.width(); }

QString paintFilePath(const QString& programFolder) { return programFolder + "/paint.bmp"; }

PreparedImage prepareImage(const QString& sourcePath, const PreparationSettings& settings, const QString& programFolder,
                           ports::StatusPort* status, ports::ProgressPort* progress, int page, ReadControl* control)
{
    ReadRequest request;
    // The lambda holds `settings` by reference. Readers call it with the original size once the
    // header is known, for example the PNG reader before it allocates anything.
    request.targetFor = [&](QSize original) { return reducedSize(original, settings.pixel); };
    // Any harftone value other than 0 gives plain sampling, not only 1.
    request.sampling = settings.harftone == 0 ? Sampling::Smooth : Sampling::Plain;
    request.page = page;
    request.pixel = settings.pixel;
    request.control = control;
    const ReadPicture read = readPicture(sourcePath, request);
    if (read.failure != ReadFailure::None)
        return readFailure(read, sourcePath);
    // Without a control, this check is always false and the preparation cannot be cancelled.
    const auto cancelled = [control] { return control && control->cancelled(); };

    QImage picture = read.image;
    const bool turned = needsTurn(picture.size(), settings.autoturn);
    if (turned) {
        if (status)
            status->statusCaption(turningStatus);
        picture = turnPicture(picture, progress);
        // A failed turn reuses the failure table as an unreadable file, still naming the original
        // size.
        if (picture.isNull())
            return readFailure({QImage(), read.originalSize, ReadFailure::Unreadable}, sourcePath);
        if (status)
            status->statusCaption(processingStatus);
    }
    if (cancelled())
        return failure(LoadFailure::Cancelled, "");
    // The progress bar counts the rows of this second read as well.
    const int factor = scanGreyFactor(sourcePath, read.originalSize, picture.size(), turned);
    // The grey copy is read again from the source file, not taken from the reduced picture, with
    // the same page and control.
    const ScanGrey scan = readScanGrey(sourcePath, factor, turned, page, control);
    if (cancelled())
        return failure(LoadFailure::Cancelled, "");

    // paint.bmp is written only after both reads have succeeded and neither was cancelled.
    const QString paintPath = paintFilePath(programFolder);
    if (!writeBmp(picture, paintPath))
        return failure(LoadFailure::NotWritable, "加工したイメージを保存できません。\r\n" + shown(paintPath) +
                                                     "\r\n\r\nこのファイルのフォルダに書き込めるか確かめてください。");
    // On success the grey copy and its factor are passed on unchanged and the message stays empty.
    return {picture, scan.grey, scan.factor, LoadFailure::None, {}};
}

bool writePaintFile(const QImage& picture, const QString& programFolder)
{
    // Goes through the same QSaveFile path, so a failed write leaves the earlier paint.bmp in
    // place.
    return writeBmp(picture, paintFilePath(programFolder));
}

}  // namespace image
