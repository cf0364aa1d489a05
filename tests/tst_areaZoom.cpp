/*
 * Exercises area zoom on a TracedView: mnuArea arms it, a left drag marks a rectangle in surface
 * pixels, and the release zooms by the whole factor that fits the rectangle in the 700 x 500
 * viewport, capped by the written limit, then scrolls to the rectangle's centre. The view, the
 * widgets' geometry and the log are checked afterwards. Right clicks, clicks without movement and
 * a repeated command are covered too.
 */
#include <QtTest>

#include <algorithm>

#include "fakes/TracedView.h"

using namespace trace;
using Bar = view::Bar;

namespace {

// The status entry logged whenever area zoom arms itself again.
const std::string rearmed = "status 標準に戻す";

}  // namespace

class AreaZoomTest : public QObject {
    Q_OBJECT
private slots:
    void areaZoom_data();
    void areaZoom();
    void areaZoom_rubberBandFollowsThePointerFromThePressPoint();
    void areaZoom_rightClick_armsAgain();
    void areaZoom_clickAtThePressPoint_takesAPoint_andTheNextDragZoomsWithoutBand();
    void areaZoom_commandWhileArmed_doesNothing();
};

void AreaZoomTest::areaZoom_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QLine>("drag");  // press point to release point, pixels of the surface
    QTest::addColumn<int>("newZoom");
    QTest::addColumn<QPoint>("values");
    QTest::addColumn<bool>("armed");
    QTest::addColumn<QString>("status");

    // 700 / 140 = 5 and 500 / 50 = 10, so k is the smaller, 5; at zoom 5 the centre (350, 250)
    // becomes (1750, 1250), and subtracting half the viewport (350, 250) gives the scroll values
    // (1400, 1000).
    const QLine flat(280, 225, 420, 275);  // 140 x 50 around the centre
    QTest::newRow("k = 5") << 1 << 6 << flat << 5 << QPoint(1400, 1000) << false << "ただいまの倍率 ：  5倍です。";
    QTest::newRow("limited to 4") << 1 << 4 << flat << 4 << QPoint(1050, 750) << false
                                  << "ただいまの倍率 ：  4倍です。";
    // Rectangle (10, 10)-(150, 60): k = 5, centre (80, 35) x 5 minus (350, 250) gives (50, -75),
    // and the negative value clamps to 0.
    QTest::newRow("near the corner, clamped")
        << 1 << 6 << QLine(150, 60, 10, 10) << 5 << QPoint(50, 0) << false << "ただいまの倍率 ：  5倍です。";
    // Surface pixels are at zoom 2: centre (770, 525) is (385, 262.5) unzoomed, times 10 minus
    // (350, 250) gives (3500, 2375).
    QTest::newRow("on a zoomed view") << 2 << 12 << QLine(700, 500, 840, 550) << 10 << QPoint(3500, 2375) << false
                                      << "ただいまの倍率 ：  10倍です。";
    QTest::newRow("k = 1 arms again") << 1 << 6 << QLine(50, 50, 650, 450) << 1 << QPoint(0, 0) << true << "標準に戻す";
    // Larger than twice the viewport at zoom 3: k rounds to 0 and counts as 1;
    // the view centres on the rectangle.
    QTest::newRow("k = 0 counts as 1") << 3 << 6 << QLine(100, 100, 1600, 1100) << 3 << QPoint(500, 350) << true
                                       << "標準に戻す";
    // A rectangle of zero height leaves zoom and scroll alone, and the last status is empty.
    QTest::newRow("no height") << 1 << 6 << QLine(100, 100, 300, 100) << 1 << QPoint(0, 0) << false << "";
}

void AreaZoomTest::areaZoom()
{
    QFETCH(int, zoom);
    QFETCH(int, limit);
    QFETCH(QLine, drag);
    QFETCH(int, newZoom);
    QFETCH(QPoint, values);
    QFETCH(bool, armed);
    QFETCH(QString, status);
    TracedView w;
    w.settings.writeLimit(12);
    w.zoomTo(zoom);
    w.settings.writeLimit(limit);
    w.view.areaZoom().mnuArea();
    // While armed the cross cursor is hidden; it returns only once a zoom ends the arming.
    QVERIFY(!w.widgets.cross);

    w.leftDrag(drag.x1(), drag.y1(), drag.x2(), drag.y2());

    QCOMPARE(int(w.view.transform().zoom), newZoom);
    QCOMPARE(QPoint(w.value(Bar::Horizontal), w.value(Bar::Vertical)), values);
    QCOMPARE(w.widgets.left, -double(values.x()));
    QCOMPARE(w.widgets.top, -double(values.y()));
    QCOMPARE(w.widgets.width, 700 * newZoom);
    QCOMPARE(int(w.view.transform().pictureHeight), 500 * newZoom);
    QCOMPARE(w.view.areaZoom().armed(), armed);
    QCOMPARE(w.view.areaZoom().hooked(), armed);
    QCOMPARE(w.widgets.cross, !armed);
    QCOMPARE(w.log.back(), "status " + status.toStdString());
    QCOMPARE(w.trace.pickedCount, 0);
}

void AreaZoomTest::areaZoom_rubberBandFollowsThePointerFromThePressPoint()
{
    TracedView w;
    w.view.areaZoom().mnuArea();
    w.log.clear();
    view::AreaZoom& area = w.view.areaZoom();
    area.bandLeftDown({10, 20});
    QVERIFY(area.bandPressed());
    area.bandMove({30, 40});
    area.bandMove({50, 60});
    QVERIFY(area.bandVisible());
    area.bandLeftUp();
    QCOMPARE(w.log, (Log{"band 10,20 30,40", "band 10,20 50,60", "band hidden"}));
    QVERIFY(!area.bandVisible());
}

void AreaZoomTest::areaZoom_rightClick_armsAgain()
{
    TracedView w;
    w.view.areaZoom().mnuArea();
    w.log.clear();
    w.press(MouseButton::Right, 1500, 1500);
    QVERIFY(w.view.areaZoom().armed());
    QVERIFY(w.view.areaZoom().hooked());
    QVERIFY(!w.widgets.cross);
    QCOMPARE(w.log, Log{rearmed});
}

void AreaZoomTest::areaZoom_clickAtThePressPoint_takesAPoint_andTheNextDragZoomsWithoutBand()
{
    TracedView w;
    w.view.areaZoom().mnuArea();
    // A release at the press point takes a point rather than zooming: area zoom stays armed but no
    // longer hooked.
    w.leftDrag(100, 100, 100, 100);
    QCOMPARE(w.trace.pickedCount, 1);
    QVERIFY(w.view.areaZoom().armed());
    QVERIFY(!w.view.areaZoom().hooked());
    w.log.clear();

    w.leftDrag(280, 225, 420, 275);

    // Unhooked, the drag zooms without drawing any rubber band.
    QVERIFY(std::none_of(w.log.begin(), w.log.end(), [](const std::string& e) { return e.starts_with("band"); }));
    QCOMPARE(int(w.view.transform().zoom), 5);
    QVERIFY(!w.view.areaZoom().armed());
}

void AreaZoomTest::areaZoom_commandWhileArmed_doesNothing()
{
    TracedView w;
    w.view.areaZoom().mnuArea();
    w.view.areaZoom().bandLeftDown({10, 10});
    w.log.clear();
    // Choosing the command again during a press logs nothing and keeps the press.
    w.view.areaZoom().mnuArea();
    QVERIFY(w.log.empty());
    QVERIFY(w.view.areaZoom().bandPressed());
}

QTEST_GUILESS_MAIN(AreaZoomTest)
#include "tst_areaZoom.moc"
