#include <QtTest>

#include <QTemporaryDir>
#include <algorithm>

#include "fakes/ViewWorld.h"
#include "trace/traceSession.h"

using namespace trace;
using view::View;
using Bar = view::Bar;

namespace {

const std::string atZoom3 = "status ただいまの倍率 ：  3倍です。";
const std::string probing = "status 拡大の最高倍率を計算中です";
const std::string rearmed = "status 標準に戻す";

// A traced image in a 700 x 500 viewport (or the size given), with settings
// of its own. Positions of presses are in pixels of the surface; the trace
// gets them in twips.
struct TracedView : ViewWorld {
    bool testImageReadable = true;

    explicit TracedView(int width = 700, int height = 500)
    {
        settings.needCalc = false;
        trace.traceState = TraceState::Tracing;
        trace.scaleX = trace.scaleY = 0.025;
        view.viewportResized(width, height);
        log.clear();
    }

    // The probe as the image command runs it: the test picture is drawn at
    // zoom 1 while probing, then the timer steps the zoom.
    void probe()
    {
        view.beginProbe();
        log.push_back("test read");
        if (testImageReadable && (view.graphRet(), view.drawImage()))
            view.runProbe();
        else if (!testImageReadable)
            view.stopProbe();
        takeProbeEnd();
    }
    void probeTick()
    {
        view.probeTick();
        takeProbeEnd();
    }
    void takeProbeEnd()
    {
        if (view.takeProbeEnd())
            log.push_back("dialog load");
    }

    void zoomTo(int zoom)
    {
        while (trace.zoomFactor < zoom)
            view.zoomIn();
        log.clear();
    }

    int value(Bar bar) const { return view.scrollBar(bar).value; }

    // As the window routes them: a press to the area zoom while it is armed
    // (counted by the trace) and to the trace otherwise; the arrow keys to
    // the view, other keys to the trace.
    void press(MouseButton button, double x, double y)
    {
        if (!view.areaZoom().armed()) {
            session.mousePressed(button, 0, x, y);
            return;
        }
        session.countPress();
        if (button == MouseButton::Left)
            view.areaZoom().press(x, y);
        else if (button == MouseButton::Right)
            view.areaZoom().rightClick();
    }
    void release(double x, double y)
    {
        if (view.areaZoom().armed() && view.areaZoom().releaseArmed(x, y))
            session.pickPoint(x, y);
    }
    void key(int code, int mask)
    {
        if (!view.scrollByKey(code, mask))
            session.keyPressed(code);
    }

    // As the window reports a left drag: the band first, then the press.
    void leftDrag(int fromX, int fromY, int toX, int toY)
    {
        view.areaZoom().bandLeftDown({fromX, fromY});
        press(MouseButton::Left, fromX * 15.0, fromY * 15.0);
        if (fromX != toX || fromY != toY)
            view.areaZoom().bandMove({toX, toY});
        view.areaZoom().bandLeftUp();
        release(toX * 15.0, toY * 15.0);
    }

    QString stored(const char* key) { return store.value(key).toString(); }
};

int countOf(const Log& log, const std::string& entry)
{
    return static_cast<int>(std::count(log.begin(), log.end(), entry));
}

}  // namespace

class ViewTest : public QObject {
    Q_OBJECT
private slots:
    void zoomIn_sizesTheSurfaceAndTheScrollBars_data();
    void zoomIn_sizesTheSurfaceAndTheScrollBars();
    void zoomSteps_keepTheViewportCentre_data();
    void zoomSteps_keepTheViewportCentre();
    void zoomIn_atTheMaximum_onlyShowsTheZoom_data();
    void zoomIn_atTheMaximum_onlyShowsTheZoom();
    void zoomOut_atZoom1_changesNothing();
    void zoomOutTo1_leavesTheAreaZoom();
    void commandsWithoutImage_guide_data();
    void commandsWithoutImage_guide();
    void scrolling_movesTheSurfaceAndRedrawsTheOverlay();
    void arrowKeys_moveTheSurface();
    void wheel_data();
    void wheel();
    void resetView_returnsToZoom1AndLeavesTheAreaZoom();

    void areaZoom_data();
    void areaZoom();
    void areaZoom_rubberBandFollowsThePointerFromThePressPoint();
    void areaZoom_rightClick_armsAgain();
    void areaZoom_clickAtThePressPoint_takesAPoint_andTheNextDragZoomsWithoutBand();
    void areaZoom_commandWhileArmed_doesNothing();

    void probe_ends_data();
    void probe_ends();
    void probe_unreadableTestImage_startsNothing();
    void refusedStepOutsideTheProbe_keepsTheTrace_data();
    void refusedStepOutsideTheProbe_keepsTheTrace();
    void windowResized_setsNeedCalcOnlyWithoutImage_data();
    void windowResized_setsNeedCalcOnlyWithoutImage();
};

void ViewTest::zoomIn_sizesTheSurfaceAndTheScrollBars_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QList<int>>("horizontal");  // maximum, large, small
    QTest::addColumn<QList<int>>("vertical");

    QTest::newRow("700 x 500 at 3") << 700 << 500 << 3 << QList<int>{1400, 70, 14} << QList<int>{1000, 50, 10};
    // 36.5 and 23.5 round to the even neighbour.
    QTest::newRow("730 x 470 at 2") << 730 << 470 << 2 << QList<int>{730, 36, 7} << QList<int>{470, 24, 5};
}

void ViewTest::zoomIn_sizesTheSurfaceAndTheScrollBars()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, zoom);
    QFETCH(QList<int>, horizontal);
    QFETCH(QList<int>, vertical);
    TracedView w(width, height);
    for (int z = 2; z <= zoom; ++z)
        w.view.zoomIn();

    QCOMPARE(int(w.trace.zoomFactor), zoom);
    QCOMPARE(int(w.view.pictureWidth()), width * zoom);
    QCOMPARE(int(w.trace.pictureHeight), height * zoom);
    QCOMPARE(w.widgets.width, width * zoom);
    QCOMPARE(w.widgets.height, height * zoom);
    for (Bar bar : {Bar::Horizontal, Bar::Vertical}) {
        const QList<int>& expected = bar == Bar::Horizontal ? horizontal : vertical;
        const view::ScrollBar shown = w.widgets.bars[bar == Bar::Horizontal ? 0 : 1];
        QCOMPARE(QList<int>({shown.maximum, shown.largeChange, shown.smallChange}), expected);
        QVERIFY(w.widgets.enabled[bar == Bar::Horizontal ? 0 : 1]);
    }
    QCOMPARE(w.log.back(), "status ただいまの倍率 ： " + std::string(" ") + std::to_string(zoom) + "倍です。");
}

void ViewTest::zoomSteps_keepTheViewportCentre_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("startZoom");
    QTest::addColumn<QPoint>("scrolled");
    QTest::addColumn<bool>("in");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QPoint>("values");

    // Centre (450, 450) of 1400 x 1000 becomes (675, 675) of 2100 x 1500.
    QTest::newRow("in keeps the centre") << 700 << 500 << 2 << QPoint(100, 200) << true << 3 << QPoint(325, 425);
    QTest::newRow("in at the top-left") << 700 << 500 << 2 << QPoint(0, 0) << true << 3 << QPoint(175, 125);
    // The centre 350.5 rounds to 350, the new left -349.5 to the even 350.
    QTest::newRow("odd viewport") << 701 << 501 << 1 << QPoint(0, 0) << true << 2 << QPoint(350, 250);
    QTest::newRow("out at the top-left stays at 0") << 700 << 500 << 3 << QPoint(0, 0) << false << 2 << QPoint(0, 0);
    QTest::newRow("out at the bottom-right is pulled back")
        << 700 << 500 << 3 << QPoint(1400, 1000) << false << 2 << QPoint(700, 500);
    QTest::newRow("out to 1") << 700 << 500 << 2 << QPoint(300, 200) << false << 1 << QPoint(0, 0);
}

void ViewTest::zoomSteps_keepTheViewportCentre()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, startZoom);
    QFETCH(QPoint, scrolled);
    QFETCH(bool, in);
    QFETCH(int, zoom);
    QFETCH(QPoint, values);
    TracedView w(width, height);
    w.zoomTo(startZoom);
    w.view.setScrollValue(Bar::Horizontal, scrolled.x());
    w.view.setScrollValue(Bar::Vertical, scrolled.y());

    if (in)
        w.view.mnuBig();
    else
        w.view.mnuSmall();

    QCOMPARE(int(w.trace.zoomFactor), zoom);
    QCOMPARE(QPoint(w.value(Bar::Horizontal), w.value(Bar::Vertical)), values);
    QCOMPARE(w.widgets.left, -double(values.x()));
    QCOMPARE(w.widgets.top, -double(values.y()));
    QCOMPARE(w.widgets.width, width * zoom);
    const bool zoomed = zoom > 1;
    QCOMPARE(w.view.scrollBarEnabled(Bar::Horizontal), zoomed);
    QCOMPARE(w.view.scrollBarEnabled(Bar::Vertical), zoomed);
    if (!zoomed) {
        QCOMPARE(w.view.scrollBar(Bar::Horizontal).maximum, 0);
        QCOMPARE(w.view.scrollBar(Bar::Horizontal).smallChange, 1);
        QCOMPARE(w.view.scrollBar(Bar::Vertical).largeChange, 1);
    }
    QVERIFY(w.canvas.clears > 0);
}

void ViewTest::zoomIn_atTheMaximum_onlyShowsTheZoom_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("status");

    QTest::newRow("at the maximum") << 3 << QString::fromStdString(atZoom3);
    // A maximum lowered while zoomed further leaves the zoom that is shown.
    QTest::newRow("beyond a lowered maximum") << 2 << QString::fromStdString(atZoom3);
}

void ViewTest::zoomIn_atTheMaximum_onlyShowsTheZoom()
{
    QFETCH(int, limit);
    QFETCH(QString, status);
    TracedView w;
    w.zoomTo(3);
    w.view.setScrollValue(Bar::Horizontal, 500);
    w.settings.writeLimit(limit);
    const int draws = w.widgets.imageDraws;

    w.view.mnuBig();

    QCOMPARE(w.log, Log{status.toStdString()});
    QCOMPARE(int(w.trace.zoomFactor), 3);
    QCOMPARE(int(w.settings.maxZoom), limit);
    QCOMPARE(w.widgets.width, 2100);
    QCOMPARE(w.widgets.left, -500.0);
    QCOMPARE(w.widgets.imageDraws, draws);
}

void ViewTest::zoomOut_atZoom1_changesNothing()
{
    TracedView w;
    const int clears = w.canvas.clears;
    w.view.mnuSmall();
    QCOMPARE(int(w.trace.zoomFactor), 1);
    QVERIFY(w.log.empty());
    QCOMPARE(w.canvas.clears, clears);
    QCOMPARE(w.widgets.width, 700);
}

void ViewTest::zoomOutTo1_leavesTheAreaZoom()
{
    TracedView w;
    w.zoomTo(2);
    w.view.areaZoom().mnuArea();
    w.view.zoomOut();
    QCOMPARE(int(w.trace.zoomFactor), 1);
    QVERIFY(!w.view.areaZoom().armed());
    QVERIFY(!w.view.areaZoom().hooked());
    QVERIFY(w.widgets.cross);
    QCOMPARE(w.widgets.width, 700);
    QCOMPARE(w.view.scrollBar(Bar::Vertical).maximum, 0);
}

void ViewTest::commandsWithoutImage_guide_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("拡大") << "big";
    QTest::newRow("縮小") << "small";
    QTest::newRow("枠拡大") << "area";
}

void ViewTest::commandsWithoutImage_guide()
{
    QFETCH(QString, command);
    TracedView w;
    w.trace.traceState = TraceState::NoImage;
    if (command == "big")
        w.view.mnuBig();
    else if (command == "small")
        w.view.mnuSmall();
    else
        w.view.areaZoom().mnuArea();
    const Log guidance{"status ファイルメニューから、イメージ読み込みコマンドでイメージを読み込み、"
                       "実寸をスケールするとトレースが可能になります ",
                       "box OK [イメージが指定されていません] トレースするイメージを読み込んでください", "status "};
    QCOMPARE(w.log, guidance);
    QCOMPARE(int(w.trace.zoomFactor), 1);
    QVERIFY(!w.view.areaZoom().armed());
}

void ViewTest::scrolling_movesTheSurfaceAndRedrawsTheOverlay()
{
    TracedView w;
    w.zoomTo(3);
    w.session.pickPoint(1500, 1500);
    const int clears = w.canvas.clears;

    w.view.setScrollValue(Bar::Horizontal, 200);
    QCOMPARE(w.widgets.left, -200.0);
    QCOMPARE(w.canvas.clears, clears + 1);
    QVERIFY(!w.canvas.drawn.empty());

    w.view.setScrollValue(Bar::Horizontal, 200);
    QCOMPARE(w.canvas.clears, clears + 1);

    w.view.setScrollValue(Bar::Vertical, 5000);
    QCOMPARE(w.value(Bar::Vertical), 1000);
    QCOMPARE(w.widgets.top, -1000.0);
    QCOMPARE(w.widgets.bars[1].value, 1000);
}

void ViewTest::arrowKeys_moveTheSurface()
{
    TracedView w;
    w.zoomTo(3);
    w.view.setScrollValue(Bar::Horizontal, 0);
    w.view.setScrollValue(Bar::Vertical, 0);
    w.key(39, 1);  // Shift+Right: a large change
    w.key(40, 0);  // Down: a small change
    QCOMPARE(w.value(Bar::Horizontal), 70);
    QCOMPARE(w.value(Bar::Vertical), 10);
    QCOMPARE(w.widgets.left, -70.0);
    QCOMPARE(w.widgets.top, -10.0);
    w.key(37, 0);  // Left
    QCOMPARE(w.widgets.left, -56.0);
    w.key(37, 2);  // Ctrl+Left: a small change too
    QCOMPARE(w.value(Bar::Horizontal), 42);
    w.key(37, 1);  // Shift+Left past the start stops at 0
    QCOMPARE(w.value(Bar::Horizontal), 0);
    w.key(38, 0);  // Up
    QCOMPARE(w.value(Bar::Vertical), 0);
    const int maximum = w.view.scrollBar(Bar::Vertical).maximum;
    w.view.setScrollValue(Bar::Vertical, maximum - 1);
    w.key(40, 1);  // Shift+Down past the end stops at the maximum
    QCOMPARE(w.value(Bar::Vertical), maximum);
}

void ViewTest::wheel_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("notches");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<QPoint>("startValues");
    QTest::addColumn<QPoint>("values");
    QTest::addColumn<int>("newZoom");

    QTest::newRow("down: a tenth of the viewport") << 3 << -1 << false << false << QPoint(0, 0) << QPoint(0, 50) << 3;
    QTest::newRow("shift: horizontal") << 3 << -2 << true << false << QPoint(0, 0) << QPoint(140, 0) << 3;
    QTest::newRow("up at the top") << 3 << 1 << false << false << QPoint(0, 0) << QPoint(0, 0) << 3;
    QTest::newRow("down near the end") << 3 << -1 << false << false << QPoint(0, 990) << QPoint(0, 1000) << 3;
    QTest::newRow("disabled at zoom 1") << 1 << -1 << false << false << QPoint(0, 0) << QPoint(0, 0) << 1;
    QTest::newRow("ctrl up zooms in") << 3 << 1 << false << true << QPoint(0, 0) << QPoint(117, 83) << 4;
    QTest::newRow("ctrl down zooms out") << 2 << -1 << false << true << QPoint(0, 0) << QPoint(0, 0) << 1;
    QTest::newRow("ctrl down at 1") << 1 << -1 << false << true << QPoint(0, 0) << QPoint(0, 0) << 1;
}

void ViewTest::wheel()
{
    QFETCH(int, zoom);
    QFETCH(int, notches);
    QFETCH(bool, shift);
    QFETCH(bool, ctrl);
    QFETCH(QPoint, startValues);
    QFETCH(QPoint, values);
    QFETCH(int, newZoom);
    TracedView w;
    w.zoomTo(zoom);
    w.view.setScrollValue(Bar::Horizontal, startValues.x());
    w.view.setScrollValue(Bar::Vertical, startValues.y());
    w.view.wheel(notches, shift, ctrl, {350, 250});
    QCOMPARE(int(w.trace.zoomFactor), newZoom);
    QCOMPARE(QPoint(w.value(Bar::Horizontal), w.value(Bar::Vertical)), values);
}

void ViewTest::resetView_returnsToZoom1AndLeavesTheAreaZoom()
{
    TracedView w;
    w.zoomTo(3);
    w.view.areaZoom().mnuArea();
    w.view.areaZoom().bandLeftDown({10, 10});
    w.view.areaZoom().bandMove({40, 30});
    w.log.clear();

    w.view.mnuAverage();

    QCOMPARE(w.log, (Log{"band hidden", "status "}));
    QCOMPARE(int(w.trace.zoomFactor), 1);
    QVERIFY(!w.view.areaZoom().armed());
    QVERIFY(!w.view.areaZoom().hooked());
    QCOMPARE(w.view.areaZoom().dragStartX(), 0);
    QVERIFY(w.widgets.cross);
    QCOMPARE(w.widgets.width, 700);
    QCOMPARE(w.widgets.left, 0.0);
    QCOMPARE(w.view.scrollBar(Bar::Horizontal).maximum, 0);
    QVERIFY(!w.view.scrollBarEnabled(Bar::Vertical));

    w.view.areaZoom().mnuArea();
    QVERIFY(w.view.areaZoom().armed());
    QVERIFY(w.view.areaZoom().hooked());
}

void ViewTest::areaZoom_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QLine>("drag");  // press point to release point, pixels of the surface
    QTest::addColumn<int>("newZoom");
    QTest::addColumn<QPoint>("values");
    QTest::addColumn<bool>("armed");
    QTest::addColumn<QString>("status");

    const QLine flat(280, 225, 420, 275);  // 140 x 50 around the centre
    QTest::newRow("k = 5") << 1 << 6 << flat << 5 << QPoint(1400, 1000) << false << "ただいまの倍率 ：  5倍です。";
    QTest::newRow("limited to 4") << 1 << 4 << flat << 4 << QPoint(1050, 750) << false
                                  << "ただいまの倍率 ：  4倍です。";
    QTest::newRow("near the corner, clamped")
        << 1 << 6 << QLine(150, 60, 10, 10) << 5 << QPoint(50, 0) << false << "ただいまの倍率 ：  5倍です。";
    QTest::newRow("on a zoomed view") << 2 << 12 << QLine(700, 500, 840, 550) << 10 << QPoint(3500, 2375) << false
                                      << "ただいまの倍率 ：  10倍です。";
    QTest::newRow("k = 1 arms again") << 1 << 6 << QLine(50, 50, 650, 450) << 1 << QPoint(0, 0) << true << "標準に戻す";
    // Larger than twice the viewport at zoom 3: k rounds to 0 and counts as 1;
    // the view centres on the rectangle.
    QTest::newRow("k = 0 counts as 1") << 3 << 6 << QLine(100, 100, 1600, 1100) << 3 << QPoint(500, 350) << true
                                       << "標準に戻す";
    QTest::newRow("no height") << 1 << 6 << QLine(100, 100, 300, 100) << 1 << QPoint(0, 0) << false << "";
}

void ViewTest::areaZoom()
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
    QVERIFY(!w.widgets.cross);

    w.leftDrag(drag.x1(), drag.y1(), drag.x2(), drag.y2());

    QCOMPARE(int(w.trace.zoomFactor), newZoom);
    QCOMPARE(QPoint(w.value(Bar::Horizontal), w.value(Bar::Vertical)), values);
    QCOMPARE(w.widgets.left, -double(values.x()));
    QCOMPARE(w.widgets.top, -double(values.y()));
    QCOMPARE(w.widgets.width, 700 * newZoom);
    QCOMPARE(int(w.trace.pictureHeight), 500 * newZoom);
    QCOMPARE(w.view.areaZoom().armed(), armed);
    QCOMPARE(w.view.areaZoom().hooked(), armed);
    QCOMPARE(w.widgets.cross, !armed);
    QCOMPARE(w.log.back(), "status " + status.toStdString());
    QCOMPARE(w.trace.pickedCount, 0);
}

void ViewTest::areaZoom_rubberBandFollowsThePointerFromThePressPoint()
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

void ViewTest::areaZoom_rightClick_armsAgain()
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

void ViewTest::areaZoom_clickAtThePressPoint_takesAPoint_andTheNextDragZoomsWithoutBand()
{
    TracedView w;
    w.view.areaZoom().mnuArea();
    w.leftDrag(100, 100, 100, 100);
    QCOMPARE(w.trace.pickedCount, 1);
    QVERIFY(w.view.areaZoom().armed());
    QVERIFY(!w.view.areaZoom().hooked());
    w.log.clear();

    w.leftDrag(280, 225, 420, 275);

    QVERIFY(std::none_of(w.log.begin(), w.log.end(), [](const std::string& e) { return e.starts_with("band"); }));
    QCOMPARE(int(w.trace.zoomFactor), 5);
    QVERIFY(!w.view.areaZoom().armed());
}

void ViewTest::areaZoom_commandWhileArmed_doesNothing()
{
    TracedView w;
    w.view.areaZoom().mnuArea();
    w.view.areaZoom().bandLeftDown({10, 10});
    w.log.clear();
    w.view.areaZoom().mnuArea();
    QVERIFY(w.log.empty());
    QVERIFY(w.view.areaZoom().bandPressed());
}

void ViewTest::probe_ends_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("failAtZoom");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("statuses");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("limit");

    QTest::newRow("ceiling") << 700 << 0 << 12 << 11 << "box OK [設定完了] 最高倍率をソフト最高値の 12　にします。"
                             << "12";
    QTest::newRow("drawing fails at 5") << 700 << 5 << 4 << 4 << "box OK [設定完了] 最高倍率を 4　にします。"
                                        << "4";
    // 3000 x 11 pixels is more than a 16-bit size.
    QTest::newRow("surface too large at 11") << 3000 << 0 << 10 << 9 << "box OK [設定完了] 最高倍率を 10　にします。"
                                             << "10";
    QTest::newRow("drawing fails at 1") << 700 << 1 << 0 << 0 << "box OK [設定完了] 最高倍率を 1　にします。"
                                        << "1";
}

void ViewTest::probe_ends()
{
    QFETCH(int, width);
    QFETCH(int, failAtZoom);
    QFETCH(int, ticks);
    QFETCH(int, statuses);
    QFETCH(QString, message);
    QFETCH(QString, limit);
    TracedView w(width, 500);
    w.trace.traceState = TraceState::NoImage;
    w.settings.needCalc = true;
    w.widgets.failAtZoom = failAtZoom;

    w.probe();
    for (int tick = 1; tick <= ticks; ++tick) {
        QVERIFY(w.view.probing());
        if (tick > 1)
            QCOMPARE(int(w.trace.zoomFactor), tick);
        w.probeTick();
    }
    w.probeTick();  // a tick after the end changes nothing

    QVERIFY(!w.view.probing());
    QVERIFY(!w.widgets.timer);
    QCOMPARE(countOf(w.log, message.toStdString()), 1);
    QCOMPARE(countOf(w.log, probing), statuses);
    QCOMPARE(w.stored("Graph/Limit"), limit);
    QCOMPARE(w.stored("Set/needCalc"), QString("False"));
    QVERIFY(!w.settings.needCalc);
    QCOMPARE(int(w.settings.maxZoom), limit.toInt());
    QCOMPARE(countOf(w.log, "Text1 " + limit.toStdString()), 1);
    QCOMPARE(w.log.back(), "dialog load");
    QCOMPARE(countOf(w.log, "dialog load"), 1);
}

void ViewTest::probe_unreadableTestImage_startsNothing()
{
    TracedView w;
    w.trace.traceState = TraceState::NoImage;
    w.settings.needCalc = true;
    w.testImageReadable = false;
    w.probe();
    QVERIFY(!w.view.probing());
    QVERIFY(!w.widgets.timer);
    QVERIFY(w.settings.needCalc);
    QCOMPARE(countOf(w.log, "dialog load"), 0);
}

void ViewTest::refusedStepOutsideTheProbe_keepsTheTrace_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("failAtZoom");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QString>("limit");

    // 2400 x 14 pixels is more than a 16-bit size; the step is not taken.
    QTest::newRow("surface too large") << 2400 << 0 << 13 << "13";
    // A failed drawing keeps the zoom the surface already has.
    QTest::newRow("drawing fails") << 700 << 4 << 4 << "3";
}

void ViewTest::refusedStepOutsideTheProbe_keepsTheTrace()
{
    QFETCH(int, width);
    QFETCH(int, failAtZoom);
    QFETCH(int, zoom);
    QFETCH(QString, limit);
    TracedView w(width, 500);
    w.settings.writeLimit(15);
    w.zoomTo(failAtZoom ? failAtZoom - 1 : 13);
    w.widgets.failAtZoom = failAtZoom;

    w.view.zoomIn();

    QCOMPARE(int(w.trace.zoomFactor), zoom);
    QCOMPARE(w.stored("Graph/Limit"), limit);
    QCOMPARE(countOf(w.log, "box OK [設定完了] 最高倍率を " + limit.toStdString() + "　にします。"), 1);
    QCOMPARE(countOf(w.log, "dialog load"), 0);
    QCOMPARE(w.trace.traceState, TraceState::Tracing);
}

void ViewTest::windowResized_setsNeedCalcOnlyWithoutImage_data()
{
    QTest::addColumn<TraceState>("state");
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("needCalc");
    QTest::addColumn<QString>("stored");

    QTest::newRow("resized without image") << TraceState::NoImage << 12000.0 << true << "True";
    QTest::newRow("stored size without image") << TraceState::NoImage << 11500.0 << false << "False";
    QTest::newRow("stored size in whole pixels") << TraceState::NoImage << 11505.0 << false << "False";
    QTest::newRow("resized with an image") << TraceState::Tracing << 12000.0 << false << "False";
    QTest::newRow("resized while starting") << TraceState::Starting << 12000.0 << false << "False";
}

void ViewTest::windowResized_setsNeedCalcOnlyWithoutImage()
{
    QFETCH(TraceState, state);
    QFETCH(double, width);
    QFETCH(bool, needCalc);
    QFETCH(QString, stored);
    TracedView w;
    w.trace.traceState = state;
    w.settings.needCalc = false;
    w.view.windowResized(width, 8000);
    QCOMPARE(w.settings.needCalc, needCalc);
    QCOMPARE(w.stored("Set/needCalc"), stored);
}

QTEST_GUILESS_MAIN(ViewTest)
#include "tst_view.moc"
