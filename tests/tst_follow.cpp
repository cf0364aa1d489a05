/*
 * Draws test pictures with QPainter, blurs them the way a scanner does onto grey paper, and checks
 * what raster::followStroke makes of a click on the ink. Each case gives the pen, the drawing, the
 * click, the two stops expected (or none for a closed stroke) and the elements the followed stroke
 * should convert to. The test checks the measured pen width, the closed flag, each stop's reason
 * and place, and for a lone circle how far the centreline strays from it. It then cuts the stroke
 * into pieces with strokePieces and pieceVertices, turns them into a polyline chain, converts it,
 * and compares the elements in order. Stops and clicks are in image pixels with y down, while the
 * converted elements come out y up, so the expected shapes are flipped before comparing.
 */
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "fakes/ConversionChains.h"
#include "raster/strokeFollow.h"
#include "raster/strokePieces.h"

using raster::FollowStop;
using raster::SnapPoint;
using trace::ElementKind;

namespace {

// Every scan is a square of this many pixels; the same value flips y in drawn() and yUp.
constexpr int side = 200;
constexpr double pi = std::numbers::pi;

// The scanner's blur across three pixels, or a Gaussian of `sigma` pixels.
std::vector<double> blurKernel(double sigma)
{
    // Zero or less picks the fixed three-tap blur, whose taps add up to exactly 1.
    if (sigma <= 0)
        return {0.27, 0.46, 0.27};
    std::vector<double> kernel;
    // The Gaussian is cut at three sigma: sigma 1.2 gives reach ceil(3.6) = 4, so nine taps.
    const int reach = static_cast<int>(std::ceil(3 * sigma));
    double total = 0;
    // emplace_back returns the new tap, so the total builds up in the same loop; dividing by it
    // afterwards makes the taps sum to 1, so the blur neither adds nor removes ink.
    for (int k = -reach; k <= reach; ++k)
        total += kernel.emplace_back(std::exp(-0.5 * k * k / (sigma * sigma)));
    for (double& k : kernel)
        k /= total;
    return kernel;
}

// A drawing at pen width `width`, blurred as a scanner blurs, on grey paper.
QImage scanOf(double width, const std::function<void(QPainter&)>& draw, double blur)
{
    // Antialiasing below leaves partial grey on pixels the pen only partly covers, which the blur
    // then spreads.
    QImage sharp(side, side, QImage::Format_RGB32);
    sharp.fill(Qt::white);
    {
        QPainter painter(&sharp);
        painter.setRenderHint(QPainter::Antialiasing);
        // Flat caps end each line exactly at its given points and mitre joins keep corners sharp,
        // so expected stops and corners can be the drawn coordinates.
        painter.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        draw(painter);
    }
    // Both kernels have an odd number of taps, so half the size, rounded down, is the offset of
    // the centre tap.
    const std::vector<double> kernel = blurKernel(blur);
    const int reach = static_cast<int>(kernel.size() / 2);
    // The blur is separable: a horizontal pass into across, then a vertical pass from it; clamping
    // the index repeats the border pixels instead of reading outside the image.
    std::vector<double> cover(side * side), across(side * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            cover[y * side + x] = 1 - qGray(sharp.pixel(x, y)) / 255.0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            for (int k = -reach; k <= reach; ++k)
                across[y * side + x] += kernel[k + reach] * cover[y * side + std::clamp(x + k, 0, side - 1)];
    QImage grey(side, side, QImage::Format_Grayscale8);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            double c = 0;
            for (int k = -reach; k <= reach; ++k)
                c += kernel[k + reach] * across[std::clamp(y + k, 0, side - 1) * side + x];
            // Coverage 0 gives grey paper at 225 and full ink gives 35; a normalised kernel of
            // nonnegative taps keeps c within 0 to 1, so the value always fits a byte.
            grey.scanLine(y)[x] = static_cast<uchar>(std::lround(225 - 190 * c));
        }
    return grey;
}

// The view points into the image's bytes with its row stride, so the image must outlive the view;
// the test keeps the scan alive for the follow.
raster::GreyView viewOf(const QImage& grey)
{
    return {grey.constBits(), grey.width(), grey.height(), grey.bytesPerLine()};
}

// Drawing units: the picture's pixels, y up.
SnapPoint drawn(SnapPoint p) { return {p.x, side - p.y}; }
// Passed to pieceVertices so the vertices come out y up, matching the expected points after
// drawn() flips them.
const raster::AxisMap yUp{1, 0, -1, side};

// Only the fields the kind needs are compared: the two ends for a line, the centre and radius for
// an arc or circle.
struct Expected {
    ElementKind kind = ElementKind::Line;
    SnapPoint a;  // a line's ends, either way round
    SnapPoint b;
    SnapPoint centre;
    double radius = 0;
};

Expected line(SnapPoint a, SnapPoint b) { return {ElementKind::Line, a, b, {}, 0}; }
// Arcs are checked by centre and radius alone, so their ends are left empty.
Expected arc(SnapPoint centre, double radius) { return {ElementKind::Arc, {}, {}, centre, radius}; }
Expected circle(SnapPoint centre, double radius) { return {ElementKind::Circle, {}, {}, centre, radius}; }

// One end of the followed stroke: why the follower stopped and where, in image pixels.
struct Stop {
    FollowStop reason;
    SnapPoint at;
};

// Left at their defaults, a case uses a 3-pixel pen under the light three-tap blur.
struct Case {
    double width = 3;
    std::function<void(QPainter&)> draw;
    SnapPoint click;
    std::vector<Stop> stops;  // either way round; none for a closed stroke
    std::vector<Expected> elements;  // in chain order, either way round
    double within = 0;  // stops and line ends this near; 0: a width and a pixel, and 1.5 px
    double blur = 0;  // the scanner's Gaussian, px; 0: a light blur across three pixels
};

double distance(SnapPoint a, SnapPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

// One path rather than separate lines, so each corner is a joined corner of one stroke; the list
// must hold at least one point.
void polyline(QPainter& p, std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.moveTo(*points.begin());
    for (auto it = points.begin() + 1; it != points.end(); ++it)
        path.lineTo(*it);
    p.drawPath(path);
}

// Two straight edges joined by a quarter circle of radius 40 about (120, 120).
void fillet(QPainter& p)
{
    // The arc's box has its centre at (120, 120) and radius 40; it starts at 90 degrees, the point
    // (120, 80) where the first edge ends, and turns 90 degrees clockwise on screen to (160, 120),
    // where the second edge begins.
    QPainterPath path;
    path.moveTo(30, 80);
    path.lineTo(120, 80);
    path.arcTo(QRectF(80, 80, 80, 80), 90, -90);
    path.lineTo(160, 180);
    p.drawPath(path);
}

// Corner radii of 25 pixels, the radius the expected arcs give.
void roundedSquare(QPainter& p) { p.drawRoundedRect(QRectF(30, 40, 140, 120), 25, 25); }

// An L-shaped hexagon, drawn closed by outline().
const std::initializer_list<QPointF> lOutline{{30, 30}, {170, 30}, {170, 90}, {90, 90}, {90, 170}, {30, 170}};

void outline(QPainter& p, std::initializer_list<QPointF> corners)
{
    // drawPolygon joins the last corner back to the first, so the outline is a single closed
    // stroke.
    p.drawPolygon(corners.begin(), static_cast<int>(corners.size()));
}

// One line for each side, the last running from the final corner back to the first: n corners give
// n lines.
std::vector<Expected> edges(std::initializer_list<QPointF> corners)
{
    std::vector<Expected> lines;
    for (auto c = corners.begin(); c != corners.end(); ++c) {
        const QPointF next = c + 1 == corners.end() ? *corners.begin() : *(c + 1);
        lines.push_back(line({c->x(), c->y()}, {next.x(), next.y()}));
    }
    return lines;
}

// Rows carry only an index; the test builds the table again and picks its case by that index.
std::vector<std::pair<const char*, Case>> cases()
{
    // The centre shared by the circles and by the crossings drawn through the middle of the
    // picture.
    const SnapPoint c{100, 100};
    return {
        {"line",
         {3,
          [](QPainter& p) { p.drawLine(QPointF(30, 60), QPointF(170, 140)); },
          {100, 100},
          {{FollowStop::End, {30, 60}}, {FollowStop::End, {170, 140}}},
          {line({30, 60}, {170, 140})}}},
        {"arc",
         {3,
          [](QPainter& p) { p.drawArc(QRectF(30, 50, 140, 140), 30 * 16, 120 * 16); },
          {100, 50},
          {{FollowStop::End, {160.62, 85}}, {FollowStop::End, {39.38, 85}}},
          {arc({100, 120}, 70)}}},
        {"circle", {3, [](QPainter& p) { p.drawEllipse(QPointF(100, 100), 60, 60); }, {160, 100}, {}, {circle(c, 60)}}},
        // A corner of one stroke is followed round.
        {"L",
         {3,
          [](QPainter& p) {
              // Drawn as one path, so (40, 160) is a mitred corner of one stroke and not a meeting
              // of two.
              polyline(p, {{40, 30}, {40, 160}, {170, 160}});
          },
          {40, 90},
          {{FollowStop::End, {40, 30}}, {FollowStop::End, {170, 160}}},
          {line({40, 30}, {40, 160}), line({40, 160}, {170, 160})}}},
        // A corner where the stroke goes on at another width is a junction.
        {"L of two widths",
         {3,
          [](QPainter& p) {
              p.drawLine(QPointF(40, 30), QPointF(40, 160));
              // The wider pen is used only for the horizontal arm, which starts at x 36 so that
              // its flat end covers the outer side of the 3-pixel vertical stroke and leaves no
              // notch at the corner.
              p.setPen(QPen(Qt::black, 8, Qt::SolidLine, Qt::FlatCap));
              p.drawLine(QPointF(36, 160), QPointF(170, 160));
          },
          {40, 90},
          {{FollowStop::End, {40, 30}}, {FollowStop::Junction, {40, 160}}},
          {line({40, 30}, {40, 160})}}},
        {"T",
         {3,
          [](QPainter& p) {
              // The stem meets the bar at (100, 60); followed from the stem, the follower stops
              // there.
              p.drawLine(QPointF(30, 60), QPointF(170, 60));
              p.drawLine(QPointF(100, 60), QPointF(100, 170));
          },
          {100, 120},
          {{FollowStop::Junction, {100, 60}}, {FollowStop::End, {100, 170}}},
          {line({100, 60}, {100, 170})}}},
        {"X",
         {3,
          [](QPainter& p) {
              // The diagonals cross at the centre (100, 100), where following from (60, 60) stops.
              p.drawLine(QPointF(30, 30), QPointF(170, 170));
              p.drawLine(QPointF(30, 170), QPointF(170, 30));
          },
          {60, 60},
          {{FollowStop::End, {30, 30}}, {FollowStop::Junction, c}},
          {line({30, 30}, c)}}},
        {"gap below the bridge",
         {4,
          [](QPainter& p) {
              // The flat ends leave 6 pixels of paper between them in a 4-pixel pen.
              p.drawLine(QPointF(30, 100), QPointF(95, 100));
              p.drawLine(QPointF(101, 100), QPointF(170, 100));
          },
          {60, 100},
          {{FollowStop::End, {30, 100}}, {FollowStop::End, {170, 100}}},
          {line({30, 100}, {170, 100})}}},
        {"gap above the bridge",
         {4,
          [](QPainter& p) {
              // Here the gap is 14 pixels, and the stop falls at the end of the first line.
              p.drawLine(QPointF(30, 100), QPointF(95, 100));
              p.drawLine(QPointF(109, 100), QPointF(170, 100));
          },
          {60, 100},
          {{FollowStop::End, {30, 100}}, {FollowStop::Gap, {95, 100}}},
          {line({30, 100}, {95, 100})}}},
        // A pixel's pen under a blur as wide as itself reads as the amount
        // of its ink, not as its blurred spread: its bridge is two pixels.
        {"a pixel's pen, gap above the bridge",
         {1,
          [](QPainter& p) {
              // A 3-pixel gap in a 1-pixel pen.
              p.drawLine(QPointF(30, 100), QPointF(97, 100));
              p.drawLine(QPointF(100, 100), QPointF(170, 100));
          },
          {60, 100},
          {{FollowStop::End, {30, 100}}, {FollowStop::Gap, {97, 100}}},
          {line({30, 100}, {97, 100})}}},
        // Under the blur a gap of two and a half pixels in a pixel's pen may
        // not fall below the threshold; its ink dips below half.
        {"a pixel's pen, short gap above the bridge",
         {1,
          [](QPainter& p) {
              // A 2.5-pixel gap, seen under the wider Gaussian of 1.2 pixels.
              p.drawLine(QPointF(30, 100), QPointF(98.75, 100));
              p.drawLine(QPointF(101.25, 100), QPointF(170, 100));
          },
          {60, 100},
          {{FollowStop::End, {30, 100}}, {FollowStop::Gap, {98.75, 100}}},
          {line({30, 100}, {98.75, 100})},
          0,
          1.2}},
        {"a pixel's pen, short gap below the bridge",
         {1,
          [](QPainter& p) {
              // A 1.5-pixel gap under the same blur, which is expected to be followed across.
              p.drawLine(QPointF(30, 100), QPointF(99.25, 100));
              p.drawLine(QPointF(100.75, 100), QPointF(170, 100));
          },
          {60, 100},
          {{FollowStop::End, {30, 100}}, {FollowStop::End, {170, 100}}},
          {line({30, 100}, {170, 100})},
          0,
          1.2}},
        {"leaving the picture",
         {3,
          [](QPainter& p) { p.drawLine(QPointF(60, 120), QPointF(260, 120)); },
          {100, 120},
          {{FollowStop::End, {60, 120}}, {FollowStop::Edge, {200, 120}}},
          {line({60, 120}, {200, 120})}}},
        {"wide gap, ends near the edges",
         {15,
          [](QPainter& p) {
              // A 16-pixel gap in a 15-pixel pen is expected to be bridged.
              p.drawLine(QPointF(30, 100), QPointF(92, 100));
              p.drawLine(QPointF(108, 100), QPointF(170, 100));
          },
          {60, 100},
          {{FollowStop::End, {30, 100}}, {FollowStop::End, {170, 100}}},
          {line({30, 100}, {170, 100})}}},
        {"fillet",
         {3,
          fillet,
          {60, 80},
          {{FollowStop::End, {30, 80}}, {FollowStop::End, {160, 180}}},
          {line({30, 80}, {120, 80}), arc({120, 120}, 40), line({160, 120}, {160, 180})}}},
        {"rounded square",
         {3,
          roundedSquare,
          {100, 40},
          {},
          {line({55, 40}, {145, 40}), arc({145, 65}, 25), line({170, 65}, {170, 135}), arc({145, 135}, 25),
           line({145, 160}, {55, 160}), arc({55, 135}, 25), line({30, 135}, {30, 65}), arc({55, 65}, 25)}}},
        // Fillets of four widths stay arcs.
        {"rounded rectangle, small fillets",
         {3,
          [](QPainter& p) { p.drawRoundedRect(QRectF(30, 40, 140, 120), 10, 10); },
          {170, 100},
          {},
          {line({40, 40}, {160, 40}), arc({160, 50}, 10), line({170, 50}, {170, 150}), arc({160, 150}, 10),
           line({160, 160}, {40, 160}), arc({40, 150}, 10), line({30, 150}, {30, 50}), arc({40, 50}, 10)}}},
        // A closed outline of one stroke is followed round its sharp corners
        // to the same lines from any edge, under a light blur and under one
        // as wide as a thin pen.
        {"rectangle, top edge",
         {3,
          [](QPainter& p) { p.drawRect(QRectF(40, 50, 120, 100)); },
          {100, 50},
          {},
          edges({{40, 50}, {160, 50}, {160, 150}, {40, 150}}),
          0.5}},
        {"rectangle, right edge",
         {3,
          [](QPainter& p) { p.drawRect(QRectF(40, 50, 120, 100)); },
          {160, 120},
          {},
          edges({{40, 50}, {160, 50}, {160, 150}, {40, 150}}),
          0.5}},
        {"L outline, top edge",
         {1.5, [](QPainter& p) { outline(p, lOutline); }, {100, 30}, {}, edges(lOutline), 0.5, 1.2}},
        {"L outline, right edge",
         {1.5, [](QPainter& p) { outline(p, lOutline); }, {170, 50}, {}, edges(lOutline), 0.5, 1.2}},
        {"L outline, inner edge",
         {1.5, [](QPainter& p) { outline(p, lOutline); }, {90, 130}, {}, edges(lOutline), 0.5, 1.2}},
        {"L outline, bottom edge, wide pen",
         {6, [](QPainter& p) { outline(p, lOutline); }, {60, 170}, {}, edges(lOutline), 0.5}},
        // The centres curl on a wide pen's cap; the end is where the ink falls to half.
        {"wide pen's free ends",
         {12,
          [](QPainter& p) { p.drawLine(QPointF(40, 70), QPointF(165, 130)); },
          {100, 99},
          {{FollowStop::End, {40, 70}}, {FollowStop::End, {165, 130}}},
          {line({40, 70}, {165, 130})},
          0.5}},
        {"Y",
         {4,
          [](QPainter& p) {
              // Each arm runs 40 across and 40 times root 3 up or down, a length of 80 at 60
              // degrees to the axis, so the three strokes meet 120 degrees apart.
              p.drawLine(QPointF(30, 100), QPointF(110, 100));
              p.drawLine(QPointF(110, 100), QPointF(150, 100 - 40 * std::sqrt(3.0)));
              p.drawLine(QPointF(110, 100), QPointF(150, 100 + 40 * std::sqrt(3.0)));
          },
          {70, 100},
          {{FollowStop::End, {30, 100}}, {FollowStop::Junction, {110, 100}}},
          {line({30, 100}, {110, 100})},
          0.75}},
        // A wide arm passing off a circle's centre cuts it aslant; the
        // junction is read again about the meeting first found.
        {"wide Y",
         {12,
          [](QPainter& p) {
              // The same Y with a 12-pixel pen and a stem starting at x 20.
              p.drawLine(QPointF(20, 100), QPointF(110, 100));
              p.drawLine(QPointF(110, 100), QPointF(150, 100 - 40 * std::sqrt(3.0)));
              p.drawLine(QPointF(110, 100), QPointF(150, 100 + 40 * std::sqrt(3.0)));
          },
          {50, 100},
          {{FollowStop::End, {20, 100}}, {FollowStop::Junction, {110, 100}}},
          {line({20, 100}, {110, 100})},
          0.3}},
        // Arms 45 degrees apart share their blurred flanks on the small circles.
        {"hatching aslant across a pixel's pen",
         {1,
          [](QPainter& p) {
              // The main line has slope 0.5, about 26.6 degrees; the short line through (100, 100)
              // is at 1.25 radians, about 71.6 degrees, so they meet about 45 degrees apart.
              p.drawLine(QPointF(20, 60), QPointF(180, 140));
              p.drawLine(QPointF(100 - 30 * std::cos(1.25), 100 - 30 * std::sin(1.25)),
                         QPointF(100 + 30 * std::cos(1.25), 100 + 30 * std::sin(1.25)));
          },
          {50, 75},
          {{FollowStop::End, {20, 60}}, {FollowStop::Junction, {100, 100}}},
          {line({20, 60}, {100, 100})},
          0.4}},
        // The gap is read from the ink either side, not from the thresholded centres.
        {"wide gap just below the bridge",
         {14,
          [](QPainter& p) {
              // 24 pixels of paper in a 14-pixel pen, expected to be bridged.
              p.drawLine(QPointF(20, 100), QPointF(88, 100));
              p.drawLine(QPointF(112, 100), QPointF(180, 100));
          },
          {50, 100},
          {{FollowStop::End, {20, 100}}, {FollowStop::End, {180, 100}}},
          {line({20, 100}, {180, 100})},
          0.75}},
        {"wide gap just above the bridge",
         {14,
          [](QPainter& p) {
              // 32 pixels of paper in the same pen, which stops with a gap at x 84.
              p.drawLine(QPointF(20, 100), QPointF(84, 100));
              p.drawLine(QPointF(116, 100), QPointF(180, 100));
          },
          {50, 100},
          {{FollowStop::End, {20, 100}}, {FollowStop::Gap, {84, 100}}},
          {line({20, 100}, {84, 100})},
          0.75}},
        // A bore crossed by its centre line, or by a line aslant, is one
        // circle: the follower goes on through both crossings, and the
        // other line's ink does not bend its centreline there.
        {"circle crossed by its centre line",
         {3,
          [](QPainter& p) {
              // The centre line overhangs the circle by 12 pixels on each side.
              p.drawEllipse(QPointF(100, 100), 60, 60);
              p.drawLine(QPointF(28, 100), QPointF(172, 100));
          },
          {100, 40},
          {},
          {circle(c, 60)}}},
        {"small circle crossed by its centre line, thin pen",
         {2,
          [](QPainter& p) {
              // A 2-pixel pen on a circle of radius 40, crossed by a line overhanging it by 10
              // pixels on each side.
              p.drawEllipse(QPointF(100, 100), 40, 40);
              p.drawLine(QPointF(50, 100), QPointF(150, 100));
          },
          {100, 140},
          {},
          {circle(c, 40)}}},
        {"circle crossed by its centre line, wide pen",
         {8,
          [](QPainter& p) {
              // A vertical centre line, 8 pixels wide, crossing a circle of radius 70.
              p.drawEllipse(QPointF(100, 100), 70, 70);
              p.drawLine(QPointF(100, 18), QPointF(100, 182));
          },
          {30, 100},
          {},
          {circle(c, 70)}}},
        {"circle crossed by both its centre lines",
         {3,
          [](QPainter& p) {
              // The two centre lines cross the circle four times; the click at (58, 58) lies on
              // the circle between two of the crossings.
              p.drawEllipse(QPointF(100, 100), 60, 60);
              p.drawLine(QPointF(28, 100), QPointF(172, 100));
              p.drawLine(QPointF(100, 28), QPointF(100, 172));
          },
          {58, 58},
          {},
          {circle(c, 60)}}},
        // Centre lines are often drawn with a thinner pen.
        {"circle crossed by a thinner centre line",
         {4,
          [](QPainter& p) {
              p.drawEllipse(QPointF(100, 100), 60, 60);
              // Only the centre line uses the 2-pixel pen; the circle keeps the 4-pixel one.
              p.setPen(QPen(Qt::black, 2));
              p.drawLine(QPointF(28, 100), QPointF(172, 100));
          },
          {100, 40},
          {},
          {circle(c, 60)}}},
        {"circle crossed by a line aslant",
         {4,
          [](QPainter& p) {
              p.drawEllipse(QPointF(100, 100), 60, 60);
              // A line through the centre at 0.6 radians with half-length 75, crossing the circle
              // of radius 60 aslant.
              p.drawLine(QPointF(100 - 75 * std::cos(0.6), 100 - 75 * std::sin(0.6)),
                         QPointF(100 + 75 * std::cos(0.6), 100 + 75 * std::sin(0.6)));
          },
          {100, 160},
          {},
          {circle(c, 60)}}},
        {"thin hatching aslant across a wide stroke",
         {4,
          [](QPainter& p) {
              p.drawLine(QPointF(20, 60), QPointF(180, 140));
              // Each hatch is a 1-pixel line centred on the main line; it runs 25.2 across and 76
              // down, about 71.7 degrees, some 45 degrees off the main line's 26.6.
              p.setPen(QPen(Qt::black, 1));
              for (const double x : {70.0, 100.0, 130.0}) {
                  // The point on the main line above x, whose slope is 0.5 from (20, 60).
                  const double y = 60 + (x - 20) / 2;
                  p.drawLine(QPointF(x - 12.6, y - 38), QPointF(x + 12.6, y + 38));
              }
          },
          {40, 70},
          {{FollowStop::End, {20, 60}}, {FollowStop::End, {180, 140}}},
          {line({20, 60}, {180, 140})},
          0.75}},
    };
}

// The expected ends are flipped to y up; the element may run from either end.
bool sameLine(const trace::TraceElement& e, const Expected& x, double within)
{
    const SnapPoint s{e.startX, e.startY}, f{e.endX, e.endY};
    const SnapPoint a = drawn(x.a), b = drawn(x.b);
    return (distance(s, a) <= within && distance(f, b) <= within) ||
           (distance(s, b) <= within && distance(f, a) <= within);
}

// Flipping y keeps distances, so only the centre needs flipping before it is compared; the radius
// is compared as it stands.
bool sameCircle(const trace::TraceElement& e, const Expected& x, double within)
{
    return distance({e.arc.centerX, e.arc.centerY}, drawn(x.centre)) <= within &&
           std::abs(e.arc.radius - x.radius) <= within;
}

// The elements match in order, one way round or the other; a closed chain
// may start anywhere.
bool matches(const std::vector<trace::TraceElement>& got, std::vector<Expected> expected, bool closed,
             double lineWithin)
{
    // The sizes must agree; a closed chain tries every rotation of the expected list, an open one
    // only the given order. Lines use the case's tolerance, arcs and circles a fixed half pixel.
    auto matchFrom = [&](const std::vector<Expected>& want) {
        if (got.size() != want.size())
            return false;
        for (std::size_t shift = 0; shift < (closed ? want.size() : 1); ++shift) {
            bool all = true;
            for (std::size_t i = 0; i < got.size() && all; ++i) {
                const Expected& x = want[(i + shift) % want.size()];
                all = got[i].kind == x.kind &&
                      (x.kind == ElementKind::Line ? sameLine(got[i], x, lineWithin) : sameCircle(got[i], x, 0.5));
            }
            if (all)
                return true;
        }
        return false;
    };
    // The list is taken by value, so reversing it to try the other direction leaves the caller's
    // copy unchanged; combined with the rotations, this accepts a loop walked either way from any
    // element.
    if (matchFrom(expected))
        return true;
    std::reverse(expected.begin(), expected.end());
    return matchFrom(expected);
}

// Builds a one-line listing of the converted elements for a failure message; the first letter
// comes from "PLAC" at the kind's enum value.
QString describe(const std::vector<trace::TraceElement>& elements)
{
    QString text;
    for (const trace::TraceElement& e : elements)
        text += QString("%1 (%2, %3)-(%4, %5) c(%6, %7) r%8; ")
                    .arg(QString("PLAC").at(static_cast<int>(e.kind)))
                    .arg(e.startX, 0, 'f', 2)
                    .arg(e.startY, 0, 'f', 2)
                    .arg(e.endX, 0, 'f', 2)
                    .arg(e.endY, 0, 'f', 2)
                    .arg(e.arc.centerX, 0, 'f', 2)
                    .arg(e.arc.centerY, 0, 'f', 2)
                    .arg(e.arc.radius, 0, 'f', 2);
    return text;
}

}  // namespace

// One row for each entry in cases(), each run through the follower and the converter.
class FollowTest : public QObject {
    Q_OBJECT

private slots:
    void drawing_stopsAndConvertsToItsElements_data()
    {
        // The index is the only column, since a row cannot hold the drawing function itself.
        QTest::addColumn<int>("index");
        const auto all = cases();
        for (std::size_t i = 0; i < all.size(); ++i)
            QTest::newRow(all[i].first) << static_cast<int>(i);
    }

    void drawing_stopsAndConvertsToItsElements()
    {
        QFETCH(int, index);
        // The table is built again here and the case is copied out by the row's index.
        const Case c = cases()[static_cast<std::size_t>(index)].second;
        const QImage scan = scanOf(c.width, c.draw, c.blur);
        // The click is in image pixels with y down, like the drawing itself.
        const std::optional<raster::FollowedStroke> stroke = raster::followStroke(viewOf(scan), c.click);
        QVERIFY(stroke);
        // The pen's width, not the blurred flanks' above the threshold.
        QVERIFY2(std::abs(stroke->width - c.width) <= 0.75, qPrintable(QString::number(stroke->width)));
        // A stroke counts as closed exactly when the case expects no stops.
        QCOMPARE(stroke->closed, c.stops.empty());
        if (!c.stops.empty()) {
            const Stop& a = c.stops[0];
            const Stop& b = c.stops[1];
            // Without a tolerance of its own, a stop may lie a pen width plus a pixel away: 4
            // pixels for a 3-pixel pen.
            auto near = [&](const raster::FollowEnd& end, const Stop& want) {
                return end.reason == want.reason &&
                       distance(end.at, want.at) <= (c.within > 0 ? c.within : c.width + 1);
            };
            // The follower may report either end as the start, so both pairings are tried.
            const bool matched =
                (near(stroke->start, a) && near(stroke->end, b)) || (near(stroke->start, b) && near(stroke->end, a));
            QVERIFY2(matched, qPrintable(QString("stops %1 at (%2, %3) and %4 at (%5, %6)")
                                             .arg(static_cast<int>(stroke->start.reason))
                                             .arg(stroke->start.at.x)
                                             .arg(stroke->start.at.y)
                                             .arg(static_cast<int>(stroke->end.reason))
                                             .arg(stroke->end.at.x)
                                             .arg(stroke->end.at.y)));
        }
        // A circle's centres all lie on it, as near where other ink crosses it as elsewhere.
        if (c.elements.size() == 1 && c.elements.front().kind == ElementKind::Circle) {
            // For a lone circle, every centreline point must lie within 0.15 pixels of the
            // expected radius, measured in image pixels about the unflipped centre.
            double worst = 0;
            for (const SnapPoint p : stroke->chain)
                worst = std::max(worst, std::abs(distance(p, c.elements.front().centre) - c.elements.front().radius));
            QVERIFY2(worst <= 0.15, qPrintable(QString("a centre %1 px off the circle").arg(worst)));
        }
        // The stroke's pieces give the vertices, already y up, and say whether they form a closed
        // chain.
        const raster::PieceVertices pick = raster::pieceVertices(raster::strokePieces(*stroke), stroke->closed, yUp);
        Chain chain;
        for (const SnapPoint p : pick.vertices)
            chain.push_back({p.x, p.y});
        // A closed chain is converted as a closed polyline, any other as an open one.
        const Converted converted =
            convert(chain, pick.closed ? trace::TraceMode::ClosedPolyline : trace::TraceMode::OpenPolyline);
        QCOMPARE(converted.result, conversion::ConversionResult::Converted);
        // Line ends are held to the case's tolerance when it sets one, and otherwise to 1.5
        // pixels.
        QVERIFY2(matches(converted.elements, c.elements, pick.closed, c.within > 0 ? c.within : 1.5),
                 qPrintable(describe(converted.elements)));
    }
};

QTEST_GUILESS_MAIN(FollowTest)
#include "tst_follow.moc"
