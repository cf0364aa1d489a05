#include "trace/traceSession.h"

#include <QDir>

#include "trace/calibration.h"
#include "trace/display.h"
#include "trace/recoveryFile.h"

namespace trace {

TraceSession::TraceSession(TraceDocument& document, Settings& settings, const SessionPorts& ports,
                           QString programFolder)
    : document_(document), trace_(document.trace()), state_(document.state()), settings_(settings), ports_(ports),
      programFolder_(std::move(programFolder))
{ }

void TraceSession::clearAndRedraw()
{
    ports_.canvas.clear();
    redrawAll(trace_, ports_.canvas);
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

// Also after every edit but a pick, so that a crash loses no confirmed work
// and brings back nothing undone. A failing write is told once, until a
// write succeeds again.
void TraceSession::saveRecovery()
{
    if (settings_.logTiming == 0)
        return;
    clicksSinceSave_ = 0;
    const bool written = writeRecoveryFile(trace_, programFolder_);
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
    document_.undoStack().undo();
    followHistory();
}

void TraceSession::redo()
{
    if (!document_.undoStack().canRedo())
        return;
    document_.undoStack().redo();
    followHistory();
}

// A trace without an image is what a new trace leaves: like it, it has no
// recovery file. Undone to before its scales, the measurement starts again.
void TraceSession::followHistory()
{
    endMeasurement();
    clearAndRedraw();
    if (trace_.traceState == TraceState::CalibratingX)
        ports_.status.statusCaption(measureXStatus);
    if (trace_.traceState == TraceState::NoImage)
        removeRecoveryFile(programFolder_);
    else
        saveRecovery();
    showScale();
    settleFeedback();
}

}  // namespace trace
