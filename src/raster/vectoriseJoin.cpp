/*
 * Snaps the fitted pieces of centreline strokes together at the skeleton's junctions and tidies
 * each stroke's own list of pieces. joinAtJunctions gathers two things for every junction: the
 * piece ends that stop there and the curves of pieces passing through it. Pairs of ends on one
 * line or circle are joined at the foot of the junction's middle. The remaining ends move to where
 * their curves cross or, with three or more curves, to the least-squares point of their tangents.
 * mergeAlikePieces works on one stroke alone, merging neighbouring pieces and turning a closed
 * stroke that is nearly all one arc into a circle; both edit pieces in place, and an arc whose end
 * moves has its sweep changed to match.
 */
#include "raster/vectoriseJoin.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "raster/snapFit.h"

namespace raster::vectorising {

namespace {

using snap::Vec;

constexpr double pi = std::numbers::pi;
// A common point farther than this from the junction's middle is a misreading.
constexpr double farthestFromMiddle = 25;
// Passed to snap::intersection as its bound when two lines are crossed.
constexpr double leastCrossingAngle = 0.05;
// Lines meeting at a smaller angle than this are one line the fits split.
constexpr double straightJoint = 5 * pi / 180;
// A merged arc sweeping more than this (324 degrees) stands for the whole of a closed stroke.
constexpr double nearlyRound = 1.8 * pi;
// Curves this close are one.
constexpr double alikeWithin = 1.5;

Vec vec(SnapPoint p) { return {p.x, p.y}; }
SnapPoint point(Vec v) { return {v.x, v.y}; }

// One piece end at a junction: the stroke, which of its pieces, and whether the piece's from end
// (true) or its to end is meant.
struct PieceEnd {
    std::size_t stroke = 0;
    std::size_t piece = 0;
    bool start = false;
};

// The unbounded line or full circle a piece lies on; a line keeps a point and a unit direction, a
// circle its centre and radius, and the fields of the other kind stay zero.
struct Curve {
    bool circle = false;
    Vec point;  // a line's
    Vec direction;
    Vec centre;
    double radius = 0;
};

// Anything that is not a line, arcs and circles alike, is taken as its circle.
Curve curveOf(const StrokePiece& piece)
{
    if (piece.kind == PieceKind::Line)
        return {false, vec(piece.from), snap::normalised(vec(piece.to) - vec(piece.from)), {}, 0};
    return {true, {}, {}, vec(piece.centre), piece.radius};
}

// The nearest point on the whole line or circle, not limited to the piece's ends.
Vec footOn(const Curve& c, Vec p)
{
    if (c.circle)
        return c.centre + snap::normalised(p - c.centre) * c.radius;
    return c.point + c.direction * snap::dot(p - c.point, c.direction);
}

Vec tangentOf(const Curve& c, Vec at)
{
    // The sign of the tangent does not matter to nearestToAll, where its normal enters only in
    // products that flip together.
    return c.circle ? snap::perpendicular(snap::normalised(at - c.centre)) : c.direction;
}

std::vector<Vec> crossings(const Curve& a, const Curve& b)
{
    if (!a.circle && !b.circle) {
        const snap::LineFit la{a.point, a.direction, 0, 0};
        const snap::LineFit lb{b.point, b.direction, 0, 0};
        if (const auto p = snap::intersection(la, lb, leastCrossingAngle))
            return {*p};
        return {};
    }
    if (a.circle && b.circle)
        return snap::circleCrossings(a.centre, a.radius, b.centre, b.radius);
    // A line and a circle cross half a chord either side of the foot of the centre on the line.
    // Example: radius 5 with the centre 3 from the line gives half = 4; a tangent line gives the
    // foot twice.
    const Curve& line = a.circle ? b : a;
    const Curve& circle = a.circle ? a : b;
    const Vec foot = footOn(line, circle.centre);
    const double away = snap::length(foot - circle.centre);
    if (away > circle.radius)
        return {};
    const double half = std::sqrt(circle.radius * circle.radius - away * away);
    return {foot + line.direction * half, foot - line.direction * half};
}

// The point nearest, in least squares, to the tangents of the curves at
// their feet from `middle`.
std::optional<Vec> nearestToAll(const std::vector<Curve>& curves, Vec middle)
{
    // Least squares over lines n·q = k, one per curve, where n is the unit normal of the tangent
    // and k its offset: the normal equations have matrix [a b; b c] and right side (u, v), solved
    // by Cramer's rule.
    double a = 0, b = 0, c = 0, u = 0, v = 0;
    for (const Curve& curve : curves) {
        const Vec foot = footOn(curve, middle);
        const Vec n = snap::perpendicular(tangentOf(curve, foot));
        const double k = snap::dot(n, foot);
        a += n.x * n.x;
        b += n.x * n.y;
        c += n.y * n.y;
        u += n.x * k;
        v += n.y * k;
    }
    const double det = a * c - b * b;
    // Tangents all parallel, or nearly so, leave the matrix singular: there is no single nearest
    // point.
    if (std::abs(det) < 1e-6)
        return std::nullopt;
    return Vec{(c * u - b * v) / det, (a * v - b * u) / det};
}

// Two curves give the crossing nearest the middle, and more than two the least-squares point;
// fewer than two give nothing, so a lone end stays where it is.
std::optional<Vec> commonPoint(const std::vector<Curve>& curves, Vec middle)
{
    std::optional<Vec> found;
    if (curves.size() == 2) {
        for (const Vec p : crossings(curves[0], curves[1]))
            if (!found || snap::length(p - middle) < snap::length(*found - middle))
                found = p;
    } else if (curves.size() > 2) {
        found = nearestToAll(curves, middle);
    }
    // Either way, a point more than 25 from the middle is refused and the ends keep their places.
    if (found && snap::length(*found - middle) > farthestFromMiddle)
        return std::nullopt;
    return found;
}

double angleOf(Vec v) { return std::atan2(v.y, v.x); }

// Moving an arc's end also changes its sweep by the signed angle the end turns about the centre,
// brought into [-pi, pi] by std::remainder. For an arc from angle 0 with sweep pi/2, moving its
// start to 0.1 gives a sweep of pi/2 - 0.1, and moving its end to angle 1.7 gives a sweep of 1.7;
// the centre and radius stay.
void moveEnd(StrokePiece& piece, bool start, Vec to)
{
    SnapPoint& end = start ? piece.from : piece.to;
    if (piece.kind == PieceKind::Arc) {
        const Vec c = vec(piece.centre);
        const double turn = std::remainder(angleOf(to - c) - angleOf(vec(end) - c), 2 * pi);
        piece.sweep += start ? -turn : turn;
    }
    end = point(to);
}

// The piece of a stroke passing through a junction: the one nearest its middle.
std::size_t pieceNear(const FittedStroke& stroke, Vec middle)
{
    // Distance is measured to the foot on the whole line or circle, so a piece that does not reach
    // the junction can still be chosen; ties keep the earlier piece.
    std::size_t best = 0;
    double nearest = 1e300;
    for (std::size_t i = 0; i < stroke.pieces.size(); ++i) {
        const double d = snap::length(footOn(curveOf(stroke.pieces[i]), middle) - middle);
        if (d < nearest) {
            nearest = d;
            best = i;
        }
    }
    return best;
}

// Lines are alike in either direction: the sine of their angle must be under sin(5 degrees) and
// b's point within 1.5 of a's line. Circles need centres and radii each within 1.5.
bool alikeCurves(const Curve& a, const Curve& b)
{
    if (a.circle != b.circle)
        return false;
    if (a.circle)
        return snap::length(a.centre - b.centre) <= alikeWithin && std::abs(a.radius - b.radius) <= alikeWithin;
    return std::abs(snap::cross(a.direction, b.direction)) < std::sin(straightJoint) &&
           std::abs(snap::cross(a.direction, b.point - a.point)) <= alikeWithin;
}

// Two ends at a junction on one line or circle are one stroke cut there:
// both move to the foot of the junction's middle on it, and it goes on
// through the junction for the other ends.
void meetInLine(std::vector<FittedStroke>& strokes, std::vector<PieceEnd>& ends, std::vector<Curve>& through,
                Vec middle)
{
    // Each pair found is taken out of `ends`. k is erased before i so that i still names the same
    // end, and --i followed by break restarts the inner loop from the end now at i; at i = 0 the
    // unsigned index wraps and the outer ++i brings it back to 0.
    for (std::size_t i = 0; i < ends.size(); ++i)
        for (std::size_t k = i + 1; k < ends.size(); ++k) {
            StrokePiece& a = strokes[ends[i].stroke].pieces[ends[i].piece];
            StrokePiece& b = strokes[ends[k].stroke].pieces[ends[k].piece];
            const Curve ca = curveOf(a);
            // Two ends on one piece, a one-piece stroke leaving and returning to this junction,
            // are not a pair.
            if (&a == &b || !alikeCurves(ca, curveOf(b)))
                continue;
            const Vec foot = footOn(ca, middle);
            moveEnd(a, ends[i].start, foot);
            moveEnd(b, ends[k].start, foot);
            // The joined curve goes into `through`, so the remaining ends at this junction meet it
            // as they would meet a stroke passing through.
            through.push_back(ca);
            ends.erase(ends.begin() + static_cast<std::ptrdiff_t>(k));
            ends.erase(ends.begin() + static_cast<std::ptrdiff_t>(i));
            --i;
            break;
        }
}

}  // namespace

void mergeAlikePieces(FittedStroke& stroke, double within)
{
    // Arcs of about one circle, within `within` in centre and radius, that turn the same way
    // (sweeps of one sign).
    auto alike = [&](const StrokePiece& a, const StrokePiece& b) {
        return a.kind == PieceKind::Arc && b.kind == PieceKind::Arc &&
               snap::length(vec(a.centre) - vec(b.centre)) <= within && std::abs(a.radius - b.radius) <= within &&
               a.sweep * b.sweep > 0;
    };
    // Two lines nearly in line, their joint close to the line through their far ends.
    auto inLine = [&](const StrokePiece& a, const StrokePiece& b) {
        if (a.kind != PieceKind::Line || b.kind != PieceKind::Line)
            return false;
        const Vec da = snap::normalised(vec(a.to) - vec(a.from));
        const Vec db = snap::normalised(vec(b.to) - vec(b.from));
        // The cross product of a with the unit chord from a.from to b.to is the distance of a.to
        // from that chord, so the joint must lie within `within` of it; da·db above cos(5 degrees)
        // keeps only lines heading the same way.
        const Vec chord = snap::normalised(vec(b.to) - vec(a.from));
        return snap::dot(da, db) > std::cos(straightJoint) &&
               std::abs(snap::cross(vec(a.to) - vec(a.from), chord)) <= within;
    };
    std::vector<StrokePiece>& pieces = stroke.pieces;
    std::vector<StrokePiece> merged;
    for (const StrokePiece& piece : pieces) {
        if (!merged.empty() && inLine(merged.back(), piece)) {
            // For lines in line, the kept piece stretches to the new piece's end while its start
            // stays.
            merged.back().to = piece.to;
            continue;
        }
        if (!merged.empty() && alike(merged.back(), piece)) {
            // For alike arcs, centre and radius are averaged by length and the sweeps add.
            // Example: lengths 30 and 10 with radii 20 and 24 give radius (600 + 240) / 40 = 21.
            StrokePiece& last = merged.back();
            const double a = pieceLength(last);
            const double b = pieceLength(piece);
            last.centre = point((vec(last.centre) * a + vec(piece.centre) * b) * (1 / (a + b)));
            last.radius = (last.radius * a + piece.radius * b) / (a + b);
            last.to = piece.to;
            last.sweep += piece.sweep;
            continue;
        }
        merged.push_back(piece);
    }
    // A stroke leaving a junction and coming back to it closes there too.
    const bool closed = stroke.closed || (stroke.startJunction >= 0 && stroke.startJunction == stroke.endJunction);
    // On a closed stroke the last and first pieces are neighbours too; when they are alike, the
    // last is folded into the first, which then starts from the last piece's start.
    if (closed && merged.size() > 1 && alike(merged.back(), merged.front())) {
        StrokePiece& first = merged.front();
        const StrokePiece last = merged.back();
        merged.pop_back();
        const double a = pieceLength(first);
        const double b = pieceLength(last);
        first.centre = point((vec(first.centre) * a + vec(last.centre) * b) * (1 / (a + b)));
        first.radius = (first.radius * a + last.radius * b) / (a + b);
        first.from = last.from;
        first.sweep += last.sweep;
    }
    // A closed stroke nearly all on one arc is its circle; the rest is the
    // stray of a junction where it closes.
    if (closed && merged.size() > 1) {
        // Pieces are compared by absolute sweep, a line counting as 0; the longest arc replaces
        // the whole stroke only when it sweeps more than nearlyRound.
        const auto longest =
            std::max_element(merged.begin(), merged.end(), [](const StrokePiece& a, const StrokePiece& b) {
                return std::abs(a.kind == PieceKind::Arc ? a.sweep : 0) <
                       std::abs(b.kind == PieceKind::Arc ? b.sweep : 0);
            });
        if (longest->kind == PieceKind::Arc && std::abs(longest->sweep) > nearlyRound)
            merged = {*longest};
    }
    // A closed stroke left with one arc sweeping over half round becomes a Circle. Its start is
    // put on the circle and serves as its end, and the junction where it closed becomes one it
    // passes through, so joinAtJunctions no longer moves its ends.
    if (closed && merged.size() == 1 && merged[0].kind == PieceKind::Arc && std::abs(merged[0].sweep) > pi) {
        StrokePiece& circle = merged[0];
        circle.kind = PieceKind::Circle;
        circle.from = circle.to = point(footOn(curveOf(circle), vec(circle.from)));
        circle.sweep = 2 * pi;
        if (stroke.startJunction >= 0)
            stroke.through.push_back(stroke.startJunction);
        stroke.startJunction = stroke.endJunction = -1;
    }
    pieces = std::move(merged);
}

// Arcs and circles measure radius times absolute sweep, so a circle with sweep 2 pi gives 2 pi r.
double pieceLength(const StrokePiece& piece)
{
    if (piece.kind == PieceKind::Line)
        return snap::length(vec(piece.to) - vec(piece.from));
    return piece.radius * std::abs(piece.sweep);
}

void joinAtJunctions(std::vector<FittedStroke>& strokes, const std::vector<Vec>& junctions)
{
    // endsAt[j] holds the piece ends stopping at junction j, and curvesAt[j] the curves of pieces
    // on strokes passing through it.
    std::vector<std::vector<PieceEnd>> endsAt(junctions.size());
    std::vector<std::vector<Curve>> curvesAt(junctions.size());
    for (std::size_t s = 0; s < strokes.size(); ++s) {
        const FittedStroke& stroke = strokes[s];
        if (stroke.pieces.empty())
            continue;
        // A stroke's start is the from end of its first piece and its end the to end of its last,
        // so in a one-piece stroke both ends belong to one piece.
        if (stroke.startJunction >= 0)
            endsAt[static_cast<std::size_t>(stroke.startJunction)].push_back({s, 0, true});
        if (stroke.endJunction >= 0)
            endsAt[static_cast<std::size_t>(stroke.endJunction)].push_back({s, stroke.pieces.size() - 1, false});
        for (const int j : stroke.through)
            curvesAt[static_cast<std::size_t>(j)].push_back(
                curveOf(stroke.pieces[pieceNear(stroke, junctions[static_cast<std::size_t>(j)])]));
    }
    for (std::size_t j = 0; j < junctions.size(); ++j) {
        // A copy is taken because meetInLine adds joined curves to it for this junction only.
        std::vector<Curve> curves = curvesAt[j];
        meetInLine(strokes, endsAt[j], curves, junctions[j]);
        // Every end here was paired on a line or circle, so nothing is left to meet.
        if (endsAt[j].empty())
            continue;
        for (const PieceEnd& end : endsAt[j])
            curves.push_back(curveOf(strokes[end.stroke].pieces[end.piece]));
        const std::optional<Vec> common = commonPoint(curves, junctions[j]);
        if (!common)
            continue;
        // Only the ends still listed move; the strokes passing through, and the ends paired by
        // meetInLine, keep their points.
        for (const PieceEnd& end : endsAt[j])
            moveEnd(strokes[end.stroke].pieces[end.piece], end.start, *common);
    }
}

}  // namespace raster::vectorising
