#include "raster/strokePieces.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "raster/pieceFits.h"
#include "raster/snapFit.h"

namespace raster {

namespace {

using pieces::Chain;
using pieces::circleThrough;
using pieces::distanceFrom;
using pieces::Fit;
using pieces::projected;
using snap::Vec;

constexpr double pi = std::numbers::pi;
// The centreline wanders by a few tenths of a pixel on any stroke: no
// tolerance is finer than this.
constexpr double finestTolerance = 0.75;
constexpr double arcBeyondLine = 1.5;
// An arc over the same centres as a line is taken when it leaves this share
// of the line's squares or less, and the line's wander is above the
// centreline's noise: a flat arc that a wide stroke's line tolerance takes in.
constexpr double arcSquaresShare = 0.25;
constexpr double centrelineNoise = 0.2;
constexpr int breakPasses = 3;
// Pieces meeting at a smaller angle meet smoothly; at a larger one, at a corner.
constexpr double smoothestCorner = 12 * pi / 180;
// The follower's heading lags a sharp corner by a few centres, and the
// centres round it off over about this length: a piece between two lines
// no longer than this, or an arc there tighter than this many stroke
// widths, is a corner rather than an edge or a fillet.
constexpr double roundedCorner = 8;
constexpr double filletWidths = 2;

Vec vec(SnapPoint p) { return {p.x, p.y}; }
SnapPoint point(Vec v) { return {v.x, v.y}; }
double angleOf(Vec v) { return std::atan2(v.y, v.x); }
double wrapped(double angle) { return std::remainder(angle, 2 * pi); }

struct Run {
    std::size_t from = 0;
    std::size_t to = 0;
    Fit fit;
};

// The break between runs a and b, from `lowest` to `highest`, where the two
// fits leave the least squares; the first such where several do. The
// squares of a fit only grow as it takes in more centres, so a stretch of
// candidates is passed over, unread, where the first fit's squares at its
// start and the second's at its end already exceed the least found.
class BreakSearch {
public:
    BreakSearch(const Chain& chain, const Run& a, const Run& b, std::size_t lowest, std::size_t highest)
        : chain(chain), a(a), b(b), lowest(lowest), first(highest - lowest + 1), second(highest - lowest + 1)
    { }

    std::size_t best(std::size_t otherwise)
    {
        found = otherwise;
        const std::size_t highest = lowest + first.size() - 1;
        if (otherwise >= lowest && otherwise <= highest)
            consider(otherwise);
        search(lowest, highest);
        return found;
    }

private:
    using Squares = std::optional<double>;

    const Squares& firstAt(std::size_t k)
    {
        auto& memo = first[k - lowest];
        if (!memo)
            memo = chain.squares(a.from, k, a.fit.kind);
        return *memo;
    }

    const Squares& secondAt(std::size_t k)
    {
        auto& memo = second[k - lowest];
        if (!memo)
            memo = chain.squares(k, b.to, b.fit.kind);
        return *memo;
    }

    void consider(std::size_t k)
    {
        const Squares& x = firstAt(k);
        const Squares& y = secondAt(k);
        if (!x || !y)
            return;
        const double sum = *x + *y;
        if (sum < least || (sum == least && k < found)) {
            least = sum;
            found = k;
        }
    }

    void search(std::size_t from, std::size_t to)
    {
        consider(from);
        consider(to);
        if (to - from < 2)
            return;
        const double bound = firstAt(from).value_or(0) + secondAt(to).value_or(0);
        if (bound > least)
            return;
        const std::size_t middle = from + (to - from) / 2;
        search(from, middle);
        search(middle, to);
    }

    const Chain& chain;
    const Run& a;
    const Run& b;
    const std::size_t lowest;
    std::vector<std::optional<Squares>> first;
    std::vector<std::optional<Squares>> second;
    double least = std::numeric_limits<double>::infinity();
    std::size_t found = 0;
};

// The greedy pieces overrun their true ends by as much as the tolerance
// allows, most of all where a line runs smoothly into an arc: each break
// moves to where the two fits leave the least squares, and the pieces are
// fitted again. A break is placed while the piece beyond it still overruns
// its far end, and so again once that end has moved.
void placeBreaks(const Chain& chain, std::vector<Run>& runs)
{
    for (int pass = 0; pass < breakPasses; ++pass) {
        bool moved = false;
        for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
            Run& a = runs[i];
            Run& b = runs[i + 1];
            const std::size_t window = (b.to - a.from) / 3;
            const std::size_t lowest =
                std::max(a.from + std::min<std::size_t>(a.to - a.from, 2), a.to - std::min(window, a.to - a.from));
            const std::size_t highest =
                std::min(b.to - std::min<std::size_t>(b.to - b.from, 2), b.from + std::min(window, b.to - b.from));
            const std::size_t best = lowest <= highest ? BreakSearch(chain, a, b, lowest, highest).best(a.to) : a.to;
            moved = moved || best != a.to;
            a.to = b.from = best;
        }
        if (!moved)
            break;
    }
    for (Run& run : runs)
        if (const std::optional<Fit> fit = chain.fitAny(run.from, run.to, run.fit.kind))
            run.fit = *fit;
}

// The arc through the centres from `from` to `to` rises off its chord by
// more than the centreline's noise: the first centres of a line that lean
// into a corner do not bend it.
bool rises(const Chain& chain, const Fit& arc, std::size_t from, std::size_t to)
{
    const double halfChord = std::min(snap::length(chain.at(to) - chain.at(from)) / 2, arc.radius);
    return arc.radius - std::sqrt(arc.radius * arc.radius - halfChord * halfChord) > 2 * centrelineNoise;
}

// The centres from `from` to `to` lie on a rising arc significantly better
// than on a line.
bool flatArc(const Chain& chain, std::size_t from, std::size_t to)
{
    const std::optional<double> straight = chain.squares(from, to, PieceKind::Line);
    if (!straight || *straight <= centrelineNoise * centrelineNoise * static_cast<double>(to - from + 1))
        return false;
    const std::optional<Fit> arc = chain.fitAny(from, to, PieceKind::Arc);
    const std::optional<double> curved = chain.squares(from, to, PieceKind::Arc);
    return arc && curved && *curved <= arcSquaresShare * *straight && rises(chain, *arc, from, to);
}

// Greedy from the start: the line that fits farthest, or the arc when it
// fits much farther; then neighbours of one kind that fit as one are joined.
std::vector<Run> runsOf(const Chain& chain)
{
    std::vector<Run> runs;
    for (std::size_t from = 0; from < chain.last();) {
        const std::size_t line = std::max(chain.reach(from, PieceKind::Line), from + 1);
        const std::size_t arc = chain.reach(from, PieceKind::Arc);
        // A flat arc also takes in the start of the next bend: an arc must
        // reach well beyond the line to be taken.
        const bool farther = static_cast<double>(arc - from) > arcBeyondLine * static_cast<double>(line - from) ||
                             (arc >= line && flatArc(chain, from, line));
        const std::optional<Fit> circle = farther ? chain.fit(from, arc, PieceKind::Arc) : std::nullopt;
        const std::size_t to = circle ? arc : line;
        // An arc that hardly rises is a line that some centres lean off.
        const std::optional<Fit> fit = !circle                           ? chain.fit(from, to, PieceKind::Line)
                                       : rises(chain, *circle, from, to) ? circle
                                                                         : chain.fitAny(from, to, PieceKind::Line);
        runs.push_back(
            {from, to,
             fit ? *fit
                 : Fit{PieceKind::Line, chain.at(from), snap::normalised(chain.at(to) - chain.at(from)), {}, 0}});
        from = to;
    }
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
            const PieceKind kind = runs[i].fit.kind;
            if (runs[i + 1].fit.kind != kind)
                continue;
            if (const std::optional<Fit> both = chain.fit(runs[i].from, runs[i + 1].to, kind)) {
                runs[i] = {runs[i].from, runs[i + 1].to, *both};
                runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                joined = true;
            }
        }
    }
    placeBreaks(chain, runs);
    return runs;
}

double lengthAlong(const Chain& chain, const Run& run)
{
    double sum = 0;
    for (std::size_t i = run.from; i < run.to; ++i)
        sum += snap::length(chain.at(i + 1) - chain.at(i));
    return sum;
}

// Drops the pieces that merely round off a corner between two lines, so
// that the lines meet where they cross. A closed chain's first and last
// runs are neighbours.
void sharpenCorners(const Chain& chain, std::vector<Run>& runs, bool closed, double width)
{
    const std::size_t n = runs.size();
    auto isLine = [&](std::size_t i) { return runs[i % n].fit.kind == PieceKind::Line; };
    std::vector<Run> kept;
    for (std::size_t i = 0; i < n; ++i) {
        const bool betweenLines = (closed || (i > 0 && i + 1 < n)) && isLine(i + n - 1) && isLine(i + 1);
        const Run& run = runs[i];
        const bool tight = run.fit.kind == PieceKind::Arc && run.fit.radius < filletWidths * width;
        if (betweenLines && n > 2 && (tight || lengthAlong(chain, run) <= roundedCorner))
            continue;
        kept.push_back(run);
    }
    runs = kept;
}

// The direction a fit runs at a point, following the chain from `before`.
Vec tangentAt(const Fit& fit, Vec p, Vec before)
{
    Vec along = fit.kind == PieceKind::Line ? fit.direction : snap::perpendicular(snap::normalised(p - fit.centre));
    return snap::dot(along, p - before) < 0 ? along * -1 : along;
}

std::vector<Vec> lineCircle(const Fit& line, const Fit& circle)
{
    const Vec foot = projected(line, circle.centre);
    const double away = snap::length(foot - circle.centre);
    if (away > circle.radius)
        return {};
    const double half = std::sqrt(circle.radius * circle.radius - away * away);
    return {foot + line.direction * half, foot - line.direction * half};
}

std::vector<Vec> circleCircle(const Fit& a, const Fit& b)
{
    return snap::circleCrossings(a.centre, a.radius, b.centre, b.radius);
}

Vec nearestOf(const std::vector<Vec>& candidates, Vec to, Vec otherwise)
{
    if (candidates.empty())
        return otherwise;
    return *std::min_element(candidates.begin(), candidates.end(),
                             [&](Vec a, Vec b) { return snap::length(a - to) < snap::length(b - to); });
}

// Two smooth arcs' touching point further than this (px) from where the chain
// passed from one to the other is no place where they meet.
constexpr double touchingNearChain = 2;

// Where two neighbouring pieces meet: where they touch when they meet
// smoothly, where they cross at a corner; near the point where the chain
// passed from one to the other.
Vec jointOf(const Fit& a, const Fit& b, Vec near, Vec before)
{
    const Vec middle = (projected(a, near) + projected(b, near)) * 0.5;
    const double turn = std::abs(std::asin(std::clamp(
        snap::cross(tangentAt(a, projected(a, near), before), tangentAt(b, projected(b, near), before)), -1.0, 1.0)));
    const bool smooth = turn < smoothestCorner;
    if (a.kind == PieceKind::Line && b.kind == PieceKind::Line) {
        snap::LineFit la{a.point, a.direction, 0, 0};
        snap::LineFit lb{b.point, b.direction, 0, 0};
        return snap::intersection(la, lb, smoothestCorner).value_or(middle);
    }
    if (a.kind == PieceKind::Line || b.kind == PieceKind::Line) {
        const Fit& line = a.kind == PieceKind::Line ? a : b;
        const Fit& circle = a.kind == PieceKind::Line ? b : a;
        if (smooth)
            return projected(circle, projected(line, circle.centre));
        return nearestOf(lineCircle(line, circle), near, middle);
    }
    if (smooth) {
        // Where the circles touch, on their line of centres; nearly one
        // circle (a circle seen a little out of round) touches nowhere
        // certain, and the arcs meet where the chain passed.
        const Vec u = snap::normalised(b.centre - a.centre);
        const Vec touch = nearestOf({a.centre + u * a.radius, a.centre - u * a.radius}, near, middle);
        return snap::length(touch - middle) <= touchingNearChain ? touch : middle;
    }
    return nearestOf(circleCircle(a, b), near, middle);
}

// The signed sweep of an arc from `from` to `to` that turns the way the
// chain turned over its points.
double sweepOf(const Fit& fit, Vec from, Vec to, const Chain& chain, const Run& run)
{
    double turned = 0;
    for (std::size_t i = run.from; i < run.to; ++i)
        turned += wrapped(angleOf(chain.at(i + 1) - fit.centre) - angleOf(chain.at(i) - fit.centre));
    double sweep = wrapped(angleOf(to - fit.centre) - angleOf(from - fit.centre));
    if (sweep * turned < 0)
        sweep += turned > 0 ? 2 * pi : -2 * pi;
    while (std::abs(turned - sweep) > pi)
        sweep += turned > sweep ? 2 * pi : -2 * pi;
    return sweep;
}

StrokePiece pieceOf(const Fit& fit, Vec from, Vec to, const Chain& chain, const Run& run)
{
    StrokePiece piece;
    piece.kind = fit.kind;
    piece.from = point(from);
    piece.to = point(to);
    if (fit.kind != PieceKind::Line) {
        piece.centre = point(fit.centre);
        piece.radius = fit.radius;
        piece.sweep = sweepOf(fit, from, to, chain, run);
    }
    return piece;
}

std::vector<Vec> pointsOf(const FollowedStroke& stroke)
{
    std::vector<Vec> points;
    points.reserve(stroke.chain.size() + 1);
    for (const SnapPoint p : stroke.chain)
        points.push_back(vec(p));
    return points;
}

// An end of an open chain: where the stroke stopped, on the piece; its last
// centre when the stop lies far from it. The centres end well before a
// junction, most of all where the other stroke comes in aslant.
Vec endOf(const Fit& fit, Vec last, const FollowEnd& end, double width)
{
    const Vec stop = vec(end.at);
    const double farthest = end.reason == FollowStop::Junction ? 4 * width + 8 : 2 * width + 3;
    return projected(fit, snap::length(stop - last) <= farthest ? stop : last);
}

std::vector<StrokePiece> openPieces(const FollowedStroke& stroke, double tolerance)
{
    const Chain chain(pointsOf(stroke), tolerance);
    std::vector<Run> runs = runsOf(chain);
    sharpenCorners(chain, runs, false, stroke.width);
    std::vector<Vec> joints{endOf(runs.front().fit, chain.at(0), stroke.start, stroke.width)};
    for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
        const Vec near = chain.at(runs[i].to);
        joints.push_back(jointOf(runs[i].fit, runs[i + 1].fit, near, chain.at(runs[i].from)));
    }
    joints.push_back(endOf(runs.back().fit, chain.at(chain.last()), stroke.end, stroke.width));
    std::vector<StrokePiece> pieces;
    for (std::size_t i = 0; i < runs.size(); ++i)
        pieces.push_back(pieceOf(runs[i].fit, joints[i], joints[i + 1], chain, runs[i]));
    return pieces;
}

std::vector<StrokePiece> closedPieces(const FollowedStroke& stroke, double tolerance)
{
    std::vector<Vec> points = pointsOf(stroke);
    if (const std::optional<Fit> circle = circleThrough(points)) {
        const bool fits =
            std::all_of(points.begin(), points.end(), [&](Vec p) { return distanceFrom(*circle, p) <= tolerance; });
        if (fits) {
            StrokePiece piece;
            piece.kind = PieceKind::Circle;
            piece.from = piece.to = point(projected(*circle, points.front()));
            piece.centre = point(circle->centre);
            piece.radius = circle->radius;
            piece.sweep = 2 * pi;
            return {piece};
        }
    }
    // Unrolled from the first break, so that no piece straddles the start.
    points.push_back(points.front());
    const std::size_t firstBreak = runsOf(Chain(points, tolerance)).front().to % stroke.chain.size();
    std::rotate(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(firstBreak), points.end() - 1);
    points.back() = points.front();
    const Chain chain(points, tolerance);
    std::vector<Run> runs = runsOf(chain);
    sharpenCorners(chain, runs, true, stroke.width);
    if (runs.size() < 2)
        return openPieces(stroke, tolerance);
    std::vector<Vec> joints;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Run& next = runs[(i + 1) % runs.size()];
        joints.push_back(jointOf(runs[i].fit, next.fit, chain.at(runs[i].to), chain.at(runs[i].from)));
    }
    std::vector<StrokePiece> pieces;
    for (std::size_t i = 0; i < runs.size(); ++i)
        pieces.push_back(pieceOf(runs[i].fit, joints[(i + runs.size() - 1) % runs.size()], joints[i], chain, runs[i]));
    return pieces;
}

}  // namespace

std::vector<StrokePiece> strokePieces(const FollowedStroke& stroke, const PieceOptions& options)
{
    if (stroke.chain.size() < 2)
        return {};
    const double tolerance = std::max(finestTolerance, options.tolerance * stroke.width);
    return stroke.closed && stroke.chain.size() >= pieces::fewestArcPoints ? closedPieces(stroke, tolerance)
                                                                           : openPieces(stroke, tolerance);
}

}  // namespace raster
