#include "interaction/traceSession.h"

#include <QDir>

#include "interaction/calibration.h"
#include "trace/display.h"
#include "trace/recoveryFile.h"

namespace trace {

TraceSession::TraceSession(TraceDocument& document, const ViewTransform& transform, Settings& settings,
                           const SessionPorts& ports, QString programFolder)
    : document_(document), trace_(document.trace()), transform_(transform),
      settings_(settings), ports_(ports),
      programFolder_(std::move(programFolder))
{
    // Every edit, undo and redo is drawn: the overlay is drawn again (the
    // view does it when the picture changed, after fitting it), and the
    // recovery file follows.
    document_.listen([this](Change changes) {
        if (!drawsOwnEdit_ && !any(changes, Change::Picture))
            clearAndRedraw();
        if (any(changes, Change::Elements | Change::Scales))
            followTrace();
    });
}

// The recovery file follows every edit of the elements or the scales, so
// that a crash loses no confirmed work and brings back nothing undone. A
// trace without an image is what a new trace leaves: it has no file.
void TraceSession::followTrace()
{
    if (trace_.traceState == TraceState::NoImage)
        removeRecoveryFile(programFolder_);
    else
        saveRecovery();
}

void TraceSession::withoutRedraw(const std::function<void()>& edit)
{
    drawsOwnEdit_ = true;
    edit();
    drawsOwnEdit_ = false;
}

void TraceSession::clearAndRedraw()
{
    ports_.canvas.clear();
    redrawAll(trace_, transform_, ports_.canvas);
}

// Every press counts; past logTiming presses the recovery file is written
// before the press is handled.
void TraceSession::countPress()
{
    if (settings_.logTiming == 0)
        return;
    ++clicksSinceSave_;
    if (clicksSinceSave_ <= settings_.logTiming)
        return;
    saveRecovery();
}

// A failing write is told once, until a write succeeds again.
void TraceSession::saveRecovery()
{
    if (settings_.logTiming == 0)
        return;
    clicksSinceSave_ = 0;
    const bool written = writeRecoveryFile(trace_, transform_.fittedPicture, programFolder_);
    if (!written && !recoveryWriteFailed_)
        ports_.messages.showMessage("復旧用のログファイルを書き込めませんでした。\r\n" +
                                        QDir::toNativeSeparators(recoveryFilePath(programFolder_)).toStdString() +
                                        "\r\n\r\nこのファイルのフォルダに書き込めるか確かめてください。",
                                    "ログファイル", ports::Buttons::Ok);
    recoveryWriteFailed_ = !written;
}

void TraceSession::undo()
{
    if (!document_.undoStack().canUndo())
        return;
    endMeasurement();
    document_.undoStack().undo();
    followHistory();
}

void TraceSession::redo()
{
    if (!document_.undoStack().canRedo())
        return;
    endMeasurement();
    document_.undoStack().redo();
    followHistory();
}

// Undone to before its scales, the measurement starts again.
void TraceSession::followHistory()
{
    if (trace_.traceState == TraceState::CalibratingX)
        ports_.status.statusCaption(measureXStatus);
    showScale();
    settleFeedback();
}

}  // namespace trace
