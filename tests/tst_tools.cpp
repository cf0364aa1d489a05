#include <QtTest>

#include <QPainter>

#include "fakes/DrawingFiles.h"
#include "fakes/TracedView.h"
#include "interaction/drawingPieces.h"

using namespace trace;
using Pieces = std::vector<raster::StrokePiece>;
Q_DECLARE_METATYPE(Pieces)
using Bar = view::Bar;

namespace {

// A circle of radius 100 about (200, 250) and a line from (400, 100) to
// (650, 100), 3 pixels wide, on a 700 x 500 sheet.
QImage circleAndLine()
{
    QImage sheet(700, 500, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(QPointF(200, 250), 100, 100);
    painter.drawLine(QPointF(400, 100), QPointF(650, 100));
    return sheet;
}

// The status text shown last.
std::string lastStatus(const Log& log)
{
    for (auto entry = log.rbegin(); entry != log.rend(); ++entry)
        if (entry->starts_with("status "))
            return entry->substr(7);
    return {};
}

// A traced picture 700 x 500 with one drawn column at x = 350, fitted 1:1
// into a 700 x 500 viewport.
struct Tools : TracedView {
    explicit Tools(const QImage& picture = drawing({700, 500}, {350}))
    {
        trace.picture = picture;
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
    void piecesInPlane_keepTheirShapeAndTurnTheirSenseWithTheMap_data();
    void piecesInPlane_keepTheirShapeAndTurnTheirSenseWithTheMap();
    void piecesInPlane_arcsOfOneCircleBecomeItAndTheCircle();
    void controlPoint_draggedToWhereItIsLetGo();
    void press_goesToTheAreaZoomWhileArmed_elseToThePick();
    void middleButtonAndSpace_dragThePicture_withoutAPick_data();
    void middleButtonAndSpace_dragThePicture_withoutAPick();
    void keys_arrowsScrollTheView_othersGoToTheTrace();
    void rasterSnap_movesTheMarkAndTheClick_notWithAModifier();
    void following_aClickTracesTheWholeStroke_data();
    void following_aClickTracesTheWholeStroke();
    void following_offTheStrokes_isAPlainClick();
    void following_backspaceAndUndoTakeTheRunBackWhole();
    void following_strokesMeetingAtACorner_shareItsPoint();
    void following_fourEdgesOfAFrame_closeIntoFourLines();
    void following_theHoverShowsWhatTheClickPicks();
    void followedStrokes_overlappingThePick_addOnlyWhatIsNew_data();
    void followedStrokes_overlappingThePick_addOnlyWhatIsNew();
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

// Units: 0.025 a twip, 15 twips a pixel; y up from the sheet's bottom edge.
void ToolsTest::following_aClickTracesTheWholeStroke_data()
{
    QTest::addColumn<QPointF>("click");
    QTest::addColumn<TraceMode>("mode");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QPointF>("first");  // a line's start, a circle's centre
    QTest::addColumn<QPointF>("second");  // a line's end, a circle's radius in x
    const double unit = 0.375;
    QTest::newRow("the circle") << QPointF(300, 252) << TraceMode::ClosedPolyline << int(ElementKind::Circle)
                                << QPointF(200 * unit, 250 * unit) << QPointF(100 * unit, 0);
    QTest::newRow("the line") << QPointF(520, 101) << TraceMode::OpenPolyline << int(ElementKind::Line)
                              << QPointF(400 * unit, 400 * unit) << QPointF(650 * unit, 400 * unit);
}

void ToolsTest::following_aClickTracesTheWholeStroke()
{
    QFETCH(QPointF, click);
    QFETCH(TraceMode, mode);
    QFETCH(int, kind);
    QFETCH(QPointF, first);
    QFETCH(QPointF, second);
    Tools w(circleAndLine());
    w.tools.setFollowing(true);
    w.pressAt(MouseButton::Left, click);
    QVERIFY(w.trace.pickedCount >= 2);
    QCOMPARE(w.settings.traceMode, mode);
    QVERIFY(lastStatus(w.log).starts_with("線をたどりました（"));
    w.session.mnuKaku();
    QCOMPARE(w.trace.elementCount, 1);
    const TraceElement& e = w.trace.elements[0];
    QCOMPARE(int(e.kind), kind);
    const double pixel = 0.375;
    auto near = [&](double a, double b) { return std::abs(a - b) < 0.5 * pixel; };
    if (e.kind == ElementKind::Circle) {
        QVERIFY2(near(e.arc.centerX, first.x()) && near(e.arc.centerY, first.y()) && near(e.arc.radius, second.x()),
                 qPrintable(QString("%1 %2 r %3").arg(e.arc.centerX).arg(e.arc.centerY).arg(e.arc.radius)));
    } else {
        const bool along = near(e.startX, first.x()) && near(e.endX, second.x());
        const bool back = near(e.startX, second.x()) && near(e.endX, first.x());
        QVERIFY2((along || back) && near(e.startY, first.y()) && near(e.endY, first.y()),
                 qPrintable(QString("%1 %2 - %3 %4").arg(e.startX).arg(e.startY).arg(e.endX).arg(e.endY)));
    }
}

void ToolsTest::following_offTheStrokes_isAPlainClick()
{
    Tools w(circleAndLine());
    w.tools.setFollowing(true);
    w.pressAt(MouseButton::Left, {550, 400});
    QCOMPARE(w.trace.pickedCount, 1);
    QCOMPARE(lastStatus(w.log), std::string("クリックした近くにたどれる線がないため、その位置に点を指示しました"));
    // Following off: the stroke is a plain click too.
    w.tools.setFollowing(false);
    w.pressAt(MouseButton::Left, {300, 252});
    QCOMPARE(w.trace.pickedCount, 2);
}

void ToolsTest::following_backspaceAndUndoTakeTheRunBackWhole()
{
    Tools w(circleAndLine());
    w.pressAt(MouseButton::Left, {380, 60});  // a plain point first
    w.tools.setFollowing(true);
    w.pressAt(MouseButton::Left, {520, 101});
    const int run = w.trace.pickedCount - 1;
    QVERIFY(run >= 2);
    // The run starts at the line's end nearer the point before it.
    QVERIFY(w.trace.pickedPoints[1].startX < w.trace.pickedPoints[std::size_t(run)].startX);
    w.tools.key(8, 0);  // Backspace
    QCOMPARE(w.trace.pickedCount, 1);
    w.session.undo();
    QCOMPARE(w.trace.pickedCount, 1 + run);
    w.session.undo();
    QCOMPARE(w.trace.pickedCount, 1);
    w.tools.key(8, 0);
    QCOMPARE(w.trace.pickedCount, 0);
}

// One click follows an L round its corner; a click on its other arm then
// adds nothing, and the confirm gives two lines that meet at the corner.
void ToolsTest::following_strokesMeetingAtACorner_shareItsPoint()
{
    QImage sheet(700, 500, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawPolyline(QPolygonF({QPointF(100, 400), QPointF(100, 100), QPointF(400, 100)}));
    painter.end();
    Tools w(sheet);
    w.tools.setFollowing(true);
    w.pressAt(MouseButton::Left, {101, 300});
    const int both = w.trace.pickedCount;
    QVERIFY(both >= 3);
    w.pressAt(MouseButton::Left, {250, 101});
    QCOMPARE(w.trace.pickedCount, both);
    QCOMPARE(lastStatus(w.log), std::string("この線はもうたどってあります"));
    w.tools.key(8, 0);  // Backspace takes the whole stroke back
    QCOMPARE(w.trace.pickedCount, 0);
    w.pressAt(MouseButton::Left, {250, 101});
    QCOMPARE(w.trace.pickedCount, both);
    w.session.mnuKaku();
    QCOMPARE(w.trace.elementCount, 2);
    const TraceElement& a = w.trace.elements[0];
    const TraceElement& b = w.trace.elements[1];
    QCOMPARE(a.kind, ElementKind::Line);
    QCOMPARE(b.kind, ElementKind::Line);
    // One end of each is the same point: the corner.
    std::optional<QPointF> corner;
    for (const QPointF p : {QPointF(a.startX, a.startY), QPointF(a.endX, a.endY)})
        for (const QPointF q : {QPointF(b.startX, b.startY), QPointF(b.endX, b.endY)})
            if (p == q)
                corner = p;
    QVERIFY(corner);
    const double unit = 0.375;
    QVERIFY2(QLineF(*corner, QPointF(100 * unit, 400 * unit)).length() < unit,
             qPrintable(QString("%1 %2").arg(corner->x()).arg(corner->y())));
}

// The last edge comes back to the first corner: a closed polyline of four
// lines, whatever mode was on.
void ToolsTest::following_fourEdgesOfAFrame_closeIntoFourLines()
{
    QImage sheet(700, 500, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(QRectF(100, 100, 500, 300));
    painter.end();
    Tools w(sheet);
    w.tools.setFollowing(true);
    for (const QPointF edge : {QPointF(350, 101), QPointF(600, 250), QPointF(350, 400), QPointF(101, 250)})
        w.pressAt(MouseButton::Left, edge);
    QCOMPARE(w.settings.traceMode, TraceMode::ClosedPolyline);
    w.session.mnuKaku();
    QCOMPARE(w.trace.elementCount, 4);
    for (const TraceElement& e : w.trace.storedElements()) {
        QCOMPARE(e.kind, ElementKind::Line);
        const double length = std::hypot(e.endX - e.startX, e.endY - e.startY) / 0.375;
        QVERIFY2(std::abs(length - 500) < 1 || std::abs(length - 300) < 1, qPrintable(QString::number(length)));
    }
}

// The preview is the circle the click then makes: every point of it on the
// drawn circle, round, and closed.
void ToolsTest::following_theHoverShowsWhatTheClickPicks()
{
    Tools w(circleAndLine());
    w.moveTo({300, 252});
    QVERIFY(w.feedback.shown.followed.empty());  // following is off
    w.tools.setFollowing(true);
    w.moveTo({300, 252});
    const std::vector<ports::SurfaceTwips> shown = w.feedback.shown.followed;
    QVERIFY(shown.size() >= 36);
    QVERIFY(std::abs(shown.front().x - shown.back().x) < 1e-6 && std::abs(shown.front().y - shown.back().y) < 1e-6);
    for (const ports::SurfaceTwips p : shown)
        QVERIFY2(std::abs(std::hypot(p.x / 15 - 200, p.y / 15 - 250) - 100) < 0.5,
                 qPrintable(QString("%1 %2").arg(p.x / 15).arg(p.y / 15)));
    w.moveTo({300, 252}, 1);  // Shift: the element snap, no following
    QVERIFY(w.feedback.shown.followed.empty());
    w.moveTo({550, 400});  // blank paper
    QVERIFY(w.feedback.shown.followed.empty());
    w.moveTo({300, 252});
    QVERIFY(!w.feedback.shown.followed.empty());
    w.pressAt(MouseButton::Left, {300, 252});
    QCOMPARE(w.settings.traceMode, TraceMode::ClosedPolyline);
}

namespace {

raster::StrokePiece line(double x1, double y1, double x2, double y2)
{
    raster::StrokePiece piece;
    piece.kind = raster::PieceKind::Line;
    piece.from = {x1, y1};
    piece.to = {x2, y2};
    return piece;
}

}  // namespace

// Strokes as the follower may give them, in picture pixels (one a surface
// pixel here): the first click's, then the second's. The pick is confirmed
// as an open polyline; its lines are counted with their lengths.
void ToolsTest::followedStrokes_overlappingThePick_addOnlyWhatIsNew_data()
{
    QTest::addColumn<Pieces>("first");
    QTest::addColumn<Pieces>("second");
    QTest::addColumn<QList<double>>("lengths");
    QTest::addColumn<QString>("status");
    const Pieces top{line(100, 100, 400, 100)};
    QTest::newRow("meets the end") << top << Pieces{line(400, 100, 400, 300)} << QList<double>{300, 200}
                                   << "線をたどりました（4 点、Backspace で取り消し）";
    QTest::newRow("runs back over the end")
        << top << Pieces{line(200, 100, 400, 100), line(400, 100, 400, 300)} << QList<double>{300, 200}
        << "線をたどりました（4 点、Backspace で取り消し）";
    QTest::newRow("runs over the whole pick")
        << top << Pieces{line(100, 100, 400, 100), line(400, 100, 400, 300)} << QList<double>{300, 200}
        << "線をたどりました（4 点、Backspace で取り消し）";
    QTest::newRow("already in the pick") << Pieces{line(100, 100, 400, 100), line(400, 100, 400, 300)}
                                         << Pieces{line(400, 150, 400, 250)} << QList<double>{300, 200}
                                         << "この線はもうたどってあります";
}

void ToolsTest::followedStrokes_overlappingThePick_addOnlyWhatIsNew()
{
    QFETCH(Pieces, first);
    QFETCH(Pieces, second);
    QFETCH(QList<double>, lengths);
    QFETCH(QString, status);
    Tools w;
    const raster::AxisMap onePixel{15, 0, 15, 0};
    w.session.pickRun(first, false, onePixel);
    w.session.pickRun(second, false, onePixel);
    QCOMPARE(QString::fromStdString(lastStatus(w.log)), status);
    w.session.mnuKaku();
    QList<double> made;
    for (const TraceElement& e : w.trace.storedElements()) {
        QCOMPARE(e.kind, ElementKind::Line);
        made << std::hypot(e.endX - e.startX, e.endY - e.startY) / 0.375;
    }
    QCOMPARE(made.size(), lengths.size());
    for (qsizetype i = 0; i < made.size(); ++i)
        QVERIFY2(std::abs(made[i] - lengths[i]) < 1e-6, qPrintable(QString::number(made[i])));
}

QTEST_MAIN(ToolsTest)
// Followed pieces taken to the drawing's plane: through a similarity that
// turns y round (as the picture's y axis down becomes the drawing's up) an
// arc keeps its centre, radius and length and turns its sense; a piece
// nearly all round stays nearly all round, a short one short.
void ToolsTest::piecesInPlane_keepTheirShapeAndTurnTheirSenseWithTheMap_data()
{
    QTest::addColumn<double>("startDegrees");
    QTest::addColumn<double>("sweep");
    QTest::addColumn<bool>("circle");
    QTest::newRow("quarter, counter-clockwise") << 30.0 << M_PI / 2 << false;
    QTest::newRow("half, clockwise") << 200.0 << -M_PI << false;
    QTest::newRow("nearly all round") << 10.0 << -6.25 << false;
    QTest::newRow("short") << 80.0 << 0.02 << false;
    QTest::newRow("circle") << 0.0 << 2 * M_PI << true;
}

void ToolsTest::piecesInPlane_keepTheirShapeAndTurnTheirSenseWithTheMap()
{
    QFETCH(double, startDegrees);
    QFETCH(double, sweep);
    QFETCH(bool, circle);
    const raster::SnapPoint centre{400, 300};
    const double radius = 120;
    auto at = [&](double angle) {
        return raster::SnapPoint{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
    };
    const double start = startDegrees * M_PI / 180;
    raster::StrokePiece piece;
    piece.kind = circle ? raster::PieceKind::Circle : raster::PieceKind::Arc;
    piece.from = at(start);
    piece.to = at(start + sweep);
    piece.centre = centre;
    piece.radius = radius;
    piece.sweep = sweep;
    auto toPlane = [](raster::SnapPoint p) { return raster::SnapPoint{0.5 * p.x + 10, 700 - 0.5 * p.y}; };
    const std::vector<raster::StrokePiece> mapped = trace::piecesInPlane({piece}, toPlane);
    QCOMPARE(mapped.size(), std::size_t(1));
    const raster::StrokePiece& m = mapped.front();
    QCOMPARE(m.kind, piece.kind);
    const raster::SnapPoint c = toPlane(centre);
    QVERIFY2(std::hypot(m.centre.x - c.x, m.centre.y - c.y) < 1e-6, qPrintable(QString("%1 %2").arg(m.centre.x).arg(m.centre.y)));
    QVERIFY(std::abs(m.radius - radius / 2) < 1e-6);
    QVERIFY2(std::abs(m.sweep + sweep) < 1e-9, qPrintable(QString::number(m.sweep)));
    QVERIFY(std::hypot(m.from.x - toPlane(piece.from).x, m.from.y - toPlane(piece.from).y) < 1e-12);
}

// Arcs the follower split where the drawing has one circle: consecutive arcs
// of one circle become one arc, and a closed chain of them the circle.
void ToolsTest::piecesInPlane_arcsOfOneCircleBecomeItAndTheCircle()
{
    const raster::SnapPoint centre{300, 200};
    const double radius = 90;
    auto arc = [&](double from, double sweep) {
        raster::StrokePiece piece;
        piece.kind = raster::PieceKind::Arc;
        piece.from = {centre.x + radius * std::cos(from), centre.y + radius * std::sin(from)};
        piece.to = {centre.x + radius * std::cos(from + sweep), centre.y + radius * std::sin(from + sweep)};
        piece.centre = centre;
        piece.radius = radius;
        piece.sweep = sweep;
        return piece;
    };
    raster::StrokePiece line;
    line.from = arc(M_PI, 1).to;
    line.to = {line.from.x - 50, line.from.y};
    auto same = [](raster::SnapPoint p) { return p; };
    const auto joined = trace::piecesInPlane({arc(0, 1), arc(1, 2), line}, same);
    QCOMPARE(joined.size(), std::size_t(2));
    QCOMPARE(joined[0].kind, raster::PieceKind::Arc);
    QVERIFY(std::abs(joined[0].sweep - 3) < 1e-9 && std::abs(joined[0].radius - radius) < 1e-6);

    const auto closed = trace::piecesInPlane({arc(0, 2), arc(2, 2 * M_PI - 2)}, same, true);
    QCOMPARE(closed.size(), std::size_t(1));
    QCOMPARE(closed[0].kind, raster::PieceKind::Circle);
    QVERIFY(std::abs(closed[0].radius - radius) < 1e-6);
    // Two arcs of circles apart stay two.
    raster::StrokePiece other = arc(1, 2);
    other.centre = {centre.x + 5, centre.y};
    other.from = {other.centre.x + radius * std::cos(1.0), other.centre.y + radius * std::sin(1.0)};
    other.to = {other.centre.x + radius * std::cos(3.0), other.centre.y + radius * std::sin(3.0)};
    QCOMPARE(trace::piecesInPlane({arc(0, 1), other}, same).size(), std::size_t(2));
}

// While control points are placed, a press on one drags it: the release
// puts it there in one step of the history, and nothing is asked; a press
// away from them places a new one.
void ToolsTest::controlPoint_draggedToWhereItIsLetGo()
{
    Tools w;
    w.document.setTraceState(TraceState::PlacingControlPoints);
    w.document.setControlPoints({{{100, 100}, {0, 0}}, {{600, 100}, {500, 0}}}, std::nullopt);
    const int steps = w.document.undoStack().count();
    w.pressAt(MouseButton::Left, {103, 98});
    w.moveTo({130, 140});
    w.releaseAt(MouseButton::Left, {130, 140});
    QCOMPARE(w.trace.controlPoints.size(), std::size_t(2));
    QCOMPARE(w.trace.controlPoints[0].picture.x, 130.0);
    QCOMPARE(w.trace.controlPoints[0].picture.y, 140.0);
    QCOMPARE(w.trace.controlPoints[1].picture.x, 600.0);
    QCOMPARE(w.document.undoStack().count(), steps + 1);
    QVERIFY(std::none_of(w.log.begin(), w.log.end(), [](const std::string& e) { return e.rfind("input", 0) == 0; }));

    w.input.answers = {std::string("250, 300")};
    w.pressAt(MouseButton::Left, {350, 400});
    w.releaseAt(MouseButton::Left, {350, 400});
    QCOMPARE(w.trace.controlPoints.size(), std::size_t(3));
    QVERIFY(w.trace.controlPoints[2].drawing.x == 250 && w.trace.controlPoints[2].drawing.y == 300);
}

#include "tst_tools.moc"
