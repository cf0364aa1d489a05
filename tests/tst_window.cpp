// The main window on a real window system (xcb under Xvfb with a window
// manager): real fonts, a real status bar and real layouts. The picture must
// keep its place and scale on the screen whatever the bars around it show,
// and a click must land on the picture point drawn under the pointer.

#include <QtTest>

#include <QAction>
#include <QLabel>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "drawingSurface.h"
#include "fakes/AppFixture.h"
#include "fakes/ExportedDxf.h"
#include "image/imageDrawing.h"

using trace::TraceState;

namespace {

// The drawing: 2400 x 1680 pixels at 2 pixels a millimetre, prepared at
// 1200 pixels (one pixel a millimetre). Positions below are millimetres of
// the paper, y down as in the picture.
constexpr double pixelsPerMm = 2;
const QPointF dimensionFrom(100, 780), dimensionTo(600, 780);  // 500 mm
const QPointF lShape[] = {{100, 100}, {700, 100}, {700, 250}, {400, 250}, {400, 400}, {100, 400}};
const QPointF diagonalFrom(100, 700), diagonalTo(400, 200);  // 583.10 mm
const QPointF circleCentre(950, 500);
constexpr double circleRadius = 150;

QString makeDrawing(const QString& path)
{
    QImage drawing(2400, 1680, QImage::Format_RGB32);
    drawing.fill(Qt::white);
    QPainter painter(&drawing);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(pixelsPerMm, pixelsPerMm);
    painter.setPen(QPen(Qt::black, 1.5));
    painter.drawPolygon(lShape, 6);
    painter.drawLine(diagonalFrom, diagonalTo);
    painter.drawEllipse(circleCentre, circleRadius, circleRadius);
    painter.drawLine(dimensionFrom, dimensionTo);
    painter.drawLine(dimensionFrom + QPointF(0, -10), dimensionFrom + QPointF(0, 10));
    painter.drawLine(dimensionTo + QPointF(0, -10), dimensionTo + QPointF(0, 10));
    painter.end();
    drawing.save(path, "PNG");
    return path;
}

// The same drawing as a greyscale scan: grey paper, dark grey ink, the
// strokes blurred over a few pixels, noise, and JPEG's losses.
QString makeScan(const QString& path)
{
    QImage drawing(makeDrawing(path + ".png"));
    QImage grey = drawing.convertToFormat(QImage::Format_Grayscale8);
    grey = grey.scaled(grey.size() / 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
               .scaled(grey.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    quint32 noise = 12345;
    for (int y = 0; y < grey.height(); ++y) {
        uchar* row = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int shade = 50 + row[x] * 175 / 255 + static_cast<int>(noise >> 28) - 8;
            row[x] = static_cast<uchar>(std::clamp(shade, 0, 255));
        }
    }
    grey.save(path, "JPEG", 75);
    return path;
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QTest::qWait(10);
}

// The real window, its picture loaded and its scale measured along the
// dimension (500 mm), one common scale.
struct Window : App {
    Form5& w() { return *window; }

    void openAndCalibrate(const QString& drawingFile = {}, QPointF missFrom = {}, QPointF missTo = {})
    {
        store.setValue("Set/needCalc", "False");
        store.setValue("Graph/Limit", "12");
        open();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), 20000));
        settle();
        files.answers = {(drawingFile.isEmpty() ? makeDrawing(path("drawing.png")) : drawingFile).toStdString()};
        find<QAction>("mnuImage")->trigger();
        settle();
        QCOMPARE(w().trace().traceState, TraceState::CalibratingX);
        input.answers = {std::string("500")};
        click(dimensionFrom + missFrom);
        settle();
        click(dimensionTo + missTo);
        settle();
        QCOMPARE(w().trace().traceState, TraceState::Tracing);
    }

    image::ImageDrawing drawing() const
    {
        return image::imageDrawing(QSize(1200, 840), window->view().fitRatio(), window->view().transform().zoom);
    }

    // Where the paper point is drawn now, in the surface widget's pixels.
    QPointF shownAt(QPointF mm) const
    {
        return drawing().transform.map(mm * pixelsPerMm / 2) + QPointF(window->surface().origin());
    }

    // The picture's place and size on the screen.
    QRect pictureOnScreen() const
    {
        const QRect drawn(window->surface().origin(), drawing().size);
        return QRect(window->surface().mapToGlobal(drawn.topLeft()), drawn.size());
    }

    void click(QPointF mm, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(&window->surface(), Qt::LeftButton, modifiers, shownAt(mm).toPoint());
    }

    void key(Qt::Key k) { QTest::keyClick(&window->surface(), k); }

    // The area command and a box dragged between two paper points.
    void areaZoom(QPointF fromMm, QPointF toMm)
    {
        window->runToolbarKey("PARTINFO");
        const QPoint from = shownAt(fromMm).toPoint();
        const QPoint to = shownAt(toMm).toPoint();
        QTest::mousePress(&window->surface(), Qt::LeftButton, {}, from);
        QTest::mouseMove(&window->surface(), to);
        QTest::mouseRelease(&window->surface(), Qt::LeftButton, {}, to);
    }

    trace::TraceVertex lastVertex() const
    {
        const auto& t = window->trace();
        return t.vertices[static_cast<std::size_t>(t.vertexCount - 1)];
    }

    // One pixel of the screen at zoom 1, in drawing units.
    double screenPixel() const { return 15 * window->trace().scaleX; }
};

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT
private slots:
    void actionsBetweenClicks_keepThePictureAndTheClicksInPlace_data();
    void actionsBetweenClicks_keepThePictureAndTheClicksInPlace();
    void clickAtAZoom_keepsTheZoom_data();
    void clickAtAZoom_keepsTheZoom();
    void wholeRoad_knownDrawing_dxfMatchesTheTruth();
    void pointerPreview_repaintsOnlyWhatItTouches();
    void wholeRoad_rasterSnapOnABlurredScan_dxfMatchesTheTruth();
    void wholeRoad_followingOnABlurredScan_aClickAShape();
    void maximisedBeforeTheLoad_staysWhereItIs();
};

void WindowTest::actionsBetweenClicks_keepThePictureAndTheClicksInPlace_data()
{
    QTest::addColumn<QString>("action");
    for (const char* action : {"P", "L", "O", "C", "zoom in", "zoom out", "area zoom", "Backspace", "Delete", "export",
                               "refused click", "status cleared"})
        QTest::newRow(action) << action;
}

// The probe point is clicked before and after the action, and again after a
// further status text: each time it becomes the same vertex.
void WindowTest::actionsBetweenClicks_keepThePictureAndTheClicksInPlace()
{
    QFETCH(QString, action);
    Window app;
    app.openAndCalibrate();
    const QPointF probe(500, 420);
    app.key(Qt::Key_L);
    app.click(probe);
    settle();
    const trace::TraceVertex before = app.lastVertex();
    const QRect pictureBefore = app.pictureOnScreen();
    const int statusHeight = app.w().statusBar()->height();

    const std::map<QString, std::function<void()>> actions = {
        {"P", [&] { app.key(Qt::Key_P); }},
        {"L", [&] { app.key(Qt::Key_L); }},
        {"O", [&] { app.key(Qt::Key_A); }},
        {"C", [&] { app.key(Qt::Key_C); }},
        {"zoom in", [&] { app.w().runToolbarKey("MISC18"); }},
        {"zoom out",
         [&] {
             app.w().runToolbarKey("MISC18");
             settle();
             app.w().runToolbarKey("MISC19");
         }},
        {"area zoom", [&] { app.areaZoom(probe - QPointF(120, 80), probe + QPointF(120, 80)); }},
        {"Backspace", [&] { app.key(Qt::Key_Backspace); }},
        {"Delete",
         [&] {
             app.click(probe + QPointF(50, 0));
             app.key(Qt::Key_Return);
             app.key(Qt::Key_Delete);
         }},
        {"export",
         [&] {
             app.files.answers = {app.path("out.dxf").toStdString()};
             app.w().runToolbarKey("上書き保存");
         }},
        {"refused click", [&] { app.click(probe); }},
        {"status cleared", [&] { app.w().session().showNoImageGuidance(); }},
    };
    actions.at(action)();
    settle();
    const int zoom = app.w().view().transform().zoom;
    const QRect pictureAfterAction = app.pictureOnScreen();
    if (zoom == 1)
        QCOMPARE(pictureAfterAction, pictureBefore);
    QCOMPARE(app.w().statusBar()->height(), statusHeight);

    for (int i = 0; i < 2; ++i) {
        app.key(i == 0 ? Qt::Key_L : Qt::Key_P);  // a status text between the clicks
        settle();
        app.click(probe + QPointF(0, i));
        settle();
        QCOMPARE(app.w().view().transform().zoom, zoom);
        QCOMPARE(app.pictureOnScreen(), pictureAfterAction);
        const trace::TraceVertex after = app.lastVertex();
        // One millimetre down the paper is one millimetre down the drawing.
        const double tolerance = app.screenPixel() / zoom;
        QVERIFY2(std::abs(after.x - before.x) <= tolerance, qPrintable(QString::number(after.x - before.x)));
        QVERIFY2(std::abs(after.y - (before.y - i)) <= tolerance, qPrintable(QString::number(after.y - before.y)));
    }
}

void WindowTest::clickAtAZoom_keepsTheZoom_data()
{
    QTest::addColumn<int>("zoom");
    QTest::newRow("2") << 2;
    QTest::newRow("5") << 5;
}

void WindowTest::clickAtAZoom_keepsTheZoom()
{
    QFETCH(int, zoom);
    Window app;
    app.openAndCalibrate();
    for (int z = 1; z < zoom; ++z) {
        app.w().runToolbarKey("MISC18");
        settle();
    }
    QCOMPARE(int(app.w().view().transform().zoom), zoom);
    const QRect picture = app.pictureOnScreen();
    const QPointF centre = app.w().surface().rect().center();
    const QPointF paper = app.drawing().transform.inverted().map(centre - QPointF(app.w().surface().origin())) /
                          (pixelsPerMm / 2);
    for (int i = 0; i < 3; ++i) {
        app.click(paper + QPointF(10 * i, 0));
        settle();
        QCOMPARE(int(app.w().view().transform().zoom), zoom);
        QCOMPARE(app.pictureOnScreen(), picture);
    }
}

namespace {

// The window's export to `name`: its lines' lengths in file order, and its
// circles.
struct Exported {
    std::vector<double> lines;
    std::vector<DxfEntity> circles;
};
Exported exportAs(Window& app, const QString& name)
{
    app.files.answers = {app.path(name).toStdString()};
    app.w().runToolbarKey("上書き保存");
    Exported exported;
    for (const DxfEntity& e : entitiesOf(app.path(name))) {
        if (e.kind == "LINE")
            exported.lines.push_back(length(e));
        else if (e.kind == "CIRCLE")
            exported.circles.push_back(e);
    }
    return exported;
}

}  // namespace

// Traced with mode keys, zooms and an area zoom between the clicks, the
// exported lengths and radius are those of the paper within a pixel of the
// screen (the scale itself was measured to a screen pixel).
void WindowTest::wholeRoad_knownDrawing_dxfMatchesTheTruth()
{
    Window app;
    app.openAndCalibrate();

    app.key(Qt::Key_L);  // the L-shaped part, as lines round to its first corner
    for (int i = 0; i <= 6; ++i) {
        app.click(lShape[i % 6]);
        settle();
        if (i == 2)
            app.w().runToolbarKey("MISC18");  // the rest at zoom 2
        settle();
    }
    app.key(Qt::Key_Return);
    settle();
    app.w().runToolbarKey("元に戻す");
    settle();

    app.key(Qt::Key_L);  // the diagonal
    app.click(diagonalFrom);
    settle();
    app.click(diagonalTo);
    app.key(Qt::Key_Return);
    settle();

    app.key(Qt::Key_C);  // the circle, at the zoom of a box drawn around it
    app.areaZoom(circleCentre - QPointF(200, 200), circleCentre + QPointF(200, 200));
    settle();
    QVERIFY(app.w().view().transform().zoom > 1);
    for (int degrees = 0; degrees < 360; degrees += 30) {
        const double a = degrees * M_PI / 180;
        app.click(circleCentre + circleRadius * QPointF(std::cos(a), -std::sin(a)));
        settle();
    }
    app.key(Qt::Key_Return);
    settle();
    app.w().runToolbarKey("元に戻す");
    settle();

    app.key(Qt::Key_L);  // the dimension, again
    app.click(dimensionFrom);
    app.click(dimensionTo);
    app.key(Qt::Key_Return);
    settle();

    app.files.answers = {app.path("road.dxf").toStdString()};
    app.w().runToolbarKey("上書き保存");
    const std::vector<DxfEntity> entities = entitiesOf(app.path("road.dxf"));

    std::vector<double> lines;
    std::vector<DxfEntity> circles;
    for (const DxfEntity& e : entities) {
        if (e.kind == "LINE")
            lines.push_back(length(e));
        else if (e.kind == "CIRCLE")
            circles.push_back(e);
    }
    const double pixel = app.screenPixel();
    const std::vector<double> truth = {600, 150, 300, 150, 300, 300, 583.095, 500};
    QCOMPARE(lines.size(), truth.size());
    for (std::size_t i = 0; i < truth.size(); ++i)
        QVERIFY2(std::abs(lines[i] - truth[i]) <= pixel,
                 qPrintable(QString("line %1: %2 against %3").arg(i).arg(lines[i]).arg(truth[i])));
    QCOMPARE(circles.size(), std::size_t(1));
    QVERIFY2(std::abs(circles[0].values.at(40) - circleRadius) <= pixel,
             qPrintable(QString::number(circles[0].values.at(40))));
    // The centre from the part's first corner: 850 right, 400 down the paper.
    const DxfEntity& first = entities.front();
    const double dx = circles[0].values.at(10) - first.values.at(10);
    const double dy = first.values.at(20) - circles[0].values.at(20);
    QVERIFY2(std::abs(dx - 850) <= pixel && std::abs(dy - 400) <= pixel,
             qPrintable(QString("%1, %2").arg(dx).arg(dy)));
}

namespace {

// The drawing surface as the screen shows it.
QImage surfaceOnScreen(const DrawingSurface& surface)
{
    const QRect area(surface.mapToGlobal(QPoint(0, 0)), surface.size());
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

bool redNear(const QImage& image, QPoint at)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.pixelColor(at + QPoint(dx, dy)) == QColor(255, 0, 0))
                return true;
    return false;
}

}  // namespace

// The preview follows the real pointer in the pick's colour; where it was,
// the screen shows the picture again once it moved on or left.
void WindowTest::pointerPreview_repaintsOnlyWhatItTouches()
{
    Window app;
    app.openAndCalibrate();
    app.key(Qt::Key_L);
    const QPointF start(700, 700);
    app.click(start);
    settle();
    DrawingSurface& surface = app.w().surface();
    const QImage before = surfaceOnScreen(surface);
    const QPoint from = app.shownAt(start).toPoint();

    for (const QPointF end : {QPointF(1000, 720), QPointF(900, 760)}) {
        QCursor::setPos(surface.mapToGlobal(app.shownAt(end).toPoint()));
        QTRY_VERIFY(surface.pointerShapes().preview);
        settle();
        const QImage shown = surfaceOnScreen(surface);
        QVERIFY(redNear(shown, (from + app.shownAt(end).toPoint()) / 2));
    }
    QCursor::setPos(app.w().mapToGlobal(QPoint(5, 5)));
    QTRY_VERIFY(!surface.pointerShapes().preview);
    settle();
    QCOMPARE(surfaceOnScreen(surface), before);
}

// Raster snap on, every click a millimetre or two beside the stroke, corner
// or end it means: the clicks land on the drawing, and the export's lengths
// and radius are true to a thousandth (a screen pixel here is two).
void WindowTest::wholeRoad_rasterSnapOnABlurredScan_dxfMatchesTheTruth()
{
    Window app;
    app.store.setValue("Write/rasterSnap", "True");
    // The dimension's ends are where it meets its ticks: the clicks fall
    // between the dimension and a tick, inside the angle above it.
    app.openAndCalibrate(makeScan(app.path("scan.jpg")), QPointF(1.5, -1.5), QPointF(-1.5, -1.5));
    QVERIFY(app.find<QAction>("mnuRasterSnap")->isChecked());

    app.key(Qt::Key_L);
    const QPointF misses[] = {{1.5, 1.5}, {-1.5, 1.5}, {-1.5, -1.5}, {1.5, -1.5}};
    for (int i = 0; i <= 6; ++i) {
        // The marker shows where the click lands, and what it found there.
        const QPoint pointer = app.shownAt(lShape[i % 6] + misses[i % 4]).toPoint();
        QCursor::setPos(app.w().surface().mapToGlobal(pointer));
        QTRY_VERIFY(app.w().surface().pointerShapes().rasterMarker);
        settle();
        const auto shapes = app.w().surface().pointerShapes();
        QCOMPARE(shapes.rasterKind, raster::SnapKind::Corner);
        app.click(lShape[i % 6] + misses[i % 4]);
        settle();
        const auto& t = app.w().trace();
        const trace::TraceElement& taken = t.pickedPoints[static_cast<std::size_t>(t.pickedCount - 1)];
        const QPointF takenAt = QPointF(taken.startX, taken.startY) * app.w().view().transform().zoom / 15;
        QVERIFY2(QLineF(takenAt, *shapes.rasterMarker).length() < 1e-6,
                 qPrintable(QString("%1,%2").arg(takenAt.x()).arg(takenAt.y())));
    }
    app.key(Qt::Key_Return);
    settle();

    app.key(Qt::Key_C);
    for (int degrees = 0; degrees < 360; degrees += 30) {
        const double a = degrees * M_PI / 180;
        const double off = degrees % 60 == 0 ? 1.5 : -1.5;
        app.click(circleCentre + (circleRadius + off) * QPointF(std::cos(a), -std::sin(a)));
        settle();
    }
    app.key(Qt::Key_Return);
    settle();

    auto [lines, circles] = exportAs(app, "snapped.dxf");
    const std::vector<double> truth = {600, 150, 300, 150, 300, 300};
    QCOMPARE(lines.size(), truth.size());
    for (std::size_t i = 0; i < truth.size(); ++i)
        QVERIFY2(std::abs(lines[i] - truth[i]) <= truth[i] / 1000,
                 qPrintable(QString("line %1: %2 against %3").arg(i).arg(lines[i], 0, 'f', 3).arg(truth[i])));
    QCOMPARE(circles.size(), std::size_t(1));
    QVERIFY2(std::abs(circles[0].values.at(40) - circleRadius) <= circleRadius / 1000,
             qPrintable(QString::number(circles[0].values.at(40), 'f', 3)));

    // R turns it off, for this run and the next; a click then stays where it is.
    const auto* field = app.find<QLabel>("rasterSnapField");
    QCOMPARE(field->text(), QString("ラスタ オン"));
    app.key(Qt::Key_R);
    QCOMPARE(field->text(), QString("ラスタ オフ"));
    QCOMPARE(app.store.value("Write/rasterSnap").toString(), QString("False"));
    app.key(Qt::Key_P);
    const QPointF beside = circleCentre + QPointF(circleRadius + 1.5, 0);
    app.click(beside);
    app.key(Qt::Key_R);
    app.click(beside);
    const auto& t = app.w().trace();
    const trace::TraceVertex raw = t.vertices[0];
    const trace::TraceVertex snapped = t.vertices[1];
    QVERIFY2(std::abs(snapped.x - raw.x) > 1, qPrintable(QString("%1 %2").arg(raw.x).arg(snapped.x)));
}

// The same scan traced by following: one click takes the whole L outline
// (round its corners, and closed where both ways meet the diagonal that
// crosses its bottom edge), one the circle; a click on another edge of the L
// adds nothing. Four clicks with the confirms, against the nineteen above.
void WindowTest::wholeRoad_followingOnABlurredScan_aClickAShape()
{
    Window app;
    app.openAndCalibrate(makeScan(app.path("scan.jpg")));
    app.key(Qt::Key_F);
    QVERIFY(app.find<QAction>("mnuFollow")->isChecked());
    app.click({400, 100});
    settle();
    QCOMPARE(app.w().settings().traceMode, trace::TraceMode::ClosedPolyline);
    const int picked = app.w().trace().pickedCount;
    app.click({700, 175});
    settle();
    QCOMPARE(app.w().trace().pickedCount, picked);
    app.key(Qt::Key_Return);
    settle();
    app.click(circleCentre + QPointF(circleRadius, 0));
    settle();
    app.key(Qt::Key_Return);
    settle();

    auto [lines, circles] = exportAs(app, "followed.dxf");
    QCOMPARE(lines.size(), std::size_t(6));
    std::sort(lines.begin(), lines.end());
    const std::vector<double> truth = {150, 150, 300, 300, 300, 600};
    for (std::size_t i = 0; i < truth.size(); ++i)
        QVERIFY2(std::abs(lines[i] - truth[i]) <= truth[i] / 1000,
                 qPrintable(QString("line %1: %2 against %3").arg(i).arg(lines[i], 0, 'f', 3).arg(truth[i])));
    QCOMPARE(circles.size(), std::size_t(1));
    QVERIFY2(std::abs(circles[0].values.at(40) - circleRadius) <= circleRadius / 1000,
             qPrintable(QString::number(circles[0].values.at(40), 'f', 3)));
}

// The lock of the first load keeps a maximised window where and as large as
// it is, and the whole of it on its screen.
void WindowTest::maximisedBeforeTheLoad_staysWhereItIs()
{
    Window app;
    app.store.setValue("Set/needCalc", "False");
    app.open();
    QVERIFY(QTest::qWaitForWindowExposed(app.window.get(), 20000));
    app.w().showMaximized();
    QTRY_VERIFY(app.w().isMaximized());
    settle();
    const QRect inner = app.w().geometry();
    app.files.answers = {makeDrawing(app.path("drawing.png")).toStdString()};
    app.find<QAction>("mnuImage")->trigger();
    QTest::qWait(1200);
    // Where it was and as large, but for the borders a plain window has; the
    // frame's extents are the window manager's, not always told in time.
    const QRect locked = app.w().geometry();
    QVERIFY2((locked.topLeft() - inner.topLeft()).manhattanLength() <= 4 &&
                 std::abs(locked.width() - inner.width()) <= 4 && std::abs(locked.height() - inner.height()) <= 4,
             qPrintable(QString("%1,%2 %3x%4").arg(locked.x()).arg(locked.y()).arg(locked.width()).arg(locked.height())));
    QVERIFY(app.w().screen()->availableGeometry().contains(locked));
}

QTEST_MAIN(WindowTest)
#include "tst_window.moc"
