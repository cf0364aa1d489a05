// Confirm turns the current pick into elements of a new group; delete takes
// back the last point, or the elements of the last confirm.

#include "trace/display.h"
#include "trace/traceSession.h"

namespace trace {

namespace {

constexpr char noRoomTitle[] = "確定できません";
constexpr char noRoomMessage[] =
    "要素の数が上限（20001要素）に達するため確定できません。\r\nDXF出力してから新しいトレースを始めてください。";

}  // namespace

void TraceSession::munRedraw() { clearAndRedraw(); }

void TraceSession::storePointElements()
{
    for (std::int16_t i = 0; i < trace_.vertexCount; ++i) {
        const TraceVertex& v = trace_.vertices[static_cast<std::size_t>(i)];
        TraceElement& e = trace_.elements[static_cast<std::size_t>(trace_.elementCount)];
        e = TraceElement{};
        e.groupNo = trace_.groupNo;
        e.kind = ElementKind::Point;
        e.layer = elementLayer;
        e.lineType = elementLineType;
        e.color = static_cast<std::int16_t>(settings_.graph + 1);
        e.startX = e.midX = v.x;
        e.startY = e.midY = v.y;
        ++trace_.elementCount;
    }
    trace_.clearVertices();
    trace_.closedPolyline = 0;
}

void TraceSession::mnuKaku()
{
    if (trace_.pickedCount == 0) {
        ports_.messages.showMessage(" 描画に必要な点列を指示してください。", "点列要素がありません",
                                    ports::Buttons::Ok);
        return;
    }
    const TraceMode mode = settings_.traceMode;
    if (mode == TraceMode::PointSequence) {
        if (trace_.elementCount + trace_.vertexCount > static_cast<std::int32_t>(elementCapacity)) {
            ports_.messages.showMessage(noRoomMessage, noRoomTitle, ports::Buttons::Ok);
            return;
        }
        storePointElements();
    } else {
        trace_.closedPolyline = mode == TraceMode::ClosedPolyline ? 1 : 0;
        const auto result = trace_.convertPolyline(mode, settings_.conversionSettings(), ports_.messages);
        switch (result) {
        case conversion::ConversionResult::Converted: break;
        case conversion::ConversionResult::TooFewPoints:
            ports_.messages.showMessage(" 線は２点以上で指示してください。", "要素が足りません", ports::Buttons::Ok);
            return;
        case conversion::ConversionResult::NoRoom:
            ports_.messages.showMessage(noRoomMessage, noRoomTitle, ports::Buttons::Ok);
            return;
        case conversion::ConversionResult::FlowError: return;  // reported by the conversion
        }
    }
    // Both roads above have emptied the vertices and reset closedPolyline.
    trace_.clearPickedPoints();
    clearAndRedraw();
    ++trace_.groupNo;
    saveRecovery();
}

// The elements of the last confirm carry the group number before the
// current one; confirms that made no element leave a gap that is skipped.
void TraceSession::removeLastGroup()
{
    while (true) {
        const std::int16_t lastGroup = static_cast<std::int16_t>(trace_.groupNo - 1);
        for (std::int32_t i = 0; i < trace_.elementCount; ++i) {
            if (trace_.elements[static_cast<std::size_t>(i)].groupNo == lastGroup) {
                trace_.elementCount = i;
                --trace_.groupNo;
                return;
            }
        }
        --trace_.groupNo;
        if (trace_.groupNo < 0) {
            trace_.groupNo = 0;
            return;
        }
    }
}

void TraceSession::mnuDelete()
{
    if (trace_.traceState == TraceState::CalibratingX && secondPointPending_) {
        secondPointPending_ = false;
        ports_.messages.showMessage("もう一度Ｘ方向の第１点目を指示ください", "Ｘ方向の測定", ports::Buttons::Ok);
    }
    if (trace_.pickedCount > 0) {
        trace_.dropLastPick();
        clearAndRedraw();
        return;
    }
    if (trace_.elementCount == 0) {
        ports_.messages.showMessage("削除する要素がありません", "確認", ports::Buttons::Ok);
        return;
    }
    if (ports_.messages.showMessage("１要素削除します", "\r\n確認", ports::Buttons::OkCancel) != ports::Answer::Ok)
        return;
    if (trace_.elementCount == 1) {
        trace_.elementCount = 0;
        if (trace_.groupNo > 0)
            --trace_.groupNo;
    } else {
        removeLastGroup();
    }
    clearAndRedraw();
    saveRecovery();
}

}  // namespace trace
