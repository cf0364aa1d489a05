// Confirm turns the current pick into elements of a new group; delete takes
// back the last point, or the elements of the last confirm. Each is one edit
// of the document.

#include "trace/display.h"
#include "trace/traceSession.h"

namespace trace {

namespace {

constexpr char noRoomTitle[] = "確定できません";
constexpr char noRoomMessage[] =
    "要素の数が上限（20001要素）に達するため確定できません。\r\nDXF出力してから新しいトレースを始めてください。";

}  // namespace

void TraceSession::munRedraw() { clearAndRedraw(); }

void TraceSession::mnuKaku()
{
    if (trace_.pickedCount == 0) {
        ports_.messages.showMessage(" 描画に必要な点列を指示してください。", "点列要素がありません",
                                    ports::Buttons::Ok);
        return;
    }
    switch (document_.confirm(settings_.traceMode, settings_.conversionSettings(), ports_.messages)) {
    case conversion::ConversionResult::Converted: break;
    case conversion::ConversionResult::TooFewPoints:
        ports_.messages.showMessage(" 線は２点以上で指示してください。", "要素が足りません", ports::Buttons::Ok);
        return;
    case conversion::ConversionResult::NoRoom:
        ports_.messages.showMessage(noRoomMessage, noRoomTitle, ports::Buttons::Ok);
        return;
    case conversion::ConversionResult::FlowError: return;  // reported by the conversion
    }
    clearAndRedraw();
    saveRecovery();
    settleFeedback();
}

// Backspace: the last point of the pick, or of a scale measurement.
void TraceSession::dropLastPoint()
{
    if (!state_.calibrationMarkers.empty())
        state_.calibrationMarkers.pop_back();
    else
        document_.dropLastPick();
}

void TraceSession::mnuDelete()
{
    if (trace_.traceState == TraceState::CalibratingX && secondPointPending_) {
        secondPointPending_ = false;
        ports_.messages.showMessage("もう一度Ｘ方向の第１点目を指示ください", "Ｘ方向の測定", ports::Buttons::Ok);
    }
    if (!state_.calibrationMarkers.empty() || trace_.pickedCount > 0) {
        dropLastPoint();
        clearAndRedraw();
        settleFeedback();
        return;
    }
    if (trace_.elementCount == 0) {
        ports_.messages.showMessage("削除する要素がありません", "確認", ports::Buttons::Ok);
        return;
    }
    highlightLastGroup();
    const bool agreed =
        ports_.messages.showMessage("１要素削除します", "\r\n確認", ports::Buttons::OkCancel) == ports::Answer::Ok;
    ports_.feedback.highlight().clear();
    if (!agreed)
        return;
    document_.deleteLastGroup();
    clearAndRedraw();
    saveRecovery();
    settleFeedback();
}

// What the question is about: the elements the delete would remove.
void TraceSession::highlightLastGroup()
{
    ports::CanvasPort& highlight = ports_.feedback.highlight();
    for (auto i = static_cast<std::size_t>(document_.firstOfLastGroup());
         i < static_cast<std::size_t>(trace_.elementCount); ++i)
        drawElement(trace_, i, highlight);
}

}  // namespace trace
