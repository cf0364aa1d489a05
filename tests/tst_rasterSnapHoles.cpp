#include <QtTest>

#include <QImage>
#include <QLineF>
#include <QPainter>
#include <cmath>
#include <optional>

#include "raster/rasterSnap.h"
#include "snapPictures.h"
#include "trace/settings.h"

using raster::Snap;
using raster::SnapKind;
using namespace snapPictures;

// The crossings of small holes with their centre lines.
class RasterSnapHolesTest : public QObject {
    Q_OBJECT

private slots:
    void smallHoleCrossings_data();
    void smallHoleCrossings();
    void scannedSmallHoleCrossings_data();
    void scannedSmallHoleCrossings();
};

void RasterSnapHolesTest::smallHoleCrossings_data()
{
    // Holes so small that the two centre lines through them cut their circle
    // into arcs of a few clean cross-sections, or none: a line crosses the
    // circle on the circle, not where straight fits of the arcs meet it.
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("width");  // of the circle
    QTest::addColumn<double>("blur");
    QTest::addColumn<QPointF>("beside");  // the click, from the crossing
    QTest::addColumn<double>("past");  // how far the centre lines run past the circle
    QTest::newRow("R6, outside") << 6.0 << 1.0 << 1.0 << QPointF(2.5, 3) << 10.0;
    // The blur draws a small ring's darkest ink inside it, more the softer it is.
    QTest::newRow("R4") << 4.0 << 1.0 << 1.0 << QPointF(1.5, 3) << 10.0;
    QTest::newRow("R5") << 5.0 << 1.0 << 1.0 << QPointF(1.5, 3) << 10.0;
    QTest::newRow("R5, softer") << 5.0 << 1.0 << 1.5 << QPointF(-1.5, -3) << 10.0;
    QTest::newRow("R5, 2 px, softer") << 5.0 << 2.0 << 1.5 << QPointF(2.5, -2) << 10.0;
    QTest::newRow("R8, 4 px, softer") << 8.0 << 4.0 << 1.5 << QPointF(-2, 2.5) << 10.0;
    QTest::newRow("R10, 3 px, softer") << 10.0 << 3.0 << 1.5 << QPointF(1.5, 3) << 10.0;
    QTest::newRow("R6, inside") << 6.0 << 1.0 << 1.0 << QPointF(-1.5, -3.5) << 10.0;
    QTest::newRow("R8, inside") << 8.0 << 1.0 << 1.0 << QPointF(-1.5, -3.5) << 10.0;
    QTest::newRow("R12, softer") << 12.0 << 1.0 << 1.5 << QPointF(2.5, 3) << 10.0;
    QTest::newRow("R12, inside, softer") << 12.0 << 1.0 << 1.5 << QPointF(-1.5, -3.5) << 10.0;
    // A thicker circle sets a threshold its thin centre lines barely reach.
    QTest::newRow("R12, 3 px, softer, inside") << 12.0 << 3.0 << 1.5 << QPointF(-3, -2.5) << 10.0;
    QTest::newRow("R12, 4 px, softer, inside") << 12.0 << 4.0 << 1.5 << QPointF(-3, -2.5) << 10.0;
    // Centre lines that stop just past the circle: each is placed by its
    // short runs between the circle and the hole's middle, both sides of it.
    QTest::newRow("R8, lines stopping short, inside") << 8.0 << 1.0 << 1.0 << QPointF(-1.5, -3) << 2.0;
    QTest::newRow("R10, 2 px, softer, lines stopping short") << 10.0 << 2.0 << 1.5 << QPointF(-2, 2.5) << 2.0;
    // Holes so small that the circle, the crossing and the blur leave a
    // centre line few clean cross-sections: it is fitted through all its
    // centres, the merged ink lying evenly both sides of it.
    QTest::newRow("R6, 2 px, few clean stations") << 6.0 << 2.0 << 1.0 << QPointF(2.5, -2) << 6.0;
    QTest::newRow("R7, 2 px, softer, few clean stations") << 7.0 << 2.0 << 1.5 << QPointF(1.5, 3) << 4.0;
}

void RasterSnapHolesTest::smallHoleCrossings()
{
    QFETCH(double, radius);
    QFETCH(double, width);
    QFETCH(double, blur);
    QFETCH(QPointF, beside);
    QFETCH(double, past);

    const QPointF hole(32.2, 31.7);
    const auto centred = [=](QPainter& p) {
        p.setPen(QPen(Qt::black, width));
        p.drawEllipse(hole, radius, radius);
        p.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(hole - QPointF(radius + past, 0), hole + QPointF(radius + past, 0));
        p.drawLine(hole - QPointF(0, radius + past), hole + QPointF(0, radius + past));
    };
    const QPointF crossing = hole + QPointF(radius, 0);
    const std::optional<Snap> snap =
        snapAt(blurredDrawing(centred, blur), crossing + beside, trace::defaultSnapAperture);
    QCOMPARE(kindName(snap ? std::optional(snap->kind) : std::nullopt), kindName(SnapKind::Corner));
    // The blur draws a small circle's darkest ink a little inside it.
    const double off = QLineF(QPointF(snap->point.x, snap->point.y), crossing).length();
    if (off > 0.5)
        QFAIL(qPrintable(
            QString("snapped to (%1, %2), %3 px from the crossing").arg(snap->point.x).arg(snap->point.y).arg(off)));
}

void RasterSnapHolesTest::scannedSmallHoleCrossings_data()
{
    // Small holes and their centre lines as a scanner gives them back,
    // noisy and through a JPEG: a ring of radius 4 found past the ink of the
    // lines' ends beyond it, a line through a small ring placed by its
    // centres clear of the ring where the merged ink leaves it no clean
    // section, and a line crossing the circle its arcs share near the click,
    // whichever arcs were followed.
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("width");  // of the circle
    QTest::addColumn<double>("blur");
    QTest::addColumn<unsigned>("seed");  // of the noise, and the lines' angle
    QTest::addColumn<int>("at");  // which of the four crossings
    QTest::addColumn<QPointF>("beside");  // the click, from the crossing
    QTest::newRow("R4, 1 px, sharp") << 4.0 << 1.0 << 0.5 << 2u << 1 << QPointF(2.5, 2);
    QTest::newRow("R4, 1 px") << 4.0 << 1.0 << 1.0 << 6u << 3 << QPointF(3, -1);
    QTest::newRow("R6, 1 px, sharp") << 6.0 << 1.0 << 0.5 << 3u << 1 << QPointF(2.5, 2);
    QTest::newRow("R6, 2 px, sharp") << 6.0 << 2.0 << 0.5 << 3u << 3 << QPointF(2.5, 2);
    QTest::newRow("R8, 1 px") << 8.0 << 1.0 << 1.0 << 5u << 1 << QPointF(-2.5, -2.5);
    QTest::newRow("R8, 2 px") << 8.0 << 2.0 << 1.0 << 5u << 1 << QPointF(3, -1);
    QTest::newRow("R12, 2 px, softer") << 12.0 << 2.0 << 1.5 << 1u << 1 << QPointF(2.5, 2);
}

void RasterSnapHolesTest::scannedSmallHoleCrossings()
{
    QFETCH(double, radius);
    QFETCH(double, width);
    QFETCH(double, blur);
    QFETCH(unsigned, seed);
    QFETCH(int, at);
    QFETCH(QPointF, beside);

    const QPointF hole(32.3, 31.6);
    const double first = 10 + 13 * seed;
    const QImage picture = scannedHole(hole, radius, width, first, 8, blur, seed);
    const double angle = (first + 90 * at) * degrees;
    const QPointF crossing = hole + QPointF(std::cos(angle), std::sin(angle)) * radius;
    const std::optional<Snap> snap = snapAt(picture, crossing + beside, trace::defaultSnapAperture);
    QCOMPARE(kindName(snap ? std::optional(snap->kind) : std::nullopt), kindName(SnapKind::Corner));
    const double off = QLineF(QPointF(snap->point.x, snap->point.y), crossing).length();
    if (off > 0.5)
        QFAIL(qPrintable(
            QString("snapped to (%1, %2), %3 px from the crossing").arg(snap->point.x).arg(snap->point.y).arg(off)));
}

QTEST_GUILESS_MAIN(RasterSnapHolesTest)
#include "tst_rasterSnapHoles.moc"
