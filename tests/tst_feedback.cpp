// What a person sees while tracing beside the trace itself: the zoom about
// the pointer, the drag of the picture, the readout in the drawing's units,
// the preview of the next segment, the snap marker and the highlight of what
// a delete would remove.

#include <QtTest>

#include <QLabel>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "fakes/TraceSetup.h"
#include "drawingSurface.h"
#include "fakes/AppFixture.h"
#include "fakes/ViewWorld.h"
#include "trace/display.h"

using namespace trace;
using Bar = view::Bar;

namespace {

// A traced picture in a 700 x 500 viewport that zooms to 12, calibrated at
// 25 units over 1000 twips (0.025 a twip, 0.375 a pixel), one scale.
struct Feedback : ViewWorld {
    Feedback()
    {
        store.setValue("Graph/Limit", "12");
        settings.needCalc = false;
        trace.traceState = TraceState::CalibratingX;
        view.viewportResized(700, 500);
        calibrate();
    }

    // Zooms as the view does, keeping pictureHeight with it.
    void zoomTo(int zoom)
    {
        while (view.transform().zoom < zoom)
            view.zoomIn();
        while (view.transform().zoom > zoom)
            view.zoomOut();
    }

    void pick(double x, double y) { press(x, y); }
    void moveTo(double x, double y, int shift = 0) { session.pointerMoved(x, y, shift, true); }
    const ports::PointerFeedback& shown() const { return feedback.shown; }

    // A line element from (37.5, 75) to (75, 75) in units: picked at zoom 1
    // from (1500, 4500) to (3000, 4500) twips and confirmed.
    void confirmLine()
    {
        session.mnuLine();
        pick(1500, 4500);
        pick(3000, 4500);
        session.mnuKaku();
    }

    int value(Bar bar) const { return view.scrollBar(bar).value; }
    const TraceElement& lastMarker() const { return trace.pickedPoints[std::size_t(trace.pickedCount - 1)]; }
};

// The picture point under a viewport point, in pixels of the unzoomed surface.
QPointF pictureUnder(QPointF pointer, const LoggedWidgets& widgets, int zoom)
{
    return (pointer - QPointF(std::lround(widgets.left), std::lround(widgets.top))) / zoom;
}

ports::SurfaceTwips twips(double x, double y) { return {x, y}; }

}  // namespace

class FeedbackTest : public QObject {
    Q_OBJECT
private slots:
    void ctrlWheel_keepsThePicturePointUnderThePointer_data();
    void ctrlWheel_keepsThePicturePointUnderThePointer();
    void ctrlWheelOut_nearTheEdge_staysInTheClamps();
    void pinch_zoomsAStepAQuarter();
    void drag_movesTheBarsByItsLength_data();
    void drag_movesTheBarsByItsLength();

    void readout_showsTheCalibratedPosition_data();
    void readout_showsTheCalibratedPosition();
    void readout_originIsThePicturesCorner_inEveryWindow_data();
    void readout_originIsThePicturesCorner_inEveryWindow();
    void scaleField_followsTheCalibration();
    void preview_runsFromTheLastPointToThePointer_data();
    void preview_runsFromTheLastPointToThePointer();
    void preview_goneOnConfirmBackspaceAndModeChange_data();
    void preview_goneOnConfirmBackspaceAndModeChange();
    void snapMarker_isThePointTheClickTakes_data();
    void snapMarker_isThePointTheClickTakes();
    void delete_highlightsTheGroupWhileAsking_data();
    void delete_highlightsTheGroupWhileAsking();

    void window_dragsAndFollowsThePointer_data();
    void window_dragsAndFollowsThePointer();
};

void FeedbackTest::ctrlWheel_keepsThePicturePointUnderThePointer_data()
{
    QTest::addColumn<QPointF>("pointer");
    QTest::newRow("top-left corner") << QPointF(0, 0);
    QTest::newRow("centre") << QPointF(350, 250);
    QTest::newRow("off centre") << QPointF(123, 456);
    QTest::newRow("bottom-right corner") << QPointF(699, 499);
    QTest::newRow("near the right edge") << QPointF(698, 3);
}

// From zoom 1 to 12 and back, a notch at a time, the pointer stays over the
// same picture point to a pixel of the screen.
void FeedbackTest::ctrlWheel_keepsThePicturePointUnderThePointer()
{
    QFETCH(QPointF, pointer);
    Feedback w;
    const QPointF before = pictureUnder(pointer, w.widgets, 1);
    const view::ViewportPoint at{pointer.x(), pointer.y()};
    for (int notch : {+1, -1}) {
        for (int step = 0; step < 11; ++step) {
            w.view.wheel(notch, false, true, at);
            const int zoom = w.view.transform().zoom;
            const QPointF under = pictureUnder(pointer, w.widgets, zoom);
            QVERIFY2(std::abs(under.x() - before.x()) * zoom <= 0.5 && std::abs(under.y() - before.y()) * zoom <= 0.5,
                     qPrintable(QString("zoom %1: %2, %3").arg(zoom).arg(under.x()).arg(under.y())));
        }
        QCOMPARE(int(w.view.transform().zoom), notch > 0 ? 12 : 1);
    }
}

// Zooming out about a pointer at the left edge while scrolled to the right
// end would leave the surface short of the viewport: it is pulled back.
void FeedbackTest::ctrlWheelOut_nearTheEdge_staysInTheClamps()
{
    Feedback w;
    w.zoomTo(3);
    w.view.setScrollValue(Bar::Horizontal, 1400);
    w.view.wheel(-1, false, true, {0, 250});
    QCOMPARE(int(w.view.transform().zoom), 2);
    QCOMPARE(w.widgets.left, -700.0);
    QCOMPARE(w.value(Bar::Horizontal), 700);
}

void FeedbackTest::pinch_zoomsAStepAQuarter()
{
    Feedback w;
    const view::ViewportPoint at{100, 100};
    QList<int> zooms;
    for (double spread : {0.1, 0.1, 0.1, 0.5, -0.2, -0.2}) {
        w.view.pinch(spread, at);
        zooms << w.view.transform().zoom;
    }
    QCOMPARE(zooms, (QList<int>{1, 1, 2, 4, 4, 3}));
    QCOMPARE(pictureUnder({100, 100}, w.widgets, 3), QPointF(100, 100));
}

void FeedbackTest::drag_movesTheBarsByItsLength_data()
{
    QTest::addColumn<QPoint>("drag");
    QTest::addColumn<QPoint>("values");  // from 300, 200 at zoom 3 (ranges 1400, 1000)
    QTest::newRow("right") << QPoint(40, 0) << QPoint(260, 200);
    QTest::newRow("up and left") << QPoint(-25, -17) << QPoint(325, 217);
    QTest::newRow("down") << QPoint(0, 60) << QPoint(300, 140);
    QTest::newRow("past the end stops there") << QPoint(-2000, 500) << QPoint(1400, 0);
}

void FeedbackTest::drag_movesTheBarsByItsLength()
{
    QFETCH(QPoint, drag);
    QFETCH(QPoint, values);
    Feedback w;
    w.zoomTo(3);
    w.view.setScrollValue(Bar::Horizontal, 300);
    w.view.setScrollValue(Bar::Vertical, 200);
    w.view.beginPan();
    w.view.dragPan(drag.x() / 2, drag.y() / 2);
    w.view.dragPan(drag.x(), drag.y());
    w.view.endPan();
    QCOMPARE(QPoint(w.value(Bar::Horizontal), w.value(Bar::Vertical)), values);
    QCOMPARE(QPointF(w.widgets.left, w.widgets.top), -QPointF(values));
}

void FeedbackTest::readout_showsTheCalibratedPosition_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QPointF>("picked");  // (-1, -1): no pick in progress
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<QString>("readout");

    const QPointF none(-1, -1);
    // The picture is 500 pixels (7500 twips) high at zoom 1.
    QTest::newRow("zoom 1") << 1 << none << QPointF(1500, 4500) << "X 37.50  Y 75.00";
    QTest::newRow("the same point at zoom 3") << 3 << none << QPointF(4500, 13500) << "X 37.50  Y 75.00";
    QTest::newRow("near the corner at 12") << 12 << none << QPointF(200, 89800) << "X 0.42  Y 0.42";
    QTest::newRow("zoom 2") << 2 << none << QPointF(12345, 14321) << "X 154.31  Y 8.49";
    QTest::newRow("left of the picture is no -0") << 1 << none << QPointF(-0.1, 4500) << "X 0.00  Y 75.00";
    QTest::newRow("segment 3-4-5") << 1 << QPointF(1500, 4500) << QPointF(2700, 2900)
                                   << "X 67.50  Y 115.00　長さ 50.00  角度 53.13°";
    QTest::newRow("segment to the left") << 1 << QPointF(1500, 4500) << QPointF(300, 4500)
                                         << "X 7.50  Y 75.00　長さ 30.00  角度 180.00°";
    QTest::newRow("segment down at zoom 2") << 2 << QPointF(3000, 9000) << QPointF(3000, 10200)
                                            << "X 37.50  Y 60.00　長さ 15.00  角度 270.00°";
}

// The readout tells the position a click takes, to its last digit.
void FeedbackTest::readout_showsTheCalibratedPosition()
{
    QFETCH(int, zoom);
    QFETCH(QPointF, picked);
    QFETCH(QPointF, pointer);
    QFETCH(QString, readout);
    Feedback w;
    w.zoomTo(zoom);
    if (picked.x() >= 0)
        w.pick(picked.x(), picked.y());
    w.moveTo(pointer.x(), pointer.y());
    QCOMPARE(QString::fromStdString(w.shown().readout), readout);

    w.pick(pointer.x(), pointer.y());
    const TraceVertex& taken = w.trace.vertices[std::size_t(w.trace.vertexCount - 1)];
    const QStringList numbers = readout.split(QRegularExpression("[ 　]+"));
    QVERIFY(std::abs(taken.x - numbers[1].toDouble()) <= 0.005);
    QVERIFY(std::abs(taken.y - numbers[3].toDouble()) <= 0.005);
}

void FeedbackTest::readout_originIsThePicturesCorner_inEveryWindow_data()
{
    QTest::addColumn<QSize>("window");  // outer size, pixels
    QTest::addColumn<QSize>("picture");
    for (const QSize window : {QSize(765, 508), QSize(1000, 700), QSize(1366, 768), QSize(1920, 1050)}) {
        for (const QSize picture : {QSize(1200, 848), QSize(848, 1200), QSize(971, 1198), QSize(300, 200)})
            QTest::addRow("%dx%d window, %dx%d picture", window.width(), window.height(), picture.width(),
                          picture.height())
                << window << picture;
    }
}

// Wherever the window puts the picture, the bottom-left corner of its
// bottom-left pixel reads (0, 0) at every zoom, and its top-right corner
// reads the picture's size in units, within a screen pixel of zoom 1: the
// same picture gives the same coordinates in every window.
void FeedbackTest::readout_originIsThePicturesCorner_inEveryWindow()
{
    QFETCH(QSize, window);
    QFETCH(QSize, picture);
    App app;
    app.store.setValue("Set/needCalc", "False");
    app.store.setValue("Graph/Limit", "3");
    app.storeWindowSize(window);
    app.open();
    Form5& w = *app.window;
    trace::Trace& trace = TraceSetup::of(w.document());
    trace.picture = QImage(picture, QImage::Format_Grayscale8);
    trace.picture.fill(255);
    w.view().showPicture(trace.picture);
    trace.traceState = TraceState::CalibratingX;

    // Half a unit a picture pixel, measured across 80 % of each side.
    const double width = picture.width();
    const double height = picture.height();
    app.messages.answers = {ports::Answer::Yes, ports::Answer::No, ports::Answer::Yes, ports::Answer::Yes};
    app.input.answers = {std::to_string(0.4 * width), std::to_string(0.4 * height)};
    app.pressAt(app.twipsOf({0.1 * width, height / 2}));
    app.pressAt(app.twipsOf({0.9 * width, height / 2}));
    app.pressAt(app.twipsOf({width / 2, 0.9 * height}));
    app.pressAt(app.twipsOf({width / 2, 0.1 * height}));
    QCOMPARE(trace.traceState, TraceState::Tracing);

    for (int zoom = 1; zoom <= 3; ++zoom) {
        if (zoom > 1)
            w.view().zoomIn();
        QCOMPARE(w.view().transform().zoom, zoom);
        const QStringList origin = app.readoutAt(app.twipsOf({0, height})).split(' ', Qt::SkipEmptyParts);
        QCOMPARE(origin.size(), 4);
        QCOMPARE(origin[1].toDouble(), 0.0);
        QCOMPARE(origin[3].toDouble(), 0.0);
        QVERIFY(!origin.join(' ').contains('-'));
        const QStringList corner = app.readoutAt(app.twipsOf({width, 0})).split(' ', Qt::SkipEmptyParts);
        // Each zoom rounds the drawn picture's size anew, by half a pixel.
        const double screenPixel = std::max(trace.scaleX, trace.scaleY) * twipsPerPixel;
        QVERIFY2(std::abs(corner[1].toDouble() - width / 2) <= screenPixel, qPrintable(corner.join(' ')));
        QVERIFY2(std::abs(corner[3].toDouble() - height / 2) <= screenPixel, qPrintable(corner.join(' ')));
    }

    // A point taken there is written at (0, 0).
    w.session().mnuPoint();
    app.pressAt(app.twipsOf({0, height}));
    w.session().mnuKaku();
    QCOMPARE(trace.elementCount, 1);
    QCOMPARE(trace.elements[0].startX, 0.0);
    QCOMPARE(trace.elements[0].startY, 0.0);
}

void FeedbackTest::scaleField_followsTheCalibration()
{
    World w;
    w.trace.traceState = TraceState::CalibratingX;
    w.calibrate();
    QCOMPARE(w.feedback.scale, "スケール 0.375/画面の画素");
    w.session.undo();  // back into the measurement: no scale yet
    QCOMPARE(w.feedback.scale, "");
    w.session.redo();
    QCOMPARE(w.feedback.scale, "スケール 0.375/画面の画素");

    // A picture of 1500 x 1000 pixels drawn 698 x 465: one of its pixels is
    // 0.465 screen pixels wide and high.
    w.trace.picture = QImage(1500, 1000, QImage::Format_Grayscale8);
    w.view.fittedPicture = QSize(698, 465);
    w.session.showScale();
    QCOMPARE(w.feedback.scale, "スケール 0.375/画面の画素  0.174/イメージの画素");
    w.trace.scaleY = 0.05;
    w.session.showScale();
    QCOMPARE(w.feedback.scale, "スケール X 0.375  Y 0.75/画面の画素  X 0.174  Y 0.349/イメージの画素");
    w.session.mnuTrace();
    QCOMPARE(w.feedback.scale, "");
    w.session.pointerMoved(1500, 4500, 0, true);
    QCOMPARE(w.feedback.shown.readout, "");
}

void FeedbackTest::preview_runsFromTheLastPointToThePointer_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<bool>("hasPreview");
    QTest::addColumn<QPointF>("from");

    // The pointer is at (2700, 2900) twips each time.
    QTest::newRow("no pick") << "tracing" << 1 << false << QPointF();
    QTest::newRow("a pick") << "picked" << 1 << true << QPointF(1500, 4500);
    QTest::newRow("a pick made at zoom 1, seen at 2") << "picked" << 2 << true << QPointF(3000, 9000);
    QTest::newRow("the first X point") << "measuring X" << 1 << true << QPointF(1000, 3000);
    QTest::newRow("the first X point, at 3") << "measuring X" << 3 << true << QPointF(3000, 9000);
    QTest::newRow("the first Y point") << "measuring Y" << 1 << true << QPointF(500, 600);
    QTest::newRow("before the X points") << "new X" << 1 << false << QPointF();
    QTest::newRow("area zoom armed") << "armed" << 1 << false << QPointF();
}

void FeedbackTest::preview_runsFromTheLastPointToThePointer()
{
    QFETCH(QString, state);
    QFETCH(int, zoom);
    QFETCH(bool, hasPreview);
    QFETCH(QPointF, from);
    Feedback w;
    bool picking = true;
    if (state == "picked") {
        w.pick(1500, 4500);
    } else if (state == "measuring X" || state == "new X") {
        w.document.setTraceState(TraceState::CalibratingX);
        if (state == "measuring X")
            w.press(1000, 3000);
    } else if (state == "measuring Y") {
        w.messages.answers = {ports::Answer::Yes, ports::Answer::No};
        w.input.answers = {std::string("25")};
        w.document.setTraceState(TraceState::CalibratingX);
        w.press(1000, 3000);
        w.press(2000, 3000);  // then the Y measurement
        w.press(500, 600);  // its first point, accepted
    } else if (state == "armed") {
        w.pick(1500, 4500);
        picking = false;
    }
    w.zoomTo(zoom);
    w.session.pointerMoved(2700, 2900, 0, picking);
    QCOMPARE(w.shown().preview.has_value(), hasPreview);
    if (!hasPreview)
        return;
    const ports::PreviewLine expected{twips(from.x(), from.y()), twips(2700, 2900), ports::Rgb{255, 0, 0}};
    QCOMPARE(*w.shown().preview, expected);
}

void FeedbackTest::preview_goneOnConfirmBackspaceAndModeChange_data()
{
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<bool>("backOnMove");  // the preview follows the next move
    QTest::addColumn<QPointF>("from");
    QTest::newRow("Enter") << 13 << false << QPointF();
    QTest::newRow("Backspace") << 8 << true << QPointF(1500, 4500);
    QTest::newRow("L") << 76 << true << QPointF(3000, 4500);
    QTest::newRow("P") << 80 << true << QPointF(3000, 4500);
}

void FeedbackTest::preview_goneOnConfirmBackspaceAndModeChange()
{
    QFETCH(int, keyCode);
    QFETCH(bool, backOnMove);
    QFETCH(QPointF, from);
    Feedback w;
    w.session.mnuLine();
    w.pick(1500, 4500);
    w.pick(3000, 4500);
    w.moveTo(3600, 3000);
    QVERIFY(w.shown().preview);

    w.session.keyPressed(keyCode);
    QVERIFY(!w.shown().preview);
    QVERIFY(!w.shown().readout.empty());

    w.moveTo(3600, 3100);
    QCOMPARE(w.shown().preview.has_value(), backOnMove);
    if (backOnMove)
        QCOMPARE(w.shown().preview->from, twips(from.x(), from.y()));
}

void FeedbackTest::snapMarker_isThePointTheClickTakes_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("mode");  // of the pick in progress
    QTest::addColumn<int>("picks");  // points of the pick before the pointer
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QPointF>("target");

    // The line element runs from (1500, 4500) to (3000, 4500) twips at zoom
    // 1; c_Area 30 is 30 units at zoom 1 and 10 at zoom 3.
    QTest::newRow("its end") << 1 << 1 << 0 << QPointF(2800, 4000) << true << QPointF(3000, 4500);
    QTest::newRow("its start at zoom 3") << 3 << 1 << 0 << QPointF(4600, 13600) << true << QPointF(4500, 13500);
    QTest::newRow("out of reach at zoom 3") << 3 << 1 << 0 << QPointF(6000, 12000) << false << QPointF();
    // A pick of three points from (600, 1500): the pointer is beside its start.
    QTest::newRow("start of a line in progress") << 1 << 1 << 3 << QPointF(650, 1450) << true << QPointF(600, 1500);
    QTest::newRow("start of an open polyline") << 1 << 2 << 3 << QPointF(650, 1450) << true << QPointF(600, 1500);
    QTest::newRow("closed polyline closes itself") << 1 << 3 << 3 << QPointF(650, 1450) << false << QPointF();
    QTest::newRow("one point is no shape") << 1 << 1 << 1 << QPointF(650, 1450) << false << QPointF();
    QTest::newRow("an element end nearer than the start")
        << 1 << 1 << 3 << QPointF(2900, 4400) << true << QPointF(3000, 4500);
}

// Shift held, the marker shows where a Shift-click goes; the click then
// takes exactly that point, or says that nothing is near.
void FeedbackTest::snapMarker_isThePointTheClickTakes()
{
    QFETCH(int, zoom);
    QFETCH(int, mode);
    QFETCH(int, picks);
    QFETCH(QPointF, pointer);
    QFETCH(bool, found);
    QFETCH(QPointF, target);
    Feedback w;
    w.confirmLine();
    const QPointF pickPoints[] = {{600, 1500}, {1200, 900}, {200, 800}};
    const int modeKeys[] = {80, 76, 65, 67};
    w.session.keyPressed(modeKeys[mode]);
    for (int i = 0; i < picks; ++i)
        w.pick(pickPoints[i].x(), pickPoints[i].y());
    w.zoomTo(zoom);

    w.moveTo(pointer.x(), pointer.y(), 1);
    const ports::PointerFeedback shown = w.shown();
    QCOMPARE(shown.snapMarker.has_value(), found);
    QCOMPARE(shown.nothingToSnap, !found);
    w.log.clear();
    w.press(pointer.x(), pointer.y(), 1);
    if (!found) {
        QVERIFY(std::count(w.log.begin(), w.log.end(), "box OK [認識不可] クリックされた近くに\r\n　要素はありません"));
        QCOMPARE(int(w.trace.pickedCount), picks);
        return;
    }
    const ports::SurfaceTwips marker = *shown.snapMarker;
    QVERIFY(std::abs(marker.x - target.x()) < 1e-6 && std::abs(marker.y - target.y()) < 1e-6);
    // The preview ends on the marker, where the click goes.
    QCOMPARE(shown.preview.has_value(), picks > 0);
    if (shown.preview)
        QCOMPARE(shown.preview->to, marker);
    QCOMPARE(int(w.trace.pickedCount), picks + 1);
    QCOMPARE(w.lastMarker().startX, marker.x / zoom);
    QCOMPARE(w.lastMarker().startY, marker.y / zoom);
}

void FeedbackTest::delete_highlightsTheGroupWhileAsking_data()
{
    QTest::addColumn<bool>("agreed");
    QTest::newRow("OK removes it") << true;
    QTest::newRow("Cancel returns it to its colour") << false;
}

void FeedbackTest::delete_highlightsTheGroupWhileAsking()
{
    QFETCH(bool, agreed);
    Feedback w;
    w.confirmLine();
    w.session.mnuLine();
    w.pick(600, 1500);
    w.pick(1200, 900);
    w.pick(200, 800);
    w.session.mnuKaku();  // the last group: two lines
    QCOMPARE(int(w.trace.elementCount), 3);
    RecordingCanvas lastGroup;
    for (std::size_t i = 1; i < 3; ++i)
        drawElement(w.trace, w.view.transform(), i, lastGroup);

    w.feedback.highlighted.log = &w.log;
    w.log.clear();
    w.messages.answers = {agreed ? ports::Answer::Ok : ports::Answer::Cancel};
    w.session.mnuDelete();

    QCOMPARE(w.log, (Log{"highlight line", "highlight line", "box OK/Cancel [\r\n確認] １要素削除します",
                         "highlight cleared"}));
    QCOMPARE(int(w.feedback.highlighted.cleared.size()), 2);
    for (std::size_t i = 0; i < 2; ++i)
        QCOMPARE(w.feedback.highlighted.cleared[i].values, lastGroup.drawn[i].values);
    QVERIFY(w.feedback.highlighted.drawn.empty());
    QCOMPARE(int(w.trace.elementCount), agreed ? 1 : 3);
}

void FeedbackTest::window_dragsAndFollowsThePointer_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("space");
    QTest::newRow("middle button") << Qt::MiddleButton << false;
    QTest::newRow("Space and the left button") << Qt::LeftButton << true;
}

// The real window: a drag moves the bars by its length and takes no point;
// then a pointer move shows the preview and the readout.
void FeedbackTest::window_dragsAndFollowsThePointer()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, space);
    App app;
    app.store.setValue("Set/needCalc", "False");
    app.open();
    trace::Trace& trace = TraceSetup::of(app.window->document());
    trace.picture = QImage(600, 400, QImage::Format_RGB32);
    trace.picture.fill(Qt::white);
    app.window->view().showPicture(trace.picture);
    trace.traceState = TraceState::Tracing;
    trace.scaleX = trace.scaleY = 0.025;
    app.window->view().zoomIn();
    app.window->view().zoomIn();
    DrawingSurface& surface = app.window->surface();
    auto* horizontal = app.find<QScrollBar>("HScroll1");
    auto* vertical = app.find<QScrollBar>("VScroll1");
    horizontal->setValue(100);
    vertical->setValue(100);
    app.window->session().pickPoint(4500, 3000);
    const int picks = trace.pickedCount;

    const QPoint from(300, 200);
    if (space)
        QTest::keyPress(&surface, Qt::Key_Space);
    QTest::mousePress(&surface, button, {}, from);
    QTest::mouseMove(&surface, from + QPoint(30, 10));
    QTest::mouseMove(&surface, from + QPoint(-45, -20));
    QTest::mouseRelease(&surface, button, {}, from + QPoint(-45, -20));
    if (space)
        QTest::keyRelease(&surface, Qt::Key_Space);
    QCOMPARE(QPoint(horizontal->value(), vertical->value()), QPoint(145, 120));
    QCOMPARE(int(app.window->trace().pickedCount), picks);

    // Without a button the move goes through the cursor, which an earlier
    // row may have left at the same spot: it moves twice.
    QTest::mouseMove(&surface, QPoint(240, 140));
    QTest::mouseMove(&surface, QPoint(250, 150));
    QVERIFY(surface.pointerShapes().preview);
    QCOMPARE(surface.pointerShapes().preview->p2(), QPointF(250, 150) - QPointF(surface.origin()));
    QVERIFY(!app.find<QLabel>("pointerReadout")->text().isEmpty());
    QCOMPARE(surface.cursor().shape(), Qt::CrossCursor);

    // Shift with no end point in reach: the pointer says so at once.
    QTest::keyPress(&surface, Qt::Key_Shift);
    QCOMPARE(surface.cursor().shape(), Qt::ForbiddenCursor);
    QTest::keyRelease(&surface, Qt::Key_Shift);
    QCOMPARE(surface.cursor().shape(), Qt::CrossCursor);
}

QTEST_MAIN(FeedbackTest)
#include "tst_feedback.moc"
