#include <QtTest>

#include "fakes/DrawingFiles.h"
#include "fakes/TracedView.h"

using namespace trace;
using Bar = view::Bar;

namespace {

// A traced picture 700 x 500 with one drawn column at x = 350, fitted 1:1
// into a 700 x 500 viewport.
struct Tools : TracedView {
    Tools()
    {
        trace.picture = drawing({700, 500}, {350});
        view.showPicture(trace.picture);
        log.clear();
    }

    // Surface twips of a viewport pixel, where the surface lies now: what
    // the window reports while the picture moves under the pointer.
    QPointF atViewport(double x, double y) const
    {
        const view::Surface& s = view.surface();
        return QPointF(x - std::lround(s.left), y - std::lround(s.top)) * 15.0;
    }
    void pressAt(MouseButton button, QPointF viewport, int mask = 0)
    {
        const QPointF at = atViewport(viewport.x(), viewport.y());
        tools.press(button, mask, at.x(), at.y());
    }
    void moveTo(QPointF viewport, int mask = 0)
    {
        const QPointF at = atViewport(viewport.x(), viewport.y());
        tools.move(at.x(), at.y(), mask);
    }
    void releaseAt(MouseButton button, QPointF viewport)
    {
        const QPointF at = atViewport(viewport.x(), viewport.y());
        tools.release(button, at.x(), at.y());
    }
};

}  // namespace

class ToolsTest : public QObject {
    Q_OBJECT
private slots:
    void press_goesToTheAreaZoomWhileArmed_elseToThePick();
    void middleButtonAndSpace_dragThePicture_withoutAPick_data();
    void middleButtonAndSpace_dragThePicture_withoutAPick();
    void keys_arrowsScrollTheView_othersGoToTheTrace();
    void rasterSnap_movesTheMarkAndTheClick_notWithAModifier();
};

void ToolsTest::press_goesToTheAreaZoomWhileArmed_elseToThePick()
{
    Tools w;
    w.pressAt(MouseButton::Left, {100, 100});
    QCOMPARE(w.trace.pickedCount, 1);

    w.view.areaZoom().mnuArea();
    QVERIFY(w.view.areaZoom().armed());
    w.pressAt(MouseButton::Left, {280, 225});
    w.moveTo({420, 275});
    w.releaseAt(MouseButton::Left, {420, 275});
    QCOMPARE(w.trace.pickedCount, 1);  // the drag zoomed, it took no point
    QVERIFY(w.view.transform().zoom > 1);
    QVERIFY(!w.view.areaZoom().armed());
}

void ToolsTest::middleButtonAndSpace_dragThePicture_withoutAPick_data()
{
    QTest::addColumn<bool>("space");
    QTest::newRow("middle button") << false;
    QTest::newRow("Space and the left button") << true;
}

void ToolsTest::middleButtonAndSpace_dragThePicture_withoutAPick()
{
    QFETCH(bool, space);
    Tools w;
    w.zoomTo(3);
    const int h = w.value(Bar::Horizontal), v = w.value(Bar::Vertical);
    const MouseButton button = space ? MouseButton::Left : MouseButton::Middle;
    if (space) {
        w.tools.holdSpace(true);
        QCOMPARE(w.feedback.pan, ports::PanPointer::Ready);
    }
    w.pressAt(button, {300, 200});
    QCOMPARE(w.feedback.pan, ports::PanPointer::Dragging);
    w.moveTo({270, 180});
    w.moveTo({260, 170});
    QCOMPARE(w.value(Bar::Horizontal), h + 40);
    QCOMPARE(w.value(Bar::Vertical), v + 30);
    w.releaseAt(button, {260, 170});
    QCOMPARE(w.feedback.pan, space ? ports::PanPointer::Ready : ports::PanPointer::None);
    w.tools.holdSpace(false);
    QCOMPARE(w.feedback.pan, ports::PanPointer::None);
    QCOMPARE(w.trace.pickedCount, 0);

    // The next press picks again.
    w.pressAt(MouseButton::Left, {260, 170});
    QCOMPARE(w.trace.pickedCount, 1);
}

void ToolsTest::keys_arrowsScrollTheView_othersGoToTheTrace()
{
    Tools w;
    w.zoomTo(2);
    const int h = w.value(Bar::Horizontal);
    w.tools.key(39, 0);  // Right
    QVERIFY(w.value(Bar::Horizontal) > h);
    QCOMPARE(w.settings.traceMode, TraceMode::PointSequence);
    w.tools.key(67, 0);  // C: the closed polyline
    QCOMPARE(w.settings.traceMode, TraceMode::ClosedPolyline);
}

// The mark shown with the pointer is where the click then lands, on the
// drawn column's centre; with Shift the element snap decides instead.
void ToolsTest::rasterSnap_movesTheMarkAndTheClick_notWithAModifier()
{
    Tools w;
    w.settings.rasterSnap = true;
    w.moveTo({347, 250});
    QVERIFY(w.feedback.shown.rasterMark);
    const ports::RasterMark mark = *w.feedback.shown.rasterMark;
    QCOMPARE(mark.kind, ports::RasterMarkKind::Centre);
    QVERIFY2(std::abs(mark.at.x - 350.5 * 15) < 0.2 * 15, qPrintable(QString::number(mark.at.x)));

    w.pressAt(MouseButton::Left, {347, 250});
    QCOMPARE(w.trace.pickedCount, 1);
    QCOMPARE(w.trace.pickedPoints[0].startX, mark.at.x);
    QCOMPARE(w.trace.pickedPoints[0].startY, mark.at.y);

    w.moveTo({347, 250}, 1);
    QVERIFY(!w.feedback.shown.rasterMark);
    w.settings.rasterSnap = false;
    w.moveTo({347, 250});
    QVERIFY(!w.feedback.shown.rasterMark);
}

QTEST_MAIN(ToolsTest)
#include "tst_tools.moc"
