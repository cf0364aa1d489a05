// Confirm turns the current pick into elements of a new group; delete takes
// back the last point, or the elements of the last confirm. Each is one edit
// of the document.

#include "trace/display.h"
#include "interaction/traceSession.h"

namespace trace {

namespace {

constexpr char noRoomTitle[] = "確定できません";
constexpr char noRoomMessage[] =
    "要素の数が上限（20001要素）に達するため確定できません。\r\nDXF出力してから新しいトレースを始めてください。";

// One point element per vertex of the pick, in the current group.
std::vector<TraceElement> pointElements(const Trace& trace, int graph)
{
    std::vector<TraceElement> made(static_cast<std::size_t>(trace.vertexCount));
    for (std::size_t i = 0; i < made.size(); ++i) {
        const TraceVertex& v = trace.vertices[i];
        TraceElement& e = made[i];
        e.groupNo = trace.groupNo;
        e.kind = ElementKind::Point;
        e.layer = elementLayer;
        e.lineType = elementLineType;
        e.color = static_cast<std::int16_t>(graph + 1);
        e.startX = e.midX = v.x;
        e.startY = e.midY = v.y;
    }
    return made;
}

}  // namespace

// The conversion runs before the edit, which only takes the rows it made:
// points in the point-sequence mode, else lines, arcs and circles.
conversion::ConversionResult TraceSession::convertPick(TraceMode mode, std::vector<TraceElement>& made)
{
    using conversion::ConversionResult;
    const auto room = elementCapacity - static_cast<std::size_t>(trace_.elementCount);
    if (mode == TraceMode::PointSequence) {
        if (static_cast<std::size_t>(trace_.vertexCount) > room)
            return ConversionResult::NoRoom;
        made = pointElements(trace_, settings_.graph);
        return ConversionResult::Converted;
    }
    conversion::PolylinePick pick;
    pick.vertices = {trace_.vertices.data(), static_cast<std::size_t>(trace_.vertexCount)};
    pick.closedPolyline = mode == TraceMode::ClosedPolyline;
    pick.mode = mode;
    pick.lineModeFlag = lineModeFlag_;
    pick.groupNo = trace_.groupNo;
    return converter_.convertPolyline(pick, settings_.conversionSettings(), room, made, ports_.messages);
}

void TraceSession::tellNoRoom() { ports_.messages.showMessage(noRoomMessage, noRoomTitle, ports::Buttons::Ok); }

void TraceSession::munRedraw() { clearAndRedraw(); }

void TraceSession::mnuKaku()
{
    if (trace_.pickedCount == 0) {
        ports_.messages.showMessage(" 描画に必要な点列を指示してください。", "点列要素がありません",
                                    ports::Buttons::Ok);
        return;
    }
    std::vector<TraceElement> made;
    switch (convertPick(settings_.traceMode, made)) {
    case conversion::ConversionResult::Converted: document_.confirm(std::move(made)); break;
    case conversion::ConversionResult::TooFewPoints:
        ports_.messages.showMessage(" 線は２点以上で指示してください。", "要素が足りません", ports::Buttons::Ok);
        return;
    case conversion::ConversionResult::NoRoom:
        tellNoRoom();
        return;
    case conversion::ConversionResult::FlowError: return;  // reported by the conversion
    }
    settleFeedback();
}

// Backspace: the last point of the pick, or of a scale measurement; a
// followed stroke goes whole.
void TraceSession::dropLastPoint()
{
    if (!trace_.calibrationMarkers.empty()) {
        document_.dropCalibrationMarker();
        return;
    }
    if (dropFollowedStroke())
        return;
    while (!runs_.empty() && runs_.back().end != trace_.pickedCount)
        runs_.pop_back();
    // The crosses stay on the picture until the next redraw, which Delete
    // makes at once and Backspace leaves.
    withoutRedraw([this] {
        if (!runs_.empty()) {
            document_.dropLastPicks(runs_.back().end - runs_.back().first);
            runs_.pop_back();
        } else {
            document_.dropLastPick();
        }
    });
}

void TraceSession::mnuDelete()
{
    if (trace_.traceState == TraceState::CalibratingX && secondPointPending_) {
        secondPointPending_ = false;
        ports_.messages.showMessage("もう一度Ｘ方向の第１点目を指示ください", "Ｘ方向の測定", ports::Buttons::Ok);
    }
    if (!trace_.calibrationMarkers.empty() || trace_.pickedCount > 0) {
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
    settleFeedback();
}

// What the question is about: the elements the delete would remove.
void TraceSession::highlightLastGroup()
{
    ports::CanvasPort& highlight = ports_.feedback.highlight();
    for (auto i = static_cast<std::size_t>(document_.firstOfLastGroup());
         i < static_cast<std::size_t>(trace_.elementCount); ++i)
        drawElement(trace_, transform_, i, highlight);
}

}  // namespace trace
