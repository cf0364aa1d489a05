// The stroke follower on synthetic scans of known geometry: straight strokes
// at every angle, arcs and circles of radius 10 to 2000 px, S-curves, a
// stroke turning a corner (L) and strokes meeting in T, X and Y junctions,
// strokes with gaps of 0.5 to 4 widths, strokes crossed by thin hatching,
// closed outlines with sharp corners and circles crossed by their centre
// lines, 1 to 15 pixels thick, blurred, toned, noisy and passed through JPEG
// at quality 75. Each stroke is followed from a point on it; the table gives
// the centreline's distance from the truth, the stops, the elements the
// polyline conversion makes of the vertices, and the time.
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "conversion/polylineConverter.h"
#include "syntheticScan.h"
#include "raster/snapWindow.h"
#include "raster/strokeFollow.h"
#include "raster/strokePieces.h"
#include "timing.h"

using raster::FollowStop;
using raster::SnapPoint;
using trace::ElementKind;

namespace {

constexpr double pi = std::numbers::pi;
constexpr int oversampling = 3;

std::mt19937 randomness(20261214);
double uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(randomness); }

using P = raster::snap::Vec;
double norm(P a) { return raster::snap::length(a); }
P unit(double radians) { return {std::cos(radians), std::sin(radians)}; }
QPointF q(P p) { return {p.x, p.y}; }

struct Look {
    double width = 1;
    double blur = 1;
};

// Ink coverage drawn finer and averaged, blurred by a Gaussian, on paper of
// a random tone with noise, then a JPEG round trip at quality 75.
QImage scan(int w, int h, const Look& look, const std::function<void(QPainter&)>& draw)
{
    QImage fine(w * oversampling, h * oversampling, QImage::Format_Grayscale8);
    fine.fill(255);
    {
        QPainter painter(&fine);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(oversampling, oversampling);
        painter.setPen(QPen(Qt::black, look.width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        draw(painter);
    }
    std::vector<double> cover(static_cast<std::size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int j = 0; j < oversampling; ++j) {
            const uchar* row = fine.constScanLine(y * oversampling + j);
            for (int x = 0; x < w; ++x)
                for (int i = 0; i < oversampling; ++i)
                    cover[static_cast<std::size_t>(y * w + x)] += (255 - row[x * oversampling + i]) / 255.0;
        }
    for (double& c : cover)
        c /= oversampling * oversampling;
    cover = bench::blurred(cover, w, h, look.blur);
    const double paper = uniform(185, 250);
    const double ink = uniform(5, 80);
    const QImage grey = bench::toned(cover, w, h, paper, ink, uniform(2, 8), randomness);
    return bench::throughJpeg(grey, 75);
}

// What a followed stroke should give.
enum class Shape { Line, Arc, Circle, Polyline, Other };

struct Truth {
    std::function<double(P)> distance;  // of a point from the stroke drawn
    std::vector<P> stops;  // where each side should stop; none for a closed stroke
    std::vector<bool> junctionStops;  // which of them lie at a junction
    bool bridgeable = false;  // a gap that should be bridged lies on the stroke
    Shape shape = Shape::Other;
    double radius = 0;
    double length = 0;
    std::vector<P> corners;  // of a polyline, its ends included; closed when it has no stops
};

struct Scene {
    QImage picture;
    P click;
    Truth truth;
    std::string name;  // in the list of misses
};

double segmentDistance(P p, P a, P b)
{
    const P d = b - a;
    const double t = std::clamp(((p - a).x * d.x + (p - a).y * d.y) / (d.x * d.x + d.y * d.y), 0.0, 1.0);
    return norm(p - (a + d * t));
}

double arcDistance(P p, P centre, double radius, double from, double sweep)
{
    const double a = std::atan2(p.y - centre.y, p.x - centre.x);
    const double into = std::remainder(a - (from + sweep / 2), 2 * pi);
    if (std::abs(into) <= std::abs(sweep) / 2)
        return std::abs(norm(p - centre) - radius);
    return std::min(norm(p - (centre + unit(from) * radius)), norm(p - (centre + unit(from + sweep) * radius)));
}

// A straight stroke from a free end `a` to `b`, a free end (or a gap too
// wide to bridge) or a junction; `bridgeable` when a gap to bridge lies on it.
enum class End { Free, Junction };

Truth straightTruth(P a, P b, End atB, bool bridgeable = false)
{
    return {[=](P p) { return segmentDistance(p, a, b); },
            {a, b},
            {false, atB == End::Junction},
            bridgeable,
            Shape::Line,
            0,
            norm(b - a),
            {}};
}

// Straight strokes from corner to corner; open from the first to the last
// corner, both free ends, or closed.
Truth polylineTruth(const std::vector<P>& corners, bool closed)
{
    const std::size_t edges = closed ? corners.size() : corners.size() - 1;
    Truth truth{[=](P p) {
                    double nearest = 1e300;
                    for (std::size_t i = 0; i < edges; ++i)
                        nearest = std::min(nearest, segmentDistance(p, corners[i], corners[(i + 1) % corners.size()]));
                    return nearest;
                },
                {},
                {},
                false,
                Shape::Polyline,
                0,
                0,
                corners};
    if (!closed) {
        truth.stops = {corners.front(), corners.back()};
        truth.junctionStops = {false, false};
    }
    return truth;
}

Scene lineScene(const Look& look)
{
    const double angle = uniform(0, pi);
    const double length = uniform(120, 220);
    const int size = 260;
    const P mid{size / 2 + uniform(-3, 3), size / 2 + uniform(-3, 3)};
    const P a = mid - unit(angle) * (length / 2), b = mid + unit(angle) * (length / 2);
    Scene scene{scan(size, size, look, [&](QPainter& p) { p.drawLine(q(a), q(b)); }),
                mid + unit(angle) * uniform(-30, 30),
                {},
                {}};
    scene.truth = straightTruth(a, b, End::Free);
    scene.name = "line";
    return scene;
}

// An arc from the path's current point as short cubic pieces of its own:
// a painter's arc follows the cubic of a quarter circle, up to 0.027 % of
// the radius off the circle, half a pixel at radius 2000, whatever share of
// it is drawn.
void arcTo(QPainterPath& path, P centre, double radius, double from, double sweep)
{
    const int pieces = static_cast<int>(std::ceil(std::abs(sweep) / (5 * pi / 180)));
    const double step = sweep / pieces;
    const double handle = 4.0 / 3 * std::tan(step / 4) * radius;
    for (int k = 0; k < pieces; ++k) {
        const double a = from + step * k, b = a + step;
        const P start = centre + unit(a) * radius, end = centre + unit(b) * radius;
        path.cubicTo(q(start + unit(a + pi / 2) * handle), q(end - unit(b + pi / 2) * handle), q(end));
    }
}

Scene arcScene(double radius, const Look& look)
{
    // A quarter circle at least: over the 220 px of a small scene an arc of
    // radius 2000 rises 3 px, and centres a twentieth of a pixel off at its
    // ends move the fitted radius by tens of pixels.
    const double sweep = std::max(pi / 2, std::min(1.5 * pi, 2 * std::asin(std::min(1.0, 110 / radius))));
    const double from = uniform(0, 2 * pi);
    // The scene holds the arc with a margin all round.
    const double margin = 40;
    P low{1e300, 1e300}, high{-1e300, -1e300};
    for (int k = 0; k <= 64; ++k) {
        const P p = unit(from + sweep * k / 64) * radius;
        low = {std::min(low.x, p.x), std::min(low.y, p.y)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y)};
    }
    const int w = static_cast<int>(std::ceil(high.x - low.x + 2 * margin));
    const int h = static_cast<int>(std::ceil(high.y - low.y + 2 * margin));
    const P centre = P{margin, margin} - low + P{uniform(-0.5, 0.5), uniform(-0.5, 0.5)};
    QPainterPath path;
    path.moveTo(q(centre + unit(from) * radius));
    arcTo(path, centre, radius, from, sweep);
    Scene scene{scan(w, h, look, [&](QPainter& p) { p.drawPath(path); }),
                centre + unit(from + sweep * uniform(0.3, 0.7)) * radius,
                {},
                {}};
    const P a = centre + unit(from) * radius, b = centre + unit(from + sweep) * radius;
    scene.truth = {[=](P p) { return arcDistance(p, centre, radius, from, sweep); },
                   {a, b},
                   {false, false},
                   false,
                   Shape::Arc,
                   radius,
                   radius * sweep,
                   {}};
    scene.name = "arc r " + std::to_string(static_cast<int>(radius));
    return scene;
}

Scene circleScene(double radius, const Look& look)
{
    const int size = static_cast<int>(2 * radius + 40);
    const P centre{size / 2 + uniform(-2, 2), size / 2 + uniform(-2, 2)};
    Scene scene{scan(size, size, look, [&](QPainter& p) { p.drawEllipse(q(centre), radius, radius); }),
                centre + unit(uniform(0, 2 * pi)) * radius,
                {},
                {}};
    scene.truth = {[=](P p) { return std::abs(norm(p - centre) - radius); },
                   {},
                   {},
                   false,
                   Shape::Circle,
                   radius,
                   2 * pi * radius,
                   {}};
    scene.name = "circle r " + std::to_string(static_cast<int>(radius));
    return scene;
}

// A bore crossed by its centre line, at a random angle and reaching a
// tenth of the radius and 10 px beyond it: one circle from a click on it.
Scene boredScene(double radius, const Look& look)
{
    const double past = radius / 10 + 10;
    const int size = static_cast<int>(2 * (radius + past) + 40);
    const P centre{size / 2 + uniform(-2, 2), size / 2 + uniform(-2, 2)};
    const double angle = uniform(0, pi);
    const P a = centre - unit(angle) * (radius + past), b = centre + unit(angle) * (radius + past);
    // Clear of the crossings, where the click would seed on both strokes.
    const double clickAt = angle + pi / 2 + uniform(-1, 1);
    Scene scene{scan(size, size, look,
                     [&](QPainter& p) {
                         p.drawEllipse(q(centre), radius, radius);
                         p.drawLine(q(a), q(b));
                     }),
                centre + unit(clickAt) * radius,
                {},
                {}};
    scene.truth = {[=](P p) { return std::abs(norm(p - centre) - radius); },
                   {},
                   {},
                   false,
                   Shape::Circle,
                   radius,
                   2 * pi * radius,
                   {}};
    scene.name = "bore r " + std::to_string(static_cast<int>(radius));
    return scene;
}

// Two arcs of radius 60 turning opposite ways, meeting smoothly.
Scene sCurveScene(const Look& look)
{
    const int size = 300;
    const double radius = 60;
    const double turn = uniform(0, 2 * pi);
    const P joint{size / 2.0, size / 2.0};
    const P c1 = joint + unit(turn) * radius, c2 = joint - unit(turn) * radius;
    const double sweep = pi / 2;
    QPainterPath path;
    const double from1 = turn + pi - sweep;  // on c1's circle, ending at the joint
    path.moveTo(q(c1 + unit(from1) * radius));
    arcTo(path, c1, radius, from1, sweep);
    arcTo(path, c2, radius, turn, -sweep);
    Scene scene{scan(size, size, look, [&](QPainter& p) { p.drawPath(path); }),
                c1 + unit(from1 + sweep / 2) * radius,
                {},
                {}};
    scene.truth = {[=](P p) {
                       return std::min(arcDistance(p, c1, radius, from1, sweep),
                                       arcDistance(p, c2, radius, turn, -sweep));
                   },
                   {c1 + unit(from1) * radius, c2 + unit(turn - sweep) * radius},
                   {false, false},
                   false,
                   Shape::Other,
                   0,
                   0,
                   {}};
    scene.name = "S-curve";
    return scene;
}

// Arms from a junction; the first is followed from its middle.
Scene junctionScene(const std::vector<double>& armAngles, bool through, const Look& look)
{
    const int size = 260;
    const P junction{size / 2 + uniform(-3, 3), size / 2 + uniform(-3, 3)};
    const double turn = uniform(0, 2 * pi);
    const double arm = 90;
    std::vector<P> ends;
    for (const double a : armAngles)
        ends.push_back(junction + unit(turn + a) * arm);
    Scene scene{scan(size, size, look,
                     [&](QPainter& p) {
                         if (through) {  // the first two arms one stroke through the junction
                             QPainterPath path;
                             path.moveTo(q(ends[0]));
                             path.lineTo(q(junction));
                             path.lineTo(q(ends[1]));
                             p.drawPath(path);
                         } else {
                             p.drawLine(q(ends[0]), q(junction));
                             p.drawLine(q(junction), q(ends[1]));
                         }
                         for (std::size_t i = 2; i < ends.size(); ++i)
                             p.drawLine(q(junction), q(ends[i]));
                     }),
                junction + unit(turn + armAngles[0]) * (arm / 2),
                {},
                {}};
    const P a = ends[0];
    scene.truth = armAngles.size() == 2 ? polylineTruth({a, junction, ends[1]}, false)
                                        : straightTruth(a, junction, End::Junction);
    scene.name = std::string(armAngles.size() == 2 ? "L" : armAngles.size() == 4 ? "X" : armAngles[1] == pi ? "T through" : armAngles[1] == pi / 2 ? "T" : "Y");
    return scene;
}

// A straight stroke with a gap of `widths` stroke widths in its middle.
Scene gapScene(double widths, const Look& look)
{
    const int size = 260;
    const double angle = uniform(0, pi);
    const P mid{size / 2.0, size / 2.0};
    const double gap = widths * look.width;
    const P a = mid - unit(angle) * 100, b = mid + unit(angle) * 100;
    const P g1 = mid - unit(angle) * (gap / 2), g2 = mid + unit(angle) * (gap / 2);
    Scene scene{scan(size, size, look,
                     [&](QPainter& p) {
                         p.drawLine(q(a), q(g1));
                         p.drawLine(q(g2), q(b));
                     }),
                mid - unit(angle) * 50,
                {},
                {}};
    const bool bridged = gap <= 2 * look.width;
    if (bridged)
        scene.truth = straightTruth(a, b, End::Free, true);
    else
        scene.truth = straightTruth(a, g1, End::Free);
    scene.name = "gap of " + std::to_string(widths) + " widths";
    return scene;
}

// A straight stroke crossed by three strokes 1 px thick: it stops at the
// first unless it is several times as wide.
Scene hatchedScene(const Look& look)
{
    const int size = 260;
    const double angle = uniform(0, pi);
    const P mid{size / 2.0, size / 2.0};
    const P a = mid - unit(angle) * 100, b = mid + unit(angle) * 100;
    const double slant = angle + pi / 4;
    std::vector<P> crossings;
    for (int k = 0; k < 3; ++k)
        crossings.push_back(mid + unit(angle) * (-20.0 + 30 * k));
    Scene scene{scan(size, size, look,
                     [&](QPainter& p) {
                         p.drawLine(q(a), q(b));
                         p.setPen(QPen(Qt::black, 1));
                         for (const P c : crossings)
                             p.drawLine(q(c - unit(slant) * 40), q(c + unit(slant) * 40));
                     }),
                mid - unit(angle) * 60,
                {},
                {}};
    // A stroke several times as wide as the hatching runs on through it.
    if (look.width >= 4) {
        scene.name = "hatched";
        scene.truth = straightTruth(a, b, End::Free);
        return scene;
    }
    const P first = crossings.front();
    scene.truth = straightTruth(a, first, End::Junction);
    scene.name = "hatched";
    return scene;
}

// A closed outline of one stroke, a rectangle or an L, turned at random,
// followed from a click on one of its edges.
Scene outlineScene(bool lShaped, const Look& look)
{
    const int size = 260;
    const P middle{size / 2 + uniform(-3, 3), size / 2 + uniform(-3, 3)};
    const double turn = uniform(0, 2 * pi);
    const std::vector<P> square{{-80, -60}, {80, -60}, {80, 60}, {-80, 60}};
    const std::vector<P> ell{{-80, -80}, {80, -80}, {80, 0}, {0, 0}, {0, 80}, {-80, 80}};
    std::vector<P> corners;
    for (const P c : lShaped ? ell : square)
        corners.push_back(middle + unit(turn) * c.x + unit(turn + pi / 2) * c.y);
    const std::size_t edge = static_cast<std::size_t>(uniform(0, static_cast<double>(corners.size()) - 1e-9));
    const P from = corners[edge], to = corners[(edge + 1) % corners.size()];
    Scene scene{scan(size, size, look,
                     [&](QPainter& p) {
                         QPolygonF polygon;
                         for (const P c : corners)
                             polygon << q(c);
                         p.drawPolygon(polygon);
                     }),
                from + (to - from) * uniform(0.3, 0.7), polylineTruth(corners, true),
                lShaped ? "L outline" : "rectangle"};
    return scene;
}

struct Tally {
    double squares = 0;
    std::size_t points = 0;
    double worst = 0;
    int stops = 0;
    int rightStops = 0;
    int junctions = 0;
    int ranThrough = 0;
    int gaps = 0;
    int stoppedAtGap = 0;
    int shapes[3] = {};
    int single[3] = {};
    double shapeError[3] = {};  // worst radius (arc, circle) or length (line) error
    int polylines = 0;
    int edged = 0;  // polylines that became one line for each edge
    double cornerError = 0;  // the worst distance of a line's end from its corner
    int follows = 0;
    int lost = 0;  // no stroke found
    double micros = 0;
};

double threadMicroseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

class NoMessages : public ports::MessagePort {
public:
    ports::Answer showMessage(const std::string&, const std::string&, ports::Buttons) override
    {
        return ports::Answer::Ok;
    }
};

std::vector<trace::TraceElement> converted(const raster::FollowedStroke& stroke, int height)
{
    const raster::PieceVertices pick =
        raster::pieceVertices(raster::strokePieces(stroke), stroke.closed, {1, 0, -1, static_cast<double>(height)});
    std::vector<trace::TraceVertex> vertices;
    for (const SnapPoint p : pick.vertices)
        vertices.push_back({p.x, p.y});
    conversion::PolylinePick request;
    request.vertices = vertices;
    request.closedPolyline = pick.closed;
    request.mode = pick.closed ? trace::TraceMode::ClosedPolyline : trace::TraceMode::OpenPolyline;
    conversion::ConversionSettings settings;
    settings.line = 1e6;  // arcs of radius 2000 px stay arcs
    std::vector<trace::TraceElement> store(5000);
    std::int32_t count = 0;
    static conversion::PolylineConverter converter;
    static NoMessages messages;
    if (converter.convertPolyline(request, settings, store, count, messages) != conversion::ConversionResult::Converted)
        return {};
    store.resize(static_cast<std::size_t>(count));
    return store;
}

const char* stopName(FollowStop reason)
{
    static const char* const names[] = {"end", "gap", "junction", "edge", "closed", "limit"};
    return names[static_cast<int>(reason)];
}

// With --verbose, every run that misses a goal is listed.
bool verbose = false;

void listMiss(const std::string& what, const Scene& scene, const Look& look, const raster::FollowedStroke* stroke)
{
    if (!verbose)
        return;
    std::printf("  %s: %s, pen %.0f, blur %.1f, click (%.1f, %.1f)", what.c_str(), scene.name.c_str(), look.width,
                look.blur, scene.click.x, scene.click.y);
    if (stroke)
        std::printf(", stops %s (%.1f, %.1f) and %s (%.1f, %.1f), width %.2f", stopName(stroke->start.reason),
                    stroke->start.at.x, stroke->start.at.y, stopName(stroke->end.reason), stroke->end.at.x,
                    stroke->end.at.y, stroke->width);
    std::printf("\n");
}

std::string elementsText(const std::vector<trace::TraceElement>& elements)
{
    std::string text;
    for (const trace::TraceElement& e : elements) {
        char one[120];
        std::snprintf(one, sizeof one, " %s r %.2f len %.2f;", e.kind == ElementKind::Line ? "line" : e.kind == ElementKind::Arc ? "arc" : e.kind == ElementKind::Circle ? "circle" : "point",
                      e.arc.radius, std::hypot(e.endX - e.startX, e.endY - e.startY));
        text += one;
    }
    return text;
}

// A polyline should give a line for each edge, in order, from corner to
// corner; a closed one may start at any corner.
void measureEdges(const raster::FollowedStroke& stroke, const Scene& scene, const Look& look, Tally& tally)
{
    ++tally.polylines;
    const std::vector<P>& corners = scene.truth.corners;
    const bool closed = scene.truth.stops.empty();
    const std::size_t edges = closed ? corners.size() : corners.size() - 1;
    const std::vector<trace::TraceElement> elements = converted(stroke, scene.picture.height());
    const bool lines = elements.size() == edges && std::all_of(elements.begin(), elements.end(), [](const auto& e) {
                           return e.kind == ElementKind::Line;
                       });
    if (!lines) {
        listMiss("elements" + elementsText(elements), scene, look, &stroke);
        return;
    }
    const double height = scene.picture.height();
    auto nearestCorner = [&](double x, double y) {
        double nearest = 1e300;
        for (const P c : corners)
            nearest = std::min(nearest, norm(P{x, height - y} - c));
        return nearest;
    };
    double worst = 0;
    for (const trace::TraceElement& e : elements)
        worst = std::max({worst, nearestCorner(e.startX, e.startY), nearestCorner(e.endX, e.endY)});
    ++tally.edged;
    tally.cornerError = std::max(tally.cornerError, worst);
    if (worst > 0.5)
        listMiss("corner " + std::to_string(worst) + " px off", scene, look, &stroke);
}

void measure(const Scene& scene, const Look& look, Tally& tally)
{
    const raster::GreyView view{scene.picture.constBits(), scene.picture.width(), scene.picture.height(),
                                scene.picture.bytesPerLine()};
    const double start = threadMicroseconds();
    const std::optional<raster::FollowedStroke> stroke = raster::followStroke(view, {scene.click.x, scene.click.y});
    tally.micros += threadMicroseconds() - start;
    ++tally.follows;
    const Truth& truth = scene.truth;
    if (!stroke) {
        ++tally.lost;
        tally.stops += static_cast<int>(truth.stops.size());
        listMiss("not found", scene, look, nullptr);
        return;
    }
    double worst = 0;
    for (const SnapPoint p : stroke->chain) {
        const double d = truth.distance({p.x, p.y});
        tally.squares += d * d;
        worst = std::max(worst, d);
        ++tally.points;
    }
    tally.worst = std::max(tally.worst, worst);
    if (worst > 1)
        listMiss("centre " + std::to_string(worst) + " px off", scene, look, &*stroke);
    // Judged by the width the pen drew, not by the width the follower read.
    const double width = std::max(look.width, 1.0);
    const std::vector<raster::FollowEnd> ends{stroke->start, stroke->end};
    auto nearestEnd = [&](P want) {
        double nearest = 1e300;
        for (const raster::FollowEnd& end : ends)
            nearest = std::min(nearest, norm(P{end.at.x, end.at.y} - want));
        return nearest;
    };
    if (!truth.stops.empty()) {
        for (std::size_t i = 0; i < truth.stops.size(); ++i) {
            // Either side may be either end.
            const double nearest = nearestEnd(truth.stops[i]);
            ++tally.stops;
            tally.rightStops += nearest <= width ? 1 : 0;
            if (nearest > width)
                listMiss("stop " + std::to_string(i) + " " + std::to_string(nearest) + " px off", scene, look,
                         &*stroke);
            if (truth.junctionStops[i]) {
                ++tally.junctions;
                // Ran on: no side stopped near the junction, and the chain passed it.
                bool passed = false;
                for (const SnapPoint p : stroke->chain)
                    passed = passed || truth.distance({p.x, p.y}) > 2 * width;
                tally.ranThrough += nearest > width && passed ? 1 : 0;
            }
        }
    } else {
        ++tally.stops;
        tally.rightStops += stroke->closed ? 1 : 0;
        if (!stroke->closed)
            listMiss("not closed", scene, look, &*stroke);
    }
    if (truth.bridgeable) {
        ++tally.gaps;
        // A side that stopped at the gap, or short of both true ends.
        bool stopped = false;
        for (const raster::FollowEnd& end : ends)
            stopped = stopped || end.reason == FollowStop::Gap ||
                      (norm(P{end.at.x, end.at.y} - truth.stops[0]) > width &&
                       norm(P{end.at.x, end.at.y} - truth.stops[1]) > width);
        tally.stoppedAtGap += stopped ? 1 : 0;
    }
    if (truth.shape == Shape::Polyline) {
        measureEdges(*stroke, scene, look, tally);
        return;
    }
    if (truth.shape == Shape::Other)
        return;
    const int k = static_cast<int>(truth.shape);
    ++tally.shapes[k];
    const std::vector<trace::TraceElement> elements = converted(*stroke, scene.picture.height());
    const ElementKind want = truth.shape == Shape::Line  ? ElementKind::Line
                             : truth.shape == Shape::Arc ? ElementKind::Arc
                                                         : ElementKind::Circle;
    if (elements.size() != 1 || elements.front().kind != want) {
        listMiss("elements" + elementsText(elements), scene, look, &*stroke);
        return;
    }
    ++tally.single[k];
    const trace::TraceElement& e = elements.front();
    const double error = truth.shape == Shape::Line
                             ? std::abs(std::hypot(e.endX - e.startX, e.endY - e.startY) - truth.length)
                             : std::abs(e.arc.radius - truth.radius);
    if (error > 0.5)
        listMiss((truth.shape == Shape::Line ? "length " : "radius ") + std::to_string(error) + " px off", scene, look,
                 &*stroke);
    tally.shapeError[k] = std::max(tally.shapeError[k], error);
}

double share(int part, int whole) { return whole == 0 ? 100 : 100.0 * part / whole; }

void printRow(const char* label, const Tally& t)
{
    const double rms = t.points ? std::sqrt(t.squares / static_cast<double>(t.points)) : 0;
    std::printf(
        "| %-14s | %5d | %5.3f | %6.2f | %6.1f | %6.1f | %6.1f | %5.1f %5.2f | %5.1f %5.2f | %5.1f %5.2f | %5.1f %5.2f "
        "| %6.0f |\n",
        label, t.follows, rms, t.worst, share(t.rightStops, t.stops),
        t.junctions ? share(t.ranThrough, t.junctions) : 0.0, t.gaps ? share(t.stoppedAtGap, t.gaps) : 0.0,
        share(t.single[2], t.shapes[2]), t.shapeError[2], share(t.single[1], t.shapes[1]), t.shapeError[1],
        share(t.single[0], t.shapes[0]), t.shapeError[0], share(t.edged, t.polylines), t.cornerError,
        t.follows ? t.micros / t.follows : 0.0);
}

void add(Tally& into, const Tally& t)
{
    into.squares += t.squares;
    into.points += t.points;
    into.worst = std::max(into.worst, t.worst);
    into.stops += t.stops;
    into.rightStops += t.rightStops;
    into.junctions += t.junctions;
    into.ranThrough += t.ranThrough;
    into.gaps += t.gaps;
    into.stoppedAtGap += t.stoppedAtGap;
    for (int k = 0; k < 3; ++k) {
        into.shapes[k] += t.shapes[k];
        into.single[k] += t.single[k];
        into.shapeError[k] = std::max(into.shapeError[k], t.shapeError[k]);
    }
    into.polylines += t.polylines;
    into.edged += t.edged;
    into.cornerError = std::max(into.cornerError, t.cornerError);
    into.follows += t.follows;
    into.lost += t.lost;
    into.micros += t.micros;
}

// A straight stroke 5,000 px long, followed from its middle: followed,
// split into pieces and given its vertices.
double longStrokeMilliseconds()
{
    const int w = 5100, h = 60;
    QImage grey(w, h, QImage::Format_Grayscale8);
    grey.fill(235);
    {
        QPainter painter(&grey);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(30, 30, 30), 3, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(50, 25), QPointF(5050, 35));
    }
    const raster::GreyView view{grey.constBits(), w, h, grey.bytesPerLine()};
    std::size_t points = 0;
    const double ms = bestMilliseconds(5, [&](int) {
        const auto stroke = raster::followStroke(view, {2550, 30});
        if (stroke) {
            points = stroke->chain.size();
            raster::pieceVertices(raster::strokePieces(*stroke), stroke->closed, {});
        }
    });
    std::printf("A 5,000-px stroke: %zu centres, %.1f ms to follow and give its vertices (goal <= 50 ms).\n", points,
                ms);
    return ms;
}

}  // namespace

int main(int argc, char** argv)
{
    verbose = argc > 1 && std::string(argv[1]) == "--verbose";
    const std::vector<double> widths{1, 2, 4, 8, 15};
    const std::vector<double> blurs{0.7, 1.2};
    const std::vector<double> radii{10, 30, 100, 300, 1000, 2000};
    const std::vector<double> gapWidths{0.5, 1, 1.5, 2.5, 3, 4};
    std::printf("bench_follow: synthetic scans, blurred, toned, noisy, JPEG quality 75; every figure over all\n"
                "pen widths (1, 2, 4, 8, 15 px) and blurs (sigma 0.7, 1.2 px).\n\n");
    std::printf("| %-14s | %5s | %5s | %6s | %6s | %6s | %6s | %11s | %11s | %11s | %11s | %6s |\n", "scenes", "runs",
                "rms", "worst", "stops%", "ranOn%", "gapSt%", "1 circle%/r", "1 arc%/r", "1 line%/len", "edges%/c",
                "us");
    std::printf("|%s|\n", std::string(144, '-').c_str());
    Tally all;
    auto run = [&](const char* label, const std::function<void(const Look&, Tally&)>& scenes) {
        Tally tally;
        for (const double width : widths)
            for (const double blur : blurs)
                scenes({width, blur}, tally);
        printRow(label, tally);
        add(all, tally);
    };
    run("straight", [](const Look& look, Tally& t) {
        for (int i = 0; i < 6; ++i)
            measure(lineScene(look), look, t);
    });
    run("arcs", [&](const Look& look, Tally& t) {
        for (const double r : radii)
            if (r >= 2 * look.width + 4)
                measure(arcScene(r, look), look, t);
    });
    run("circles", [&](const Look& look, Tally& t) {
        for (const double r : {10.0, 30.0, 100.0})
            if (r >= 2 * look.width + 4)
                measure(circleScene(r, look), look, t);
    });
    run("S-curves", [](const Look& look, Tally& t) { measure(sCurveScene(look), look, t); });
    run("L T X Y", [](const Look& look, Tally& t) {
        measure(junctionScene({0, pi / 2}, true, look), look, t);
        measure(junctionScene({0, pi / 2, 3 * pi / 2}, false, look), look, t);
        measure(junctionScene({0, pi, pi / 2}, false, look), look, t);
        measure(junctionScene({0, pi / 2, pi, 3 * pi / 2}, false, look), look, t);
        measure(junctionScene({0, 2 * pi / 3, 4 * pi / 3}, false, look), look, t);
    });
    run("gaps", [&](const Look& look, Tally& t) {
        for (const double g : gapWidths)
            measure(gapScene(g, look), look, t);
    });
    run("hatched", [](const Look& look, Tally& t) { measure(hatchedScene(look), look, t); });
    run("outlines", [](const Look& look, Tally& t) {
        measure(outlineScene(false, look), look, t);
        measure(outlineScene(true, look), look, t);
    });
    run("bores", [&](const Look& look, Tally& t) {
        for (const double r : {40.0, 100.0, 300.0, 1000.0})
            if (r >= 4 * look.width + 10)
                measure(boredScene(r, look), look, t);
    });
    printRow("all", all);
    std::printf("\nGoals: rms <= 0.25 px; stops at the right place >= 99 %%; one circle, arc, line >= 98 %%, radius\n"
                "and length within 0.5 px. rms/worst: distance of the centres from the truth, px; stops%%: the true\n"
                "end or junction within one width; ranOn%%: junctions run through; gapSt%%: gaps to bridge that\n"
                "stopped the follower; 1 circle%%/r, 1 arc%%/r, 1 line%%/len: strokes that became one element after\n"
                "the conversion and the worst radius or length error, px; edges%%/c: corners turned (L) and closed\n"
                "outlines that became a line for each edge, and the worst distance of a line's end from its\n"
                "corner, px; us: processor time of a follow.\n"
                "Strokes not found: %d of %d.\n\n",
                all.lost, all.follows);
    longStrokeMilliseconds();
    return 0;
}
