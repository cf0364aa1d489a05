/*
 * Tests raster::vectoriseRegion by painting known shapes with QPainter, turning each drawing into
 * a simulated greyscale scan and checking the pieces the vectoriser returns. scanOf paints sharp
 * strokes, blurs them with a separable three-tap kernel and maps coverage to grey paper with
 * seeded noise, and viewOf lends the image's bytes to the vectoriser as a GreyView. Each Case
 * pairs a drawing and pen width with the Expected pieces, and drawings() requires each expected
 * piece to be matched exactly once and the counts to agree. The other slots cover kept text, the
 * hatching filter, the region box, blank paper and the progress callback with cancelling.
 */
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

#include "raster/vectorise.h"

using raster::PieceKind;
using raster::SnapPoint;
using raster::StrokePiece;

namespace {

// Every test image is side x side pixels; the cases keep all their coordinates inside it, and {0,
// 0, side, side} asks for the whole image.
constexpr int side = 240;
constexpr double pi = std::numbers::pi;

// A drawing at pen width `width`, blurred across three pixels as a scanner
// blurs, on grey paper with a little noise.
QImage scanOf(double width, const std::function<void(QPainter&)>& draw)
{
    // One byte per pixel, so constScanLine(y)[x] below reads a pixel directly.
    QImage sharp(side, side, QImage::Format_Grayscale8);
    sharp.fill(255);
    {
        // The painter lives only in this block, so painting has ended before the pixels are read.
        QPainter painter(&sharp);
        painter.setRenderHint(QPainter::Antialiasing);
        // Flat caps end a line exactly at its given points rather than half a pen width beyond,
        // which the expected line ends in cases() rely on.
        painter.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        draw(painter);
    }
    // The weights sum to 1, so a fully inked area keeps coverage 1 after both passes and the blur
    // only softens edges.
    const double kernel[3] = {0.27, 0.46, 0.27};
    // cover runs from 0 for white to 1 for black; across must start at zero because the horizontal
    // pass accumulates into it with +=.
    std::vector<double> cover(side * side), across(side * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            cover[y * side + x] = 1 - sharp.constScanLine(y)[x] / 255.0;
    // The horizontal pass; clamping the column repeats the edge pixel, so the border is not
    // darkened or lightened.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            for (int k = -1; k <= 1; ++k)
                across[y * side + x] += kernel[k + 1] * cover[y * side + std::clamp(x + k, 0, side - 1)];
    // A fixed seed makes the noise, and so every result, the same on each run.
    std::mt19937 random(7);
    std::normal_distribution<double> grain(0, 3);
    QImage grey(side, side, QImage::Format_Grayscale8);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            double c = 0;
            for (int k = -1; k <= 1; ++k)
                c += kernel[k + 1] * across[std::clamp(y + k, 0, side - 1) * side + x];
            // Coverage 0 gives paper at 225 and coverage 1 gives ink at 225 - 190 = 35; for
            // example c = 0.5 gives 130 before the noise, and the sum is rounded and clamped to
            // 0..255.
            grey.scanLine(y)[x] = static_cast<uchar>(std::clamp(std::lround(225 - 190 * c + grain(random)), 0L, 255L));
        }
    return grey;
}

raster::GreyView viewOf(const QImage& grey)
{
    // The view points into the image's own bytes, so the QImage must stay alive while the view is
    // used; bytesPerLine is passed as the row stride.
    return {grey.constBits(), grey.width(), grey.height(), grey.bytesPerLine()};
}

double distance(SnapPoint a, SnapPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

// What a drawing should give: a line's ends either way round; an arc's
// centre, radius and ends either way round; a circle's centre and radius.
struct Expected {
    PieceKind kind = PieceKind::Line;
    SnapPoint a;
    SnapPoint b;
    SnapPoint centre;
    double radius = 0;
};

Expected line(SnapPoint a, SnapPoint b) { return {PieceKind::Line, a, b, {}, 0}; }
Expected arc(SnapPoint centre, double radius, SnapPoint a, SnapPoint b)
{
    return {PieceKind::Arc, a, b, centre, radius};
}
Expected circle(SnapPoint centre, double radius) { return {PieceKind::Circle, {}, {}, centre, radius}; }

// One tolerance, in pixels, for ends, centres and radii alike.
constexpr double within = 1.5;

// Either orientation is accepted, so a piece traced from b to a still matches.
bool endsMatch(const StrokePiece& piece, const Expected& e)
{
    return (distance(piece.from, e.a) <= within && distance(piece.to, e.b) <= within) ||
           (distance(piece.from, e.b) <= within && distance(piece.to, e.a) <= within);
}

// The kind must agree; arcs and circles must also agree in centre and radius, and then circles
// skip the end check while lines and arcs need both ends.
bool matches(const StrokePiece& piece, const Expected& e)
{
    if (piece.kind != e.kind)
        return false;
    if (e.kind != PieceKind::Line &&
        (distance(piece.centre, e.centre) > within || std::abs(piece.radius - e.radius) > within))
        return false;
    return e.kind == PieceKind::Circle || endsMatch(piece, e);
}

QString describe(const StrokePiece& p)
{
    // Indexed by the enum's integer value, so this relies on Line, Arc and Circle being 0, 1 and 2
    // in that order.
    const char* kinds[] = {"line", "arc", "circle"};
    return QString("%1 (%2, %3)-(%4, %5) c (%6, %7) r %8")
        .arg(kinds[static_cast<int>(p.kind)])
        .arg(p.from.x, 0, 'f', 1)
        .arg(p.from.y, 0, 'f', 1)
        .arg(p.to.x, 0, 'f', 1)
        .arg(p.to.y, 0, 'f', 1)
        .arg(p.centre.x, 0, 'f', 1)
        .arg(p.centre.y, 0, 'f', 1)
        .arg(p.radius, 0, 'f', 1);
}

// Marks the size of a letter: short strokes in a row.
void letters(QPainter& p, QPointF at)
{
    // Four marks 16 pixels apart, each a top bar 8 wide, a right stem 14 tall and a diagonal; at
    // (70, 90) they span x 70..126 and y 90..104, clear of a line at y 120.
    for (int i = 0; i < 4; ++i) {
        const double x = at.x() + 16 * i;
        p.drawLine(QPointF(x, at.y()), QPointF(x + 8, at.y()));
        p.drawLine(QPointF(x + 8, at.y()), QPointF(x + 8, at.y() + 14));
        p.drawLine(QPointF(x, at.y() + 14), QPointF(x + 8, at.y() + 7));
    }
}

// options stays default-constructed unless a case sets it.
struct Case {
    const char* name;
    double width;
    std::function<void(QPainter&)> draw;
    std::vector<Expected> truth;
    raster::VectoriseOptions options = {};
};

std::vector<Case> cases()
{
    raster::VectoriseOptions keepText;
    keepText.leaveOutText = false;
    // With default options the case using this expects only the line, so the letter marks must be
    // left out.
    const auto textBeside = [](QPainter& p) {
        p.drawLine(QPointF(30, 120), QPointF(210, 120));
        letters(p, {70, 90});
    };
    // The rounded rectangle at (40, 50) size 160 x 130 with radius 30 has straight edges that stop
    // 30 short of each corner, e.g. the top edge runs x 70..170 at y 50, and quarter arcs centred
    // 30 in from each corner, e.g. (170, 80).
    return {
        {"rectangle with fillets",
         3,
         [](QPainter& p) { p.drawRoundedRect(QRectF(40, 50, 160, 130), 30, 30); },
         {line({70, 50}, {170, 50}), line({200, 80}, {200, 150}), line({170, 180}, {70, 180}),
          line({40, 150}, {40, 80}), arc({170, 80}, 30, {170, 50}, {200, 80}),
          arc({170, 150}, 30, {200, 150}, {170, 180}), arc({70, 150}, 30, {70, 180}, {40, 150}),
          arc({70, 80}, 30, {40, 80}, {70, 50})}},
        {"circle with a centre cross",
         3,
         [](QPainter& p) {
             // The circle uses the case width; the cross is drawn thinner and flat-capped so its
             // ends land on 30 and 210.
             p.drawEllipse(QPointF(120, 120), 70, 70);
             p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::FlatCap));
             p.drawLine(QPointF(30, 120), QPointF(210, 120));
             p.drawLine(QPointF(120, 30), QPointF(120, 210));
         },
         {circle({120, 120}, 70), line({30, 120}, {210, 120}), line({120, 30}, {120, 210})}},
        {"T",
         3,
         [](QPainter& p) {
             // The stem starts on the bar's centre line, yet both strokes are expected as separate
             // lines.
             p.drawLine(QPointF(30, 60), QPointF(210, 60));
             p.drawLine(QPointF(120, 60), QPointF(120, 200));
         },
         {line({30, 60}, {210, 60}), line({120, 60}, {120, 200})}},
        {"L of two lines",
         4,
         [](QPainter& p) {
             p.drawLine(QPointF(50, 40), QPointF(50, 190));
             // Starting at x 48 rather than 50 makes the 4-wide horizontal stroke cover the
             // vertical stroke's full width (48..52), closing the corner; the expected end is
             // still (50, 190).
             p.drawLine(QPointF(48, 190), QPointF(200, 190));
         },
         {line({50, 40}, {50, 190}), line({50, 190}, {200, 190})}},
        {"line with a gap",
         3,
         [](QPainter& p) {
             p.drawLine(QPointF(30, 100), QPointF(100, 130));
             // This continues the first segment's slope of 3/7 (23 x 3/7 = 9.857) after a gap of
             // about 25 pixels, yet two separate lines are expected, not one merged line.
             p.drawLine(QPointF(123, 139.857), QPointF(210, 177.143));
         },
         {line({30, 100}, {100, 130}), line({123, 139.857}, {210, 177.143})}},
        {"line with text beside it", 3, textBeside, {line({30, 120}, {210, 120})}},
        // Thin centre lines cross the holes and the pitch circle at the holes' middles.
        {"holes on a pitch circle",
         5,
         [](QPainter& p) {
             p.drawEllipse(QPointF(120, 120), 22, 22);
             p.setPen(QPen(Qt::black, 2.5, Qt::SolidLine, Qt::FlatCap));
             p.drawEllipse(QPointF(120, 120), 85, 85);
             // Each hole centre lies about 84.85 from (120, 120), within a pixel of the pitch
             // circle of radius 85.
             for (const QPointF c : {QPointF(180.1, 179.9), QPointF(59.9, 60.1)}) {
                 p.setPen(QPen(Qt::black, 5));
                 p.drawEllipse(c, 20, 20);
                 p.setPen(QPen(Qt::black, 2.5, Qt::SolidLine, Qt::FlatCap));
                 // Each centre line runs 32 to either side, crossing the ring of radius 20 and
                 // ending 12 beyond it.
                 p.drawLine(c - QPointF(32, 0), c + QPointF(32, 0));
                 p.drawLine(c - QPointF(0, 32), c + QPointF(0, 32));
             }
         },
         {circle({120, 120}, 22), circle({120, 120}, 85), circle({180.1, 179.9}, 20), circle({59.9, 60.1}, 20),
          line({148.1, 179.9}, {212.1, 179.9}), line({180.1, 147.9}, {180.1, 211.9}), line({27.9, 60.1}, {91.9, 60.1}),
          line({59.9, 28.1}, {59.9, 92.1})}},
        // Small holes drawn thick, so that their ring lies a few pixels from
        // where the pitch circle and the centre lines cross.
        {"small holes on a pitch circle",
         6,
         [](QPainter& p) {
             p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::FlatCap));
             p.drawEllipse(QPointF(120, 120), 85, 85);
             for (const QPointF c : {QPointF(180.1, 179.9), QPointF(59.9, 60.1)}) {
                 p.setPen(QPen(Qt::black, 6));
                 // With radius 19 and a pen 6 wide the ring covers radii 16..22 around the hole
                 // centre.
                 p.drawEllipse(c, 19, 19);
                 p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::FlatCap));
                 p.drawLine(c - QPointF(31, 0), c + QPointF(31, 0));
                 p.drawLine(c - QPointF(0, 31), c + QPointF(0, 31));
             }
         },
         {circle({120, 120}, 85), circle({180.1, 179.9}, 19), circle({59.9, 60.1}, 19),
          line({149.1, 179.9}, {211.1, 179.9}), line({180.1, 148.9}, {180.1, 210.9}), line({28.9, 60.1}, {90.9, 60.1}),
          line({59.9, 29.1}, {59.9, 91.1})}},
        // Smaller still: inside the hole the pitch circle and the centre
        // lines run a few pixels from each other and from its ring.
        {"smallest holes on a pitch circle",
         6,
         [](QPainter& p) {
             p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::FlatCap));
             p.drawEllipse(QPointF(120, 120), 85, 85);
             for (const QPointF c : {QPointF(180.1, 179.9), QPointF(59.9, 60.1)}) {
                 p.setPen(QPen(Qt::black, 6));
                 // With radius 16 the ring covers radii 13..19, and the centre lines are shortened
                 // to 27 either side.
                 p.drawEllipse(c, 16, 16);
                 p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::FlatCap));
                 p.drawLine(c - QPointF(27, 0), c + QPointF(27, 0));
                 p.drawLine(c - QPointF(0, 27), c + QPointF(0, 27));
             }
         },
         {circle({120, 120}, 85), circle({180.1, 179.9}, 16), circle({59.9, 60.1}, 16),
          line({153.1, 179.9}, {207.1, 179.9}), line({180.1, 152.9}, {180.1, 206.9}), line({32.9, 60.1}, {86.9, 60.1}),
          line({59.9, 33.1}, {59.9, 87.1})}},
    };
}

}  // namespace

class TestVectorise : public QObject {
    Q_OBJECT

private slots:
    void drawings_data()
    {
        // A row carries only the index into cases(), so it need not carry a Case; drawings()
        // rebuilds the list and picks its case.
        QTest::addColumn<int>("index");
        const std::vector<Case> all = cases();
        for (std::size_t i = 0; i < all.size(); ++i)
            QTest::newRow(all[i].name) << static_cast<int>(i);
    }

    // Each drawing gives its lines, arcs and circles, each once, and nothing else.
    void drawings()
    {
        QFETCH(int, index);
        const Case c = cases()[static_cast<std::size_t>(index)];
        const QImage scan = scanOf(c.width, c.draw);
        const std::vector<StrokePiece> found = raster::vectoriseRegion(viewOf(scan), {0, 0, side, side}, c.options);
        QStringList listed;
        for (const StrokePiece& p : found)
            listed << describe(p);
        // Requiring exactly one match rejects both a missing piece and a duplicate; the size check
        // after the loop rejects extra pieces. A failure message lists every found piece.
        for (const Expected& e : c.truth) {
            const auto n =
                std::count_if(found.begin(), found.end(), [&](const StrokePiece& p) { return matches(p, e); });
            QVERIFY2(n == 1, qPrintable(listed.join("; ")));
        }
        QVERIFY2(found.size() == c.truth.size(), qPrintable(listed.join("; ")));
    }

    // Text kept when asked: more than the line alone.
    void textKept()
    {
        const QImage scan = scanOf(3, [](QPainter& p) {
            p.drawLine(QPointF(30, 120), QPointF(210, 120));
            letters(p, {70, 90});
        });
        raster::VectoriseOptions options;
        options.leaveOutText = false;
        // With leaveOutText off, the letter marks yield pieces of their own besides the line.
        QVERIFY(raster::vectoriseRegion(viewOf(scan), {0, 0, side, side}, options).size() > 1);
    }

    // Parallel lines closer than the finest hatching are left out; the
    // outline round them and lines farther apart stay.
    void hatching()
    {
        const QImage scan = scanOf(2, [](QPainter& p) {
            p.setPen(QPen(Qt::black, 4));
            p.drawRect(QRectF(30, 30, 180, 90));
            p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::FlatCap));
            // The hatch lines are 16 apart across and run along (10, 50), so they are 16 x 50 / 51
            // = 15.7 apart at right angles, less than the finest hatching of 20.
            for (int k = 0; k < 9; ++k)
                p.drawLine(QPointF(50 + 16 * k, 50), QPointF(60 + 16 * k, 100));
            p.drawLine(QPointF(40, 160), QPointF(200, 160));
            p.drawLine(QPointF(40, 200), QPointF(200, 200));
        });
        raster::VectoriseOptions options;
        options.finestHatching = 20;
        const auto found = raster::vectoriseRegion(viewOf(scan), {0, 0, side, side}, options);
        QCOMPARE(found.size(), std::size_t(6));
        options.finestHatching = 0;
        QCOMPARE(raster::vectoriseRegion(viewOf(scan), {0, 0, side, side}, options).size(), std::size_t(15));
    }

    // Only the box is read; a box beyond the picture is cut to it.
    void box()
    {
        const QImage scan = scanOf(3, [](QPainter& p) {
            p.drawLine(QPointF(30, 60), QPointF(210, 60));
            p.drawLine(QPointF(30, 180), QPointF(210, 180));
        });
        // The box {-50, 120, 400, 400} is cut to x 0..240, y 120..240, so only the line at y 180
        // is inside it.
        const auto found = raster::vectoriseRegion(viewOf(scan), {-50, 120, 400, 400});
        QCOMPARE(found.size(), std::size_t(1));
        QVERIFY(std::abs(found[0].from.y - 180) < 1);
        // A box with zero width yields no pieces.
        QVERIFY(raster::vectoriseRegion(viewOf(scan), {100, 100, 0, 50}).empty());
    }

    // Plain paper gives nothing.
    void blank()
    {
        QVERIFY(raster::vectoriseRegion(viewOf(scanOf(3, [](QPainter&) {})), {0, 0, side, side}).empty());
    }

    // Progress rises to 1; a run stopped before the end gives nothing.
    void progressAndCancel()
    {
        const QImage scan = scanOf(3, [](QPainter& p) { p.drawEllipse(QPointF(120, 120), 70, 70); });
        std::vector<double> seen;
        // The callback returns true to let the run continue; its arguments are collected to check
        // their order and last value.
        const auto found = raster::vectoriseRegion(viewOf(scan), {0, 0, side, side}, {}, [&](double done) {
            seen.push_back(done);
            return true;
        });
        QCOMPARE(found.size(), std::size_t(1));
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        QCOMPARE(seen.back(), 1.0);
        // Returning false cancels; even stopping at 1.0, which refuses only the final report, must
        // discard the whole result.
        for (const double stopAt : {0.1, 0.5, 1.0}) {
            const auto stopped = raster::vectoriseRegion(viewOf(scan), {0, 0, side, side}, {},
                                                         [&](double done) { return done < stopAt; });
            QVERIFY(stopped.empty());
        }
    }
};

// Runs under a console application; the tests paint only into QImage.
QTEST_GUILESS_MAIN(TestVectorise)
#include "tst_vectorise.moc"
