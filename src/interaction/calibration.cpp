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
    document_.newTrace();
    endMeasurement();
    settings_.readForNewTrace();
    ports_.view.setCrossPointer(true);
    clearAndRedraw();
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

void TraceSession::measureScale(double x, double y)
{
    if (trace_.traceState == TraceState::CalibratingX)
        measureX(x, y);
    else
        measureY(x, y);
}

void TraceSession::measureX(double x, double y)
{
    const double z = transform_.zoomX();
    if (!secondPointPending_) {
        calibFirst_ = x / z;
        calibStart_ = transform_.markerFromSurface(x, y);
        addMarker(x, y);
        secondPointPending_ = true;
        ports_.status.statusCaption("第１点目を取り直したいときは 'DEL' キーでやり直せます");
        ports_.messages.showMessage("Ｘ方向の第２点目を指示ください", measureXTitle, ports::Buttons::Ok);
        ports_.status.statusCaption(measureXStatus);
        return;
    }

    addMarker(x, y);
    const double distance = std::fabs(x / z - calibFirst_);
    // Two points at the same X measure nothing: taken like a No.
    if (!askYes("第２点目は正確にポイントできましたか？", pointQuestionTitle) || distance == 0) {
        retry("もう一度Ｘ方向の第２点目を指示ください", measureXTitle);
        return;
    }
    calibDistance_ = distance;
    const double value = askLength("指定された間隔の実寸を入力ください", [](double) { return true; });
    secondPointPending_ = false;
    measuredScaleX_ = value / calibDistance_;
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

void TraceSession::measureY(double x, double y)
{
    const double z = transform_.zoomY();
    addMarker(x, y);
    const bool accepted = askYes("第１点目はこれでよいですか？", pointQuestionTitle);
    if (!secondPointPending_) {
        if (!accepted) {
            retry("もう一度Ｙ方向の第１点目を指示ください", measureYTitle);
            return;
        }
        calibFirst_ = y / z;
        calibStart_ = transform_.markerFromSurface(x, y);
        secondPointPending_ = true;
        ports_.messages.showMessage("第２点目を指示ください", "Ｙ方向の測定を行ってください", ports::Buttons::Ok);
        document_.clearCalibrationMarkers();
        clearAndRedraw();
        return;
    }

    const double distance = std::fabs(y / z - calibFirst_);
    // Two points at the same Y measure nothing: taken like a No.
    if (!accepted || distance == 0) {
        retry("もう一度Ｙ方向の第２点目を指示ください", measureYTitle);
        return;
    }
    calibDistance_ = distance;
    double scaleY = 0;
    askLength("実寸を入力ください", [this, &scaleY](double value) {
        scaleY = value / calibDistance_;
        if (std::fabs(measuredScaleX_ - scaleY) > measuredScaleX_ * (scaleGapFactor - 1) ||
            (scaleY > 0 && scaleY < measuredScaleX_ / scaleGapFactor)) {
            ports_.messages.showMessage("Ｘスケールとのギャップが大きすぎます", "スケール設定不可", ports::Buttons::Ok);
            return false;
        }
        return true;
    });
    finishCalibration(scaleY);
}

// The scales are one edit, which also begins the tracing.
void TraceSession::finishCalibration(double scaleY)
{
    endMeasurement();
    document_.setScales(measuredScaleX_, scaleY);
    clearAndRedraw();
    ports_.status.statusCaption("トレースを始めてください");
    showScale();
}

}  // namespace trace
