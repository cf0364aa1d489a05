// The calibration by control points in the real window (xcb under Xvfb with
// a window manager): a sheet scanned askew, stretched and in perspective,
// calibrated by its border's four corners, traced and exported, comes out
// square to the axes and true to its sizes.

#include <QtTest>

#include <QAction>
#include <QDockWidget>
#include <QPainter>
#include <QTableWidget>
#include <cmath>

#include "drawingSurface.h"
#include "fakes/AppFixture.h"
#include "fakes/ExportedDxf.h"
#include "image/imageDrawing.h"

namespace {

// The sheet, in millimetres, y up: its border, a free circle, a long
// horizontal line and a short vertical one.
constexpr double sheetWidth = 400, sheetHeight = 280;
const QPointF circleCentre(200, 140);
constexpr double circleRadius = 60;
const QPointF horizontalFrom(40, 240), horizontalTo(360, 240);
const QPointF verticalFrom(60, 30), verticalTo(60, 130);

// Sheet millimetres to picture pixels: 5 pixels a millimetre, turned 1.5°,
// 0.7 % longer along X, a keystone of 0.5 % across the sheet, y down.
QTransform sheetToPicture()
{
    // The third-column terms make the divisor 1 + 0.005 x / 400 + 0.002 y / 280. At the sheet's
    // right edge it is 1.005, so that side is drawn about 0.5 % smaller.
    const QTransform keystone(1, 0, 0.005 / sheetWidth, 0, 1, 0.002 / sheetHeight, 0, 0, 1);
    QTransform place;
    // The scale is applied first, then the rotation, then the shift. The sheet's origin lands at
    // pixel (200, 1540), and its 280 mm height rises 1400 pixels.
    place.translate(200, 1540).rotate(-1.5).scale(5 * 1.007, -5);
    // In this product the keystone acts on the millimetres before the placement maps them to
    // pixels.
    return keystone * place;
}

QString makeSkewedSheet(const QString& path)
{
    // This size is the same 2400 by 1680 that shownAt divides by to reach the prepared picture.
    QImage sheet(2400, 1680, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(sheetToPicture());
    // The pen width is in sheet millimetres under the transform, about 3 pixels. Flat caps keep
    // the strokes from running past their ends.
    painter.setPen(QPen(Qt::black, 0.6, Qt::SolidLine, Qt::FlatCap));
    painter.drawRect(QRectF(0, 0, sheetWidth, sheetHeight));
    painter.drawEllipse(circleCentre, circleRadius, circleRadius);
    painter.drawLine(horizontalFrom, horizontalTo);
    painter.drawLine(verticalFrom, verticalTo);
    painter.end();
    sheet.save(path, "PNG");
    return path;
}

void settle()
{
    // Five short waits let queued window events be processed before the next step reads the view.
    for (int i = 0; i < 5; ++i)
        QTest::qWait(10);
}

struct Window : App {
    Form5& w() { return *window; }

    // Where a sheet point is drawn now, in the surface widget's pixels.
    QPointF shownAt(QPointF mm)
    {
        // The prepared picture may not be 2400 by 1680, so picture pixels are first rescaled to it
        // before its drawing transform applies.
        const QSize prepared = w().trace().picture.size();
        const QPointF picture = sheetToPicture().map(mm);
        const QPointF inPrepared(picture.x() * prepared.width() / 2400, picture.y() * prepared.height() / 1680);
        // The drawing transform depends on the current fit ratio and zoom, so a point must be
        // located again after every zoom change.
        const auto drawn = image::imageDrawing(prepared, w().view().fitRatio(), w().view().transform().zoom);
        return drawn.transform.map(inPrepared) + QPointF(w().surface().origin());
    }

    void click(QPointF mm) { QTest::mouseClick(&w().surface(), Qt::LeftButton, {}, shownAt(mm).toPoint()); }
    void key(Qt::Key k) { QTest::keyClick(&w().surface(), k); }

    // A box dragged round the sheet point, then a click on it at that zoom.
    void clickZoomedIn(QPointF mm)
    {
        w().runToolbarKey("PARTINFO");
        // In sheet millimetres, y points up. These corners sit 8 mm left-up and right-down of the
        // point and span a 16 mm box, about 80 picture pixels.
        const QPoint from = shownAt(mm - QPointF(8, -8)).toPoint();
        const QPoint to = shownAt(mm + QPointF(8, -8)).toPoint();
        QTest::mousePress(&w().surface(), Qt::LeftButton, {}, from);
        QTest::mouseMove(&w().surface(), to);
        QTest::mouseRelease(&w().surface(), Qt::LeftButton, {}, to);
        settle();
        // The drag must have zoomed in more than four times, so the click lands more precisely
        // than at fit size.
        QVERIFY(w().view().transform().zoom > 4);
        click(mm);
        settle();
        w().runToolbarKey("元に戻す");
        settle();
    }
};

double degreesOffAxis(const DxfEntity& line)
{
    // DXF group codes 10 and 20 hold a line's start x and y, and 11 and 21 its end.
    const double dx = std::abs(line.values.at(11) - line.values.at(10));
    const double dy = std::abs(line.values.at(21) - line.values.at(20));
    // This gives the angle to the nearer axis, between 0 and 45 degrees. For example, dx = 100 and
    // dy = 0.035 give about 0.02 degrees.
    return std::atan2(std::min(dx, dy), std::max(dx, dy)) * 180 / M_PI;
}

}  // namespace

class ControlPointWindowTest : public QObject {
    Q_OBJECT
private slots:
    void wholeRoad_skewedSheetByItsCorners_dxfSquareAndTrue();
};

void ControlPointWindowTest::wholeRoad_skewedSheetByItsCorners_dxfSquareAndTrue()
{
    Window app;
    app.store.setValue("Set/needCalc", "False");
    app.store.setValue("Graph/Limit", "12");
    app.open();
    // The clicks need a shown window, so the test waits for exposure before loading the picture.
    QVERIFY(QTest::qWaitForWindowExposed(app.window.get(), 20000));
    settle();
    // The fake file dialog answers with the skewed picture's path when the image menu asks for a
    // file.
    app.files.answers = {makeSkewedSheet(app.path("skewed.png")).toStdString()};
    app.find<QAction>("mnuImage")->trigger();
    settle();

    app.find<QAction>("mnuControlPoints")->trigger();
    settle();
    QCOMPARE(app.w().trace().traceState, trace::TraceState::PlacingControlPoints);
    QVERIFY(app.find<QDockWidget>("controlPointDock")->isVisible());
    const QPointF corners[] = {{0, 0}, {sheetWidth, 0}, {sheetWidth, sheetHeight}, {0, sheetHeight}};
    for (const QPointF corner : corners) {
        // The coordinate box answers each corner with its sheet position, for example "400, 280".
        app.input.answers = {QString("%1, %2").arg(corner.x()).arg(corner.y()).toStdString()};
        app.clickZoomedIn(corner);
    }
    QCOMPARE(app.w().trace().controlPoints.size(), std::size_t(4));
    QCOMPARE(app.find<QTableWidget>("controlPointTable")->rowCount(), 4);
    const geometry::ControlPointFit* map = app.w().trace().drawingMap();
    QVERIFY(map != nullptr);
    // Four control points give the projective model, which can undo the keystone.
    QCOMPARE(map->model, geometry::FitModel::Projective);
    // Return ends control-point placing and moves the session on to tracing.
    app.key(Qt::Key_Return);
    settle();
    QCOMPARE(app.w().trace().traceState, trace::TraceState::Tracing);

    // Each stroke followed by one click and confirmed.
    app.key(Qt::Key_F);
    // The clicks land on the top border's middle, the circle's rightmost point, the long line's
    // middle and the short line's middle.
    for (const QPointF on : {QPointF(200, sheetHeight), circleCentre + QPointF(circleRadius, 0),
                             QPointF(200, horizontalFrom.y()), QPointF(verticalFrom.x(), 80)}) {
        app.click(on);
        settle();
        app.key(Qt::Key_Return);
        settle();
    }

    // The fake file dialog gives the DXF path that the save run next writes.
    app.files.answers = {app.path("skewed.dxf").toStdString()};
    app.w().runToolbarKey("上書き保存");
    std::vector<double> lengths;
    std::vector<DxfEntity> circles;
    for (const DxfEntity& e : entitiesOf(app.path("skewed.dxf"))) {
        if (e.kind == "LINE") {
            lengths.push_back(length(e));
            // Every exported line must lie within 0.02 degrees of an axis, despite the 1.5 degree
            // skew of the scan.
            QVERIFY2(degreesOffAxis(e) <= 0.02, qPrintable(QString::number(degreesOffAxis(e), 'f', 4)));
        } else if (e.kind == "CIRCLE") {
            circles.push_back(e);
        }
    }
    std::sort(lengths.begin(), lengths.end());
    // The two 400 and 280 pairs are the border's sides; 320 is the horizontal line and 100 the
    // vertical one.
    const std::vector<double> truth = {100, 280, 280, 320, 400, 400};
    QCOMPARE(lengths.size(), truth.size());
    // Each length must be within 0.05 % of its true value: 0.2 mm for a 400 mm side.
    for (std::size_t i = 0; i < truth.size(); ++i)
        QVERIFY2(std::abs(lengths[i] - truth[i]) <= truth[i] * 0.0005,
                 qPrintable(QString("line %1: %2 against %3").arg(i).arg(lengths[i], 0, 'f', 4).arg(truth[i])));
    QCOMPARE(circles.size(), std::size_t(1));
    const DxfEntity& circle = circles.front();
    // Group code 40 is the circle's radius. It and the centre must be within 0.03 mm, which is
    // 0.05 % of the 60 mm radius.
    QVERIFY2(std::abs(circle.values.at(40) - circleRadius) <= circleRadius * 0.0005,
             qPrintable(QString::number(circle.values.at(40), 'f', 4)));
    QVERIFY2(std::hypot(circle.values.at(10) - circleCentre.x(), circle.values.at(20) - circleCentre.y()) <=
                 circleRadius * 0.0005,
             qPrintable(QString("%1 %2").arg(circle.values.at(10), 0, 'f', 4).arg(circle.values.at(20), 0, 'f', 4)));
}

QTEST_MAIN(ControlPointWindowTest)
#include "tst_controlPointWindow.moc"
