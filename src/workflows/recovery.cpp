#include "workflows/recovery.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <utility>
#include <vector>

#include "text/paths.h"
#include "interaction/calibration.h"
#include "trace/controlPointsFile.h"
#include "trace/recoveryFile.h"

namespace workflows {

using trace::RecoveredTrace;
using trace::Trace;
using trace::TraceState;
using trace::recoveryFilePath;
using trace::fitFilePath;
using trace::fitOfScales;
using trace::removeRecoveryFile;

namespace {

constexpr char refusedTitle[] = "復旧できません";

constexpr char unknownFitTitle[] = "スケールの再計測";
constexpr char unknownFitMessage[] =
    "この復旧ファイルには、スケールを計測したときのイメージの表示の大きさが残っていないため、"
    "スケールをそのまま使えません。\r\n"
    "確定した要素は復旧しました。スケールを計測し直してください。";

QByteArray readWhole(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray digestOf(const QString& path)
{
    return QCryptographicHash::hash(readWhole(path), QCryptographicHash::Sha256);
}

// Refused files that could not be renamed, by path and content: the start-up
// offers none of them again while the program runs.
std::vector<std::pair<QString, QByteArray>>& filesLeftInPlace()
{
    static std::vector<std::pair<QString, QByteArray>> files;
    return files;
}

bool wasLeftInPlace(const QString& path)
{
    const auto& files = filesLeftInPlace();
    return std::find(files.begin(), files.end(), std::pair{path, digestOf(path)}) != files.end();
}

// Keeps an unusable recovery file beside the program for the person, in
// place of any older one, and starts with an empty trace. False when the
// file could not be renamed and is still where it was.
bool setAside(TraceDocument& document, const QString& programFolder)
{
    const QString path = recoveryFilePath(programFolder);
    const QString bad = path + ".bad";
    QFile::remove(bad);
    const bool renamed = QFile::rename(path, bad);
    if (!renamed)
        filesLeftInPlace().emplace_back(path, digestOf(path));
    // The fit goes with it; alone it restores nothing.
    const QString fit = fitFilePath(programFolder);
    QFile::remove(fit + ".bad");
    if (!renamed || !QFile::rename(fit, fit + ".bad"))
        QFile::remove(fit);
    QFile::remove(trace::traceNotePath(programFolder));
    document.restore({}, 0, 0, {}, 0);
    document.setTraceState(TraceState::NoImage);
    return renamed;
}

// What a refusal tells the person: its reason, then where the file is now:
// renamed, or still under its own name when that failed.
struct Refusal {
    const char* reason;
    const char* renamed;
    const char* subject;  // of the text when the rename failed
    const char* closing;
};

constexpr Refusal unreadableFile{"復旧ファイルを読み込めませんでした。",
                                 "ファイルは Backimage.log.bad として残し、新しいトレースを始めます。", "ファイル",
                                 "\r\n新しいトレースを始めます。"};
constexpr Refusal imageNotLocated{"復旧を取りやめました。", "記録は Backimage.log.bad として残しました。", "記録", ""};

RestoreResult refuse(TraceDocument& document, const QString& programFolder, const RecoveryPorts& ports,
                     const Refusal& refusal)
{
    std::string text = std::string(refusal.reason) + "\r\n";
    if (setAside(document, programFolder))
        text += refusal.renamed;
    else
        text += std::string(refusal.subject) +
                "の名前を Backimage.log.bad に変えられなかったため、次の場所にそのまま残っています。\r\n" +
                QDir::toNativeSeparators(recoveryFilePath(programFolder)).toStdString() +
                "\r\nこのあとの記録や終了で消えることがあるので、必要なら別の場所に保存してください。" +
                refusal.closing;
    ports.messages.showMessage(text, refusedTitle, ports::Buttons::Ok);
    return RestoreResult::Refused;
}

// The recorded image, or the one the person locates in its place.
bool loadRecordedImage(std::string& imagePath, ImageLoader& images, const RecoveryPorts& ports)
{
    if (!imagePath.empty() && images.loadImage(imagePath))
        return true;
    ports.messages.showMessage("復旧するイメージファイルが見つかりません。\r\n" + imagePath +
                                   "\r\n\r\nファイルの場所を指定してください。",
                               "イメージが見つかりません", ports::Buttons::Ok);
    while (auto located = ports.files.openFile(imageFileFilter, text::containingFolder(imagePath))) {
        if (images.loadImage(*located)) {
            imagePath = *located;
            return true;
        }
        ports.messages.showMessage("このファイルはイメージとして読み込めません。\r\n" + *located,
                                   "イメージが見つかりません", ports::Buttons::Ok);
    }
    return false;
}

// The scales hold for the picture as it was fitted when they were measured;
// the window may fit it otherwise now, so they are turned into the new fit's.
// Unscaled when they are not both known: written during the scale
// measurement (every click would land at 0), or measured in an unknown fit.
// The ratio of the fit the trace was recorded in to the new one, axis by axis.
struct FitChange {
    double x = 1;
    double y = 1;
};

RestoreResult scalesForNewFit(RecoveredTrace& recovered, const QString& programFolder, QSize fitted,
                              const RecoveryPorts& ports, FitChange& change)
{
    if (!(recovered.scaleX > 0 && recovered.scaleY > 0))
        return RestoreResult::Unscaled;
    const std::optional<QSize> measuredIn =
        fitOfScales(readWhole(fitFilePath(programFolder)), recovered.scaleX, recovered.scaleY);
    if (!measuredIn || measuredIn->isEmpty() || fitted.isEmpty()) {
        if (!measuredIn)
            ports.messages.showMessage(unknownFitMessage, unknownFitTitle, ports::Buttons::Ok);
        return RestoreResult::Unscaled;
    }
    change = {static_cast<double>(measuredIn->width()) / fitted.width(),
              static_cast<double>(measuredIn->height()) / fitted.height()};
    recovered.scaleX *= change.x;
    recovered.scaleY *= change.y;
    return RestoreResult::Restored;
}

// The control points kept beside the recovery file, moved into the new fit
// as the scales are, and fitted again.
void restoreControlPoints(TraceDocument& document, const QString& programFolder, FitChange change)
{
    std::optional<trace::KeptControlPoints> kept =
        trace::readControlPoints(readWhole(trace::controlPointsFilePath(programFolder)));
    if (!kept)
        return;
    for (geometry::ControlPoint& p : kept->points)
        p.picture = {p.picture.x / change.x, p.picture.y / change.y};
    document.restoreControlPoints(std::move(kept->points), kept->model);
}

}  // namespace

RestoreResult restoreRecoveryFile(TraceDocument& document, const QString& programFolder, ImageLoader& images,
                                  const RecoveryPorts& ports)
{
    std::optional<RecoveredTrace> recovered = trace::readRecoveryFile(readWhole(recoveryFilePath(programFolder)));

    if (!recovered)
        return refuse(document, programFolder, ports, unreadableFile);
    if (recovered->imagePath.empty() && recovered->elements.empty()) {
        // Written before any image was loaded: there is nothing to continue.
        removeRecoveryFile(programFolder);
        document.setTraceState(TraceState::NoImage);
        return RestoreResult::Empty;
    }
    if (!loadRecordedImage(recovered->imagePath, images, ports))
        return refuse(document, programFolder, ports, imageNotLocated);

    FitChange change;
    const RestoreResult result = scalesForNewFit(*recovered, programFolder, images.fittedPicture(), ports, change);
    // The restored trace begins the history; its elements are not exported.
    // The next confirm starts the group after the restored one, so that a
    // delete takes that confirm alone.
    document.restore(recovered->imagePath, recovered->scaleX, recovered->scaleY, recovered->elements,
                     trace::restoredGroup + 1);
    if (result == RestoreResult::Restored)
        restoreControlPoints(document, programFolder, change);
    if (result == RestoreResult::Unscaled)
        document.setTraceState(TraceState::CalibratingX);
    return result;
}

RestoreResult recoverAtStartUp(TraceDocument& document, const QString& programFolder, ImageLoader& images,
                               const RecoveryPorts& ports, TraceFileCommand* traceFile)
{
    document.setTraceState(TraceState::NoImage);
    const QString path = recoveryFilePath(programFolder);
    if (!QFile::exists(path) || wasLeftInPlace(path))
        return RestoreResult::NoFile;
    ports.messages.showMessage("途中で終了したプロセスの復旧作業を行います", "ログファイルが見つかりました",
                               ports::Buttons::Ok);
    // Read first: the restore rewrites the recovery files.
    const QString belongedTo = trace::readTraceNote(programFolder);
    const RestoreResult result = restoreRecoveryFile(document, programFolder, images, ports);
    const bool back = result == RestoreResult::Restored || result == RestoreResult::Unscaled;
    // Restored work is saved nowhere yet, in its trace file or any other.
    if (traceFile && back)
        traceFile->belongTo(belongedTo, true);
    if (result == RestoreResult::Restored) {
        document.setTraceState(TraceState::Tracing);
        ports.status.statusCaption("復旧しました・・・トレースを続けてください");
    } else if (result == RestoreResult::Unscaled) {
        trace::enterCalibration(document, ports.status, ports.messages);
    }
    return result;
}

bool confirmExit(const TraceDocument& document, const QString& programFolder, ports::MessagePort& messages,
                 TraceFileCommand* traceFile)
{
    std::string question = "終了しますか？";
    if (document.hasUnexportedElements())
        question += "\r\n" + std::string(trace::unexportedLine);
    const bool agreed = traceFile ? traceFile->agreedBeforeLeaving(question, "確認", ports::Buttons::OkCancel)
                                  : messages.showMessage(question, "確認", ports::Buttons::OkCancel) == ports::Answer::Ok;
    if (!agreed)
        return false;
    removeRecoveryFile(programFolder);
    return true;
}

}  // namespace workflows
