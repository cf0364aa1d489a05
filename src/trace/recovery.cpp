/*
 * Restores a trace from the recovery file at start-up, and removes that file on a confirmed exit.
 * recoverAtStartUp checks that the file exists, announces it and calls restoreRecoveryFile. That
 * function parses the file, loads or asks for the recorded image, then copies scales and elements
 * into the trace. An unusable file goes through setAside, which renames it with ".bad" and empties
 * the trace. Only a Restored result moves the trace to Tracing.
 */
#include "trace/recovery.h"

#include <QFile>

#include "trace/recoveryFile.h"

namespace trace {

namespace {

constexpr char refusedTitle[] = "復旧できません";

// Keeps an unusable recovery file beside the program for the person, in
// place of any older one, and starts with an empty trace.
RestoreResult setAside(Trace& trace, const QString& programFolder)
{
    const QString path = recoveryFilePath(programFolder);
    const QString bad = path + ".bad";
    // QFile::rename does not replace an existing file, so an older ".bad" is removed first.
    QFile::remove(bad);
    QFile::rename(path, bad);
    // The same empty state as a fresh start: no elements, zero scales, no image.
    trace.clearElements();
    trace.scaleX = 0;
    trace.scaleY = 0;
    trace.imagePath.clear();
    trace.traceState = TraceState::NoImage;
    return RestoreResult::Refused;
}

// The recorded image, or the one the person locates in its place.
bool loadRecordedImage(std::string& imagePath, ImageLoader& images, const RecoveryPorts& ports)
{
    // An empty recorded path skips straight to asking the person.
    if (!imagePath.empty() && images.loadImage(imagePath))
        return true;
    ports.messages.showMessage("復旧するイメージファイルが見つかりません。\r\n" + imagePath +
                                   "\r\n\r\nファイルの場所を指定してください。",
                               "イメージが見つかりません", ports::Buttons::Ok);
    // The dialog starts in the recorded folder, trailing separator included: "C:\pics\a.bmp" gives
    // "C:\pics\". A path without a separator gives "".
    const std::size_t slash = imagePath.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? "" : imagePath.substr(0, slash + 1);
    // This repeats until an image loads or the dialog is cancelled. Each unreadable choice is
    // reported and the dialog opens again.
    while (auto located = ports.files.openFile(imageFileFilter, folder)) {
        if (images.loadImage(*located)) {
            // The located path replaces the recorded one, so the restored trace names the file
            // actually loaded.
            imagePath = *located;
            return true;
        }
        ports.messages.showMessage("このファイルはイメージとして読み込めません。\r\n" + *located,
                                   "イメージが見つかりません", ports::Buttons::Ok);
    }
    return false;
}

}  // namespace

RestoreResult restoreRecoveryFile(Trace& trace, const QString& programFolder, ImageLoader& images,
                                  const RecoveryPorts& ports)
{
    QFile file(recoveryFilePath(programFolder));
    std::optional<RecoveredTrace> recovered;
    // A file that cannot be opened leaves recovered empty and is refused like one that cannot be
    // parsed.
    if (file.open(QIODevice::ReadOnly))
        recovered = readRecoveryFile(file.readAll());
    file.close();

    if (!recovered) {
        ports.messages.showMessage("復旧ファイルを読み込めませんでした。\r\n"
                                   "ファイルは Backimage.log.bad として残し、新しいトレースを始めます。",
                                   refusedTitle, ports::Buttons::Ok);
        return setAside(trace, programFolder);
    }
    if (recovered->imagePath.empty() && recovered->elements.empty()) {
        // Written before any image was loaded: there is nothing to continue.
        QFile::remove(recoveryFilePath(programFolder));
        trace.traceState = TraceState::NoImage;
        return RestoreResult::Empty;
    }
    if (!loadRecordedImage(recovered->imagePath, images, ports)) {
        ports.messages.showMessage("復旧を取りやめました。\r\n記録は Backimage.log.bad として残しました。",
                                   refusedTitle, ports::Buttons::Ok);
        return setAside(trace, programFolder);
    }

    trace.imagePath = recovered->imagePath;
    trace.scaleX = recovered->scaleX;
    trace.scaleY = recovered->scaleY;
    trace.clearElements();
    // readRecoveryFile refuses counts above elementCapacity, so the copy fits the store.
    std::copy(recovered->elements.begin(), recovered->elements.end(), trace.elements.begin());
    trace.elementCount = static_cast<std::int32_t>(recovered->elements.size());
    return RestoreResult::Restored;
}

void recoverAtStartUp(Trace& trace, const QString& programFolder, ImageLoader& images, const RecoveryPorts& ports)
{
    // NoImage is set first, so every early return below leaves it. Both Refused and Empty end here
    // too.
    trace.traceState = TraceState::NoImage;
    if (!QFile::exists(recoveryFilePath(programFolder)))
        return;
    ports.messages.showMessage("途中で終了したプロセスの復旧作業を行います", "ログファイルが見つかりました",
                               ports::Buttons::Ok);
    if (restoreRecoveryFile(trace, programFolder, images, ports) != RestoreResult::Restored)
        return;
    trace.traceState = TraceState::Tracing;
    ports.status.statusCaption("復旧しました・・・トレースを続けてください");
}

bool confirmExit(const QString& programFolder, ports::MessagePort& messages)
{
    if (messages.showMessage("終了しますか？", "確認", ports::Buttons::OkCancel) != ports::Answer::Ok)
        return false;
    // The recovery file is removed only on OK. Cancel keeps it and the program running.
    QFile::remove(recoveryFilePath(programFolder));
    return true;
}

}  // namespace trace
