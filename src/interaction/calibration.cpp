// New trace and the scale calibration: two clicks along X (and optionally Y)
// and the true length between them give the scales.

#include "interaction/calibration.h"

#include <cmath>

#include "text/typedNumber.h"
#include "trace/coordinates.h"
#include "trace/display.h"
#include "interaction/traceSession.h"

namespace trace {

namespace {

constexpr char measureXTitle[] = "Ｘ方向の測定";
constexpr char measureYTitle[] = "Ｙ方向の測定";
constexpr char pointQuestionTitle[] = "確認\r\n";
constexpr char scaleTitle[] = "スケール設定";

// A longer typed length makes the scales so large that coordinates and radii
// overflow later, a shorter one so small that the arc fits' squares vanish;
// no drawing needs either.
constexpr double largestLength = 1e12;
constexpr double smallestLength = 1e-12;

// Only a Y scale more than 2.05 times the X scale, or less than the X scale
// divided by that, is refused.
constexpr double scaleGapFactor = 2.05;

}  // namespace

void TraceSession::mnuTrace()
{
    // The new trace has no image, so the recovery file goes with the old one:
    // it must not come back after a crash of the next one.
    ports_.status.statusCaption("");
    endMeasurement();
    document_.newTrace();
    settings_.readForNewTrace();
    ports_.view.setCrossPointer(true);
    showScale();
}

bool TraceSession::discardAgreed(bool pickCounts)
{
    const bool work = trace_.elementCount > 0 || (pickCounts && trace_.pickedCount > 0);
    if (!work)
        return true;
    // The question stands in the title, "確認" in the text.
    const std::string text = document_.hasUnexportedElements() ? "確認\r\n" + std::string(unexportedLine) : "確認";
    return ports_.messages.showMessage(text, "\r\nトレースしたデータを破棄しますか？", ports::Buttons::YesNo) !=
           ports::Answer::No;
}

void enterCalibration(TraceDocument& document, ports::StatusPort& status, ports::MessagePort& messages)
{
    document.setTraceState(TraceState::CalibratingX);
    status.statusCaption(measureXStatus);
    messages.showMessage("第１点目を指示ください", measureXTitle, ports::Buttons::Ok);
}

void TraceSession::startCalibration()
{
    showScale();
    enterCalibration(document_, ports_.status, ports_.messages);
}

// The marker of a click at (x, y) of the zoomed picture, in unzoomed twips.
TraceElement TraceSession::newMarker(double x, double y) const
{
    const geometry::Point at = transform_.markerFromSurface(x, y);
    TraceElement marker;
    marker.groupNo = trace_.groupNo;
    marker.kind = ElementKind::Point;
    marker.color = static_cast<std::int16_t>(settings_.pnt + 1);
    marker.startX = marker.endX = at.x;
    marker.startY = marker.endY = at.y;
    return marker;
}

// The markers of a measurement are the session's own: they end with it and
// never reach the trace or its history.
void TraceSession::addMarker(double x, double y)
{
    const TraceElement marker = newMarker(x, y);
    document_.addCalibrationMarker(marker);
    drawCross(ports_.canvas, x, y, colorToRgb(marker.color), colorToRgb(marker.color));
}

void TraceSession::endMeasurement()
{
    secondPointPending_ = false;
    document_.clearCalibrationMarkers();
}

// Forgets the marker just made and asks again.
void TraceSession::retry(const std::string& message, const std::string& title)
{
    document_.dropCalibrationMarker();
    clearAndRedraw();
    ports_.messages.showMessage(message, title, ports::Buttons::Ok);
}

bool TraceSession::askYes(const std::string& question, const std::string& title)
{
    return ports_.messages.showMessage(question, title, ports::Buttons::YesNo) == ports::Answer::Yes;
}

// The input box comes back until it gives a value that passes `check`, lies
// within smallestLength .. largestLength and makes a finite, positive scale
// over calibDistance_; Cancel and a text without a number count as 0.
// `check` sees every value, before the range.
double TraceSession::askLength(const std::string& prompt, const std::function<bool(double)>& check)
{
    const ports::InputBoxPlace place = ports::inputBoxPlace(ports_.view);
    while (true) {
        const auto typed = ports_.input.inputBox(prompt, scaleTitle, "0", place.left, place.top);
        const double value = typed ? text::leadingNumber(*typed) : 0;
        if (check(value) && value >= smallestLength && value <= largestLength && std::isnormal(value / calibDistance_))
            return value;
    }
}

// What differs between the two measurements: the axis the distance is
// taken along, the questions and texts, and whether the first point is
// asked about and keeps its cross.
struct TraceSession::MeasureAxis {
    bool alongX;
    const char* title;
    const char* firstQuestion;  // none for X: its first point is taken as it is
    const char* firstRetry;
    const char* secondPointStatus;  // none for Y
    const char* secondPointPrompt;
    const char* secondPointTitle;
    const char* secondQuestion;
    const char* secondRetry;
    const char* lengthPrompt;
};

namespace {

const TraceSession::MeasureAxis measureAlongX{
    true,
    measureXTitle,
    nullptr,
    nullptr,
    "第１点目を取り直したいときは 'DEL' キーでやり直せます",
    "Ｘ方向の第２点目を指示ください",
    measureXTitle,
    "第２点目は正確にポイントできましたか？",
    "もう一度Ｘ方向の第２点目を指示ください",
    "指定された間隔の実寸を入力ください",
};

const TraceSession::MeasureAxis measureAlongY{
    false,
    measureYTitle,
    "第１点目はこれでよいですか？",
    "もう一度Ｙ方向の第１点目を指示ください",
    nullptr,
    "第２点目を指示ください",
    "Ｙ方向の測定を行ってください",
    "第１点目はこれでよいですか？",
    "もう一度Ｙ方向の第２点目を指示ください",
    "実寸を入力ください",
};

}  // namespace

// One click of a scale measurement, along X or along Y as the state says.
void TraceSession::measureScale(double x, double y)
{
    const bool alongX = trace_.traceState == TraceState::CalibratingX;
    const MeasureAxis& axis = alongX ? measureAlongX : measureAlongY;
    const double along = alongX ? x / transform_.zoomX() : y / transform_.zoomY();
    addMarker(x, y);
    if (!secondPointPending_) {
        if (axis.firstQuestion && !askYes(axis.firstQuestion, pointQuestionTitle)) {
            retry(axis.firstRetry, axis.title);
            return;
        }
        calibFirst_ = along;
        calibStart_ = transform_.markerFromSurface(x, y);
        secondPointPending_ = true;
        firstPointTaken(axis);
        return;
    }
    const double distance = std::fabs(along - calibFirst_);
    // Two points at the same place along the axis measure nothing: taken
    // like a No.
    if (!askYes(axis.secondQuestion, pointQuestionTitle) || distance == 0) {
        retry(axis.secondRetry, axis.title);
        return;
    }
    calibDistance_ = distance;
    secondPointPending_ = false;
    if (alongX)
        scaleXMeasured(askLength(axis.lengthPrompt, [](double) { return true; }) / calibDistance_);
    else
        finishCalibration(askLength(axis.lengthPrompt, [this](double value) { return fitsScaleX(value); }) /
                          calibDistance_);
}

// X keeps the first point's cross and tells how to take it again; Y clears it.
void TraceSession::firstPointTaken(const MeasureAxis& axis)
{
    if (axis.secondPointStatus)
        ports_.status.statusCaption(axis.secondPointStatus);
    ports_.messages.showMessage(axis.secondPointPrompt, axis.secondPointTitle, ports::Buttons::Ok);
    if (axis.alongX) {
        ports_.status.statusCaption(measureXStatus);
        return;
    }
    document_.clearCalibrationMarkers();
    clearAndRedraw();
}

// A Y length whose scale is more than the gap factor away from the X scale,
// either way, is refused.
bool TraceSession::fitsScaleX(double lengthY)
{
    const double scaleY = lengthY / calibDistance_;
    if (std::fabs(measuredScaleX_ - scaleY) > measuredScaleX_ * (scaleGapFactor - 1) ||
        (scaleY > 0 && scaleY < measuredScaleX_ / scaleGapFactor)) {
        ports_.messages.showMessage("Ｘスケールとのギャップが大きすぎます", "スケール設定不可", ports::Buttons::Ok);
        return false;
    }
    return true;
}

// The X scale is measured: Y is measured too, or takes the same scale.
void TraceSession::scaleXMeasured(double scaleX)
{
    measuredScaleX_ = scaleX;
    document_.setTraceState(TraceState::CalibratingY);
    ports_.status.statusCaption("Ｙ方向の測定を行います　キャンセルするとＹ方向のスケールは"
                                "Ｘ方向と同じに設定されます・・・"
                                "縦横に誤差がある時に設定");
    const bool common = askYes("Y方向に読み込み誤差があるときのみ実行します\r\n　キャンセルしますか？\r\n\r\n"
                               "　　（「いいえ」を選択するとY方向計測を実行します）",
                               "Y方向の測定\r\n");
    ports_.status.statusCaption("Ｙ方向のスケールを計測します");
    if (!common)
        return;
    ports_.messages.showMessage("Ｘ・Ｙスケールを共通にします", "スケール設定終了", ports::Buttons::Ok);
    finishCalibration(measuredScaleX_);
}

// The scales are one edit, which also begins the tracing.
void TraceSession::finishCalibration(double scaleY)
{
    endMeasurement();
    document_.setScales(measuredScaleX_, scaleY);
    ports_.status.statusCaption("トレースを始めてください");
    showScale();
}

}  // namespace trace
