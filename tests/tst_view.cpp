/*
 * Tests the view's zoom, scroll bars, arrow keys, wheel and area zoom through TracedView, which
 * records what the view passes to its widgets, canvas and log. Each test builds a TracedView,
 * drives the view with menu commands, zoom calls, scroll values, keys or the wheel, then compares
 * the zoom, scroll values and ranges, the surface's place and size, and the logged status and box
 * texts. The default TracedView shows a 700 x 500 picture in an equally large viewport, so at zoom
 * z the scroll maximum is 700(z - 1) by 500(z - 1).
 */
#include <QtTest>

#include "fakes/TracedView.h"

using namespace trace;
using Bar = view::Bar;

namespace {

// The status line logged for zoom 3, in the same form that the first test builds for any zoom.
const std::string atZoom3 = "status ただいまの倍率 ：  3倍です。";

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
};

void ViewTest::zoomIn_sizesTheSurfaceAndTheScrollBars_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("zoom");
    // The large change is a twentieth of the maximum and the small change a hundredth: 1400 gives
    // 70 and 14, and 730 gives 36.5 and 7.3, rounded to 36 and 7.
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
    // The zoom starts at 1 and each zoomIn raises it by one, so zoom - 1 calls reach the requested
    // zoom.
    for (int z = 2; z <= zoom; ++z)
        w.view.zoomIn();

    QCOMPARE(int(w.view.transform().zoom), zoom);
    QCOMPARE(int(w.view.pictureWidth()), width * zoom);
    QCOMPARE(int(w.view.transform().pictureHeight), height * zoom);
    QCOMPARE(w.widgets.width, width * zoom);
    QCOMPARE(w.widgets.height, height * zoom);
    // Index 0 of the widgets' bars and enabled flags is the horizontal bar and index 1 the
    // vertical one.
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
    // At zoom 2 from (0, 0) the viewport centre (350, 250) becomes (525, 375) at zoom 3, less half
    // the viewport, giving (175, 125).
    QTest::newRow("in at the top-left") << 700 << 500 << 2 << QPoint(0, 0) << true << 3 << QPoint(175, 125);
    // The centre 350.5 rounds to 350, the new left -349.5 to the even 350.
    QTest::newRow("odd viewport") << 701 << 501 << 1 << QPoint(0, 0) << true << 2 << QPoint(350, 250);
    // The centre (350, 250) at zoom 3 becomes (233.3, 166.7) at zoom 2, and the new left and top
    // would be negative, so both are held at 0.
    QTest::newRow("out at the top-left stays at 0") << 700 << 500 << 3 << QPoint(0, 0) << false << 2 << QPoint(0, 0);
    // The centre (1750, 1250) becomes (1166.7, 833.3), giving values (816.7, 583.3), which are
    // pulled back to the zoom 2 maxima of 700 and 500.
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

    QCOMPARE(int(w.view.transform().zoom), zoom);
    QCOMPARE(QPoint(w.value(Bar::Horizontal), w.value(Bar::Vertical)), values);
    // The surface is shifted left and up by exactly the scroll values.
    QCOMPARE(w.widgets.left, -double(values.x()));
    QCOMPARE(w.widgets.top, -double(values.y()));
    QCOMPARE(w.widgets.width, width * zoom);
    const bool zoomed = zoom > 1;
    QCOMPARE(w.view.scrollBarEnabled(Bar::Horizontal), zoomed);
    QCOMPARE(w.view.scrollBarEnabled(Bar::Vertical), zoomed);
    // At zoom 1 the bars are disabled with a zero range and steps of 1.
    if (!zoomed) {
        QCOMPARE(w.view.scrollBar(Bar::Horizontal).maximum, 0);
        QCOMPARE(w.view.scrollBar(Bar::Horizontal).smallChange, 1);
        QCOMPARE(w.view.scrollBar(Bar::Vertical).largeChange, 1);
    }
    // Every zoom step clears the overlay canvas for a redraw.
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
    // The limit is written after reaching zoom 3, so in the second row the current zoom already
    // lies above the new maximum.
    w.settings.writeLimit(limit);
    const int draws = w.widgets.imageDraws;

    w.view.mnuBig();

    // Only the status text is logged; the zoom, surface width, scroll offset and image draw count
    // stay as they were.
    QCOMPARE(w.log, Log{status.toStdString()});
    QCOMPARE(int(w.view.transform().zoom), 3);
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
    QCOMPARE(int(w.view.transform().zoom), 1);
    // Zooming out at 1 neither logs anything nor clears the canvas.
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
    QCOMPARE(int(w.view.transform().zoom), 1);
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
    // With no image loaded, each of the three commands gives the same guidance: a status text, a
    // message box, then an empty status.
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
    QCOMPARE(int(w.view.transform().zoom), 1);
    QVERIFY(!w.view.areaZoom().armed());
}

void ViewTest::scrolling_movesTheSurfaceAndRedrawsTheOverlay()
{
    TracedView w;
    w.zoomTo(3);
    // A picked point gives the overlay something to draw, so the redraw can be seen in
    // canvas.drawn.
    w.session.pickPoint(1500, 1500);
    const int clears = w.canvas.clears;

    w.view.setScrollValue(Bar::Horizontal, 200);
    QCOMPARE(w.widgets.left, -200.0);
    QCOMPARE(w.canvas.clears, clears + 1);
    QVERIFY(!w.canvas.drawn.empty());

    // Setting the value the bar already holds does not clear the canvas again.
    w.view.setScrollValue(Bar::Horizontal, 200);
    QCOMPARE(w.canvas.clears, clears + 1);

    // 5000 is clamped to the vertical maximum 1000 at zoom 3, and the bar widget is given the
    // clamped value.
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
    // At zoom 3 the horizontal large change is 70 and the vertical small change 10.
    QCOMPARE(w.value(Bar::Horizontal), 70);
    QCOMPARE(w.value(Bar::Vertical), 10);
    QCOMPARE(w.widgets.left, -70.0);
    QCOMPARE(w.widgets.top, -10.0);
    w.key(37, 0);  // Left
    // One small horizontal step of 14 brings 70 back to 56.
    QCOMPARE(w.widgets.left, -56.0);
    w.key(37, 2);  // Ctrl+Left: a small change too
    QCOMPARE(w.value(Bar::Horizontal), 42);
    w.key(37, 1);  // Shift+Left past the start stops at 0
    QCOMPARE(w.value(Bar::Horizontal), 0);
    w.key(38, 0);  // Up
    QCOMPARE(w.value(Bar::Vertical), 0);
    // Stepping from one below the maximum with a large change would pass it, so the value stops at
    // the maximum.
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

    // At zoom 3 a notch moves a tenth of the viewport: 50 vertically, or with Shift 70
    // horizontally, so two notches give 140; 990 + 50 is held at 1000.
    QTest::newRow("down: a tenth of the viewport") << 3 << -1 << false << false << QPoint(0, 0) << QPoint(0, 50) << 3;
    QTest::newRow("shift: horizontal") << 3 << -2 << true << false << QPoint(0, 0) << QPoint(140, 0) << 3;
    QTest::newRow("up at the top") << 3 << 1 << false << false << QPoint(0, 0) << QPoint(0, 0) << 3;
    QTest::newRow("down near the end") << 3 << -1 << false << false << QPoint(0, 990) << QPoint(0, 1000) << 3;
    QTest::newRow("disabled at zoom 1") << 1 << -1 << false << false << QPoint(0, 0) << QPoint(0, 0) << 1;
    // From (0, 0) at zoom 3 the centre (350, 250) becomes (466.7, 333.3) at zoom 4, less half the
    // viewport, giving 116.7 and 83.3, rounded to 117 and 83.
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
    // The pointer position is the centre of the 700 x 500 viewport.
    w.view.wheel(notches, shift, ctrl, {350, 250});
    QCOMPARE(int(w.view.transform().zoom), newZoom);
    QCOMPARE(QPoint(w.value(Bar::Horizontal), w.value(Bar::Vertical)), values);
}

void ViewTest::resetView_returnsToZoom1AndLeavesTheAreaZoom()
{
    TracedView w;
    w.zoomTo(3);
    w.view.areaZoom().mnuArea();
    w.view.areaZoom().bandLeftDown({10, 10});
    w.view.areaZoom().bandMove({40, 30});
    // The log is cleared so that only what the reset writes is compared.
    w.log.clear();

    w.view.mnuAverage();

    // The reset hides the band being dragged and clears the status.
    QCOMPARE(w.log, (Log{"band hidden", "status "}));
    QCOMPARE(int(w.view.transform().zoom), 1);
    QVERIFY(!w.view.areaZoom().armed());
    QVERIFY(!w.view.areaZoom().hooked());
    // The drag start is reset along with the armed and hooked flags.
    QCOMPARE(w.view.areaZoom().dragStartX(), 0);
    QVERIFY(w.widgets.cross);
    QCOMPARE(w.widgets.width, 700);
    QCOMPARE(w.widgets.left, 0.0);
    QCOMPARE(w.view.scrollBar(Bar::Horizontal).maximum, 0);
    QVERIFY(!w.view.scrollBarEnabled(Bar::Vertical));

    // After the reset the area command can still be armed again.
    w.view.areaZoom().mnuArea();
    QVERIFY(w.view.areaZoom().armed());
    QVERIFY(w.view.areaZoom().hooked());
}

QTEST_GUILESS_MAIN(ViewTest)
#include "tst_view.moc"
