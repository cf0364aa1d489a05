#include <QtTest>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>

#include "image/rasterSnap.h"
#include "trace/settings.h"

using image::GreyView;
using image::Snap;
using image::SnapKind;
using image::SnapPoint;

Q_DECLARE_METATYPE(std::optional<SnapKind>)
Q_DECLARE_METATYPE(std::function<void(QPainter&)>)

namespace {

constexpr int side = 64;
constexpr int fine = 4;  // drawn four times finer and averaged: the ink's true coverage
constexpr double degrees = std::numbers::pi / 180;

// Black ink on white paper, each pixel as grey as the share of it the ink covers.
QImage drawing(const std::function<void(QPainter&)>& draw)
{
    QImage large(side * fine, side * fine, QImage::Format_RGB32);
    large.fill(Qt::white);
    {
        QPainter painter(&large);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(fine, fine);
        draw(painter);
    }
    QImage picture(side, side, QImage::Format_Grayscale8);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            int sum = 0;
            for (int j = 0; j < fine; ++j)
                for (int i = 0; i < fine; ++i)
                    sum += qGray(large.pixel(x * fine + i, y * fine + j));
            picture.scanLine(y)[x] = static_cast<uchar>((sum + fine * fine / 2) / (fine * fine));
        }
    return picture;
}

std::function<void(QPainter&)> line(QPointF from, QPointF to, double width)
{
    return [=](QPainter& p) {
        p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.drawLine(from, to);
    };
}

// A line through `through` at `angle` degrees, long enough to cross the picture.
std::function<void(QPainter&)> longLine(QPointF through, double angle, double width)
{
    const QPointF along(std::cos(angle * degrees) * 2 * side, std::sin(angle * degrees) * 2 * side);
    return line(through - along, through + along, width);
}

// The foot of the perpendicular from `p` on the line through `through` at `angle`.
SnapPoint foot(QPointF through, double angle, QPointF p)
{
    const QPointF d(std::cos(angle * degrees), std::sin(angle * degrees));
    const double along = QPointF::dotProduct(p - through, d);
    return {through.x() + d.x() * along, through.y() + d.y() * along};
}

std::optional<Snap> snapAt(const QImage& picture, QPointF click, double aperture)
{
    const GreyView view{picture.constBits(), picture.width(), picture.height(), picture.bytesPerLine()};
    return image::rasterSnap(view, {click.x(), click.y()}, aperture);
}

const char* kindName(std::optional<SnapKind> kind)
{
    if (!kind)
        return "none";
    return *kind == SnapKind::Corner ? "corner" : (*kind == SnapKind::End ? "end" : "centre");
}

}  // namespace

class RasterSnapTest : public QObject {
    Q_OBJECT

private slots:
    void clickLandsOnTheDrawing_data();
    void clickLandsOnTheDrawing();
    void degenerateInput_noSnap();
};

void RasterSnapTest::clickLandsOnTheDrawing_data()
{
    QTest::addColumn<std::function<void(QPainter&)>>("draw");
    QTest::addColumn<QPointF>("click");
    QTest::addColumn<std::optional<SnapKind>>("kind");
    QTest::addColumn<QPointF>("expected");

    const std::optional<SnapKind> centre = SnapKind::Centre;
    auto lineRow = [&](const char* name, QPointF through, double angle, double width, QPointF click) {
        const SnapPoint f = foot(through, angle, click);
        QTest::newRow(name) << longLine(through, angle, width) << click << centre << QPointF(f.x, f.y);
    };
    lineRow("horizontal, 1 px", {0, 20.3}, 0, 1, {30.2, 23.1});
    lineRow("horizontal, 4 px", {0, 31.6}, 0, 4, {25.5, 27.0});
    lineRow("vertical, 1 px", {33.7, 0}, 90, 1, {30.0, 40.2});
    lineRow("vertical, 4 px", {20.2, 0}, 90, 4, {24.9, 30.0});
    lineRow("30 degrees, 1 px", {32.3, 31.8}, 30, 1, {31.0, 36.0});
    lineRow("30 degrees, 4 px", {32.3, 31.8}, 30, 4, {35.5, 27.5});

    QTest::newRow("end of a line") << line({20.4, 30.5}, {3 * side, 30.5}, 3) << QPointF(17.0, 28.0)
                                   << std::optional(SnapKind::End) << QPointF(20.4, 30.5);

    const auto corner = [](QPainter& p) {
        p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        QPainterPath path(QPointF(2 * side, 30.6));
        path.lineTo(30.3, 30.6);
        path.lineTo(30.3, -side);
        p.drawPath(path);
    };
    QTest::newRow("L corner") << std::function<void(QPainter&)>(corner) << QPointF(34.0, 27.0)
                              << std::optional(SnapKind::Corner) << QPointF(30.3, 30.6);

    const auto crossing = [](QPainter& p) {
        longLine({32.4, 31.8}, 10, 2)(p);
        longLine({32.4, 31.8}, 70, 2)(p);
    };
    QTest::newRow("crossing") << std::function<void(QPainter&)>(crossing) << QPointF(30.0, 34.5)
                              << std::optional(SnapKind::Corner) << QPointF(32.4, 31.8);

    const QPointF middle(32.2, 31.7);
    const double radius = 15;
    const auto circle = [=](QPainter& p) {
        p.setPen(QPen(Qt::black, 2));
        p.drawEllipse(middle, radius, radius);
    };
    const QPointF outward(std::cos(40 * degrees), std::sin(40 * degrees));
    QTest::newRow("circle") << std::function<void(QPainter&)>(circle) << middle + outward * (radius + 3) << centre
                            << middle + outward * radius;

    QTest::newRow("nothing in reach") << longLine({0, 20.3}, 0, 1) << QPointF(30.0, 28.0) << std::optional<SnapKind>()
                                      << QPointF();
    QTest::newRow("line along the picture's edge")
        << longLine({0, 1.6}, 0, 1) << QPointF(30.0, 4.5) << centre << QPointF(30.0, 1.6);
    // Where the picture ends is no end of the line.
    QTest::newRow("line leaving the picture")
        << line({-side, 40.3}, {side, 40.3}, 2) << QPointF(62.5, 37.9) << centre << QPointF(62.5, 40.3);
}

void RasterSnapTest::clickLandsOnTheDrawing()
{
    QFETCH(std::function<void(QPainter&)>, draw);
    QFETCH(QPointF, click);
    QFETCH(std::optional<SnapKind>, kind);
    QFETCH(QPointF, expected);

    const std::optional<Snap> snap = snapAt(drawing(draw), click, trace::defaultSnapAperture);
    QCOMPARE(kindName(snap ? std::optional(snap->kind) : std::nullopt), kindName(kind));
    if (!snap)
        return;
    const double off = std::hypot(snap->point.x - expected.x(), snap->point.y - expected.y());
    if (off > 0.1)
        QFAIL(qPrintable(QString("snapped to (%1, %2), %3 px from (%4, %5)")
                             .arg(snap->point.x)
                             .arg(snap->point.y)
                             .arg(off)
                             .arg(expected.x())
                             .arg(expected.y())));
}

void RasterSnapTest::degenerateInput_noSnap()
{
    const QImage picture = drawing(longLine({0, 20.3}, 0, 1));
    const GreyView view{picture.constBits(), picture.width(), picture.height(), picture.bytesPerLine()};
    QVERIFY(!image::rasterSnap(GreyView{}, {30, 20}, 6));
    QVERIFY(!image::rasterSnap(view, {30, 20}, 0));
    QVERIFY(!image::rasterSnap(view, {30, 20}, std::nan("")));
    QVERIFY(!image::rasterSnap(view, {std::nan(""), 20}, 6));
    QVERIFY(!image::rasterSnap(view, {-500, 20}, 6));
    QImage blank(side, side, QImage::Format_Grayscale8);
    blank.fill(255);
    QVERIFY(!snapAt(blank, {30, 30}, 6));
    blank.fill(0);
    QVERIFY(!snapAt(blank, {30, 30}, 6));
}

QTEST_GUILESS_MAIN(RasterSnapTest)
#include "tst_rasterSnap.moc"
