// The raster snap on synthetic scans of known geometry: lines at 0 to 90
// degrees, circles, line ends and L, T and X junctions, 1 to 6 pixels thick,
// blurred, toned, noisy and passed through JPEG at quality 75. Then the
// drawings where a smooth turn must not become a corner: straight edges
// running tangentially into fillets of radius 5 to 100 px (no thicker than
// half the radius), small holes of radius 4 to 30 px (no thicker than a third
// of it) crossed by thin dash-dot centre lines that run past them, and circles
// touching a line. Clicks fall at random within the aperture of a point of
// the truth; the table gives the distance of the snapped point from the true
// centreline, end or corner, beside the raw click's, the share of clicks that
// took the wrong kind (or none, or a corner more than a pixel from the true
// one), and the time of a snap.
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <numbers>
#include <random>
#include <string>
#include <time.h>
#include <vector>

#include "raster/rasterSnap.h"
#include "syntheticScan.h"
#include "trace/settings.h"

using raster::Snap;
using raster::SnapKind;
using raster::SnapPoint;

namespace {

constexpr int side = 160;  // of a scene, in picture pixels
constexpr int oversampling = 4;  // ink coverage is rendered finer and averaged
constexpr double aperture = trace::defaultSnapAperture;
constexpr double widestAperture = trace::highestSnapAperture;
constexpr double edgeBand = 0.5;  // clicks this near the aperture's edge may see the snapped point fall beyond it
constexpr int clicksPerScene = 6;
// A corner farther than this from the true one is as wrong as another kind:
// the pointer's marker would sit visibly beside the crossing.
constexpr double cornerTolerance = 1;
constexpr double pi = std::numbers::pi;

struct P {
    double x = 0;
    double y = 0;
};
P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
P operator*(P a, double k) { return {a.x * k, a.y * k}; }
double norm(P a) { return std::hypot(a.x, a.y); }
P unit(double degrees) { return {std::cos(degrees * pi / 180), std::sin(degrees * pi / 180)}; }

std::mt19937 randomness(20240518);
double uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(randomness); }

// A point uniformly within the disc of `radius` around `centre`.
P within(P centre, double radius)
{
    const double r = radius * std::sqrt(uniform(0, 1));
    return centre + unit(uniform(0, 360)) * r;
}

struct Look {
    double width = 1;
    double blur = 1;  // sigma of the Gaussian, pixels
};

// The ink coverage of each pixel from a painter path drawn at `oversampling`.
std::vector<double> coverage(const std::function<void(QPainter&)>& draw)
{
    QImage fine(side * oversampling, side * oversampling, QImage::Format_RGB32);
    fine.fill(Qt::white);
    {
        QPainter painter(&fine);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(oversampling, oversampling);
        draw(painter);
    }
    std::vector<double> cover(static_cast<std::size_t>(side * side));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            double sum = 0;
            for (int j = 0; j < oversampling; ++j) {
                const auto* row = reinterpret_cast<const QRgb*>(fine.constScanLine(y * oversampling + j));
                for (int i = 0; i < oversampling; ++i)
                    sum += 1 - qGray(row[x * oversampling + i]) / 255.0;
            }
            cover[static_cast<std::size_t>(y * side + x)] = sum / (oversampling * oversampling);
        }
    return cover;
}

// Paper and ink of a random tone, noise, then a JPEG round trip at quality 75.
QImage scan(const std::function<void(QPainter&)>& draw, const Look& look)
{
    const std::vector<double> cover = bench::blurred(coverage(draw), side, side, look.blur);
    const double paper = uniform(185, 250);
    const double ink = uniform(5, 80);
    const QImage grey = bench::toned(cover, side, side, paper, ink, uniform(2, 8), randomness);
    return bench::throughJpeg(grey, 75);
}

QPen pen(const Look& look, Qt::PenJoinStyle join = Qt::MiterJoin)
{
    return QPen(Qt::black, look.width, Qt::SolidLine, Qt::FlatCap, join);
}

// One click: where it fell, the kind it should take, and the distance of a
// point from the truth of that kind.
struct Click {
    P at;
    std::optional<SnapKind> expected;
    std::function<double(P)> error;
    // Where two strokes touch, a corner at the touching point is as right as
    // the centreline.
    std::optional<P> cornerToo;
};

struct Scene {
    QImage picture;
    std::vector<Click> clicks;
};

P sceneCentre() { return {side / 2 + uniform(-0.5, 0.5), side / 2 + uniform(-0.5, 0.5)}; }

double lineDistance(P p, P through, P direction)
{
    return std::abs((p - through).x * direction.y - (p - through).y * direction.x);
}

Scene lineScene(double degrees, const Look& look, bool reachable)
{
    const P through = sceneCentre();
    const P d = unit(degrees);
    const P n{-d.y, d.x};
    Scene scene{scan(
                    [&](QPainter& p) {
                        p.setPen(pen(look));
                        p.drawLine(QPointF((through - d * side).x, (through - d * side).y),
                                   QPointF((through + d * side).x, (through + d * side).y));
                    },
                    look),
                {}};
    auto error = [=](P p) { return lineDistance(p, through, d); };
    for (int i = 0; i < clicksPerScene; ++i) {
        const P foot = through + d * uniform(-12, 12);
        if (reachable)
            scene.clicks.push_back({within(foot, aperture), SnapKind::Centre, error, std::nullopt});
        else {
            const double away = aperture + look.width / 2 + 3 * look.blur + uniform(1, 10);
            scene.clicks.push_back({foot + n * (i % 2 ? away : -away), std::nullopt, error, std::nullopt});
        }
    }
    return scene;
}

Scene circleScene(double radius, const Look& look)
{
    const double towards = uniform(0, 360);
    const P centre = sceneCentre() + unit(towards) * radius;
    Scene scene{scan(
                    [&](QPainter& p) {
                        p.setPen(pen(look));
                        p.drawEllipse(QPointF(centre.x, centre.y), radius, radius);
                    },
                    look),
                {}};
    auto error = [=](P p) { return std::abs(norm(p - centre) - radius); };
    for (int i = 0; i < clicksPerScene; ++i) {
        const double along = (towards + 180) + uniform(-12, 12) / radius * 180 / pi;
        scene.clicks.push_back({within(centre + unit(along) * radius, aperture), SnapKind::Centre, error, std::nullopt});
    }
    return scene;
}

Scene endScene(double degrees, const Look& look)
{
    const P end = sceneCentre();
    const P far = end + unit(degrees) * side;
    Scene scene{scan(
                    [&](QPainter& p) {
                        p.setPen(pen(look));
                        p.drawLine(QPointF(end.x, end.y), QPointF(far.x, far.y));
                    },
                    look),
                {}};
    for (int i = 0; i < clicksPerScene; ++i)
        scene.clicks.push_back({within(end, aperture), SnapKind::End, [=](P p) { return norm(p - end); }, std::nullopt});
    return scene;
}

enum class Junction { L, T, X };

Scene junctionScene(Junction shape, double angle, const Look& look, bool roundJoin)
{
    const P corner = sceneCentre();
    const double first = uniform(0, 360);
    const P a = unit(first);
    const P b = unit(first + angle);
    Scene scene{scan(
                    [&](QPainter& p) {
                        p.setPen(pen(look, roundJoin ? Qt::RoundJoin : Qt::MiterJoin));
                        auto point = [](P q) { return QPointF(q.x, q.y); };
                        if (shape == Junction::L) {
                            QPainterPath path(point(corner + a * side));
                            path.lineTo(point(corner));
                            path.lineTo(point(corner + b * side));
                            p.drawPath(path);
                            return;
                        }
                        p.drawLine(point(corner - a * side), point(corner + a * side));
                        p.drawLine(point(shape == Junction::X ? corner - b * side : corner), point(corner + b * side));
                    },
                    look),
                {}};
    for (int i = 0; i < clicksPerScene; ++i)
        scene.clicks.push_back({within(corner, aperture), SnapKind::Corner, [=](P p) { return norm(p - corner); }, std::nullopt});
    return scene;
}

double segmentDistance(P p, P from, P to)
{
    const P d = to - from;
    const double squared = d.x * d.x + d.y * d.y;
    const double along = squared > 0 ? std::clamp(((p - from).x * d.x + (p - from).y * d.y) / squared, 0.0, 1.0) : 0;
    return norm(p - (from + d * along));
}

double angleBetween(P a, P b) { return std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y); }

// Distance from the arc of `radius` around `centre` that starts at `start`
// degrees and sweeps `sweep` degrees (either way).
double arcDistance(P p, P centre, double radius, double start, double sweep)
{
    const double at = angleBetween(unit(start), p - centre) * 180 / pi;
    const bool within = sweep >= 0 ? at >= 0 && at <= sweep : at <= 0 && at >= sweep;
    if (within)
        return std::abs(norm(p - centre) - radius);
    return std::min(norm(p - (centre + unit(start) * radius)), norm(p - (centre + unit(start + sweep) * radius)));
}

// A straight edge that turns through `turn` degrees on a fillet of `radius`
// and runs on straight: clicks near where the arc starts and ends, and on it,
// must take the centreline.
Scene filletScene(double radius, double turn, const Look& look)
{
    const double heading = uniform(0, 360);
    const double turning = uniform(0, 1) < 0.5 ? 1 : -1;  // one way or the other
    const P middle = sceneCentre();
    // The arc's middle at the scene's centre; its centre on the inside of the turn.
    const P centre = middle + unit(heading + turning * 90) * radius;
    const double startAngle = heading - turning * 90 - turning * turn / 2;  // from the centre to the arc's start
    const double sweep = turning * turn;
    const P tangentIn = centre + unit(startAngle) * radius;
    const P tangentOut = centre + unit(startAngle + sweep) * radius;
    const P before = unit(heading - turning * turn / 2);
    const P after = unit(heading + turning * turn / 2);
    const P farIn = tangentIn - before * (2 * side);
    const P farOut = tangentOut + after * (2 * side);
    Scene scene{scan(
                    [&](QPainter& p) {
                        p.setPen(pen(look));
                        QPainterPath path(QPointF(farIn.x, farIn.y));
                        path.lineTo(QPointF(tangentIn.x, tangentIn.y));
                        const QRectF box(centre.x - radius, centre.y - radius, 2 * radius, 2 * radius);
                        // Qt's angles grow counter-clockwise with y up; ours with y down.
                        path.arcTo(box, -startAngle, -sweep);
                        path.lineTo(QPointF(farOut.x, farOut.y));
                        p.drawPath(path);
                    },
                    look),
                {}};
    auto error = [=](P p) {
        return std::min({segmentDistance(p, farIn, tangentIn), arcDistance(p, centre, radius, startAngle, sweep),
                         segmentDistance(p, tangentOut, farOut)});
    };
    for (int i = 0; i < clicksPerScene; ++i) {
        P foot;
        if (i % 3 == 2)
            foot = centre + unit(startAngle + sweep * uniform(0, 1)) * radius;
        else {
            // Along the path within 8 px either side of where the arc starts or ends.
            const bool entering = i % 3 == 0;
            const double offset = uniform(-8, 8);
            const P tangent = entering ? tangentIn : tangentOut;
            const P straight = entering ? before * -1 : after;
            const double arcDegrees = std::min(std::abs(offset) / radius * 180 / pi, turn);
            const bool onArc = entering ? offset > 0 : offset < 0;
            foot = !onArc ? tangent + straight * std::abs(offset)
                          : centre + unit(entering ? startAngle + turning * arcDegrees
                                                   : startAngle + sweep - turning * arcDegrees) *
                                         radius;
        }
        scene.clicks.push_back({within(foot, aperture), SnapKind::Centre, error, std::nullopt});
    }
    return scene;
}

// Whether a dash-dot centre line has ink at `d` from the middle of the dash
// through a crossing: a long dash there, then gap, dot, gap, long dash, in
// the proportions drawing standards give a line a pixel wide.
bool dashDotInk(double d)
{
    constexpr double dash = 24;
    constexpr double gap = 3;
    constexpr double dot = 1;
    if (d <= dash / 2)
        return true;
    const double m = std::fmod(d - dash / 2, gap + dot + gap + dash);
    return (m >= gap && m < gap + dot) || m >= gap + dot + gap;
}

// A small hole of `radius` with two thin dash-dot centre lines through its
// centre that run past it, a long dash through each crossing: clicks near a
// crossing must take it, on the circle and the line.
Scene holeScene(double radius, const Look& look, const Look& centreLine)
{
    const P centre = sceneCentre();
    const double first = uniform(0, 90);
    const double past = uniform(4, 16);
    std::vector<P> crossings;
    for (int k = 0; k < 4; ++k)
        crossings.push_back(centre + unit(first + 90 * k) * radius);
    crossings.push_back(centre);
    Scene scene{scan(
                    [&](QPainter& p) {
                        p.setPen(pen(look));
                        p.drawEllipse(QPointF(centre.x, centre.y), radius, radius);
                        p.setPen(pen(centreLine));
                        for (const double angle : {first, first + 90}) {
                            const P d = unit(angle);
                            // The inked runs along the line, a tenth of a pixel at a time.
                            constexpr double step = 0.1;
                            std::optional<double> runFrom;
                            for (double s = -(radius + past); s <= radius + past + step; s += step) {
                                const bool ink = s <= radius + past && dashDotInk(std::abs(std::abs(s) - radius));
                                if (ink && !runFrom)
                                    runFrom = s;
                                if (!ink && runFrom) {
                                    const P a = centre + d * *runFrom;
                                    const P b = centre + d * s;
                                    p.drawLine(QPointF(a.x, a.y), QPointF(b.x, b.y));
                                    runFrom.reset();
                                }
                            }
                        }
                    },
                    look),
                {}};
    auto error = [=](P p) {
        double nearest = 1e300;
        for (const P c : crossings)
            nearest = std::min(nearest, norm(p - c));
        return nearest;
    };
    for (int i = 0; i < clicksPerScene; ++i)
        scene.clicks.push_back({within(crossings[static_cast<std::size_t>(i % 4)], aperture), SnapKind::Corner, error,
                                std::nullopt});
    return scene;
}

// A circle touching a line: clicks near the touching point take either
// centreline, or a corner at the touching point, never one beside it.
Scene touchingScene(double radius, const Look& look)
{
    const P touch = sceneCentre();
    const double angle = uniform(0, 180);
    const P d = unit(angle);
    const P n{-d.y, d.x};
    const P centre = touch + n * radius;
    Scene scene{scan(
                    [&](QPainter& p) {
                        p.setPen(pen(look));
                        p.drawLine(QPointF((touch - d * side).x, (touch - d * side).y),
                                   QPointF((touch + d * side).x, (touch + d * side).y));
                        p.drawEllipse(QPointF(centre.x, centre.y), radius, radius);
                    },
                    look),
                {}};
    auto error = [=](P p) { return std::min(lineDistance(p, touch, d), std::abs(norm(p - centre) - radius)); };
    for (int i = 0; i < clicksPerScene; ++i)
        scene.clicks.push_back({within(touch + d * uniform(-8, 8), aperture), SnapKind::Centre, error, touch});
    return scene;
}

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(std::ceil(share * static_cast<double>(values.size()))) - 1;
    return values[std::min(index, values.size() - 1)];
}

struct Tally {
    std::vector<double> snapped;  // errors of clicks that took the expected kind
    std::vector<double> raw;  // errors of the clicks themselves
    std::vector<double> micros;
    int clicks = 0;
    int wrong = 0;
    int inner = 0;  // clicks clear of the aperture's edge
    int innerWrong = 0;
};

// The processor time of this thread: the machine is shared, and a wall clock
// would count the time others took from it.
double threadMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

const char* kindName(std::optional<SnapKind> kind)
{
    if (!kind)
        return "none";
    return *kind == SnapKind::Corner ? "corner" : (*kind == SnapKind::End ? "end" : "centre");
}

P at(const Snap& snap) { return {snap.point.x, snap.point.y}; }

void measure(Tally& tally, const Scene& scene, double reach, bool verbose, const std::string& label)
{
    const raster::GreyView view{scene.picture.constBits(), scene.picture.width(), scene.picture.height(),
                                scene.picture.bytesPerLine()};
    for (const Click& click : scene.clicks) {
        const double start = threadMicroseconds();
        const std::optional<Snap> snap = raster::rasterSnap(view, {click.at.x, click.at.y}, reach);
        tally.micros.push_back(threadMicroseconds() - start);
        ++tally.clicks;
        const std::optional<SnapKind> kind = snap ? std::optional(snap->kind) : std::nullopt;
        const bool inner = !click.expected || click.error(click.at) <= reach - edgeBand;
        tally.inner += inner ? 1 : 0;
        if (click.expected)
            tally.raw.push_back(click.error(click.at));
        const bool right = kind == click.expected ? kind != SnapKind::Corner || click.error(at(*snap)) <= cornerTolerance
                                                  : kind == SnapKind::Corner && click.cornerToo &&
                                                        norm(at(*snap) - *click.cornerToo) <= cornerTolerance;
        if (!right) {
            ++tally.wrong;
            tally.innerWrong += inner ? 1 : 0;
            if (verbose && snap)
                std::printf("  wrong %s: click (%.2f, %.2f) %.2f from the truth took %s at (%.2f, %.2f), %.2f from the "
                            "click and %.2f from the truth\n",
                            label.c_str(), click.at.x, click.at.y, click.error(click.at), kindName(kind), snap->point.x,
                            snap->point.y, norm(at(*snap) - click.at), click.error(at(*snap)));
            else if (verbose)
                std::printf("  wrong %s: click (%.2f, %.2f) %.2f from the truth took none\n", label.c_str(), click.at.x,
                            click.at.y, click.error(click.at));
            continue;
        }
        if (snap) {
            const double error = click.error(at(*snap));
            tally.snapped.push_back(error);
            if (verbose && error > 1)
                std::printf("  far %s: click (%.2f, %.2f) -> (%.2f, %.2f) error %.2f\n", label.c_str(), click.at.x,
                            click.at.y, snap->point.x, snap->point.y, error);
        }
    }
}

double share(int part, int whole) { return 100.0 * part / std::max(whole, 1); }

void printRow(const char* name, const Tally& t)
{
    std::printf("%-11s %6d  %6.3f %6.3f %6.2f   %6.2f %6.2f %6.2f   %5.2f%% %5.2f%%   %5.0f %5.0f %5.0f\n", name,
                t.clicks, percentile(t.snapped, 0.5), percentile(t.snapped, 0.95), percentile(t.snapped, 1.0),
                percentile(t.raw, 0.5), percentile(t.raw, 0.95), percentile(t.raw, 1.0), share(t.wrong, t.clicks),
                share(t.innerWrong, t.inner), percentile(t.micros, 0.5), percentile(t.micros, 0.99),
                percentile(t.micros, 1.0));
}

void printTimes(const char* name, const Tally& t)
{
    std::printf("%-11s %6d  %5.0f %5.0f %5.0f\n", name, t.clicks, percentile(t.micros, 0.5), percentile(t.micros, 0.99),
                percentile(t.micros, 1.0));
}

const std::vector<const char*> kinds{"line",    "circle", "end",  "L corner", "T junction",
                                     "X crossing", "fillet", "hole", "touching", "nothing"};

// Turns of 45 to 120 degrees, less where a large radius would carry the arc's
// ends near the scene's edge.
double filletTurn(double radius)
{
    const double widest = 4 * std::asin(std::min(1.0, 55 / (2 * radius))) * 180 / pi;
    return uniform(45, std::min(120.0, widest));
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const bool verbose = app.arguments().contains("--verbose");
    const std::vector<double> blurs{0.5, 1.0, 1.5};
    std::map<std::string, Tally> tallies;
    std::map<std::string, Tally> widest;  // the same clicks with the widest aperture, for its time
    auto run = [&](const std::string& name, const Scene& scene, const std::string& label) {
        measure(tallies[name], scene, aperture, verbose, name + " " + label);
        if (name != "nothing")
            measure(widest[name], scene, widestAperture, false, name + " " + label);
    };
    for (int width = 1; width <= 6; ++width)
        for (const double blur : blurs) {
            const Look look{static_cast<double>(width), blur};
            const std::string label = "w" + std::to_string(width) + " s" + std::to_string(blur).substr(0, 3);
            for (int degrees = 0; degrees <= 90; degrees += 3) {
                run("line", lineScene(degrees, look, true), label + " a" + std::to_string(degrees));
                run("nothing", lineScene(degrees, look, false), label + " a" + std::to_string(degrees));
            }
            for (const double radius : {10.0, 15.0, 20.0, 30.0, 50.0, 80.0, 120.0, 200.0, 300.0})
                run("circle", circleScene(radius, look), label + " r" + std::to_string(static_cast<int>(radius)));
            for (int degrees = 0; degrees < 360; degrees += 15)
                run("end", endScene(degrees + uniform(0, 15), look), label + " a" + std::to_string(degrees));
            for (int angle = 30; angle <= 150; angle += 15) {
                const std::string at = label + " a" + std::to_string(angle);
                run("L corner", junctionScene(Junction::L, angle, look, angle % 2 != 0), at);
                run("T junction", junctionScene(Junction::T, angle, look, false), at);
                run("X crossing", junctionScene(Junction::X, angle, look, false), at);
            }
            for (int repeat = 0; repeat < 2; ++repeat) {
                for (const double radius : {5.0, 8.0, 12.0, 20.0, 35.0, 60.0, 100.0})
                    if (2 * width <= radius)
                        run("fillet", filletScene(radius, filletTurn(radius), look),
                            label + " r" + std::to_string(static_cast<int>(radius)));
                for (const double radius : {4.0, 6.0, 8.0, 12.0, 16.0, 22.0, 30.0})
                    if (width == 1 || 3 * width <= radius)
                        run("hole", holeScene(radius, look, Look{1, blur}),
                            label + " r" + std::to_string(static_cast<int>(radius)));
            }
            for (const double radius : {10.0, 20.0, 35.0, 60.0, 100.0})
                run("touching", touchingScene(radius, look), label + " r" + std::to_string(static_cast<int>(radius)));
        }
    std::printf("Raster snap, aperture %.0f px, %d clicks a scene. Distances in picture pixels from the true\n"
                "centreline, end or corner; wrong: another kind, none or a corner more than %.0f px from the true\n"
                "one, of all clicks and of those %.1f px or more inside the aperture's edge; processor time of a\n"
                "snap in microseconds.\n",
                aperture, clicksPerScene, cornerTolerance, edgeBand);
    std::printf("%-11s %6s  %6s %6s %6s   %6s %6s %6s   %6s %6s   %5s %5s %5s\n", "kind", "clicks", "median", "95th",
                "worst", "raw md", "raw 95", "raw mx", "wrong", "inner", "t md", "t 99", "t max");
    Tally all;
    for (const char* name : kinds) {
        const Tally& t = tallies[name];
        printRow(name, t);
        all.clicks += t.clicks;
        all.wrong += t.wrong;
        all.inner += t.inner;
        all.innerWrong += t.innerWrong;
        all.micros.insert(all.micros.end(), t.micros.begin(), t.micros.end());
    }
    std::printf("%-11s %6d  %6s %6s %6s   %6s %6s %6s   %5.2f%% %5.2f%%   %5.0f %5.0f %5.0f\n", "all", all.clicks, "",
                "", "", "", "", "", share(all.wrong, all.clicks), share(all.innerWrong, all.inner),
                percentile(all.micros, 0.5), percentile(all.micros, 0.99), percentile(all.micros, 1.0));
    std::printf("\nThe same clicks with an aperture of %.0f px: processor time of a snap in microseconds.\n",
                widestAperture);
    std::printf("%-11s %6s  %5s %5s %5s\n", "kind", "clicks", "t md", "t 99", "t max");
    for (const char* name : kinds)
        if (widest.count(name))
            printTimes(name, widest[name]);
    return 0;
}
