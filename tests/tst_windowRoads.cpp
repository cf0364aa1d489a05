// Whole roads in the real window (xcb under Xvfb with a window manager) on a
// sheet scanned askew, stretched and in perspective, calibrated by its
// border's four corners: traced by following, or a part vectorised, and
// exported, it comes out square to the axes and true to its sizes.

#include <QtTest>

#include <QAction>
#include <QDockWidget>
#include <QPainter>
#include <QTableWidget>
#include <array>
#include <cmath>
#include <functional>

#include "drawingSurface.h"
#include "fakes/AppFixture.h"
#include "fakes/ExportedDxf.h"
#include "image/imageDrawing.h"

namespace {

// A sheet as scanned: its size in pixels, where its millimetres (y up) land
// on the picture, what is drawn on it and the four corners of its border,
// whose drawing coordinates are typed for the calibration.
struct Sheet {
    QSize pixels;
    QTransform toPicture;
    double pen;  // mm
    std::function<void(QPainter&)> draw;
    std::array<QPointF, 4> corners;
    bool greyJpeg = false;  // scanned grey on grey paper and kept as a JPEG, else black on white in a PNG

    QString write(const QString& path) const
    {
        QImage scan(pixels, QImage::Format_RGB32);
        scan.fill(greyJpeg ? QColor(238, 238, 238) : QColor(Qt::white));
        QPainter painter(&scan);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(toPicture);
        painter.setPen(QPen(greyJpeg ? QColor(30, 30, 30) : QColor(Qt::black), pen, Qt::SolidLine, Qt::FlatCap));
        draw(painter);
        painter.end();
        if (greyJpeg)
            scan.convertToFormat(QImage::Format_Grayscale8).save(path, "JPG", 90);
        else
            scan.save(path, "PNG");
        return path;
    }
};

// The skewed sheet, in millimetres, y up: its border, a free circle, a long
// horizontal line and a short vertical one.
constexpr double sheetWidth = 400, sheetHeight = 280;
const QPointF circleCentre(200, 140);
constexpr double circleRadius = 60;
const QPointF horizontalFrom(40, 240), horizontalTo(360, 240);
const QPointF verticalFrom(60, 30), verticalTo(60, 130);
// A base plate with rounded corners and two holes.
const QRectF plate(270, 20, 110, 50);
constexpr double filletRadius = 8;
const QPointF holes[] = {{300, 45}, {350, 45}};
constexpr double holeRadius = 10;

// Sheet millimetres to picture pixels: 5 pixels a millimetre, turned 1.5°,
// 0.7 % longer along X, a keystone of 0.5 % across the sheet, y down.
QTransform sheetToPicture()
{
    const QTransform keystone(1, 0, 0.005 / sheetWidth, 0, 1, 0.002 / sheetHeight, 0, 0, 1);
    QTransform place;
    place.translate(200, 1540).rotate(-1.5).scale(5 * 1.007, -5);
    return keystone * place;
}

const Sheet skewedSheet{{2400, 1680},
                        sheetToPicture(),
                        0.6,
                        [](QPainter& painter) {
                            painter.drawRect(QRectF(0, 0, sheetWidth, sheetHeight));
                            painter.drawEllipse(circleCentre, circleRadius, circleRadius);
                            painter.drawLine(horizontalFrom, horizontalTo);
                            painter.drawLine(verticalFrom, verticalTo);
                            painter.drawRoundedRect(plate, filletRadius, filletRadius);
                            for (const QPointF hole : holes)
                                painter.drawEllipse(hole, holeRadius, holeRadius);
                        },
                        {QPointF(0, 0), QPointF(sheetWidth, 0), QPointF(sheetWidth, sheetHeight),
                         QPointF(0, sheetHeight)}};

// An A3 part drawing scanned at 300 dpi, 0.4° askew: a border 10 mm inside
// the sheet, a base plate with four fillets, a bore and four holes; pen
// 0.5 mm.
namespace a3 {
const QRectF border(10, 10, 400, 277);
const QRectF plate(100, 60, 220, 160);
constexpr double fillet = 10;
const QPointF bore(210, 140);
constexpr double boreRadius = 60;
const QPointF holes[] = {{130, 90}, {290, 90}, {130, 190}, {290, 190}};
constexpr double holeRadius = 6;

QTransform toPicture()
{
    QTransform place;
    place.translate(4961 / 2.0, 3508 / 2.0).rotate(-0.4).scale(300 / 25.4, -300 / 25.4).translate(-210, -148.5);
    return place;
}
}  // namespace a3

const Sheet a3Sheet{{4961, 3508},
                    a3::toPicture(),
                    0.5,
                    [](QPainter& painter) {
                        painter.drawRect(a3::border);
                        painter.drawRoundedRect(a3::plate, a3::fillet, a3::fillet);
                        painter.drawEllipse(a3::bore, a3::boreRadius, a3::boreRadius);
                        for (const QPointF hole : a3::holes)
                            painter.drawEllipse(hole, a3::holeRadius, a3::holeRadius);
                    },
                    {a3::border.topLeft(), a3::border.topRight(), a3::border.bottomRight(), a3::border.bottomLeft()},
                    true};

void settle()
{
    for (int i = 0; i < 5; ++i)
        QTest::qWait(10);
}

struct Window : App {
    explicit Window(const Sheet& drawn = skewedSheet) : sheet(drawn) { }

    Form5& w() { return *window; }

    // Where a sheet point is drawn now, in the surface widget's pixels.
    QPointF shownAt(QPointF mm)
    {
        const QSize prepared = w().trace().picture.size();
        const QPointF picture = sheet.toPicture.map(mm);
        const QPointF inPrepared(picture.x() * prepared.width() / sheet.pixels.width(),
                                 picture.y() * prepared.height() / sheet.pixels.height());
        const auto drawn = image::imageDrawing(prepared, w().view().fitRatio(), w().view().transform().zoom);
        return drawn.transform.map(inPrepared) + QPointF(w().surface().origin());
    }

    // A left click on the picture; each is counted.
    void click(QPointF mm)
    {
        QTest::mouseClick(&w().surface(), Qt::LeftButton, {}, shownAt(mm).toPoint());
        ++clicks;
    }
    void key(Qt::Key k) { QTest::keyClick(&w().surface(), k); }

    // A box dragged round the sheet point, then a click on it at that zoom.
    void clickZoomedIn(QPointF mm)
    {
        w().runToolbarKey("PARTINFO");
        const QPoint from = shownAt(mm - QPointF(8, -8)).toPoint();
        const QPoint to = shownAt(mm + QPointF(8, -8)).toPoint();
        QTest::mousePress(&w().surface(), Qt::LeftButton, {}, from);
        QTest::mouseMove(&w().surface(), to);
        QTest::mouseRelease(&w().surface(), Qt::LeftButton, {}, to);
        settle();
        QVERIFY(w().view().transform().zoom > 4);
        click(mm);
        settle();
        w().runToolbarKey("元に戻す");
        settle();
    }

    // The sheet loaded and calibrated by its border's corners, each clicked
    // zoomed in; tracing then goes on through the projective map.
    void openAndCalibrateByCorners(int preparedWidth = 1200)
    {
        store.setValue("jouken/pixel", preparedWidth);
        store.setValue("Set/needCalc", "False");
        store.setValue("Graph/Limit", "12");
        open();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), 20000));
        settle();
        files.answers = {sheet.write(path(sheet.greyJpeg ? "scan.jpg" : "skewed.png")).toStdString()};
        find<QAction>("mnuImage")->trigger();
        settle();

        find<QAction>("mnuControlPoints")->trigger();
        settle();
        QCOMPARE(w().trace().traceState, trace::TraceState::PlacingControlPoints);
        QVERIFY(find<QDockWidget>("controlPointDock")->isVisible());
        for (const QPointF corner : sheet.corners) {
            input.answers = {QString("%1, %2").arg(corner.x()).arg(corner.y()).toStdString()};
            clickZoomedIn(corner);
        }
        QCOMPARE(w().trace().controlPoints.size(), std::size_t(4));
        QCOMPARE(find<QTableWidget>("controlPointTable")->rowCount(), 4);
        const geometry::ControlPointFit* map = w().trace().drawingMap();
        QVERIFY(map != nullptr);
        QCOMPARE(map->model, geometry::FitModel::Projective);
        key(Qt::Key_Return);
        settle();
        QCOMPARE(w().trace().traceState, trace::TraceState::Tracing);
    }

    const Sheet& sheet;
    int clicks = 0;
};

double degreesOffAxis(const DxfEntity& line)
{
    const double dx = std::abs(line.values.at(11) - line.values.at(10));
    const double dy = std::abs(line.values.at(21) - line.values.at(20));
    return std::atan2(std::min(dx, dy), std::max(dx, dy)) * 180 / M_PI;
}

}  // namespace

class WindowRoadsTest : public QObject {
    Q_OBJECT
private slots:
    void wholeRoad_skewedSheetByItsCorners_dxfSquareAndTrue();
    void wholeRoad_vectorisedPlate_dxfSquareAndTrue();
    void wholeRoad_savedClosedOpenedContinued_sameDxfAsOneSitting();
    void wholeRoad_a3ScanFollowed_trueAtTheScansResolutionInAQuarterOfTheClicks();
};

void WindowRoadsTest::wholeRoad_skewedSheetByItsCorners_dxfSquareAndTrue()
{
    Window app;
    app.openAndCalibrateByCorners();
    if (QTest::currentTestFailed())
        return;

    // Each stroke followed by one click and confirmed.
    app.key(Qt::Key_F);
    for (const QPointF on : {QPointF(200, sheetHeight), circleCentre + QPointF(circleRadius, 0),
                             QPointF(200, horizontalFrom.y()), QPointF(verticalFrom.x(), 80)}) {
        app.click(on);
        settle();
        app.key(Qt::Key_Return);
        settle();
    }

    app.files.answers = {app.path("skewed.dxf").toStdString()};
    app.w().runToolbarKey("上書き保存");
    std::vector<double> lengths;
    std::vector<DxfEntity> circles;
    for (const DxfEntity& e : entitiesOf(app.path("skewed.dxf"))) {
        if (e.kind == "LINE") {
            lengths.push_back(length(e));
            QVERIFY2(degreesOffAxis(e) <= 0.02, qPrintable(QString::number(degreesOffAxis(e), 'f', 4)));
        } else if (e.kind == "CIRCLE") {
            circles.push_back(e);
        }
    }
    std::sort(lengths.begin(), lengths.end());
    const std::vector<double> truth = {100, 280, 280, 320, 400, 400};
    QCOMPARE(lengths.size(), truth.size());
    for (std::size_t i = 0; i < truth.size(); ++i)
        QVERIFY2(std::abs(lengths[i] - truth[i]) <= truth[i] * 0.0005,
                 qPrintable(QString("line %1: %2 against %3").arg(i).arg(lengths[i], 0, 'f', 4).arg(truth[i])));
    QCOMPARE(circles.size(), std::size_t(1));
    const DxfEntity& circle = circles.front();
    QVERIFY2(std::abs(circle.values.at(40) - circleRadius) <= circleRadius * 0.0005,
             qPrintable(QString::number(circle.values.at(40), 'f', 4)));
    QVERIFY2(std::hypot(circle.values.at(10) - circleCentre.x(), circle.values.at(20) - circleCentre.y()) <=
                 circleRadius * 0.0005,
             qPrintable(QString("%1 %2").arg(circle.values.at(10), 0, 'f', 4).arg(circle.values.at(20), 0, 'f', 4)));
}

// A box dragged round the base plate, the sheet prepared at its own 5 pixels
// a millimetre: its edges, fillets and holes become one group of lines, arcs
// and circles, each within 0.1 % of the plate's width of the truth; delete
// takes the group away whole.
void WindowRoadsTest::wholeRoad_vectorisedPlate_dxfSquareAndTrue()
{
    Window app;
    app.openAndCalibrateByCorners(2400);
    if (QTest::currentTestFailed())
        return;
    const std::int32_t before = app.w().trace().elementCount;
    app.find<QAction>("mnuVectoriseRegion")->trigger();
    const QPoint from = app.shownAt(plate.topLeft() + QPointF(-6, -6)).toPoint();
    const QPoint to = app.shownAt(plate.bottomRight() + QPointF(6, 6)).toPoint();
    QTest::mousePress(&app.w().surface(), Qt::LeftButton, {}, from);
    QTest::mouseMove(&app.w().surface(), to);
    QTest::mouseRelease(&app.w().surface(), Qt::LeftButton, {}, to);
    settle();
    QCOMPARE(app.w().trace().elementCount - before, 10);

    app.files.answers = {app.path("plate.dxf").toStdString()};
    app.w().runToolbarKey("上書き保存");
    const double tolerance = plate.width() / 1000;
    std::vector<double> lengths;
    int fillets = 0;
    std::vector<QPointF> holeCentres;
    for (const DxfEntity& e : entitiesOf(app.path("plate.dxf"))) {
        if (e.kind == "LINE") {
            lengths.push_back(length(e));
            QVERIFY2(degreesOffAxis(e) <= 0.02, qPrintable(QString::number(degreesOffAxis(e), 'f', 4)));
        } else if (e.kind == "ARC") {
            QVERIFY2(std::abs(e.values.at(40) - filletRadius) <= tolerance, qPrintable(QString::number(e.values.at(40))));
            ++fillets;
        } else if (e.kind == "CIRCLE") {
            QVERIFY2(std::abs(e.values.at(40) - holeRadius) <= tolerance, qPrintable(QString::number(e.values.at(40))));
            holeCentres.push_back({e.values.at(10), e.values.at(20)});
        }
    }
    std::sort(lengths.begin(), lengths.end());
    const std::vector<double> truth = {plate.height() - 2 * filletRadius, plate.height() - 2 * filletRadius,
                                       plate.width() - 2 * filletRadius, plate.width() - 2 * filletRadius};
    QCOMPARE(lengths.size(), truth.size());
    for (std::size_t i = 0; i < truth.size(); ++i)
        QVERIFY2(std::abs(lengths[i] - truth[i]) <= tolerance,
                 qPrintable(QString("line %1: %2 against %3").arg(i).arg(lengths[i], 0, 'f', 4).arg(truth[i])));
    QCOMPARE(fillets, 4);
    QCOMPARE(holeCentres.size(), std::size_t(2));
    std::sort(holeCentres.begin(), holeCentres.end(), [](QPointF a, QPointF b) { return a.x() < b.x(); });
    for (std::size_t i = 0; i < 2; ++i)
        QVERIFY2(QLineF(holeCentres[i], holes[i]).length() <= tolerance,
                 qPrintable(QString("%1 %2").arg(holeCentres[i].x()).arg(holeCentres[i].y())));

    app.w().session().mnuDelete();
    settle();
    QCOMPARE(app.w().trace().elementCount, before);
}

// Half the drawing traced, saved, the program closed; the next sitting opens
// the trace file, finishes and exports: the DXF is the one of a single
// sitting.
void WindowRoadsTest::wholeRoad_savedClosedOpenedContinued_sameDxfAsOneSitting()
{
    auto follow = [](Window& app, QPointF on) {
        app.click(on);
        settle();
        app.key(Qt::Key_Return);
        settle();
    };
    const QPointF border(200, sheetHeight), circle = circleCentre + QPointF(circleRadius, 0);
    QByteArray oneSitting;
    {
        Window app;
        app.openAndCalibrateByCorners();
        if (QTest::currentTestFailed())
            return;
        app.key(Qt::Key_F);
        follow(app, border);
        follow(app, circle);
        app.files.answers = {app.path("one.dxf").toStdString()};
        app.w().runToolbarKey("上書き保存");
        QFile file(app.path("one.dxf"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        oneSitting = file.readAll();
    }
    Window app;
    app.openAndCalibrateByCorners();
    if (QTest::currentTestFailed())
        return;
    app.key(Qt::Key_F);
    follow(app, border);
    const QString traceFile = app.path("half.quorline");
    app.files.answers = {traceFile.toStdString()};
    app.find<QAction>("mnuSaveTraceAs")->trigger();
    app.window->close();
    app.window.reset();

    app.open();
    QVERIFY(QTest::qWaitForWindowExposed(app.window.get(), 20000));
    settle();
    app.w().openImageFile(traceFile);
    settle();
    QCOMPARE(app.w().trace().controlPoints.size(), std::size_t(4));
    QCOMPARE(app.w().trace().elementCount, 4);
    app.key(Qt::Key_F);
    follow(app, circle);
    app.files.answers = {app.path("two.dxf").toStdString()};
    app.w().runToolbarKey("上書き保存");
    QFile file(app.path("two.dxf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray twoSittings = file.readAll();
    // The border comes back byte for byte; the circle, followed from a click
    // the view places a little otherwise, within a thousandth of a unit.
    QFile one(app.path("one.dxf"));
    QVERIFY(one.open(QIODevice::WriteOnly));
    one.write(oneSitting);
    one.close();
    const std::vector<DxfEntity> a = entitiesOf(app.path("one.dxf")), b = entitiesOf(app.path("two.dxf"));
    QCOMPARE(b.size(), a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        QCOMPARE(b[i].kind, a[i].kind);
        for (const auto& [code, value] : a[i].values)
            QVERIFY2(std::abs(b[i].values.at(code) - value) <= 1e-3,
                     qPrintable(QString("entity %1 code %2: %3 against %4").arg(i).arg(code).arg(b[i].values.at(code)).arg(value)));
    }
    QCOMPARE(twoSittings.left(twoSittings.indexOf("CIRCLE")), oneSitting.left(oneSitting.indexOf("CIRCLE")));
}

// The A3 part drawing at the default working size (1200 pixels, 0.35 mm a
// pixel): each stroke followed by one click, then the same elements clicked
// point by point. The followed drawing is true within 0.05 %, which only the
// scan's own pixels (0.085 mm) can give, in at most a quarter of the clicks.
void WindowRoadsTest::wholeRoad_a3ScanFollowed_trueAtTheScansResolutionInAQuarterOfTheClicks()
{
    const QPointF onHoles[] = {a3::holes[0] + QPointF(0, a3::holeRadius), a3::holes[1] + QPointF(0, a3::holeRadius),
                               a3::holes[2] + QPointF(0, a3::holeRadius), a3::holes[3] + QPointF(0, a3::holeRadius)};
    int followClicks = 0;
    {
        Window app(a3Sheet);
        app.openAndCalibrateByCorners();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!app.w().trace().scanGrey.isNull());
        app.clicks = 0;
        app.key(Qt::Key_F);
        std::vector<QPointF> strokes{QPointF(210, a3::plate.bottom()), a3::bore + QPointF(0, a3::boreRadius)};
        strokes.insert(strokes.end(), std::begin(onHoles), std::end(onHoles));
        for (const QPointF on : strokes) {
            app.click(on);
            settle();
            app.key(Qt::Key_Return);
            settle();
        }
        followClicks = app.clicks;
        app.files.answers = {app.path("a3.dxf").toStdString()};
        app.w().runToolbarKey("上書き保存");

        // Sizes within 0.05 % of their own, places within 0.05 % of the plate.
        const double place = a3::plate.width() * 0.0005;
        std::vector<double> lengths, fillets, holeRadii;
        std::vector<QPointF> holeCentres;
        for (const DxfEntity& e : entitiesOf(app.path("a3.dxf"))) {
            if (e.kind == "LINE") {
                lengths.push_back(length(e));
                QVERIFY2(degreesOffAxis(e) <= 0.02, qPrintable(QString::number(degreesOffAxis(e), 'f', 4)));
            } else if (e.kind == "ARC") {
                fillets.push_back(e.values.at(40));
            } else if (e.kind == "CIRCLE" && std::abs(e.values.at(40) - a3::boreRadius) < 1) {
                QVERIFY2(std::abs(e.values.at(40) - a3::boreRadius) <= a3::boreRadius * 0.0005 &&
                             QLineF(QPointF(e.values.at(10), e.values.at(20)), a3::bore).length() <= place,
                         qPrintable(QString("bore r %1 at %2 %3").arg(e.values.at(40)).arg(e.values.at(10)).arg(e.values.at(20))));
            } else if (e.kind == "CIRCLE") {
                holeRadii.push_back(e.values.at(40));
                holeCentres.push_back({e.values.at(10), e.values.at(20)});
            }
        }
        std::sort(lengths.begin(), lengths.end());
        const double edge = a3::plate.width() - 2 * a3::fillet, side = a3::plate.height() - 2 * a3::fillet;
        const std::vector<double> truth = {side, side, edge, edge};
        QCOMPARE(lengths.size(), truth.size());
        for (std::size_t i = 0; i < truth.size(); ++i)
            QVERIFY2(std::abs(lengths[i] - truth[i]) <= truth[i] * 0.0005,
                     qPrintable(QString("line %1: %2 against %3").arg(i).arg(lengths[i], 0, 'f', 4).arg(truth[i])));
        QCOMPARE(fillets.size(), std::size_t(4));
        for (const double r : fillets)
            QVERIFY2(std::abs(r - a3::fillet) <= a3::fillet * 0.0005, qPrintable(QString("fillet r %1").arg(r, 0, 'f', 4)));
        QCOMPARE(holeRadii.size(), std::size_t(4));
        for (std::size_t i = 0; i < holeRadii.size(); ++i) {
            const double nearest = std::min({QLineF(holeCentres[i], a3::holes[0]).length(), QLineF(holeCentres[i], a3::holes[1]).length(),
                                             QLineF(holeCentres[i], a3::holes[2]).length(), QLineF(holeCentres[i], a3::holes[3]).length()});
            QVERIFY2(std::abs(holeRadii[i] - a3::holeRadius) <= a3::holeRadius * 0.0005 && nearest <= place,
                     qPrintable(QString("hole r %1, %2 off").arg(holeRadii[i], 0, 'f', 4).arg(nearest, 0, 'f', 4)));
        }
    }

    // Point by point, with raster snap: three points on each circle, and the
    // plate as one closed polyline through each fillet's ends and middle.
    Window app(a3Sheet);
    app.openAndCalibrateByCorners();
    if (QTest::currentTestFailed())
        return;
    app.clicks = 0;
    auto onCircle = [](QPointF centre, double radius, double degrees) {
        return centre + radius * QPointF(std::cos(degrees * M_PI / 180), std::sin(degrees * M_PI / 180));
    };
    app.key(Qt::Key_C);
    for (const QPointF centre : std::vector<QPointF>{a3::bore, a3::holes[0], a3::holes[1], a3::holes[2], a3::holes[3]}) {
        const double radius = centre == a3::bore ? a3::boreRadius : a3::holeRadius;
        for (const double degrees : {90.0, 210.0, 330.0})
            app.click(onCircle(centre, radius, degrees));
        app.key(Qt::Key_Return);
        settle();
    }
    const QPointF filletCentres[] = {a3::plate.topLeft() + QPointF(a3::fillet, a3::fillet), a3::plate.topRight() + QPointF(-a3::fillet, a3::fillet),
                                     a3::plate.bottomRight() + QPointF(-a3::fillet, -a3::fillet),
                                     a3::plate.bottomLeft() + QPointF(a3::fillet, -a3::fillet)};
    const double turns[] = {180, 270, 0, 90};  // where each fillet starts, going round
    for (int k = 0; k < 4; ++k)
        for (const double step : {0.0, 45.0, 90.0})
            app.click(onCircle(filletCentres[k], a3::fillet, turns[k] + step));
    app.key(Qt::Key_Return);
    settle();
    QCOMPARE(app.w().trace().elementCount, 13);
    QVERIFY2(4 * followClicks <= app.clicks,
             qPrintable(QString("followed %1 clicks, point by point %2").arg(followClicks).arg(app.clicks)));
}

QTEST_MAIN(WindowRoadsTest)
#include "tst_windowRoads.moc"
