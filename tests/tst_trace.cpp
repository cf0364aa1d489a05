#include <QtTest>

#include "trace/colors.h"
#include "trace/coordinates.h"
#include "document/trace.h"

using namespace trace;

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

    void markerFromMouse_isUnzoomedTwips();
    void elementToPicture_zoom2Line();
    void lengthToPicture_usesTheMeanScale();
    void snapUnits_scaleTheClickAndZoomTheElement();

};

void TraceTest::stores_haveTheirCapacitiesAndStartEmpty()
{
    Trace t;
    QCOMPARE(t.elements.size(), std::size_t(20001));
    QCOMPARE(t.pickedPoints.size(), std::size_t(501));
    QCOMPARE(t.vertices.size(), std::size_t(3001));
    QCOMPARE(t.elementCount, 0);
    QCOMPARE(t.pickedCount, 0);
    QCOMPARE(t.vertexCount, std::int16_t(0));
    QCOMPARE(t.traceState, TraceState::Starting);
    QCOMPARE(t.zoomFactor, std::int16_t(1));
    QVERIFY(t.scaleX == 0 && t.scaleY == 0);
}

void TraceTest::clearing_resetsRowsAndCount()
{
    Trace t;
    t.elements[5].startX = 3;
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
    QTest::newRow("0 black") << 0 << 0 << 0 << 0;
    QTest::newRow("8 black") << 8 << 0 << 0 << 0;
}

void TraceTest::colorToRgb()
{
    QFETCH(int, color);
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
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
    Trace t;
    t.scaleX = scaleX;
    t.scaleY = scaleY;
    t.pictureHeight = static_cast<std::int16_t>(pictureHeight);
    const TraceVertex v = t.vertexAt(x * scaleX, y * scaleY, zoom);
    QVERIFY(qFuzzyCompare(v.x, vertexX));
    QVERIFY(qFuzzyCompare(v.y, vertexY));
}

void TraceTest::dropLastPick_forgetsOneMarkerAndOneVertex()
{
    Trace t;
    t.pickedCount = 2;
    t.vertexCount = 0;
    t.dropLastPick();
    QCOMPARE(t.pickedCount, 1);
    QCOMPARE(t.vertexCount, std::int16_t(0));
}

void TraceTest::markerFromMouse_isUnzoomedTwips()
{
    const auto marker = markerFromMouse(300, 600, 3);
    QVERIFY(marker.x == 100 && marker.y == 200);
}

void TraceTest::elementToPicture_zoom2Line()
{
    const int pictureHeight = 1000;  // pixels at zoom 2
    const auto start = elementToPicture(0, 0, 2, pictureHeight, 0.1, 0.1);
    const auto end = elementToPicture(10, 0, 2, pictureHeight, 0.1, 0.1);
    QVERIFY(start.x == 0 && start.y == 15000);
    QVERIFY(end.x == 200 && end.y == 15000);
}

void TraceTest::lengthToPicture_usesTheMeanScale()
{
    QVERIFY(lengthToPicture(3, 4, 0.1, 0.2) == 3 / ((0.1 + 0.2) / 2) * 4);
}

void TraceTest::snapUnits_scaleTheClickAndZoomTheElement()
{
    const auto click = clickInSnapUnits(100, 1000, 3000, 0.5, 0.25);
    QVERIFY(click.x == 50 && click.y == 500);
    const auto point = elementInSnapUnits(2, 3, 4);
    QVERIFY(point.x == 8 && point.y == 12);
}

QTEST_APPLESS_MAIN(TraceTest)
#include "tst_trace.moc"
