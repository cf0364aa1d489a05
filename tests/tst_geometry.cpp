/*
 * Tests the geometry helpers: angle constants, point distance and angles, bulge conversions,
 * three-point circle fitting, chord-to-arc conversion and arc midpoints. Most slots have a
 * matching _data slot that QtTest runs first to fill a row table, which the slot reads back with
 * QFETCH. Each test passes a ScriptedMessagePort and then checks its shown list, so error reports
 * are verified along with return values. Results are mostly compared with exact ==, and on failure
 * they are printed with 17 significant digits, so any change in rounding shows up.
 */
#include <QtTest>

#include "fakes/ScriptedMessagePort.h"
#include "geometry/dxfConv.h"
#include "geometry/inkAngle.h"
#include "geometry/primitives.h"

using namespace geometry;

// QtTest runs every private slot as a test, and runs a slot named X_data before X to supply its
// rows.
class GeometryTest : public QObject {
    Q_OBJECT
private slots:
    void angleConstants_haveTheirExactValues();

    void pointDistance_isEuclidean();
    void chordInclination_data();
    void chordInclination();

    void pointAngle_data();
    void pointAngle();
    void pointAngleDeg_data();
    void pointAngleDeg();
    void pointAngle_identicalPoints_reportsAndGivesZero();

    void bulgeDirection_data();
    void bulgeDirection();
    void bulgeRadius_isPositiveAndHalfChordForHalfCircle();

    void cir_3point_data();
    void cir_3point();
    void cir_3point_collinearAndGiveUp_data();
    void cir_3point_collinearAndGiveUp();
    void cir_3point_degenerateTriples_giveNoResult();

    void getArc_data();
    void getArc();
    void getArc_reversedChordAndBulge_giveTheSameArc();

    void getmidPoint_data();
    void getmidPoint();
    void getmidPoint_outOfRange_reportsAndGivesNone();
};

void GeometryTest::angleConstants_haveTheirExactValues()
{
    // QCOMPARE on doubles is a fuzzy comparison, but the other three constants use exact ==. They
    // are 15-digit literals rather than full-precision values, which explains the small offsets in
    // later degree rows.
    QCOMPARE(pi, 3.14159265358979);
    QVERIFY(halfPi == 1.570796326794895);
    QVERIFY(threeHalfPi == 4.712388980384685);
    QVERIFY(twoPi == 6.28318530717958);
}

void GeometryTest::pointDistance_isEuclidean()
{
    // A 3-4-5 triangle: the distance is 5 whichever point comes first.
    QVERIFY(geometry::pointDistance(0, 0, 3, 4) == 5);
    QVERIFY(geometry::pointDistance(3, 4, 0, 0) == 5);
}

void GeometryTest::chordInclination_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("expected");
    // These rows require b of zero to give halfPi even when a is also zero, and a of zero to give
    // 0.
    QTest::newRow("vertical") << 1.0 << 0.0 << 1.570796326794895;
    QTest::newRow("both zero") << 0.0 << 0.0 << 1.570796326794895;
    QTest::newRow("horizontal") << 0.0 << 5.0 << 0.0;
}

void GeometryTest::chordInclination()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, expected);
    QVERIFY(geometry::chordInclination(a, b) == expected);
}

void GeometryTest::pointAngle_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("expected");
    QTest::newRow("right") << 1.0 << 0.0 << 0.0;
    QTest::newRow("up") << 0.0 << 1.0 << 1.570796326794895;
    QTest::newRow("left") << -1.0 << 0.0 << 3.14159265358979;
    QTest::newRow("down") << 0.0 << -1.0 << 4.712388980384685;
    // Angles run counter-clockwise in [0, 2pi): the point (1,-1) gives 7pi/4, about 5.4978, not
    // -pi/4.
    QTest::newRow("lower right") << 1.0 << -1.0 << 5.497787143782132;
}

void GeometryTest::pointAngle()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, expected);
    ScriptedMessagePort messages;
    QVERIFY(geometry::pointAngle(0, 0, x, y, messages) == expected);
    // A well-defined angle must not report anything.
    QVERIFY(messages.shown.empty());
}

void GeometryTest::pointAngleDeg_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("expected");
    QTest::newRow("up") << 0.0 << 1.0 << 90.0;
    QTest::newRow("left") << -1.0 << 0.0 << 180.0;
    QTest::newRow("down") << 0.0 << -1.0 << 270.0;
    // Degrees are derived from the truncated pi, so 45 comes out as 45.00000000000004 and 135 as
    // 134.99999999999994.
    QTest::newRow("45 through literal pi") << 1.0 << 1.0 << 45.00000000000004;
    QTest::newRow("135 through literal pi") << -1.0 << 1.0 << 134.99999999999994;
    QTest::newRow("2 by 1") << 2.0 << 1.0 << 26.56505117707802;
}

void GeometryTest::pointAngleDeg()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, expected);
    ScriptedMessagePort messages;
    // The second call is made only to build the failure text.
    QVERIFY2(geometry::pointAngleDeg(0, 0, x, y, messages) == expected,
             qPrintable(QString::number(geometry::pointAngleDeg(0, 0, x, y, messages), 'g', 17)));
}

void GeometryTest::pointAngle_identicalPoints_reportsAndGivesZero()
{
    ScriptedMessagePort messages;
    // Each call reports once, so two calls leave two messages; only the first one's text, title
    // and Ok button are checked.
    QVERIFY(geometry::pointAngle(2, 3, 2, 3, messages) == 0);
    QVERIFY(geometry::pointAngleDeg(2, 3, 2, 3, messages) == 0);
    QCOMPARE(messages.shown.size(), size_t(2));
    QCOMPARE(messages.shown[0].text, std::string("角度を計算する点が同一です。"));
    QCOMPARE(messages.shown[0].title, std::string("演算エラー"));
    QVERIFY(messages.shown[0].buttons == ports::Buttons::Ok);
}

void GeometryTest::bulgeDirection_data()
{
    QTest::addColumn<double>("bulge");
    QTest::addColumn<int>("expected");
    // A positive bulge gives 0; a zero or negative bulge gives 1.
    QTest::newRow("zero") << 0.0 << 1;
    QTest::newRow("positive") << 0.3 << 0;
    QTest::newRow("negative") << -0.3 << 1;
}

void GeometryTest::bulgeDirection()
{
    QFETCH(double, bulge);
    QFETCH(int, expected);
    QCOMPARE(geometry::bulgeDirection(bulge), expected);
}

void GeometryTest::bulgeRadius_isPositiveAndHalfChordForHalfCircle()
{
    // A bulge of magnitude 1 on a chord of length 2 is a half circle of radius 1, and the sign
    // does not change the radius.
    QVERIFY(geometry::bulgeRadius(0, 0, 2, 0, 1) == 1);
    QVERIFY(geometry::bulgeRadius(0, 0, 2, 0, -1) == 1);
}

// Start, middle and end coordinates fed to cir_3point.
struct ThreePoints {
    double sx, sy, mx, my, ex, ey;
};
Q_DECLARE_METATYPE(ThreePoints)

void GeometryTest::cir_3point_data()
{
    QTest::addColumn<ThreePoints>("points");
    QTest::addColumn<double>("centerX");
    QTest::addColumn<double>("centerY");
    QTest::addColumn<double>("radius");
    QTest::addColumn<int>("direction");
    QTest::addColumn<double>("startAngle");
    QTest::addColumn<double>("endAngle");
    QTest::addColumn<double>("sweep");
    QTest::addColumn<double>("bulge");
    // (0,0),(1,1),(2,0) lie on a circle with centre (1,0) and radius 1. Going over the top is
    // clockwise (direction 1) with bulge close to -1. In clockwise rows startAngle is the end
    // point's angle (0) and endAngle is the start point's (pi).
    QTest::newRow("clockwise half over the top") << ThreePoints{0, 0, 1, 1, 2, 0} << 1.0 << 0.0 << 1.0 << 1 << 0.0
                                                 << 3.14159265358979 << 3.14159265358979 << -0.9999999999999983;
    // The same points mirrored below run counter-clockwise (direction 0); the end point's angle 0
    // is reported as 2pi so that it exceeds the start angle pi.
    QTest::newRow("counter-clockwise half below, end angle 0 becomes 2pi")
        << ThreePoints{0, 0, 1, -1, 2, 0} << 1.0 << 0.0 << 1.0 << 0 << 3.14159265358979 << 6.28318530717958
        << 3.14159265358979 << 0.9999999999999983;
    // Centre (0,1): the start point lies at 3pi/2 but is reported as -pi/2 so the sweep stays pi,
    // with bulge tan(sweep/4).
    QTest::newRow("start angle above end angle turns negative")
        << ThreePoints{0, 0, 1, 1, 0, 2} << 0.0 << 1.0 << 1.0 << 0 << -1.5707963267948948 << 1.570796326794895
        << 3.1415926535897896 << std::tan(3.1415926535897896 / 4);
    // Centre (2,-1.5) and radius 2.5: the end point (4,0) is at atan(0.75) = 0.6435 and the start
    // point is at pi minus that. The sweep of 1.8546 gives tan(sweep/4) = 0.5, which is negated
    // for clockwise.
    QTest::newRow("flat arc") << ThreePoints{0, 0, 2, 1, 4, 0} << 2.0 << -1.5 << 2.5 << 1 << 0.6435011087932844
                              << 2.4980915447965057 << 2.4980915447965057 - 0.6435011087932844 << -0.49999999999999906;
}

void GeometryTest::cir_3point()
{
    QFETCH(ThreePoints, points);
    ScriptedMessagePort messages;
    const auto fit = geometry::cir_3point(points.sx, points.sy, points.mx, points.my, points.ex, points.ey, messages);
    QVERIFY(fit.has_value());
    QVERIFY(fit->hasCircle());
    QFETCH(double, centerX);
    QFETCH(double, centerY);
    QFETCH(double, radius);
    // The centre and radius must be bit-exact.
    QVERIFY(fit->centerX == centerX && fit->centerY == centerY && fit->radius == radius);
    QFETCH(int, direction);
    QCOMPARE(fit->direction, direction);
    QFETCH(double, startAngle);
    QFETCH(double, endAngle);
    QFETCH(double, sweep);
    QFETCH(double, bulge);
    QVERIFY2(fit->startAngle == startAngle, qPrintable(QString::number(fit->startAngle, 'g', 17)));
    QVERIFY2(fit->endAngle == endAngle, qPrintable(QString::number(fit->endAngle, 'g', 17)));
    QVERIFY2(fit->sweep == sweep, qPrintable(QString::number(fit->sweep, 'g', 17)));
    QVERIFY2(fit->bulge == bulge, qPrintable(QString::number(fit->bulge, 'g', 17)));
    QVERIFY(messages.shown.empty());
}

void GeometryTest::cir_3point_collinearAndGiveUp_data()
{
    QTest::addColumn<ThreePoints>("points");
    QTest::addColumn<bool>("lineCopies");
    // Collinear points give no circle and zeroed line fields. The other two rows give no circle
    // but copy start and end into the line fields, even though (0,0),(1,0),(1,1) are not
    // collinear.
    QTest::newRow("collinear diagonal") << ThreePoints{0, 0, 1, 1, 2, 2} << false;
    QTest::newRow("vertical give-up") << ThreePoints{0, 0, 0, 1, 0, 2} << true;
    QTest::newRow("give-up although a circle exists") << ThreePoints{0, 0, 1, 0, 1, 1} << true;
}

void GeometryTest::cir_3point_collinearAndGiveUp()
{
    QFETCH(ThreePoints, points);
    QFETCH(bool, lineCopies);
    ScriptedMessagePort messages;
    const auto fit = geometry::cir_3point(points.sx, points.sy, points.mx, points.my, points.ex, points.ey, messages);
    QVERIFY(fit.has_value());
    QVERIFY(!fit->hasCircle());
    // noCircle marks the centre and radius, and bulge is 0.
    QVERIFY(fit->centerX == noCircle && fit->centerY == noCircle && fit->radius == noCircle);
    QVERIFY(fit->bulge == 0);
    if (lineCopies) {
        QVERIFY(fit->lineStartX == points.sx && fit->lineStartY == points.sy);
        QVERIFY(fit->lineEndX == points.ex && fit->lineEndY == points.ey);
    } else {
        QVERIFY(fit->lineStartX == 0 && fit->lineStartY == 0 && fit->lineEndX == 0 && fit->lineEndY == 0);
    }
}

void GeometryTest::cir_3point_degenerateTriples_giveNoResult()
{
    ScriptedMessagePort messages;
    // Start equal to middle, or middle equal to end, gives no result and reports nothing.
    QVERIFY(!geometry::cir_3point(1, 1, 1, 1, 3, 0, messages).has_value());
    QVERIFY(!geometry::cir_3point(1, 1, 2, 0, 2, 0, messages).has_value());
    QVERIFY(messages.shown.empty());

    // Start equal to end gives no result and reports exactly one message.
    QVERIFY(!geometry::cir_3point(5, 5, 6, 6, 5, 5, messages).has_value());
    QCOMPARE(messages.shown.size(), size_t(1));
    QCOMPARE(messages.shown[0].text, std::string("始点と終点が同一です。"));
    QCOMPARE(messages.shown[0].title, std::string("演算エラー"));
}

// Chord endpoints plus bulge, fed to getArc.
struct Chord {
    double sx, sy, ex, ey, bulge;
};
Q_DECLARE_METATYPE(Chord)
Q_DECLARE_METATYPE(ChordArc)

void GeometryTest::getArc_data()
{
    QTest::addColumn<Chord>("chord");
    QTest::addColumn<ChordArc>("expected");
    QTest::addColumn<bool>("checkMidAndLengths");
    // centre, angles, radius, mid, arc length, chord length, chord angle
    QTest::newRow("half circle below") << Chord{0, 0, 2, 0, 1}
                                       << ChordArc{1, 0, -180, 0, 1, 1, -1, 3.14159265358979, 2, 0} << true;
    QTest::newRow("half circle above") << Chord{0, 0, 2, 0, -1}
                                       << ChordArc{1, 0, 0, 180, 1, 1, 1, 3.14159265358979, 2, 0} << true;
    // A bulge of 0.5 on a half-chord of 1 gives sagitta 0.5 and radius (1 + 0.25) / 1 = 1.25. The
    // centre sits 0.75 above the chord and the midpoint 0.5 below. The arc length field is 0 here
    // because it is not compared.
    ChordArc flat{1, 0.75, 216.86989764584405, 323.13010235415595, 1.25, 1, -0.5, 0, 2, 0};
    QTest::newRow("flat below") << Chord{0, 0, 2, 0, 0.5} << flat << false;
    // For a vertical chord the chord angle is pi/2, the centre falls to the left at (-0.75,1), and
    // the start angle is negative.
    ChordArc vertical{-0.75, 1, -53.130102354156065, 53.13010235415604, 1.25, 0.5, 1, 0, 2, 1.570796326794895};
    QTest::newRow("vertical chord") << Chord{0, 0, 0, 2, 0.5} << vertical << false;
}

void GeometryTest::getArc()
{
    QFETCH(Chord, chord);
    QFETCH(ChordArc, expected);
    QFETCH(bool, checkMidAndLengths);
    ScriptedMessagePort messages;
    const ChordArc arc = geometry::getArc(chord.sx, chord.sy, chord.ex, chord.ey, chord.bulge, messages);
    auto text = [](double v) { return QString::number(v, 'g', 17); };
    QVERIFY2(arc.centerX == expected.centerX, qPrintable(text(arc.centerX)));
    QVERIFY2(arc.centerY == expected.centerY, qPrintable(text(arc.centerY)));
    QVERIFY2(arc.radius == expected.radius, qPrintable(text(arc.radius)));
    QVERIFY2(arc.startAngle == expected.startAngle, qPrintable(text(arc.startAngle)));
    QVERIFY2(arc.endAngle == expected.endAngle, qPrintable(text(arc.endAngle)));
    QVERIFY2(arc.chordLength == expected.chordLength, qPrintable(text(arc.chordLength)));
    QVERIFY2(arc.chordAngle == expected.chordAngle, qPrintable(text(arc.chordAngle)));
    if (checkMidAndLengths) {
        QVERIFY2(arc.midX == expected.midX, qPrintable(text(arc.midX)));
        QVERIFY2(arc.midY == expected.midY, qPrintable(text(arc.midY)));
        QVERIFY2(arc.arcLength == expected.arcLength, qPrintable(text(arc.arcLength)));
    } else {
        // Rows without exact checks only need the midpoint within 1e-12.
        QVERIFY(qAbs(arc.midX - expected.midX) < 1e-12 && qAbs(arc.midY - expected.midY) < 1e-12);
    }
    QVERIFY(messages.shown.empty());
}

void GeometryTest::getArc_reversedChordAndBulge_giveTheSameArc()
{
    ScriptedMessagePort messages;
    // Reversing the chord and negating the bulge must give the same centre and angles, bit for
    // bit.
    const ChordArc forward = geometry::getArc(0, 0, 2, 2, -0.5, messages);
    const ChordArc backward = geometry::getArc(2, 2, 0, 0, 0.5, messages);
    for (const ChordArc& arc : {forward, backward}) {
        QVERIFY(arc.centerX == 1.7500000000000004);
        QVERIFY(arc.centerY == 0.24999999999999956);
        QVERIFY(arc.startAngle == 81.86989764584413);
        QVERIFY(arc.endAngle == 188.13010235415598);
    }
}

void GeometryTest::getmidPoint_data()
{
    QTest::addColumn<double>("cx");
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("sa");
    QTest::addColumn<double>("ea");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    // Angles are in degrees: the midpoint of 90 to 270 lies at 180 on a radius of 2, which is
    // (-2,0).
    QTest::newRow("left half") << 0.0 << 2.0 << 90.0 << 270.0 << -2.0 << 0.0;
    // The middle of -180 and 0 is -90, taken as 3pi/2, giving (1,-1) around centre (1,0).
    QTest::newRow("negative middle angle wraps to 3pi/2") << 1.0 << 1.0 << -180.0 << 0.0 << 1.0 << -1.0;
}

void GeometryTest::getmidPoint()
{
    QFETCH(double, cx);
    QFETCH(double, radius);
    QFETCH(double, sa);
    QFETCH(double, ea);
    QFETCH(double, x);
    QFETCH(double, y);
    ScriptedMessagePort messages;
    // The centre y is always 0 in these rows.
    const auto mid = geometry::getmidPoint(cx, 0, radius, sa, ea, messages);
    QVERIFY(mid.has_value());
    QVERIFY2(mid->x == x && mid->y == y, qPrintable(QString("%1 %2").arg(mid->x, 0, 'g', 17).arg(mid->y, 0, 'g', 17)));
}

void GeometryTest::getmidPoint_outOfRange_reportsAndGivesNone()
{
    ScriptedMessagePort messages;
    // Start and end angles of 800 degrees give no result and one message with the same text and
    // title as the identical-points case.
    QVERIFY(!geometry::getmidPoint(0, 0, 2, 800, 800, messages).has_value());
    QCOMPARE(messages.shown.size(), size_t(1));
    QCOMPARE(messages.shown[0].text, std::string("角度を計算する点が同一です。"));
    QCOMPARE(messages.shown[0].title, std::string("演算エラー"));
}

// QTEST_APPLESS_MAIN runs the tests without creating a QApplication. The moc include is needed
// because GeometryTest declares Q_OBJECT inside a .cpp file.
QTEST_APPLESS_MAIN(GeometryTest)
#include "tst_geometry.moc"
