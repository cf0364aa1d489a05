#include <QtTest>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <random>
#include <vector>

#include "raster/rasterSnap.h"
#include "raster/snapFit.h"
#include "raster/snapStroke.h"
#include "snapInput.h"
#include "snapPictures.h"
#include "trace/settings.h"

using raster::GreyView;
using raster::Snap;
using raster::SnapKind;
using raster::SnapPoint;
using namespace snapPictures;

Q_DECLARE_METATYPE(std::optional<SnapKind>)
Q_DECLARE_METATYPE(std::function<void(QPainter&)>)
Q_DECLARE_METATYPE(std::function<double(QPointF)>)

struct Speck {
    int x = 0;
    int y = 0;
    int grey = 0;
};
Q_DECLARE_METATYPE(std::vector<Speck>)

namespace {

std::function<void(QPainter&)> line(QPointF from, QPointF to, double width)
{
    return [=](QPainter& p) {
        p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.drawLine(from, to);
    };
}

// A line through `through` at `angle` degrees, long enough to cross the picture.
std::function<void(QPainter&)> longLine(QPointF through, double angle, double width)
{
    const QPointF along(std::cos(angle * degrees) * 2 * side, std::sin(angle * degrees) * 2 * side);
    return line(through - along, through + along, width);
}

// Two straight strokes meeting at `at`, one coming in at `from` degrees, the
// other leaving at `to` degrees.
std::function<void(QPainter&)> bent(QPointF at, double from, double to, double width, Qt::PenJoinStyle join)
{
    return [=](QPainter& p) {
        p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::FlatCap, join));
        QPainterPath path(at + QPointF(std::cos(from * degrees), std::sin(from * degrees)) * 3 * side);
        path.lineTo(at);
        path.lineTo(at + QPointF(std::cos(to * degrees), std::sin(to * degrees)) * 3 * side);
        p.drawPath(path);
    };
}

// A bar through `at` at `bar` degrees and a stroke from `at` leaving at `stem` degrees.
std::function<void(QPainter&)> tee(QPointF at, double bar, double stem, double width)
{
    return [=](QPainter& p) {
        longLine(at, bar, width)(p);
        p.drawLine(at, at + QPointF(std::cos(stem * degrees), std::sin(stem * degrees)) * 3 * side);
    };
}

// The foot of the perpendicular from `p` on the line through `through` at `angle`.
SnapPoint foot(QPointF through, double angle, QPointF p)
{
    const QPointF d(std::cos(angle * degrees), std::sin(angle * degrees));
    const double along = QPointF::dotProduct(p - through, d);
    return {through.x() + d.x() * along, through.y() + d.y() * along};
}

}  // namespace

class RasterSnapTest : public QObject {
    Q_OBJECT

private slots:
    void clickLandsOnTheDrawing_data();
    void clickLandsOnTheDrawing();
    void smoothTurnsAndCurves_data();
    void smoothTurnsAndCurves();
    void curvedStrokeEnd_onTheArc_data();
    void curvedStrokeEnd_onTheArc();
    void drawnAsideLine_staysStraight();
    void besideATouchingCircle_footOnACentreline();
    void degenerateInput_noSnap();
    void strokeMetFarAway_isFollowedToTheClick();
    void speckledPaper_snapReturns_data();
    void speckledPaper_snapReturns();
    void randomPictures_snapStaysWithinAperture();
};

void RasterSnapTest::clickLandsOnTheDrawing_data()
{
    QTest::addColumn<std::function<void(QPainter&)>>("draw");
    QTest::addColumn<QPointF>("click");
    QTest::addColumn<std::optional<SnapKind>>("kind");
    QTest::addColumn<QPointF>("expected");

    const std::optional<SnapKind> centre = SnapKind::Centre;
    auto lineRow = [&](const char* name, QPointF through, double angle, double width, QPointF click) {
        const SnapPoint f = foot(through, angle, click);
        QTest::newRow(name) << longLine(through, angle, width) << click << centre << QPointF(f.x, f.y);
    };
    lineRow("horizontal, 1 px", {0, 20.3}, 0, 1, {30.2, 23.1});
    lineRow("horizontal, 4 px", {0, 31.6}, 0, 4, {25.5, 27.0});
    lineRow("vertical, 1 px", {33.7, 0}, 90, 1, {30.0, 40.2});
    lineRow("vertical, 4 px", {20.2, 0}, 90, 4, {24.9, 30.0});
    lineRow("30 degrees, 1 px", {32.3, 31.8}, 30, 1, {31.0, 36.0});
    lineRow("30 degrees, 4 px", {32.3, 31.8}, 30, 4, {35.5, 27.5});

    QTest::newRow("end of a line") << line({20.4, 30.5}, {3 * side, 30.5}, 3) << QPointF(17.0, 28.0)
                                   << std::optional(SnapKind::End) << QPointF(20.4, 30.5);

    const auto corner = [](QPainter& p) {
        p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        QPainterPath path(QPointF(2 * side, 30.6));
        path.lineTo(30.3, 30.6);
        path.lineTo(30.3, -side);
        p.drawPath(path);
    };
    QTest::newRow("L corner") << std::function<void(QPainter&)>(corner) << QPointF(34.0, 27.0)
                              << std::optional(SnapKind::Corner) << QPointF(30.3, 30.6);

    // A turn this gentle widens the cross-sections only a little: the stroke
    // is followed round it and the corner found between its straight arms.
    const QPointF vertex(30.4, 33.2);
    QTest::newRow("corner turning 45 degrees")
        << bent(vertex, 197, 62, 2, Qt::RoundJoin) << vertex + QPointF(1.0, -1.73) << std::optional(SnapKind::Corner)
        << vertex;
    QTest::newRow("thick corner turning 45 degrees")
        << bent(vertex, 197, 62, 6, Qt::MiterJoin) << vertex + QPointF(2.0, 0) << std::optional(SnapKind::Corner)
        << vertex;
    // The stem runs out of the picture on a slant: where the edge cuts it,
    // its cross-sections are cut short too and must not bend its line.
    QTest::newRow("sharp T whose stem leaves the picture")
        << tee(vertex, 8, 158, 6) << vertex + QPointF(-3.76, 1.37) << std::optional(SnapKind::Corner) << vertex;

    const auto crossing = [](QPainter& p) {
        longLine({32.4, 31.8}, 10, 2)(p);
        longLine({32.4, 31.8}, 70, 2)(p);
    };
    QTest::newRow("crossing") << std::function<void(QPainter&)>(crossing) << QPointF(30.0, 34.5)
                              << std::optional(SnapKind::Corner) << QPointF(32.4, 31.8);

    const QPointF middle(32.2, 31.7);
    const double radius = 15;
    const auto circle = [=](QPainter& p) {
        p.setPen(QPen(Qt::black, 2));
        p.drawEllipse(middle, radius, radius);
    };
    const QPointF outward(std::cos(40 * degrees), std::sin(40 * degrees));
    QTest::newRow("circle") << std::function<void(QPainter&)>(circle) << middle + outward * (radius + 3) << centre
                            << middle + outward * radius;

    QTest::newRow("nothing in reach") << longLine({0, 20.3}, 0, 1) << QPointF(30.0, 28.0) << std::optional<SnapKind>()
                                      << QPointF();
    QTest::newRow("line along the picture's edge")
        << longLine({0, 1.6}, 0, 1) << QPointF(30.0, 4.5) << centre << QPointF(30.0, 1.6);
    // Where the picture ends is no end of the line.
    QTest::newRow("line leaving the picture")
        << line({-side, 40.3}, {side, 40.3}, 2) << QPointF(62.5, 37.9) << centre << QPointF(62.5, 40.3);
}

void RasterSnapTest::clickLandsOnTheDrawing()
{
    QFETCH(std::function<void(QPainter&)>, draw);
    QFETCH(QPointF, click);
    QFETCH(std::optional<SnapKind>, kind);
    QFETCH(QPointF, expected);

    const std::optional<Snap> snap = snapAt(drawing(draw), click, trace::defaultSnapAperture);
    QCOMPARE(kindName(snap ? std::optional(snap->kind) : std::nullopt), kindName(kind));
    if (!snap)
        return;
    const double off = std::hypot(snap->point.x - expected.x(), snap->point.y - expected.y());
    if (off > 0.1)
        QFAIL(qPrintable(QString("snapped to (%1, %2), %3 px from (%4, %5)")
                             .arg(snap->point.x)
                             .arg(snap->point.y)
                             .arg(off)
                             .arg(expected.x())
                             .arg(expected.y())));
}

void RasterSnapTest::smoothTurnsAndCurves_data()
{
    QTest::addColumn<std::function<void(QPainter&)>>("draw");
    QTest::addColumn<QPointF>("click");
    QTest::addColumn<std::optional<SnapKind>>("kind");
    QTest::addColumn<std::function<double(QPointF)>>("off");  // of a point from the truth

    // A horizontal edge at y = 20 from the left that turns down through a
    // right angle on a fillet of `radius` ending at (40, 20 + radius) and
    // runs on straight down: the arc's centre is (40 - radius, 20 + radius).
    auto fillet = [](double radius, double width) {
        return std::function<void(QPainter&)>([=](QPainter& p) {
            p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            QPainterPath path(QPointF(-side, 20));
            path.lineTo(40 - radius, 20);
            path.arcTo(QRectF(40 - 2 * radius, 20, 2 * radius, 2 * radius), 90, -90);
            path.lineTo(40, 2 * side);
            p.drawPath(path);
        });
    };
    auto filletOff = [](double radius) {
        return std::function<double(QPointF)>([=](QPointF p) {
            if (p.x() <= 40 - radius)
                return std::abs(p.y() - 20);
            if (p.y() >= 20 + radius)
                return std::abs(p.x() - 40);
            return std::abs(std::hypot(p.x() - (40 - radius), p.y() - (20 + radius)) - radius);
        });
    };
    const std::optional<SnapKind> centre = SnapKind::Centre;
    // Hovering where the straight edge runs into the arc, and on the arc:
    // tight fillets, whose edges' lines cross just beyond the arc, and a
    // thick edge, whose ink covers that crossing but ends short of where a
    // corner's would.
    struct Fillet {
        double radius;
        double width;
        QPointF entry;  // a click where the edge runs into the arc
        bool onArcToo;  // on an arc tighter than R8 the centreline's foot is known to 0.3 px only
    };
    for (const Fillet f : {Fillet{5, 2, {34.5, 18.5}, false}, Fillet{8, 2, {34.0, 20.5}, true},
                           Fillet{12, 2, {26.5, 17.5}, true}, Fillet{20, 2, {18.5, 17.5}, true},
                           Fillet{12, 5, {25.0, 19.5}, true}}) {
        const QPointF arcCentre(40 - f.radius, 20 + f.radius);
        const QPointF outward(std::cos(60 * degrees), -std::sin(60 * degrees));
        const QString name = QString("R%1 fillet, %2 px").arg(f.radius).arg(f.width);
        QTest::newRow(qPrintable("where an edge runs into an " + name))
            << fillet(f.radius, f.width) << f.entry << centre << filletOff(f.radius);
        if (f.onArcToo)
            QTest::newRow(qPrintable("on an " + name))
                << fillet(f.radius, f.width) << arcCentre + outward * (f.radius + 2.5) << centre << filletOff(f.radius);
    }

    // A hole of radius 10 with a thin centre line across it that runs past it.
    const QPointF hole(32.2, 31.7);
    const double radius = 10;
    const auto crossed = [=](QPainter& p) {
        p.setPen(QPen(Qt::black, 2));
        p.drawEllipse(hole, radius, radius);
        p.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(hole - QPointF(radius + 14, 0), hole + QPointF(radius + 14, 0));
    };
    const QPointF crossing = hole + QPointF(radius, 0);
    QTest::newRow("small hole crossed by a thin centre line")
        << std::function<void(QPainter&)>(crossed) << crossing + QPointF(3, 2.5) << std::optional(SnapKind::Corner)
        << std::function<double(QPointF)>([=](QPointF p) { return QLineF(p, crossing).length(); });

    // A thick hole's circle sets the threshold between paper and ink; its
    // dash-dot centre line, a pixel wide and blurred, stays fainter than that
    // and must still cross it on the circle, and alone under the pointer
    // take the click on itself.
    const double thick = 12;
    const auto dashDot = [=](QPainter& p) {
        p.setPen(QPen(Qt::black, 4));
        p.drawEllipse(hole, thick, thick);
        p.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::FlatCap));
        for (const double side : {-1.0, 1.0})
            p.drawLine(hole + QPointF(side * (thick - 10), 0), hole + QPointF(side * (thick + 12), 0));
        p.drawLine(hole - QPointF(0.5, 0), hole + QPointF(0.5, 0));
    };
    const QPointF thickCrossing = hole + QPointF(thick, 0);
    QTest::newRow("thick hole crossed by a faint dash-dot centre line")
        << std::function<void(QPainter&)>(dashDot) << thickCrossing + QPointF(2.5, 2) << std::optional(SnapKind::Corner)
        << std::function<double(QPointF)>([=](QPointF p) { return QLineF(p, thickCrossing).length(); });
    QTest::newRow("faint centre line beside a thick hole")
        << std::function<void(QPainter&)>(dashDot) << thickCrossing + QPointF(9, -2.5) << centre
        << std::function<double(QPointF)>([=](QPointF p) { return std::abs(p.y() - hole.y()); });

    // A large circle touching a line, whose arc near the touching point is
    // fitted a little off, makes no corner beside the touching point.
    const QPointF touch(30.3, 40.4);
    const double touching = 35;
    const auto touches = [=](QPainter& p) {
        longLine(touch, 0, 2)(p);
        p.setPen(QPen(Qt::black, 2));
        p.drawEllipse(touch - QPointF(0, touching), touching, touching);
    };
    QTest::newRow("circle touching a line")
        << std::function<void(QPainter&)>(touches) << touch + QPointF(-5, 0) << centre
        << std::function<double(QPointF)>([=](QPointF p) {
               return std::min(std::abs(p.y() - touch.y()),
                               std::abs(QLineF(p, touch - QPointF(0, touching)).length() - touching));
           });
}

void RasterSnapTest::smoothTurnsAndCurves()
{
    QFETCH(std::function<void(QPainter&)>, draw);
    QFETCH(QPointF, click);
    QFETCH(std::optional<SnapKind>, kind);
    QFETCH(std::function<double(QPointF)>, off);

    const std::optional<Snap> snap = snapAt(blurredDrawing(draw, 1.0), click, trace::defaultSnapAperture);
    QCOMPARE(kindName(snap ? std::optional(snap->kind) : std::nullopt), kindName(kind));
    const QPointF at(snap->point.x, snap->point.y);
    if (off(at) > 0.2)
        QFAIL(qPrintable(QString("snapped to (%1, %2), %3 px from the truth").arg(at.x()).arg(at.y()).arg(off(at))));
}

void RasterSnapTest::curvedStrokeEnd_onTheArc_data()
{
    // An arc's free end lies on the arc: a line fitted over its last pixels
    // and drawn on to the end runs outside it by a third of their sagitta.
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("width");
    QTest::addColumn<QPointF>("beside");  // the click, from the end
    QTest::newRow("R240, 3 px") << 240.0 << 3.0 << QPointF(-2.5, -1.5);
    QTest::newRow("R240, 3 px, from inside") << 240.0 << 3.0 << QPointF(-1.5, 2.5);
    QTest::newRow("R100, 2 px") << 100.0 << 2.0 << QPointF(-2, 2);
    QTest::newRow("R40, 3 px") << 40.0 << 3.0 << QPointF(-3, -1);
}

void RasterSnapTest::curvedStrokeEnd_onTheArc()
{
    QFETCH(double, radius);
    QFETCH(double, width);
    QFETCH(QPointF, beside);

    // From its end at the top of its circle the arc runs right and bends down.
    const QPointF end(16.3, 20.4);
    const QPointF centre = end + QPointF(0, radius);
    const auto arc = [=](QPainter& p) {
        p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::FlatCap));
        QPainterPath path(end);
        path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), 90, -80);
        p.drawPath(path);
    };
    const std::optional<Snap> snap = snapAt(blurredDrawing(arc, 1.0), end + beside, trace::defaultSnapAperture);
    QCOMPARE(kindName(snap ? std::optional(snap->kind) : std::nullopt), kindName(SnapKind::End));
    const QPointF at(snap->point.x, snap->point.y);
    const double outward = QLineF(at, centre).length() - radius;
    const double along = QLineF(at, end).length();
    if (std::abs(outward) > 0.03 || along > 0.3)
        QFAIL(qPrintable(QString("snapped to (%1, %2), %3 px outside the arc, %4 px from its end")
                             .arg(at.x())
                             .arg(at.y())
                             .arg(outward)
                             .arg(along)));
}

void RasterSnapTest::drawnAsideLine_staysStraight()
{
    // A line's centres drawn aside evenly by ink running beside it, as where
    // a circle touching it draws away slowly, bend less than half a pixel
    // over its arm: the piece stays straight, so it crosses that circle
    // nowhere. Centres as far round a small circle stay an arc.
    namespace snap = raster::snap;
    std::vector<snap::Vec> drawnAside;
    std::vector<snap::Vec> arc;
    for (int i = 0; i < 24; ++i) {
        const double along = i - 11.5;
        drawnAside.push_back({30 + along, 20 + 150 - std::sqrt(150 * 150 - along * along)});  // 0.44 px from the chord
        arc.push_back({20 + 12 * std::cos(i * 3 * degrees), 20 + 12 * std::sin(i * 3 * degrees)});
    }
    const std::optional<snap::Piece> line = snap::fitPiece(drawnAside);
    QVERIFY(line && !line->arc);
    const std::optional<snap::Piece> bent = snap::fitPiece(arc);
    QVERIFY(bent && bent->arc);
}

void RasterSnapTest::besideATouchingCircle_footOnACentreline()
{
    // Where a circle leaves the line it touches, the circle's stroke runs on
    // along the line: clicks on the line's far side take the line, not a
    // point the circle's fitted curve reaches past its ink. The circle's
    // blur draws the line's centres there a little towards it.
    const double radius = 20;
    const QPointF touch(30.3, 40.4);
    const QPointF centre = touch - QPointF(0, radius);
    const QImage picture = blurredDrawing(
        [=](QPainter& p) {
            longLine(touch, 0, 1)(p);
            p.setPen(QPen(Qt::black, 1));
            p.drawEllipse(centre, radius, radius);
        },
        1.0);
    for (const QPointF beside : {QPointF(-6.7, 4.2), QPointF(-8.7, 3.2), QPointF(5.3, 3.2), QPointF(7.3, 4.2)}) {
        const std::optional<Snap> snap = snapAt(picture, touch + beside, trace::defaultSnapAperture);
        QVERIFY(snap);
        const QPointF at(snap->point.x, snap->point.y);
        const double off = std::min(std::abs(at.y() - touch.y()), std::abs(QLineF(at, centre).length() - radius));
        if (off > 0.5)
            QFAIL(qPrintable(QString("click (%1, %2) took (%3, %4), %5 px off both centrelines")
                                 .arg((touch + beside).x())
                                 .arg((touch + beside).y())
                                 .arg(at.x())
                                 .arg(at.y())
                                 .arg(off)));
    }
}

void RasterSnapTest::degenerateInput_noSnap()
{
    const QImage picture = drawing(longLine({0, 20.3}, 0, 1));
    const GreyView view{picture.constBits(), picture.width(), picture.height(), picture.bytesPerLine()};
    QVERIFY(!raster::rasterSnap(GreyView{}, {30, 20}, 6));
    QVERIFY(!raster::rasterSnap(view, {30, 20}, 0));
    QVERIFY(!raster::rasterSnap(view, {30, 20}, std::nan("")));
    QVERIFY(!raster::rasterSnap(view, {std::nan(""), 20}, 6));
    QVERIFY(!raster::rasterSnap(view, {-500, 20}, 6));
    QImage blank(side, side, QImage::Format_Grayscale8);
    blank.fill(255);
    QVERIFY(!snapAt(blank, {30, 30}, 6));
    blank.fill(0);
    QVERIFY(!snapAt(blank, {30, 30}, 6));
}

void RasterSnapTest::strokeMetFarAway_isFollowedToTheClick()
{
    // A stroke first met on the far side of the analysed disc is followed
    // back past the click, not cut off after the stations beyond the aperture
    // that suffice on the way out.
    namespace snap = raster::snap;
    const QImage picture = drawing(longLine({0, 30.4}, 0, 2));
    const GreyView view{picture.constBits(), picture.width(), picture.height(), picture.bytesPerLine()};
    const snap::Vec click{10.2, 30.4};
    const snap::DarknessWindow window(view, click, side);
    const std::optional<snap::InkLevels> levels = snap::inkLevels(window, click, 12);
    QVERIFY(levels);
    const snap::TrackArea area{click, 6, 36};
    const std::optional<snap::Stroke> stroke =
        snap::trackStroke(window, *levels, {45.5, 30.5}, {1, 0}, area, [](snap::Vec) { return false; });
    QVERIFY(stroke);
    double nearest = 1e300;
    for (const snap::Station& station : stroke->stations)
        nearest = std::min(nearest, snap::length(station.centre - click));
    QVERIFY2(nearest < 1, qPrintable(QString("nearest station %1 px from the click").arg(nearest)));
}

void RasterSnapTest::speckledPaper_snapReturns_data()
{
    // White paper with single dark pixels: a "stroke" there ends where the
    // darkness along it never falls between two steps, which once made the
    // end's search run for ever.
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<std::vector<Speck>>("specks");
    QTest::addColumn<QPointF>("click");
    QTest::newRow("44 specks") << 59 << 59
                               << std::vector<Speck>{{30, 1, 14},  {34, 1, 53},  {37, 1, 35},  {17, 2, 44},  {40, 2, 13},
                                                     {13, 3, 62},  {17, 7, 57},  {53, 7, 58},  {10, 8, 5},   {24, 16, 39},
                                                     {20, 17, 22}, {26, 18, 14}, {24, 19, 16}, {16, 20, 17}, {23, 20, 47},
                                                     {32, 20, 18}, {37, 20, 38}, {43, 22, 57}, {47, 22, 16}, {29, 23, 60},
                                                     {50, 23, 8},  {15, 25, 14}, {56, 27, 24}, {53, 28, 5},  {42, 32, 13},
                                                     {27, 33, 60}, {53, 33, 32}, {24, 36, 55}, {38, 38, 5},  {35, 40, 13},
                                                     {9, 41, 60},  {38, 42, 41}, {42, 42, 44}, {14, 43, 45}, {22, 43, 61},
                                                     {50, 44, 1},  {25, 47, 21}, {8, 51, 59},  {41, 52, 56}, {44, 53, 31},
                                                     {35, 55, 27}, {47, 56, 60}, {10, 58, 13}, {13, 58, 35}}
                               << QPointF(14.63, 15.96);
    QTest::newRow("31 specks") << 59 << 50
                               << std::vector<Speck>{{18, 4, 43},  {40, 6, 58},  {5, 9, 8},    {34, 9, 59},  {54, 11, 27},
                                                     {0, 12, 6},   {24, 13, 42}, {33, 16, 55}, {29, 18, 40}, {17, 20, 35},
                                                     {35, 21, 52}, {51, 21, 54}, {10, 23, 54}, {53, 25, 8},  {24, 27, 8},
                                                     {52, 30, 4},  {3, 31, 62},  {30, 31, 17}, {9, 32, 11},  {54, 36, 14},
                                                     {12, 37, 20}, {50, 37, 15}, {32, 41, 45}, {49, 44, 59}, {25, 45, 57},
                                                     {51, 45, 14}, {13, 46, 35}, {46, 46, 11}, {10, 47, 57}, {36, 47, 35},
                                                     {45, 47, 56}}
                               << QPointF(45.5757, 13.5294);
}

void RasterSnapTest::speckledPaper_snapReturns()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(std::vector<Speck>, specks);
    QFETCH(QPointF, click);

    snapInput::Input in;
    in.width = width;
    in.height = height;
    in.pixels.assign(static_cast<std::size_t>(width * height), 255);
    for (const Speck& s : specks)
        in.pixels[static_cast<std::size_t>(s.y * width + s.x)] = static_cast<std::uint8_t>(s.grey);
    in.click = {click.x(), click.y()};
    in.aperture = 15;
    QVERIFY(snapInput::soundSnap(in, raster::rasterSnap(in.view(), in.click, in.aperture)));
}

void RasterSnapTest::randomPictures_snapStaysWithinAperture()
{
    // The fuzz target's pictures from seeded bytes: raw noise, specks on
    // paper, and sharp or blurred strokes, with clicks in and beside them.
    std::mt19937 random(29);
    std::vector<std::uint8_t> bytes;
    for (int round = 0; round < 3000; ++round) {
        bytes.resize(std::uniform_int_distribution<std::size_t>(4, 400)(random));
        for (std::uint8_t& b : bytes)
            b = static_cast<std::uint8_t>(random());
        const snapInput::Input in = snapInput::decode(bytes.data(), bytes.size());
        const std::optional<Snap> snap = raster::rasterSnap(in.view(), in.click, in.aperture);
        if (!snapInput::soundSnap(in, snap))
            QFAIL(qPrintable(QString("round %1: %2 x %3, click (%4, %5), aperture %6 snapped to (%7, %8)")
                                 .arg(round)
                                 .arg(in.width)
                                 .arg(in.height)
                                 .arg(in.click.x)
                                 .arg(in.click.y)
                                 .arg(in.aperture)
                                 .arg(snap->point.x)
                                 .arg(snap->point.y)));
    }
}

QTEST_GUILESS_MAIN(RasterSnapTest)
#include "tst_rasterSnap.moc"
