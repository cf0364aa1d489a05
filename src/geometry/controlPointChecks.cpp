#include "geometry/controlPointChecks.h"

#include <algorithm>
#include <cmath>

namespace geometry {

namespace {

// A click cannot tell apart two places closer than half a pixel.
constexpr double samePicturePlace = 0.5;
// Typed coordinates are the same when they differ only in the last digits.
constexpr double sameDrawingPlace = 1e-9;
// Points lie on one line when their spread across it is below this share of
// their spread along it.
constexpr double flatShare = 1e-3;

const char* modelName(FitModel model)
{
    switch (model) {
    case FitModel::Similarity: return "相似変換";
    case FitModel::Affine: return "アフィン変換";
    case FitModel::Projective: return "射影変換";
    }
    return "";
}

std::string wideDigits(std::size_t number)
{
    static const char* const digits[] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
    std::string text;
    do {
        text.insert(0, digits[number % 10]);
        number /= 10;
    } while (number > 0);
    return text;
}

Point pictureOf(const ControlPoint& p) { return p.picture; }
Point drawingOf(const ControlPoint& p) { return p.drawing; }

// Sums of the coordinates of a set of points, from which the spread of any
// part of it follows without going over the points again.
struct Spread {
    double n = 0, x = 0, y = 0, xx = 0, xy = 0, yy = 0;

    void add(Point p, double weight)
    {
        n += weight;
        x += weight * p.x;
        y += weight * p.y;
        xx += weight * p.x * p.x;
        xy += weight * p.x * p.y;
        yy += weight * p.y * p.y;
    }

    // The smaller principal spread against the larger.
    bool flat() const
    {
        const double mx = x / n, my = y / n;
        const double cxx = xx / n - mx * mx, cyy = yy / n - my * my, cxy = xy / n - mx * my;
        const double largest = (cxx + cyy) / 2 + std::sqrt((cxx - cyy) * (cxx - cyy) / 4 + cxy * cxy);
        if (largest <= 0)
            return true;
        const double smallest = (cxx * cyy - cxy * cxy) / largest;
        return smallest <= flatShare * flatShare * largest;
    }
};

// The fitted points of one side, moved so that their centroid is the origin:
// the sums then lose no digits to the distance from the picture's corner.
std::vector<Point> centred(std::span<const ControlPoint> points, const std::vector<std::size_t>& fitted,
                           Point (*side)(const ControlPoint&))
{
    Point mean;
    for (std::size_t i : fitted) {
        mean.x += side(points[i]).x / static_cast<double>(fitted.size());
        mean.y += side(points[i]).y / static_cast<double>(fitted.size());
    }
    std::vector<Point> result;
    for (std::size_t i : fitted)
        result.push_back({side(points[i]).x - mean.x, side(points[i]).y - mean.y});
    return result;
}

// The points (as positions in `fitted`) that lie on one line: all of them,
// or, when `allButOne`, all but one of them; empty when there are none such.
std::vector<std::size_t> pointsOnLine(const std::vector<Point>& at, bool allButOne)
{
    Spread all;
    for (Point p : at)
        all.add(p, 1);
    std::vector<std::size_t> line;
    if (all.flat()) {
        for (std::size_t k = 0; k < at.size(); ++k)
            line.push_back(k);
        return line;
    }
    if (!allButOne)
        return line;
    for (std::size_t out = 0; out < at.size(); ++out) {
        Spread rest = all;
        rest.add(at[out], -1);
        if (!rest.flat())
            continue;
        for (std::size_t k = 0; k < at.size(); ++k)
            if (k != out)
                line.push_back(k);
        return line;
    }
    return line;
}

std::vector<std::size_t> indicesOf(const std::vector<std::size_t>& positions, const std::vector<std::size_t>& fitted)
{
    std::vector<std::size_t> indices;
    for (std::size_t k : positions)
        indices.push_back(fitted[k]);
    return indices;
}

}  // namespace

std::size_t pointsNeeded(FitModel model)
{
    switch (model) {
    case FitModel::Similarity: return 2;
    case FitModel::Affine: return 3;
    case FitModel::Projective: return 4;
    }
    return 0;
}

std::string pointNames(const std::vector<std::size_t>& indices)
{
    std::string text = "第";
    for (std::size_t k = 0; k < indices.size(); ++k)
        text += (k > 0 ? "、" : "") + wideDigits(indices[k] + 1);
    return text + "点";
}

FitRefusal refusal(std::string message, std::vector<std::size_t> points)
{
    return FitRefusal{std::move(message), std::move(points)};
}

std::optional<FitRefusal> unnumberedPoints(std::span<const ControlPoint> points)
{
    std::vector<std::size_t> bad;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const ControlPoint& p = points[i];
        if (!std::isfinite(p.picture.x) || !std::isfinite(p.picture.y) || !std::isfinite(p.drawing.x) ||
            !std::isfinite(p.drawing.y))
            bad.push_back(i);
    }
    if (bad.empty())
        return std::nullopt;
    return refusal(pointNames(bad) + "の座標が数値ではありません", bad);
}

std::optional<FitRefusal> tooFewPoints(FitModel model, const std::vector<std::size_t>& fitted)
{
    const std::size_t needed = pointsNeeded(model);
    if (fitted.size() >= needed)
        return std::nullopt;
    const std::string which =
        fitted.empty() ? "（校正に使う基準点はありません）" : "（校正に使う基準点は" + pointNames(fitted) + "です）";
    return refusal(std::string(modelName(model)) + "には基準点が" + wideDigits(needed) + "点以上必要です\r\n" + which,
                   fitted);
}

std::optional<FitRefusal> pointsAtOnePlace(std::span<const ControlPoint> points, const std::vector<std::size_t>& fitted)
{
    // Squared distances: every pair is compared, and a hundred points make 4950 pairs.
    const auto squared = [](Point a, Point b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); };
    double extent = 0;
    for (Point p : centred(points, fitted, drawingOf))
        extent = std::max(extent, squared(p, {0, 0}));
    const double sameDrawing = sameDrawingPlace * sameDrawingPlace * extent;
    const double samePicture = samePicturePlace * samePicturePlace;
    for (std::size_t a = 0; a < fitted.size(); ++a)
        for (std::size_t b = a + 1; b < fitted.size(); ++b) {
            const ControlPoint& p = points[fitted[a]];
            const ControlPoint& q = points[fitted[b]];
            if (squared(p.picture, q.picture) < samePicture)
                return refusal(pointNames({fitted[a], fitted[b]}) + "が画像上の同じ位置にあります", {fitted[a], fitted[b]});
            if (squared(p.drawing, q.drawing) <= sameDrawing)
                return refusal(pointNames({fitted[a], fitted[b]}) + "の図面座標が同じです", {fitted[a], fitted[b]});
        }
    return std::nullopt;
}

// Affine needs points off any one line; projective, two points off it.
std::optional<FitRefusal> pointsOnOneLine(FitModel model, std::span<const ControlPoint> points,
                                          const std::vector<std::size_t>& fitted)
{
    if (model == FitModel::Similarity)
        return std::nullopt;
    const bool allButOne = model == FitModel::Projective;
    const char* const hint = "\r\n一直線上にない基準点を加えてください";
    std::vector<std::size_t> line = indicesOf(pointsOnLine(centred(points, fitted, pictureOf), allButOne), fitted);
    if (!line.empty())
        return refusal(pointNames(line) + "が画像上で一直線に並んでいます" + hint, line);
    line = indicesOf(pointsOnLine(centred(points, fitted, drawingOf), allButOne), fitted);
    if (!line.empty())
        return refusal(pointNames(line) + "の図面座標が一直線に並んでいます" + hint, line);
    return std::nullopt;
}

}  // namespace geometry
