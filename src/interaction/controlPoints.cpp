// The calibration by control points: places clicked on the picture, each
// with the drawing coordinates a person types for it, and the map fitted to
// them, which takes every later click to the drawing.

#include <QString>
#include <cmath>

#include "text/typedNumber.h"
#include "trace/display.h"
#include "interaction/traceSession.h"

namespace trace {

namespace {

constexpr char controlTitle[] = "基準点で校正";
constexpr char placingStatus[] = "基準点で校正します：イメージ上の点をクリックし、その図面座標を入力してください"
                                 "（２点以上）・・・終わったらエンタキーを押してください";
// No drawing needs a coordinate beyond this; past it the fit's squares overflow.
constexpr double largestCoordinate = 1e12;

}  // namespace

std::string controlModelName(geometry::FitModel model)
{
    switch (model) {
    case geometry::FitModel::Similarity: return "相似変換";
    case geometry::FitModel::Affine: return "アフィン変換";
    case geometry::FitModel::Projective: return "射影変換";
    }
    return {};
}

namespace {

std::string number(double value, int decimals) { return QString::number(value, 'f', decimals).toStdString(); }

}  // namespace

void TraceSession::startControlPoints()
{
    if (trace_.traceState == TraceState::NoImage || trace_.traceState == TraceState::Starting) {
        showNoImageGuidance();
        return;
    }
    if (trace_.pickedCount > 0) {
        ports_.messages.showMessage("トレース中の点を確定するか削除してから校正してください", controlTitle,
                                    ports::Buttons::Ok);
        return;
    }
    if (trace_.elementCount > 0 &&
        !askYes("校正を変えると、トレースしたデータのイメージ上の位置が変わります。\r\n\r\n続けますか？",
                controlTitle))
        return;
    endMeasurement();
    movingControlPoint_.reset();
    document_.setTraceState(TraceState::PlacingControlPoints);
    ports_.status.statusCaption(placingStatus);
    clearAndRedraw();
}

// A click places the next control point, or the one chosen to be placed
// again; a new one asks for its drawing coordinates.
void TraceSession::placeControlPoint(double x, double y)
{
    if (movingControlPoint_) {
        const std::size_t i = *movingControlPoint_;
        movingControlPoint_.reset();
        moveControlPoint(i, x, y);
        return;
    }
    std::vector<geometry::ControlPoint> points = trace_.controlPoints;
    const geometry::Point picture = transform_.pictureFromSurface(x, y);
    const std::optional<geometry::Point> drawing = askDrawingPoint(points.size() + 1, picture);
    if (!drawing)
        return;
    points.push_back({picture, *drawing, false});
    document_.setControlPoints(std::move(points), trace_.controlModel);
    showFit();
}

void TraceSession::moveControlPoint(std::size_t i, double x, double y)
{
    if (i >= trace_.controlPoints.size())
        return;
    std::vector<geometry::ControlPoint> points = trace_.controlPoints;
    const geometry::Point picture = transform_.pictureFromSurface(x, y);
    if (picture.x == points[i].picture.x && picture.y == points[i].picture.y)
        return;
    points[i].picture = picture;
    document_.setControlPoints(std::move(points), trace_.controlModel);
    showFit();
}

// The drawing coordinates of control point `number`, asked until they are
// two numbers; the map's guess is offered when there is one. Cancel: none.
std::optional<geometry::Point> TraceSession::askDrawingPoint(std::size_t number, geometry::Point picture)
{
    std::string guess;
    if (const geometry::ControlPointFit* map = trace_.drawingMap()) {
        const geometry::Point d = map->toDrawing(picture);
        guess = trace::number(d.x, readoutDecimals()) + ", " + trace::number(d.y, readoutDecimals());
    }
    const ports::InputBoxPlace place = ports::inputBoxPlace(ports_.view);
    const std::string prompt = "基準点 " + std::to_string(number) + " の図面座標を「X, Y」の形で入力ください";
    while (true) {
        const auto typed = ports_.input.inputBox(prompt, controlTitle, guess, place.left, place.top);
        if (!typed)
            return std::nullopt;
        const auto pair = text::typedPair(*typed);
        if (pair && std::abs(pair->first) <= largestCoordinate && std::abs(pair->second) <= largestCoordinate)
            return geometry::Point{pair->first, pair->second};
        ports_.messages.showMessage("X と Y の２つの数値を、コンマか空白で区切って入力してください", controlTitle,
                                    ports::Buttons::Ok);
        guess = *typed;
    }
}

// Enter: tracing goes on through the map once the points fit; otherwise
// the person is told why not and goes on placing.
bool TraceSession::finishControlPoints()
{
    if (trace_.drawingMap() == nullptr) {
        const auto* refused = trace_.controlFit ? std::get_if<geometry::FitRefusal>(&*trace_.controlFit) : nullptr;
        ports_.messages.showMessage(refused ? refused->message : "基準点を２点以上指示してください",
                                    geometry::fitRefusedTitle, ports::Buttons::Ok);
        return false;
    }
    movingControlPoint_.reset();
    document_.setTraceState(TraceState::Tracing);
    clearAndRedraw();
    showScale();
    ports_.status.statusCaption("基準点で校正しました：" + fitSummary());
    return true;
}

void TraceSession::retypeControlPoint(std::size_t i, geometry::Point drawing)
{
    if (i >= trace_.controlPoints.size() || !(std::abs(drawing.x) <= largestCoordinate) ||
        !(std::abs(drawing.y) <= largestCoordinate))
        return;
    std::vector<geometry::ControlPoint> points = trace_.controlPoints;
    points[i].drawing = drawing;
    changeControlPoints(std::move(points), trace_.controlModel);
}

void TraceSession::setCheckPoint(std::size_t i, bool check)
{
    if (i >= trace_.controlPoints.size() || trace_.controlPoints[i].checkPoint == check)
        return;
    std::vector<geometry::ControlPoint> points = trace_.controlPoints;
    points[i].checkPoint = check;
    changeControlPoints(std::move(points), trace_.controlModel);
}

void TraceSession::removeControlPoint(std::size_t i)
{
    if (i >= trace_.controlPoints.size())
        return;
    std::vector<geometry::ControlPoint> points = trace_.controlPoints;
    points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
    movingControlPoint_.reset();
    changeControlPoints(std::move(points), trace_.controlModel);
}

void TraceSession::chooseControlModel(std::optional<geometry::FitModel> model)
{
    if (model != trace_.controlModel)
        changeControlPoints(trace_.controlPoints, model);
}

// The next click on the picture places control point i again.
void TraceSession::placeControlPointAgain(std::size_t i)
{
    if (trace_.traceState != TraceState::PlacingControlPoints || i >= trace_.controlPoints.size())
        return;
    movingControlPoint_ = i;
    ports_.status.statusCaption("基準点 " + std::to_string(i + 1) + " の新しい位置をクリックしてください");
}

// A change from the table: while tracing with a map, the elements move on
// the picture, which the person agrees to first.
void TraceSession::changeControlPoints(std::vector<geometry::ControlPoint> points,
                                       std::optional<geometry::FitModel> model)
{
    if (trace_.traceState != TraceState::PlacingControlPoints && trace_.elementCount > 0 &&
        !askYes("校正を変えると、トレースしたデータのイメージ上の位置が変わります。\r\n\r\n続けますか？",
                controlTitle))
        return;
    document_.setControlPoints(std::move(points), model);
    showScale();
    showFit();
}

// The fit in one line of the status bar, or why there is none.
void TraceSession::showFit()
{
    if (trace_.traceState != TraceState::PlacingControlPoints)
        return;
    ports_.status.statusCaption(trace_.drawingMap() ? fitSummary() + "・・・終わったらエンタキーを押してください"
                                                    : std::string(placingStatus));
}

std::string TraceSession::fitSummary() const
{
    const geometry::ControlPointFit* map = trace_.drawingMap();
    if (map == nullptr)
        return {};
    const int decimals = readoutDecimals();
    std::string text = controlModelName(map->model) + "、基準点 " + std::to_string(trace_.controlPoints.size()) +
                       " 点、残差 RMS " + trace::number(map->rms, decimals) + "（" +
                       trace::number(map->rmsPixels, 2) + " 画素）";
    if (map->worstIsLarge)
        text += "、基準点 " + std::to_string(map->worst + 1) + " の残差が大きすぎます";
    return text;
}

}  // namespace trace
