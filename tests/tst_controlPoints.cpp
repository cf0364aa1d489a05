/*
 * Tests fitControlPoints, which fits a map from picture pixels to drawing millimetres. The control
 * points are built from known maps: a similarity, an affine and a projective one. Some tests move
 * the drawing side by a seeded random amount. The tests check which model is chosen for a given
 * number of points and how close the fit comes to the true map. They also check rms errors,
 * leave-one-out errors, worst-point marking and that check points are not fitted. Refusals must
 * name the offending points, and picture-to-drawing-and-back must return where it started. fitOf
 * ends the run as soon as a fit is refused.
 */
#include <QtTest>

#include <cmath>
#include <random>

#include "geometry/controlPointFit.h"

using namespace geometry;

Q_DECLARE_METATYPE(geometry::FitModel)
Q_DECLARE_METATYPE(std::optional<geometry::FitModel>)
Q_DECLARE_METATYPE(geometry::PlaneMap)
Q_DECLARE_METATYPE(std::vector<geometry::ControlPoint>)
Q_DECLARE_METATYPE(std::vector<std::size_t>)

namespace {

constexpr double degree = pi / 180;

// Picture pixels (y down) of a 1600 x 1100 scan to millimetres (y up):
// 0.25 mm a pixel, the sheet 1.5 degrees askew, shifted to the border.
PlaneMap similarMap()
{
    const double s = 0.25, c = std::cos(1.5 * degree), n = std::sin(1.5 * degree);
    // Pixel (0, 0) goes to (-20, 290). The 1600 by 1100 scan covers about 400 by 275 mm, with y
    // turned upward.
    return PlaneMap{{s * c, s * n, -20, s * n, -s * c, 290, 0, 0, 1}};
}

// The same, stretched 0.7 % along x and sheared a little.
PlaneMap affineMap()
{
    PlaneMap m = similarMap();
    // Entries 0 and 3 are scaled together, which stretches what picture x contributes to both
    // drawing coordinates.
    m.m[0] *= 1.007;
    m.m[3] *= 1.007;
    m.m[1] += 0.001;
    return m;
}

// The same, seen in perspective: the far side of the sheet 0.5 % shorter.
PlaneMap projectiveMap()
{
    PlaneMap m = affineMap();
    // Across the 1100 pixel height, entry 7 adds 0.005 to the divisor. Entry 8 is lowered by half
    // of that, so the divisor runs from 0.9975 to 1.0025.
    m.m[7] = 0.005 / 1100;
    m.m[8] = 1 - 0.005 / 2;
    return m;
}

// n points spread over the scan, none three on one line for n <= 5.
std::vector<Point> spread(int n)
{
    // Fifteen base places; the first four are near the scan's corners.
    static const Point places[] = {{80, 60},    {1530, 90},  {1490, 1040}, {110, 1010}, {800, 540},
                                   {400, 300},  {1200, 310}, {1210, 800},  {390, 790},  {820, 130},
                                   {790, 960},  {150, 540},  {1450, 560},  {600, 660},  {1000, 420}};
    std::vector<Point> points;
    for (int k = 0; k < n; ++k) {
        const Point p = places[k % 15];
        // Each further round of fifteen is offset by (7, 11) pixels more, so point 15 is (87, 71)
        // and no place repeats for up to 100 points.
        points.push_back({p.x + 7.0 * (k / 15), p.y + 11.0 * (k / 15)});
    }
    return points;
}

std::vector<ControlPoint> exactPoints(const PlaneMap& truth, const std::vector<Point>& picture)
{
    std::vector<ControlPoint> points;
    for (Point p : picture)
        points.push_back({p, truth(p), false});
    return points;
}

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The largest distance between two maps' images of points over the scan.
double largestDifference(const PlaneMap& a, const PlaneMap& b)
{
    double largest = 0;
    // The scan is sampled on an 11 by 11 grid, every 160 pixels across and 110 down.
    for (double x = 0; x <= 1600; x += 160)
        for (double y = 0; y <= 1100; y += 110)
            largest = std::max(largest, distance(a({x, y}), b({x, y})));
    return largest;
}

double rmsOver(const PlaneMap& map, const std::vector<ControlPoint>& points)
{
    double squares = 0;
    for (const ControlPoint& p : points)
        squares += std::pow(distance(map(p.picture), p.drawing), 2);
    // This is the root mean square of the drawing-side distances, which the fit's rms is compared
    // with.
    return std::sqrt(squares / static_cast<double>(points.size()));
}

// The same points, moved by up to `amount` mm on the drawing side.
std::vector<ControlPoint> disturbed(std::vector<ControlPoint> points, double amount, unsigned seed)
{
    // A fixed seed gives the same disturbance on every run, so the bounds below do not depend on
    // chance.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> shift(-amount, amount);
    for (ControlPoint& p : points) {
        p.drawing.x += shift(random);
        p.drawing.y += shift(random);
    }
    return points;
}

// Small moves of a map that keep it in the model's family, each moving the
// points about 1e-4 mm: (matrix entry, direction) pairs and the step.
std::vector<std::pair<std::vector<std::pair<std::size_t, double>>, double>> nudgesWithin(FitModel model)
{
    if (model == FitModel::Similarity)
        return {{{{0, 1}, {4, -1}}, 1e-7}, {{{1, 1}, {3, 1}}, 1e-7}, {{{2, 1}}, 1e-4}, {{{5, 1}}, 1e-4}};
    // Steps are sized to move points about 1e-4 mm: 1e-7 times about 1000 pixels for the linear
    // entries, 1e-4 for the shifts, and 1e-10 for the divisor's entries.
    const double steps[] = {1e-7, 1e-7, 1e-4, 1e-7, 1e-7, 1e-4, 1e-10, 1e-10};
    std::vector<std::pair<std::vector<std::pair<std::size_t, double>>, double>> nudges;
    // The affine model frees the first six entries, the projective model eight. Entry 8 is never
    // nudged.
    for (std::size_t entry = 0; entry < (model == FitModel::Affine ? 6u : 8u); ++entry)
        nudges.push_back({{{entry, 1}}, steps[entry]});
    return nudges;
}

ControlPointFit fitOf(const FitResult& result)
{
    // A refusal ends the whole test run with its message, so the tests below can use the fit
    // directly.
    if (const auto* refused = std::get_if<FitRefusal>(&result))
        qFatal("refused: %s", refused->message.c_str());
    return std::get<ControlPointFit>(result);
}

}  // namespace

class ControlPointsTest : public QObject {
    Q_OBJECT
private slots:
    void exactPoints_giveTheirMap_data();
    void exactPoints_giveTheirMap();
    void moreThanNeeded_leastSquaresOnTheDrawingError_data();
    void moreThanNeeded_leastSquaresOnTheDrawingError();
    void oneBadPoint_isTheWorstAndMarked();
    void checkPoints_areMeasuredButNotFitted();
    void degenerateInput_isRefusedNamingThePoints_data();
    void degenerateInput_isRefusedNamingThePoints();
    void roundTrip_pictureDrawingPicture_data();
    void roundTrip_pictureDrawingPicture();
};

void ControlPointsTest::exactPoints_giveTheirMap_data()
{
    QTest::addColumn<PlaneMap>("truth");
    QTest::addColumn<int>("count");
    QTest::addColumn<std::optional<FitModel>>("asked");
    QTest::addColumn<FitModel>("expected");
    // An empty optional lets fitControlPoints choose the model from the point count.
    const std::optional<FitModel> chosen;
    QTest::newRow("2 points: similarity") << similarMap() << 2 << chosen << FitModel::Similarity;
    QTest::newRow("3 points: affine") << affineMap() << 3 << chosen << FitModel::Affine;
    QTest::newRow("4 points: projective") << projectiveMap() << 4 << chosen << FitModel::Projective;
    QTest::newRow("12 points: projective") << projectiveMap() << 12 << chosen << FitModel::Projective;
    // Asking for a model keeps it even when nine points would allow a projective fit.
    QTest::newRow("similarity asked of 9") << similarMap() << 9 << std::optional(FitModel::Similarity)
                                           << FitModel::Similarity;
    QTest::newRow("affine asked of 6") << affineMap() << 6 << std::optional(FitModel::Affine) << FitModel::Affine;
    // Five points give a projective fit even of a similar sheet, and that fit still reproduces the
    // similar map.
    QTest::newRow("projective of a similar sheet") << similarMap() << 5 << chosen << FitModel::Projective;
}

void ControlPointsTest::exactPoints_giveTheirMap()
{
    QFETCH(PlaneMap, truth);
    QFETCH(int, count);
    QFETCH(std::optional<FitModel>, asked);
    QFETCH(FitModel, expected);
    const std::vector<ControlPoint> points = exactPoints(truth, spread(count));
    const ControlPointFit fit = fitOf(fitControlPoints(points, asked));
    QCOMPARE(fit.model, expected);
    QVERIFY2(largestDifference(fit.toDrawing, truth) < 1e-9, qPrintable(QString::number(largestDifference(fit.toDrawing, truth))));
    QVERIFY(fit.rms < 1e-9);
    QVERIFY(fit.rmsPixels < 1e-9);
    QVERIFY(!fit.worstIsLarge);
    QCOMPARE(fit.points.size(), points.size());
    // Exact points leave no residual, measured in millimetres or in pixels.
    for (const PointResidual& r : fit.points) {
        QVERIFY(r.residual < 1e-9 && r.residualPixels < 1e-9);
        // A minimal set leaves every point's place open to the others.
        QCOMPARE(r.leaveOneOut.has_value(), count > static_cast<int>(expected) + 2);
    }
}

void ControlPointsTest::moreThanNeeded_leastSquaresOnTheDrawingError_data()
{
    QTest::addColumn<PlaneMap>("truth");
    QTest::addColumn<FitModel>("model");
    QTest::addColumn<int>("count");
    QTest::newRow("similarity, 6 points") << similarMap() << FitModel::Similarity << 6;
    QTest::newRow("affine, 8 points") << affineMap() << FitModel::Affine << 8;
    QTest::newRow("projective, 10 points") << projectiveMap() << FitModel::Projective << 10;
    QTest::newRow("projective, 100 points") << projectiveMap() << FitModel::Projective << 100;
}

// The fit is the least-squares map of the drawing-side error: nudging any
// entry of its matrix makes the error no smaller; each point's leave-one-out
// error is what a fit without it gives.
void ControlPointsTest::moreThanNeeded_leastSquaresOnTheDrawingError()
{
    QFETCH(PlaneMap, truth);
    QFETCH(FitModel, model);
    QFETCH(int, count);
    // Each drawing point is moved by up to 0.2 mm in x and y, so the fit cannot be exact.
    const std::vector<ControlPoint> points = disturbed(exactPoints(truth, spread(count)), 0.2, 7);
    const ControlPointFit fit = fitOf(fitControlPoints(points, model));
    QCOMPARE(fit.model, model);
    QVERIFY(fit.rms > 0.01 && fit.rms < 0.2);
    // The reported rms is the plain drawing-side rms of the fitted map over all the points.
    QVERIFY(std::abs(rmsOver(fit.toDrawing, points) - fit.rms) < 1e-12);
    QVERIFY(largestDifference(fit.toDrawing, truth) < 0.5);

    for (const auto& [entries, step] : nudgesWithin(model))
        for (const double sign : {-1.0, 1.0}) {
            PlaneMap moved = fit.toDrawing;
            for (const auto& [entry, direction] : entries)
                moved.m[entry] += sign * direction * step;
            // Moving any free entry either way by its step must not lower the rms. The 1e-13
            // allows for rounding, so the fit is a least-squares minimum.
            QVERIFY2(rmsOver(moved, points) >= fit.rms - 1e-13, qPrintable(QString::number(entries[0].first)));
        }

    // Projective refits are compared to within 0.2 %; the other models must agree to 1e-9.
    const double agreement = model == FitModel::Projective ? 2e-3 : 1e-9;
    // At most ten points are left out in turn, so the 100-point row makes ten refits.
    for (std::size_t out = 0; out < std::min<std::size_t>(points.size(), 10); ++out) {
        std::vector<ControlPoint> others = points;
        others.erase(others.begin() + static_cast<long>(out));
        const ControlPointFit refit = fitOf(fitControlPoints(others, model));
        const double truthLeftOut = distance(refit.toDrawing(points[out].picture), points[out].drawing);
        const PointResidual& r = fit.points[out];
        QVERIFY(r.leaveOneOut.has_value());
        // A point left out of the fit cannot be matched better than when it was fitted.
        QVERIFY(*r.leaveOneOut >= r.residual);
        QVERIFY2(std::abs(*r.leaveOneOut - truthLeftOut) <= agreement * truthLeftOut,
                 qPrintable(QString("%1 %2").arg(*r.leaveOneOut).arg(truthLeftOut)));
    }
}

void ControlPointsTest::oneBadPoint_isTheWorstAndMarked()
{
    // Eight points moved by up to 0.05 mm still fit without a large worst point.
    std::vector<ControlPoint> points = disturbed(exactPoints(projectiveMap(), spread(8)), 0.05, 3);
    const ControlPointFit good = fitOf(fitControlPoints(points));
    QVERIFY(!good.worstIsLarge);
    points[5].drawing.x += 10;  // a typing slip
    const ControlPointFit bad = fitOf(fitControlPoints(points));
    // After the 10 mm slip, point 5 has the largest error and is marked large.
    QCOMPARE(bad.worst, std::size_t(5));
    QVERIFY(bad.worstIsLarge);
    // Its own error stands out when the others are fitted without it.
    QVERIFY(*bad.points[5].leaveOneOut > 9);
}

void ControlPointsTest::checkPoints_areMeasuredButNotFitted()
{
    const std::vector<ControlPoint> fitted = disturbed(exactPoints(affineMap(), spread(5)), 0.1, 11);
    std::vector<ControlPoint> withChecks = fitted;
    // A check point is put in at index 2 and another at the end. Fitted points from index 2 on
    // therefore move up one place.
    withChecks.insert(withChecks.begin() + 2, {{700, 700}, {50, 50}, true});
    withChecks.push_back({{300, 900}, {-400, 1000}, true});
    const ControlPointFit plain = fitOf(fitControlPoints(fitted));
    // Five fitted points choose the projective model, with or without the check points.
    const ControlPointFit fit = fitOf(fitControlPoints(withChecks));
    QCOMPARE(fit.model, FitModel::Projective);
    QVERIFY(largestDifference(fit.toDrawing, plain.toDrawing) < 1e-12);
    QVERIFY(std::abs(fit.rms - plain.rms) < 1e-12);
    // With the inserted check point at index 2, a worst index of 2 or more maps back to one less
    // in the plain fit.
    QCOMPARE(fit.worst >= 2 ? fit.worst - 1 : fit.worst, plain.worst);
    QCOMPARE(fit.points.size(), std::size_t(7));
    for (const std::size_t check : {std::size_t(2), std::size_t(6)}) {
        const PointResidual& r = fit.points[check];
        QCOMPARE(r.residual, distance(fit.toDrawing(withChecks[check].picture), withChecks[check].drawing));
        QVERIFY(r.residual > 100);
        // A check point is never fitted, so leaving it out changes nothing and its leave-one-out
        // error equals its residual.
        QVERIFY(r.leaveOneOut == r.residual);
    }
    // Two fitted points are too few for the model asked, whatever the check points.
    std::vector<ControlPoint> mostlyChecks = withChecks;
    for (ControlPoint& p : mostlyChecks)
        p.checkPoint = &p != &mostlyChecks[0] && &p != &mostlyChecks[1];
    QVERIFY(std::holds_alternative<FitRefusal>(fitControlPoints(mostlyChecks, FitModel::Affine)));
}

void ControlPointsTest::degenerateInput_isRefusedNamingThePoints_data()
{
    QTest::addColumn<std::vector<ControlPoint>>("points");
    QTest::addColumn<std::optional<FitModel>>("model");
    QTest::addColumn<QString>("message");
    QTest::addColumn<std::vector<std::size_t>>("named");
    // Named indices count from zero and include check points, as the rows below show.
    const std::optional<FitModel> chosen;
    const PlaneMap truth = projectiveMap();
    auto exact = [&](std::vector<Point> picture) { return exactPoints(truth, picture); };
    const std::vector<ControlPoint> square = exact({{100, 100}, {1500, 100}, {1500, 1000}, {100, 1000}});

    // One fitted point is too few even for the smallest model, and the refusal names that point.
    QTest::newRow("one point") << exact({{100, 100}}) << chosen
                               << "相似変換には基準点が２点以上必要です\r\n（校正に使う基準点は第１点です）"
                               << std::vector<std::size_t>{0};
    std::vector<ControlPoint> checksOnly = square;
    for (ControlPoint& p : checksOnly)
        p.checkPoint = true;
    // With every point a check point, nothing can be fitted and no point is named.
    QTest::newRow("check points only") << checksOnly << chosen
                                       << "相似変換には基準点が２点以上必要です\r\n（校正に使う基準点はありません）"
                                       << std::vector<std::size_t>{};
    std::vector<ControlPoint> three = square;
    // Only points 0, 2 and 3 are fitted, one short of the four a projective fit needs.
    three[1].checkPoint = true;
    QTest::newRow("three for projective")
        << three << std::optional(FitModel::Projective)
        << "射影変換には基準点が４点以上必要です\r\n（校正に使う基準点は第１、３、４点です）"
        << std::vector<std::size_t>{0, 2, 3};

    std::vector<ControlPoint> clickedTwice = square;
    // This point lies about 0.36 pixels from point 2, close enough to count as the same picture
    // place.
    clickedTwice.push_back({{1500.3, 999.8}, {500, 500}, false});
    QTest::newRow("one place on the picture") << clickedTwice << chosen << "第３、５点が画像上の同じ位置にあります"
                                              << std::vector<std::size_t>{2, 4};
    std::vector<ControlPoint> typedTwice = square;
    typedTwice[3].drawing = typedTwice[1].drawing;
    QTest::newRow("one place in the drawing") << typedTwice << chosen << "第２、４点の図面座標が同じです"
                                              << std::vector<std::size_t>{1, 3};

    // On the line from (100, 100) to (800, 550), x = 1500 gives y = 1000. A point 0.4 pixels off
    // it still counts as on the line.
    QTest::newRow("affine, one line on the picture")
        << exact({{100, 100}, {800, 550}, {1500, 1000.4}}) << chosen
        << "第１、２、３点が画像上で一直線に並んでいます\r\n一直線上にない基準点を加えてください"
        << std::vector<std::size_t>{0, 1, 2};
    std::vector<ControlPoint> typedOnLine = exact({{100, 100}, {800, 500}, {1500, 1000}, {900, 200}});
    typedOnLine[0].drawing = {0, 0};
    typedOnLine[1].drawing = {200, 0};
    typedOnLine[3].drawing = {400, 0};
    // Point 2 is a check point, so the three fitted points 0, 1 and 3 all lie on y = 0 in the
    // drawing.
    typedOnLine[2].checkPoint = true;
    QTest::newRow("affine, one line in the drawing")
        << typedOnLine << chosen
        << "第１、２、４点の図面座標が一直線に並んでいます\r\n一直線上にない基準点を加えてください"
        << std::vector<std::size_t>{0, 1, 3};
    QTest::newRow("projective, three of four on a line")
        << exact({{100, 100}, {800, 100}, {1500, 100}, {800, 1000}}) << chosen
        << "第１、２、３点が画像上で一直線に並んでいます\r\n一直線上にない基準点を加えてください"
        << std::vector<std::size_t>{0, 1, 2};
    // Points 0, 1, 3 and 4 share x = 100, and all four are named.
    QTest::newRow("projective, four of five on a line")
        << exact({{100, 100}, {100, 400}, {800, 500}, {100, 700}, {100, 1000}}) << chosen
        << "第１、２、４、５点が画像上で一直線に並んでいます\r\n一直線上にない基準点を加えてください"
        << std::vector<std::size_t>{0, 1, 3, 4};

    // Two corners typed the wrong way round: the map turns the sheet inside out.
    std::vector<ControlPoint> crossed = square;
    // Swapping the drawing corners 2 and 3 makes the fitted map fold the sheet over, and those two
    // points are named.
    std::swap(crossed[2].drawing, crossed[3].drawing);
    QTest::newRow("projective folds the sheet")
        << crossed << chosen
        << "射影変換で図面が折り返されます\r\n第３、４点の位置と図面座標を確かめてください"
        << std::vector<std::size_t>{2, 3};

    std::vector<ControlPoint> unnumbered = square;
    unnumbered[2].drawing.y = std::numeric_limits<double>::infinity();
    // A check point with a coordinate that is not a number is still named, next to the fitted
    // point with an infinite y.
    unnumbered.push_back({{NAN, 5}, {1, 1}, true});
    QTest::newRow("a coordinate that is no number") << unnumbered << chosen << "第３、５点の座標が数値ではありません"
                                                    << std::vector<std::size_t>{2, 4};
}

void ControlPointsTest::degenerateInput_isRefusedNamingThePoints()
{
    QFETCH(std::vector<ControlPoint>, points);
    QFETCH(std::optional<FitModel>, model);
    QFETCH(QString, message);
    QFETCH(std::vector<std::size_t>, named);
    const FitResult result = fitControlPoints(points, model);
    const auto* refused = std::get_if<FitRefusal>(&result);
    QVERIFY(refused);
    QCOMPARE(QString::fromStdString(refused->message), message);
    // The named indices must match exactly, including their order.
    QCOMPARE(refused->points, named);
}

void ControlPointsTest::roundTrip_pictureDrawingPicture_data()
{
    QTest::addColumn<PlaneMap>("truth");
    QTest::addColumn<int>("count");
    QTest::newRow("similarity") << similarMap() << 2;
    QTest::newRow("affine") << affineMap() << 3;
    QTest::newRow("projective") << projectiveMap() << 4;
    QTest::newRow("projective, least squares") << projectiveMap() << 9;
}

void ControlPointsTest::roundTrip_pictureDrawingPicture()
{
    QFETCH(PlaneMap, truth);
    QFETCH(int, count);
    const ControlPointFit fit = fitOf(fitControlPoints(disturbed(exactPoints(truth, spread(count)), 0.1, 5)));
    double largest = 0;
    // The grid runs 200 pixels past every side of the scan, 41 by 31 points 50 pixels apart, so
    // points outside the scan are covered too.
    for (double x = -200; x <= 1800; x += 50)
        for (double y = -200; y <= 1300; y += 50)
            largest = std::max(largest, distance(fit.toPicture(fit.toDrawing({x, y})), {x, y}));
    // Mapping to the drawing and back must return within 1e-9 pixels, even for the least-squares
    // projective fit.
    QVERIFY2(largest <= 1e-9, qPrintable(QString::number(largest)));
}

QTEST_GUILESS_MAIN(ControlPointsTest)
#include "tst_controlPoints.moc"
