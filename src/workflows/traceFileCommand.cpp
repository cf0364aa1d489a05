/*
 * Saves the work in the window to a trace file and tracks which file the work belongs to and
 * whether it holds changes that file does not. A listener on the document sets the unsaved flag on
 * every change and calls `shown_`. `belongTo` resets both after a save or open, notes the file in
 * the recovery folder and remembers it in the settings. `save` falls back to `saveAs` when there
 * is no file yet, and both end in `write`, which builds the content with `current` and hands it to
 * `saveTraceFile`. The size and hash kept by `keepPictureHash` are reused by `current` while the
 * trace still names that same picture.
 */
#include "workflows/traceFileCommand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "interaction/calibration.h"
#include "trace/recoveryFile.h"

namespace workflows {

// Reads at most the first 64 bytes and checks whether, once blanks are trimmed, they begin with
// '{'; a file that cannot be opened counts as no trace file.
bool isTraceFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A text that opens a JSON object: no picture format starts so.
    return file.read(64).trimmed().startsWith('{');
}

TraceFileCommand::TraceFileCommand(trace::TraceDocument& document, const view::View& view, trace::Settings& settings,
                                   const TraceFilePorts& ports, std::function<void()> shown, QString programFolder)
    : document_(document), view_(view), settings_(settings), ports_(ports), shown_(std::move(shown)),
      programFolder_(std::move(programFolder))
{
    // Any document change marks the work unsaved until the next `belongTo`, and is told to
    // `shown_` if one was given.
    document.listen([this](trace::Change) {
        unsaved_ = true;
        if (shown_)
            shown_();
    });
}

void TraceFileCommand::belongTo(const QString& path, bool unsaved)
{
    // `write` calls this with `unsaved` left false, so a successful save clears the flag.
    path_ = path;
    unsaved_ = unsaved;
    // The note is written only when a program folder was given, and it is written even for an
    // empty path.
    if (!programFolder_.isEmpty())
        trace::writeTraceNote(path, programFolder_);
    // An empty path means the work has no file, so nothing is added to the recent files.
    if (!path.isEmpty())
        settings_.rememberFile(path);
    if (shown_)
        shown_();
}

void TraceFileCommand::keepPictureHash(const QString& picture, QString sha256)
{
    // Made absolute so `current` can compare it with the trace's image path made absolute the same
    // way. An empty `sha256` makes this read the file once to hash it.
    hashedPicture_ = QFileInfo(picture).absoluteFilePath();
    pictureSize_ = QFileInfo(hashedPicture_).size();
    pictureHash_ = sha256.isEmpty() ? pictureSha256(hashedPicture_) : std::move(sha256);
}

// `traceFile` is used only to express the picture's path relative to the file being written.
SavedTrace TraceFileCommand::current(const QString& traceFile) const
{
    const trace::Trace& trace = document_.trace();
    SavedTrace saved;
    const QString picture = QFileInfo(QString::fromStdString(trace.imagePath)).absoluteFilePath();
    saved.picture.absolutePath = picture;
    saved.picture.relativePath = pathFromTraceFile(traceFile, picture);
    // The picture as it was loaded: its size and hash taken then.
    const bool kept = picture == hashedPicture_;
    // When another picture is loaded without a new `keepPictureHash`, `kept` is false and every
    // save reads that picture's size and hash from disk.
    saved.picture.byteSize = kept ? pictureSize_ : QFileInfo(picture).size();
    saved.picture.sha256 = kept ? pictureHash_ : pictureSha256(picture);
    saved.pixel = settings_.pixel;
    saved.harftone = settings_.harftone;
    saved.autoturn = settings_.autoturn;
    saved.scaleX = trace.scaleX;
    saved.scaleY = trace.scaleY;
    // The fitted picture is stored only while tracing or placing control points; in any other
    // state it keeps its default.
    if (trace.traceState == trace::TraceState::Tracing || trace.traceState == trace::TraceState::PlacingControlPoints)
        saved.fittedPicture = view_.transform().fittedPicture;
    saved.controlPoints = trace.controlPoints;
    saved.controlModel = trace.controlModel;
    const auto elements = trace.storedElements();
    saved.elements.assign(elements.begin(), elements.end());
    // Only the first `pickedCount` picks and `vertexCount` vertices are copied; for example, a
    // count of 2 saves two picks, whatever the arrays hold past them.
    saved.pickedPoints.assign(trace.pickedPoints.begin(), trace.pickedPoints.begin() + trace.pickedCount);
    saved.vertices.assign(trace.vertices.begin(), trace.vertices.begin() + trace.vertexCount);
    saved.groupNo = trace.groupNo;
    saved.traceMode = settings_.traceMode;
    saved.zoom = view_.transform().zoom;
    saved.horizontalScroll = view_.scrollBar(view::Bar::Horizontal).value;
    saved.verticalScroll = view_.scrollBar(view::Bar::Vertical).value;
    saved.dxfForm = settings_.storedDxfForm();
    return saved;
}

bool TraceFileCommand::save() { return path_.isEmpty() ? saveAs() : write(path_); }

bool TraceFileCommand::saveAs()
{
    // Without an image path there is nothing to save: a notice is shown and no dialog opens.
    if (document_.trace().imagePath.empty()) {
        ports_.messages.showMessage("保存するトレースがありません。\r\nイメージを読み込んでからトレースしてください。",
                                    "名前を付けて保存", ports::Buttons::Ok);
        return false;
    }
    // A first save proposes the picture's name with the trace suffix, e.g. "plan.v2.png" gives
    // "plan.v2.quorline" because `completeBaseName` drops only the last suffix. Later saves
    // propose the current file's name in its own folder.
    const QString proposed =
        path_.isEmpty() ? QFileInfo(QString::fromStdString(document_.trace().imagePath)).completeBaseName() + ".quorline"
                        : QFileInfo(path_).fileName();
    const QString folder = path_.isEmpty() ? settings_.imageFolder() : QFileInfo(path_).absolutePath();
    const auto chosen = ports_.files.saveFile(traceFileFilter, folder.toStdString(), proposed.toStdString());
    if (!chosen)
        return false;
    QString path = QString::fromStdString(*chosen);
    // Only a name with no suffix gets ".quorline"; a name typed as "a.txt" is written as it
    // stands.
    if (QFileInfo(path).suffix().isEmpty())
        path += ".quorline";
    // Asked only when the file exists, and any answer but Yes cancels without writing.
    if (QFileInfo::exists(path) &&
        ports_.messages.showMessage(QDir::toNativeSeparators(path).toStdString() + "\r\nは既にあります。上書きしますか？",
                                    "名前を付けて保存", ports::Buttons::YesNo) != ports::Answer::Yes)
        return false;
    return write(path);
}

bool TraceFileCommand::agreedBeforeLeaving(std::string text, const std::string& title, ports::Buttons buttons)
{
    // A Yes/No box counts Yes as going on, and any other box counts Ok.
    const bool yesNo = buttons == ports::Buttons::YesNo;
    const ports::Answer go = yesNo ? ports::Answer::Yes : ports::Answer::Ok;
    if (!unsaved_)
        return ports_.messages.showMessage(text, title, buttons) == go;
    text += "\r\n保存していない変更があります。";
    // The Save button's answer returns `save()`'s result, so a cancelled Save As dialog or a
    // failed write returns false and the caller stops.
    const ports::Answer answer = ports_.messages.showMessage(
        text, title, yesNo ? ports::Buttons::SaveYesNo : ports::Buttons::SaveOkCancel);
    if (answer == ports::Answer::Save)
        return save();
    return answer == go;
}

bool TraceFileCommand::discardAgreed(bool pickCounts)
{
    const trace::Trace& trace = document_.trace();
    // Unsaved changes count only when the work has a file. A new trace with no elements and no
    // counted pick returns true without any box.
    const bool work =
        trace.elementCount > 0 || (pickCounts && trace.pickedCount > 0) || (unsaved_ && !path_.isEmpty());
    if (!work)
        return true;
    // The question stands in the title, "確認" in the text, as it always has.
    const std::string text =
        document_.hasUnexportedElements() ? "確認\r\n" + std::string(trace::unexportedLine) : "確認";
    return agreedBeforeLeaving(text, "\r\nトレースしたデータを破棄しますか？", ports::Buttons::YesNo);
}

// `current(path)` makes the picture's relative path relative to this file. On failure, `path_` and
// the unsaved flag stay as they were.
bool TraceFileCommand::write(const QString& path)
{
    QString error;
    if (!saveTraceFile(path, current(path), error)) {
        ports_.messages.showMessage("トレースファイルを保存できませんでした。\r\n" +
                                        QDir::toNativeSeparators(path).toStdString() + "\r\n\r\n" + error.toStdString(),
                                    "保存エラー", ports::Buttons::Ok);
        return false;
    }
    // Only after a successful write does the work belong to the new path, clearing the unsaved
    // flag and telling `shown_`.
    belongTo(path);
    ports_.status.statusCaption("トレースファイルに保存しました：" + QFileInfo(path).fileName().toStdString());
    return true;
}

}  // namespace workflows
