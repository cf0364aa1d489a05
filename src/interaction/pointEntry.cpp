// The trace modes and the input on the picture: presses, releases and keys,
// taking a point and snapping to the end point of an element.

#include <algorithm>
#include <cmath>
#include <string>

#include "trace/coordinates.h"
#include "trace/display.h"
#include "trace/guidance.h"
#include "interaction/traceSession.h"

namespace trace {

namespace {

constexpr char fullTitle[] = "ポイントできません";
constexpr char fullMessage[] = "１回に指示できる点の数（501点）に達しました。\r\n確定してから続けてください。";

}  // namespace

void TraceSession::selectMode(TraceMode mode, const std::string& status)
{
    settings_.traceMode = mode;
    ports_.view.showTraceMode(static_cast<int>(mode));
    settings_.writeMode(mode);
    ports_.status.statusCaption(status);
    settleFeedback();
}

void TraceSession::takeStoredMode()
{
    if (settings_.traceMode == TraceMode::Line)
        lineModeFlag_ = true;
}

void TraceSession::mnuPoint()
{
    selectMode(TraceMode::PointSequence, "点でトレースします・・・確定した時は描画ボタンかエンタキー押してください");
}

void TraceSession::mnuLine()
{
    lineModeFlag_ = true;
    selectMode(TraceMode::Line,
               "線でトレースします（２点以上を指定）・・・確定した時は描画ボタンかエンタキー押してください");
}

void TraceSession::mnuOpen()
{
    lineModeFlag_ = false;
    selectMode(
        TraceMode::OpenPolyline,
        "開いたポリラインでトレースします（３点以上を指定）・・・確定した時は描画ボタンかエンタキー押してください");
}

void TraceSession::mnuClose()
{
    lineModeFlag_ = false;
    selectMode(
        TraceMode::ClosedPolyline,
        "閉じたポリラインでトレースします（３点以上を指定）・・・確定した時は描画ボタンかエンタキー押してください");
}

// The mode keys run their command, then the point-sequence command, and
// select their own mode again: the status shows the point-sequence text.
void TraceSession::selectModeByKey(TraceMode command)
{
    switch (command) {
    case TraceMode::Line: mnuLine(); break;
    case TraceMode::OpenPolyline: mnuOpen(); break;
    case TraceMode::ClosedPolyline: mnuClose(); break;
    case TraceMode::PointSequence: break;
    }
    mnuPoint();
    settings_.traceMode = command;
    ports_.view.showTraceMode(static_cast<int>(command));
    settings_.writeMode(command);
}

void showNoImageGuidance(ports::StatusPort& status, ports::MessagePort& messages)
{
    status.statusCaption("ファイルメニューから、イメージ読み込みコマンドで"
                         "イメージを読み込み、実寸をスケールするとトレースが可能になります ");
    messages.showMessage("トレースするイメージを読み込んでください", "イメージが指定されていません",
                         ports::Buttons::Ok);
    status.statusCaption("");
}

void TraceSession::showNoImageGuidance() { trace::showNoImageGuidance(ports_.status, ports_.messages); }

void TraceSession::mousePressed(MouseButton button, int shiftMask, double x, double y)
{
    countPress();
    if (button != MouseButton::Left)
        return;
    switch (trace_.traceState) {
    case TraceState::NoImage: showNoImageGuidance(); break;
    case TraceState::Tracing:
        ports_.status.statusCaption("");
        if (shiftMask != 0)
            snapPick(x, y);
        else
            pickPoint(x, y);
        break;
    case TraceState::CalibratingX:
    case TraceState::CalibratingY: measureScale(x, y); break;
    case TraceState::PlacingControlPoints: placeControlPoint(x, y); break;
    case TraceState::Starting: break;
    }
    settleFeedback();
}

void TraceSession::keyPressed(int keyCode)
{
    switch (keyCode) {
    case 8:
        if (trace_.traceState == TraceState::PlacingControlPoints)
            removeControlPoint(trace_.controlPoints.size() - 1);
        else
            dropLastPoint();
        break;
    case 13:
    case 108:
        if (trace_.traceState == TraceState::PlacingControlPoints)
            finishControlPoints();
        else
            mnuKaku();
        break;
    case 16: ports_.view.focusMainWindow(); break;
    case 46: mnuDelete(); break;
    case 65: selectModeByKey(TraceMode::OpenPolyline); break;
    case 67: selectModeByKey(TraceMode::ClosedPolyline); break;
    case 76: selectModeByKey(TraceMode::Line); break;
    case 80: selectModeByKey(TraceMode::PointSequence); break;
    default: break;
    }
    settleFeedback();
}

// A full marker buffer refuses the point with a message; nothing changes.
bool TraceSession::pickIsFull() { return !pickHasRoom(1); }

// Room for `count` more points of the pick; a full one says so.
bool TraceSession::pickHasRoom(std::size_t count)
{
    const std::int32_t room = std::min(static_cast<std::int32_t>(pickedCapacity) - trace_.pickedCount,
                                       static_cast<std::int32_t>(vertexCapacity) - trace_.vertexCount);
    if (count <= static_cast<std::size_t>(std::max(room, 0)))
        return true;
    ports_.messages.showMessage(fullMessage, fullTitle, ports::Buttons::Ok);
    return false;
}


void TraceSession::pickPoint(double x, double y)
{
    if (pickIsFull())
        return;
    const auto n = static_cast<std::size_t>(trace_.pickedCount);
    const TraceElement marker = newMarker(x, y);
    if (n > 0 && marker.startX == trace_.pickedPoints[n - 1].startX &&
        marker.startY == trace_.pickedPoints[n - 1].startY) {
        ports_.messages.showMessage("同じ点をポイントされました\r\n\r\n　今回のポイントは無効です", "ポイントの重複",
                                    ports::Buttons::Ok);
        clearAndRedraw();
        return;
    }
    // Only the new cross is drawn, in the colours of a point just taken.
    withoutRedraw([&] { document_.addPick(marker, transform_.vertexAt(x, y, trace_)); });
    const Rgb color = colorToRgb(marker.color);
    drawCross(ports_.canvas, x, y, color, color);
}

// The nearest start or end point of a confirmed element within c_Area; start
// points are searched first, and only a strictly nearer point replaces a find.
// The first point of a line or open polyline in progress comes last, so that
// it is taken only where no element point is as near.
std::optional<geometry::Point> TraceSession::snapTarget(double x, double y) const
{
    if (trace_.scaleX == 0)
        return std::nullopt;
    const geometry::Point click = transform_.clickInSnapUnits(x, y, trace_);
    const auto count = static_cast<std::size_t>(trace_.elementCount);

    std::optional<geometry::Point> candidate;
    double best = 0;
    auto consider = [&](double px, double py) {
        const geometry::Point p = transform_.elementInSnapUnits(px, py);
        const double d = geometry::pointDistance(p.x, p.y, click.x, click.y);
        if (!candidate || d < best) {
            best = d;
            candidate = geometry::Point{px, py};
        }
    };
    for (std::size_t i = 0; i < count; ++i)
        consider(trace_.elements[i].startX, trace_.elements[i].startY);
    for (std::size_t i = 0; i < count; ++i)
        consider(trace_.elements[i].endX, trace_.elements[i].endY);
    if (closesOnStart())
        consider(trace_.vertices[0].x, trace_.vertices[0].y);

    if (!candidate || !(best < settings_.c_Area))
        return std::nullopt;
    return transform_.elementToSurface(candidate->x, candidate->y, trace_);
}

// A line or polyline of two points or more can be closed on its start; a
// closed polyline closes itself at the confirm.
bool TraceSession::closesOnStart() const
{
    const TraceMode mode = settings_.traceMode;
    return (mode == TraceMode::Line || mode == TraceMode::OpenPolyline) && trace_.vertexCount >= 2;
}

void TraceSession::snapPick(double x, double y)
{
    if (trace_.scaleX == 0)
        return;
    if (const std::optional<geometry::Point> target = snapTarget(x, y)) {
        pickPoint(target->x, target->y);
        return;
    }
    ports_.messages.showMessage("クリックされた近くに\r\n　要素はありません", "認識不可", ports::Buttons::Ok);
}

}  // namespace trace
