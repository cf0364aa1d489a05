/*
 * Tests for the Trace store, the colour table and ViewTransform. The Trace store keeps fixed-size
 * row arrays with separate counts. The colour table turns a colour number into RGB. ViewTransform
 * maps between surface twips, marker positions and drawing vertices, with the control-point fit
 * used in place of the scales when it exists. redrawAll is also checked, drawing the grid onto a
 * RecordingCanvas.
 */
#include <QtTest>

#include "trace/colors.h"
#include "trace/coordinates.h"
#include "trace/display.h"
#include "fakes/SessionFakes.h"
#include "document/trace.h"

using namespace trace;

namespace {

// Builds a default Trace with only the two scales set. A fresh Trace has both scales at 0, so each
// caller must pick its own.
Trace scaled(double scaleX, double scaleY)
{
    Trace trace;
    trace.scaleX = scaleX;
    trace.scaleY = scaleY;
    return trace;
}

}  // namespace

class TraceTest : public QObject {
    Q_OBJECT
private slots:
    void stores_haveTheirCapacitiesAndStartEmpty();
    void clearing_resetsRowsAndCount();
    void shorteningACount_leavesTheRowsForTheNextConfirm();

    void colorToRgb_data();
    void colorToRgb();

    void vertexAt_dividesByTheZoomAndTurnsYUp_data();
    void vertexAt_dividesByTheZoomAndTurnsYUp();
    void dropLastPick_forgetsOneMarkerAndOneVertex();

    void transform_drawsAClickBackWhereItWasMade_data();
    void transform_drawsAClickBackWhereItWasMade();
    void grid_stepsKeepLinesApartAndLabelThem();
    void snapUnits_scaleTheClickAndZoomTheElement();

};

void TraceTest::stores_haveTheirCapacitiesAndStartEmpty()
{
    Trace t;
    // The arrays are created at their full sizes up front; each count, not the array size, says
    // how many rows are in use.
    QCOMPARE(t.elements.size(), std::size_t(20001));
    QCOMPARE(t.pickedPoints.size(), std::size_t(501));
    QCOMPARE(t.vertices.size(), std::size_t(3001));
    QCOMPARE(t.elementCount, 0);
    QCOMPARE(t.pickedCount, 0);
    QCOMPARE(t.vertexCount, std::int16_t(0));
    QCOMPARE(t.traceState, TraceState::Starting);
    QVERIFY(t.scaleX == 0 && t.scaleY == 0);
}

void TraceTest::clearing_resetsRowsAndCount()
{
    Trace t;
    t.elements[5].startX = 3;
    // The layer is set to a known value so the test can see clearElements reset it to twenty
    // blanks.
    t.elements[5].layer = elementLayer;
    t.elementCount = 6;
    t.pickedPoints[0].startY = 2;
    t.pickedCount = 1;
    t.vertices[2].x = 9;
    t.vertexCount = 3;
    t.clearElements();
    t.clearPickedPoints();
    t.clearVertices();
    QCOMPARE(t.elementCount, 0);
    QCOMPARE(t.pickedCount, 0);
    QCOMPARE(t.vertexCount, std::int16_t(0));
    QVERIFY(t.elements[5].startX == 0);
    QCOMPARE(textOf(t.elements[5].layer), std::string_view("                    "));
    QVERIFY(t.pickedPoints[0].startY == 0);
    QVERIFY(t.vertices[2].x == 0);
}

void TraceTest::shorteningACount_leavesTheRowsForTheNextConfirm()
{
    Trace t;
    t.elements[1].startX = 7;
    t.elementCount = 2;
    // Lowering elementCount only changes the count; row 1 keeps its data until it is cleared or
    // overwritten.
    t.elementCount = 1;
    QVERIFY(t.elements[1].startX == 7);
}

void TraceTest::colorToRgb_data()
{
    QTest::addColumn<int>("color");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    QTest::newRow("1 red") << 1 << 255 << 0 << 0;
    QTest::newRow("2 yellow") << 2 << 255 << 255 << 0;
    QTest::newRow("3 green") << 3 << 0 << 255 << 0;
    QTest::newRow("4 cyan") << 4 << 0 << 255 << 255;
    QTest::newRow("5 blue") << 5 << 0 << 0 << 255;
    QTest::newRow("6 magenta") << 6 << 255 << 0 << 255;
    QTest::newRow("7 black") << 7 << 0 << 0 << 0;
    // Colour 0 and colour 8, both outside 1 to 7, come back black, the same as 7.
    QTest::newRow("0 black") << 0 << 0 << 0 << 0;
    QTest::newRow("8 black") << 8 << 0 << 0 << 0;
}

void TraceTest::colorToRgb()
{
    QFETCH(int, color);
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    // The braced Rgb is wrapped in parentheses because its commas would otherwise split the macro
    // argument.
    QVERIFY(trace::colorToRgb(color) == (Rgb{red, green, blue}));
}

void TraceTest::vertexAt_dividesByTheZoomAndTurnsYUp_data()
{
    QTest::addColumn<double>("scaleX");
    QTest::addColumn<double>("scaleY");
    QTest::addColumn<int>("pictureHeight");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<double>("vertexX");
    QTest::addColumn<double>("vertexY");
    // Zoom 3 of a 300-pixel picture: 13500 twips.
    QTest::newRow("zoom 3") << 0.025 << 0.05 << 900 << 3000.0 << 1500.0 << 3 << 25.0 << (13500 - 1500) * 0.05 / 3;
    // Worked: 800 × 15 = 12000 twips of height. x = 450 × 0.1 / 2 = 22.5, and y = (12000 − 3000) ×
    // 0.2 / 2 = 900.
    QTest::newRow("zoom 2") << 0.1 << 0.2 << 800 << 450.0 << 3000.0 << 2 << 22.5 << (12000 - 3000) * 0.2 / 2;
}

void TraceTest::vertexAt_dividesByTheZoomAndTurnsYUp()
{
    QFETCH(double, scaleX);
    QFETCH(double, scaleY);
    QFETCH(int, pictureHeight);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(int, zoom);
    QFETCH(double, vertexX);
    QFETCH(double, vertexY);
    ViewTransform view;
    view.zoom = zoom;
    view.pictureHeight = pictureHeight;
    const TraceVertex v = view.vertexAt(x, y, scaled(scaleX, scaleY));
    // qFuzzyCompare cannot compare against zero, and every expected value in these rows is
    // nonzero.
    QVERIFY(qFuzzyCompare(v.x, vertexX));
    QVERIFY(qFuzzyCompare(v.y, vertexY));
}

void TraceTest::dropLastPick_forgetsOneMarkerAndOneVertex()
{
    Trace t;
    t.pickedCount = 2;
    t.vertexCount = 0;
    // pickedCount drops from 2 to 1, while a vertexCount already at 0 stays at 0 instead of going
    // negative.
    t.dropLastPick();
    QCOMPARE(t.pickedCount, 1);
    QCOMPARE(t.vertexCount, std::int16_t(0));
}

void TraceTest::transform_drawsAClickBackWhereItWasMade_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<double>("scaleX");
    QTest::addColumn<double>("scaleY");
    QTest::addColumn<int>("controlPoints");  // 0: the scales alone
    QTest::newRow("zoom 1, common scale") << 1 << 0.025 << 0.025 << 0;
    QTest::newRow("zoom 3, Y scale of its own") << 3 << 0.1 << 0.0725 << 0;
    QTest::newRow("zoom 12, fine scale") << 12 << 1e-4 << 1.3e-4 << 0;
    QTest::newRow("zoom 2, similarity") << 2 << 0.1 << 0.1 << 2;
    QTest::newRow("zoom 5, affine") << 5 << 0.1 << 0.1 << 3;
    QTest::newRow("zoom 1, projective") << 1 << 0.1 << 0.1 << 4;
    QTest::newRow("zoom 7, projective by least squares") << 7 << 0.1 << 0.1 << 6;
}

// Every click, drawing and readout goes through the one chain: a click's
// vertex drawn back lands on the click, its marker is the click unzoomed, and
// a radius drawn at the zoom is the radius in twips of the mean scale. The
// control points' map, when there is one, takes the place of the scales.
void TraceTest::transform_drawsAClickBackWhereItWasMade()
{
    QFETCH(int, zoom);
    QFETCH(double, scaleX);
    QFETCH(double, scaleY);
    QFETCH(int, controlPoints);
    ViewTransform view;
    view.zoom = zoom;
    // The picture height is 437 pixels at zoom 1, scaled by the zoom.
    view.pictureHeight = 437 * zoom;
    Trace trace = scaled(scaleX, scaleY);
    if (controlPoints > 0) {
        // A sheet askew and in perspective: corners and edge middles of a
        // 600 x 437 picture typed as a 400 x 300 drawing.
        const std::vector<geometry::ControlPoint> all{
            {{12, 20}, {0, 300}}, {{590, 8}, {400, 300}}, {{585, 430}, {400, 0}}, {{5, 420}, {0, 0}},
            {{301, 13}, {200, 300}}, {{296, 426}, {200, 0}}};
        // The first N of the six points are used, so a row with 2 gets only the top two corners.
        trace.controlPoints.assign(all.begin(), all.begin() + controlPoints);
        trace.controlFit = geometry::fitControlPoints(trace.controlPoints);
        QVERIFY(trace.drawingMap() != nullptr);
    }
    // The clicks are the surface origin, an arbitrary point, and the far corner: 600 pixels wide
    // in twips at this zoom, and the full picture height.
    for (const geometry::Point click : {geometry::Point{0, 0}, geometry::Point{1234.5, 987.25},
                                        geometry::Point{15.0 * 600 * zoom, view.pictureHeightTwips()}}) {
        const TraceVertex v = view.vertexAt(click.x, click.y, trace);
        const geometry::Point drawn = view.elementToSurface(v.x, v.y, trace);
        QVERIFY2(std::abs(drawn.x - click.x) < 1e-9 && std::abs(drawn.y - click.y) < 1e-9,
                 qPrintable(QString("%1 %2").arg(drawn.x).arg(drawn.y)));
        const geometry::Point marker = view.markerFromSurface(click.x, click.y);
        // The marker is the click divided by the zoom, so multiplying it back by the zoom must
        // give the click.
        QVERIFY(std::abs(marker.x * zoom - click.x) < 1e-9 && std::abs(marker.y * zoom - click.y) < 1e-9);
    }
    if (controlPoints > 0) {
        // As many points as the model needs: the first one's typed place is
        // where it was clicked.
        if (controlPoints > 4)
            return;
        const geometry::Point at = view.surfaceFromPicture(trace.controlPoints[0].picture);
        const TraceVertex typed = view.vertexAt(at.x, at.y, trace);
        QVERIFY(std::abs(typed.x - 0) < 1e-6 && std::abs(typed.y - 300) < 1e-6);
        return;
    }
    // The picture's bottom-left corner is the drawing's origin.
    const TraceVertex origin = view.vertexAt(0, view.pictureHeightTwips(), trace);
    QVERIFY(origin.x == 0 && origin.y == 0);
    // Worked for the zoom 3 row: the mean scale is (0.1 + 0.0725) / 2 = 0.08625, so a length of 3
    // becomes 3 / 0.08625 × 3 ≈ 104.35.
    QVERIFY(view.lengthToSurface(3, trace) == 3 / ((scaleX + scaleY) / 2) * zoom);
}

// The grid over a picture of 600 x 400 pixels at 1.5 units a pixel: lines at
// 1, 2 or 5 times a power of ten, at least 40 screen pixels apart at every
// zoom, each labelled with its coordinate, over the whole picture.
void TraceTest::grid_stepsKeepLinesApartAndLabelThem()
{
    Trace trace = scaled(0.1, 0.1);
    trace.traceState = TraceState::Tracing;
    for (const auto& [zoom, step] : {std::pair{1, 100.0}, std::pair{2, 50.0}, std::pair{5, 20.0}, std::pair{12, 5.0}}) {
        ViewTransform view;
        view.zoom = zoom;
        // fittedPicture is the unzoomed pixel size, and pictureWidth and pictureHeight are that
        // size times the zoom.
        view.fittedPicture = QSize(600, 400);
        view.pictureWidth = 600 * zoom;
        view.pictureHeight = 400 * zoom;
        view.grid = true;
        RecordingCanvas canvas;
        redrawAll(trace, view, canvas);
        std::vector<double> xs;
        for (const auto& p : canvas.drawn) {
            // Only entries whose kind starts with "label " are grid labels. The text after that
            // prefix is the coordinate, which is parsed and must be a whole multiple of the step.
            if (p.kind.rfind("label ", 0) != 0)
                continue;
            const double value = std::stod(p.kind.substr(6));
            QVERIFY2(std::abs(value / step - std::round(value / step)) < 1e-9, qPrintable(QString::fromStdString(p.kind)));
            // A label whose line has equal first and third values is on a vertical line, so its x
            // is collected.
            if (p.values[0] == p.values[2])  // a vertical line: an X
                xs.push_back(p.values[0]);
        }
        // 900 units across: every step from 0 to 900.
        QCOMPARE(xs.size(), std::size_t(std::lround(900 / step)) + 1);
        // The 40-pixel spacing is checked in twips, as twipsPerPixel converts it, between
        // neighbours in drawing order.
        for (std::size_t i = 1; i < xs.size(); ++i)
            QVERIFY(xs[i] - xs[i - 1] >= 40 * twipsPerPixel);
    }
}

void TraceTest::snapUnits_scaleTheClickAndZoomTheElement()
{
    ViewTransform view;
    view.zoom = 4;
    view.pictureHeight = 200;  // 3000 twips
    // Worked: the height is 200 × 15 = 3000 twips. x = 100 × 0.5 = 50, and y = (3000 − 1000) ×
    // 0.25 = 500, with no division by the zoom of 4.
    const auto click = view.clickInSnapUnits(100, 1000, scaled(0.5, 0.25));
    QVERIFY(click.x == 50 && click.y == 500);
    // In the other direction an element is only multiplied by the zoom: (2, 3) × 4 = (8, 12).
    const auto point = view.elementInSnapUnits(2, 3);
    QVERIFY(point.x == 8 && point.y == 12);
}

// The test runs without an application object, because it draws only onto the RecordingCanvas.
QTEST_APPLESS_MAIN(TraceTest)
#include "tst_trace.moc"
