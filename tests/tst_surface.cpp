/*
 * Checks a DrawingSurface widget: after scrolling, zooming, editing, toggling the image or
 * resizing, its view must match a fresh surface given the same state; arcs run counter-clockwise;
 * shapes keep their exact colour; the last shape drawn wins where shapes cross; and a stretched
 * image takes each pixel from under its centre. Scene records what a surface was told. Its step
 * changes that record and the surface together, and apply replays the record on a fresh surface in
 * a fixed order. The tests pass positions in pixels multiplied by twips.
 */
#include <QtTest>

#include <QRandomGenerator>
#include <cmath>
#include <numbers>

#include "drawingSurface.h"

namespace {

// Canvas-based tests hand the surface pixel positions times this factor and read the result back
// at the same pixel position.
constexpr double twips = 15;
constexpr double pi = std::numbers::pi;
// drawScene picks positions from 20 pixels beyond each edge of this size, so some shapes fall
// partly or wholly off the surface.
constexpr QSize imageSize(240, 170);
// The drawn image is this much smaller than the pattern times zoom; at zoom 3, 240 / 1.13 * 3 =
// 637.17 rounds to 637 and 170 / 1.13 * 3 = 451.33 rounds to 451.
constexpr double fitRatio = 1.13;

// Neighbouring pixels all differ, so a pixel taken from the wrong place of
// the image shows.
QImage patternImage()
{
    // Format_RGB32 has no alpha, so every pattern pixel is opaque.
    QImage image(imageSize, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 11 % 256, (x + y) * 13 % 256));
    return image;
}

// Shapes [first, last) of a fixed scene at a zoom, like a redraw of a trace:
// lines long enough to cross the strips a scroll step draws, arcs of every
// sweep, circles and dots, in colours that overlap, some off the surface.
void drawScene(ports::CanvasPort& canvas, int zoom, int first, int last)
{
    // A fixed seed makes every call produce the same sequence of shapes at a given zoom.
    QRandomGenerator random(7);
    const auto at = [&](double low, double high) {
        // Maps a range in image pixels to surface units at the current zoom.
        return (low + random.generateDouble() * (high - low)) * zoom * twips;
    };
    const ports::Rgb colours[] = {{255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 255, 255},
                                  {0, 0, 255}, {255, 0, 255}, {0, 0, 0}};
    for (int i = 0; i < last; ++i) {
        const ports::Rgb colour = colours[random.bounded(7)];
        const double x = at(-20, 260);
        const double y = at(-20, 190);
        const double a = at(-60, 60);
        const double b = at(-60, 60);
        // Start and end each fall in [-2pi, 2pi), so arcs of every sweep and direction occur.
        const double start = random.generateDouble() * 4 * pi - 2 * pi;
        const double end = random.generateDouble() * 4 * pi - 2 * pi;
        // All six random values are drawn before skipping, so shape i is the same whether a full
        // redraw or an "add" starting at first draws it.
        if (i < first)
            continue;
        // Kinds cycle line, arc, circle, dot by index.
        switch (i % 4) {
        case 0: canvas.line(x, y, x + a, y + b, colour); break;
        case 1: canvas.arc(x, y, std::fabs(a), start, end, colour); break;
        case 2: canvas.circle(x, y, std::fabs(b) / 2, colour); break;
        default: canvas.dot(x, y, colour); break;
        }
    }
}

// What a surface was told, so that a fresh one can be told the same.
struct Scene {
    QImage image = patternImage();
    bool hasImage = true;
    int zoom = 3;
    // Count of shapes drawn since the last clear; "add" and "redraw" keep it in step with the
    // surface.
    int shapes = 150;
    QPoint origin{-40, -30};
    QSize widget{200, 150};

    QSize drawnSize() const
    {
        return QSize(static_cast<int>(std::nearbyint(imageSize.width() / fitRatio * zoom)),
                     static_cast<int>(std::nearbyint(imageSize.height() / fitRatio * zoom)));
    }
    // Leaves a margin of 20 by 12 pixels per zoom level beyond the drawn image; at zoom 3 that is
    // 697 x 487.
    QSize surfaceSize() const { return drawnSize() + QSize(20, 12) * zoom; }
    // Scales image pixels onto the drawn size, for example 637 / 240 across at zoom 3.
    QTransform transform() const
    {
        return QTransform::fromScale(double(drawnSize().width()) / imageSize.width(),
                                     double(drawnSize().height()) / imageSize.height());
    }

    void showImage(DrawingSurface& surface) const
    {
        if (hasImage)
            surface.setImage(image, transform(), drawnSize());
        else
            surface.removeImage();
    }

    void redraw(DrawingSurface& surface) const
    {
        surface.clear();
        drawScene(surface, zoom, 0, shapes);
    }

    // Geometry, placement, image, then shapes: the order every fresh surface is told its state.
    void apply(DrawingSurface& surface) const
    {
        surface.setGeometry(QRect(QPoint(0, 0), widget));
        surface.setPlacement(origin, surfaceSize());
        showImage(surface);
        redraw(surface);
    }

    // One step as the window takes it: "h 5" and "v -3" scroll, "zoom 2",
    // "add 4" draws more shapes, "redraw 10" clears and draws that many,
    // "image off" and "image on", "resize 180 140".
    void step(DrawingSurface& surface, const QString& step)
    {
        // split always yields at least one word; value(1) gives an empty string when the number is
        // missing, and toInt turns that into 0.
        const QStringList word = step.split(' ');
        const int n = word.value(1).toInt();
        if (word[0] == "h" || word[0] == "v") {
            // A positive "h" or "v" moves the origin left or up by n pixels.
            origin -= word[0] == "h" ? QPoint(n, 0) : QPoint(0, n);
            surface.setPlacement(origin, surfaceSize());
        } else if (word[0] == "zoom") {
            zoom = n;
            // Zoom changes both the surface and the drawn image size, so placement, image and
            // every shape are redone.
            surface.setPlacement(origin, surfaceSize());
            showImage(surface);
            redraw(surface);
        } else if (word[0] == "add") {
            // Draws only indices shapes to shapes + n, on top of what is there, without clearing.
            drawScene(surface, zoom, shapes, shapes + n);
            shapes += n;
        } else if (word[0] == "redraw") {
            shapes = n;
            redraw(surface);
        } else if (word[0] == "image") {
            // Any word but "on" takes the image away.
            hasImage = word[1] == "on";
            showImage(surface);
        } else if (word[0] == "resize") {
            widget = QSize(n, word.value(2).toInt());
            surface.resize(widget);
        } else {
            // QFAIL marks the running test as failed.
            QFAIL(qPrintable("unknown step " + step));
        }
    }
};

// Returns an empty string when the images match, otherwise the first size or pixel mismatch found
// in row order.
QString firstDifference(const QImage& actual, const QImage& expected)
{
    // Sizes are compared first so the pixel loop stays inside both images.
    if (actual.size() != expected.size())
        return QString("size %1x%2, expected %3x%4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height());
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return QString("pixel (%1, %2) is %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(actual.pixel(x, y), 8, 16)
                    .arg(expected.pixel(x, y), 8, 16);
    return {};
}

// A surface of the given size with nothing on it but what a test draws.
struct Canvas {
    QWidget viewport;
    // viewport is declared first, so the surface is destroyed before its parent and leaves its
    // parent's children before the parent deletes them.
    DrawingSurface surface{&viewport};

    Canvas()
    {
        surface.setGeometry(0, 0, 160, 120);
        // Origin 0 with a surface the size of the widget puts surface pixels at the same widget
        // pixels.
        surface.setPlacement(QPoint(0, 0), QSize(160, 120));
    }
    QImage view() { return surface.grabView(); }
};

// Looks in the 3 x 3 block around the pixel holding p, so a shape one pixel off still counts; p =
// (30.4, 40.6) checks x 29 to 31 and y 39 to 41.
bool drawnNear(const QImage& view, QPointF p, QRgb colour)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint q(static_cast<int>(std::floor(p.x())) + dx, static_cast<int>(std::floor(p.y())) + dy);
            if (view.rect().contains(q) && view.pixel(q) == colour)
                return true;
        }
    return false;
}

}  // namespace

// Each test slot whose name ends in _data supplies the rows for the slot of the same name without
// it.
class SurfaceTest : public QObject {
    Q_OBJECT
private slots:
    void viewAfterEveryStep_isTheFullRedraw_data();
    void viewAfterEveryStep_isTheFullRedraw();
    void arc_runsCounterClockwiseFromItsStart_data();
    void arc_runsCounterClockwiseFromItsStart();
    void shapes_comeOutInTheirColour_data();
    void shapes_comeOutInTheirColour();
    void lastDrawn_showsWhereShapesCross();
    void image_givesEachPixelTheImagePixelUnderItsCentre();
};

void SurfaceTest::viewAfterEveryStep_isTheFullRedraw_data()
{
    QTest::addColumn<QStringList>("steps");
    // Scroll steps of one to three pixels, in both directions on both bars.
    QTest::newRow("small steps on both bars") << QStringList{"h 1", "h 2", "v 1", "v 3", "h -1", "v -2", "h -2", "v 1"};
    QTest::newRow("large steps on both bars")
        << QStringList{"h 40", "v 35", "h -40", "v -35", "h 70", "v 60", "h 250", "v 170", "h -7"};
    QTest::newRow("zoom steps between scrolls") << QStringList{"zoom 2", "h 10", "zoom 4", "v 25", "zoom 1", "h -5"};
    QTest::newRow("edits between scrolls") << QStringList{
        "h 7", "add 5", "v 9", "redraw 30", "h 3", "redraw 30", "add 3", "v -4", "redraw 0", "h 2", "redraw 45"};
    QTest::newRow("image off and on, window resized")
        << QStringList{"h 9", "image off", "v 5", "image on", "resize 180 140", "h 3", "v 3", "resize 230 170", "v -6"};
    // Starting at origin (-40, -30), these steps reach x = -1410, far past the 697-pixel width of
    // the surface at zoom 3.
    QTest::newRow("past the end of the surface") << QStringList{"h 500", "v 300", "h -30", "v 20", "h 900"};
}

// The layer is moved and drawn in strips; each step must leave what a fresh
// surface shows after being told the same, on grabView and on the widget.
void SurfaceTest::viewAfterEveryStep_isTheFullRedraw()
{
    QFETCH(QStringList, steps);
    Scene scene;
    QWidget viewport;
    DrawingSurface surface(&viewport);
    scene.apply(surface);
    // The view is grabbed once before the first step, so every step acts on a surface that has
    // already produced a view.
    surface.grabView();
    for (const QString& step : steps) {
        scene.step(surface, step);
        QWidget freshViewport;
        // A new surface built through apply after each step is the reference the updated surface
        // must equal.
        DrawingSurface fresh(&freshViewport);
        scene.apply(fresh);
        const QImage expected = fresh.grabView();
        const QString viewDifference = firstDifference(surface.grabView(), expected);
        QVERIFY2(viewDifference.isEmpty(), qPrintable("after \"" + step + "\": " + viewDifference));
        // The widget's own painting is compared too, converted to RGB32 so its pixel values match
        // the grabbed view.
        const QImage painted = surface.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QString paintDifference = firstDifference(painted, expected);
        QVERIFY2(paintDifference.isEmpty(), qPrintable("painted after \"" + step + "\": " + paintDifference));
    }
}

void SurfaceTest::arc_runsCounterClockwiseFromItsStart_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<QList<double>>("inside");
    QTest::addColumn<QList<double>>("outside");
    QTest::newRow("-pi/2 to pi/2 is the right half")
        << -pi / 2 << pi / 2 << QList<double>{0, pi / 4, -pi / 3} << QList<double>{pi, 3 * pi / 4, -2 * pi / 3};
    QTest::newRow("pi/2 to -pi/2 is the left half")
        << pi / 2 << -pi / 2 << QList<double>{pi, 3 * pi / 4} << QList<double>{0, pi / 4, -pi / 3};
    QTest::newRow("0 to pi/2 is the upper right quarter")
        << 0.0 << pi / 2 << QList<double>{pi / 4} << QList<double>{3 * pi / 4, -pi / 4, pi};
    QTest::newRow("pi/4 to 0 leaves out the eighth between")
        << pi / 4 << 0.0 << QList<double>{pi / 2, pi, 3 * pi / 2} << QList<double>{pi / 8};
    // 3pi/2 points the same way as -pi/2, so this row expects the same right half as the first
    // row.
    QTest::newRow("3pi/2 to pi/2 after the caller's correction is the right half")
        << 3 * pi / 2 << pi / 2 << QList<double>{0, pi / 4} << QList<double>{pi};
}

// Angles count counter-clockwise as seen on the screen, 0 to the right and
// pi/2 upwards.
void SurfaceTest::arc_runsCounterClockwiseFromItsStart()
{
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(QList<double>, inside);
    QFETCH(QList<double>, outside);
    Canvas canvas;
    const QPointF centre(80, 60);
    const double radius = 40;
    canvas.surface.arc(centre.x() * twips, centre.y() * twips, radius * twips, start, end, {0, 0, 255});
    const QImage view = canvas.view();
    const QRgb blue = qRgb(0, 0, 255);
    const auto pointAt = [&](double angle) {
        // Screen y grows downwards, so the sine is negated; pi/2 gives (80, 20), above the centre.
        return centre + QPointF(radius * std::cos(angle), -radius * std::sin(angle));
    };
    for (double angle : inside)
        QVERIFY2(drawnNear(view, pointAt(angle), blue), qPrintable(QString("angle %1 not drawn").arg(angle)));
    for (double angle : outside)
        QVERIFY2(!drawnNear(view, pointAt(angle), blue), qPrintable(QString("angle %1 drawn").arg(angle)));
}

void SurfaceTest::shapes_comeOutInTheirColour_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QPointF>("onShape");
    // The fractional position lands in pixel (30, 40), which drawnNear also checks.
    QTest::newRow("dot") << "dot" << QColor(12, 34, 56) << QPointF(30.4, 40.6);
    QTest::newRow("line") << "line" << QColor(255, 0, 255) << QPointF(50, 60);
    // (60, 100) is the bottom of the circle of radius 40 around (60, 60); for the arc, (60, 20) is
    // its top at pi/2, inside pi/4 to 3pi/4.
    QTest::newRow("circle") << "circle" << QColor(0, 0, 128) << QPointF(60, 100);
    QTest::newRow("arc") << "arc" << QColor(255, 255, 0) << QPointF(60, 20);
}

// Every pixel drawn takes the colour given, exactly, and lies on the shape.
void SurfaceTest::shapes_comeOutInTheirColour()
{
    QFETCH(QString, kind);
    QFETCH(QColor, colour);
    QFETCH(QPointF, onShape);
    Canvas canvas;
    const ports::Rgb rgb{colour.red(), colour.green(), colour.blue()};
    if (kind == "dot")
        canvas.surface.dot(30.4 * twips, 40.6 * twips, rgb);
    else if (kind == "line")
        canvas.surface.line(10 * twips, 60 * twips, 90 * twips, 60 * twips, rgb);
    else if (kind == "circle")
        canvas.surface.circle(60 * twips, 60 * twips, 40 * twips, rgb);
    else
        canvas.surface.arc(60 * twips, 60 * twips, 40 * twips, pi / 4, 3 * pi / 4, rgb);
    const QImage view = canvas.view();
    QVERIFY(drawnNear(view, onShape, colour.rgb()));
    // Each pixel must be either the white paper or the exact colour, so any blended edge pixel
    // fails.
    for (int y = 0; y < view.height(); ++y)
        for (int x = 0; x < view.width(); ++x)
            QVERIFY2(view.pixel(x, y) == qRgb(255, 255, 255) || view.pixel(x, y) == colour.rgb(),
                     qPrintable(QString("pixel (%1, %2)").arg(x).arg(y)));
}

void SurfaceTest::lastDrawn_showsWhereShapesCross()
{
    Canvas canvas;
    // Positions at 50.5 put the lines through the centres of row 50 and column 50.
    canvas.surface.line(10 * twips, 50.5 * twips, 100 * twips, 50.5 * twips, {255, 0, 0});
    canvas.surface.line(50.5 * twips, 10 * twips, 50.5 * twips, 100 * twips, {0, 255, 0});
    canvas.surface.dot(70.5 * twips, 50.5 * twips, {0, 0, 255});
    const QImage view = canvas.view();
    // Green was drawn after red, so the crossing shows green; the blue dot covers red at (70, 50),
    // and (30, 50) has only red.
    QCOMPARE(view.pixel(50, 50), qRgb(0, 255, 0));
    QCOMPARE(view.pixel(70, 50), qRgb(0, 0, 255));
    QCOMPARE(view.pixel(30, 50), qRgb(255, 0, 0));
}

// A 2 x 2 image stretched ten times, cut to its drawn size on a larger
// surface in a still larger widget; a see-through pixel shows the paper.
void SurfaceTest::image_givesEachPixelTheImagePixelUnderItsCentre()
{
    // ARGB32 lets pixel (1, 1) be fully transparent.
    QImage image(2, 2, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgb(200, 0, 0));
    image.setPixel(1, 0, qRgb(0, 200, 0));
    image.setPixel(0, 1, qRgb(0, 0, 200));
    image.setPixel(1, 1, qRgba(0, 0, 0, 0));
    QWidget viewport;
    DrawingSurface surface(&viewport);
    surface.setGeometry(0, 0, 40, 40);
    surface.setPlacement(QPoint(0, 0), QSize(30, 30));
    // Scaling by 10 gives a 20 x 20 image, cut to 15 wide inside a 30 x 30 surface in a 40 x 40
    // widget.
    surface.setImage(image, QTransform::fromScale(10, 10), QSize(15, 20));
    const QImage view = surface.grabView();
    QCOMPARE(view.pixel(0, 0), qRgb(200, 0, 0));
    QCOMPARE(view.pixel(9, 9), qRgb(200, 0, 0));
    // The centre of pixel 10 is at 10.5, which maps to image x 1.05, so the column changes to
    // green exactly at 10; pixel 9 centres at 0.95, still red.
    QCOMPARE(view.pixel(10, 9), qRgb(0, 200, 0));
    QCOMPARE(view.pixel(9, 10), qRgb(0, 0, 200));
    // (12, 12) lies under the transparent image pixel; (17, 5) is past the cut width of 15 and (5,
    // 25) past the image height of 20, so all show white.
    QCOMPARE(view.pixel(12, 12), qRgb(255, 255, 255));
    QCOMPARE(view.pixel(17, 5), qRgb(255, 255, 255));
    QCOMPARE(view.pixel(5, 25), qRgb(255, 255, 255));
    // (35, 35) is inside the widget but outside the 30 x 30 surface, so it shows the widget's
    // window colour.
    QCOMPARE(view.pixel(35, 35), surface.palette().color(QPalette::Window).rgb());
}

// QTEST_MAIN creates the application object the widgets need and runs every private slot.
QTEST_MAIN(SurfaceTest)
#include "tst_surface.moc"
