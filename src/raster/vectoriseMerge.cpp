/*
 * Gathers pieces from any strokes that lie on one line or one circle into groups using a
 * union-find, then rebuilds each group as few pieces. Lines are measured as spans along the first
 * member's direction, and arcs as spans of angle about their length-weighted centre. Spans that
 * overlap, or lie no more than `within` apart, become one, and each joined span is written back as
 * a line, an arc or a whole circle. Circles are never grouped and pass through unchanged.
 */
#include "raster/vectoriseMerge.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

#include "raster/snapWindow.h"

namespace raster::vectorising {

namespace {

using snap::Vec;

constexpr double pi = std::numbers::pi;
// Lines whose directions differ by more than this (2 degrees) do not lie on one line.
constexpr double sameDirection = 2 * pi / 180;
// Arcs covering this much of their circle are the circle.
constexpr double allRound = 2 * pi - 20 * pi / 180;

Vec vec(SnapPoint p) { return {p.x, p.y}; }
SnapPoint point(Vec v) { return {v.x, v.y}; }

// Union-find over piece indices with path halving: root(i) names the group of i, and join hangs
// a's root under b's.
class Groups {
public:
    explicit Groups(std::size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
    std::size_t root(std::size_t i)
    {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    }
    void join(std::size_t a, std::size_t b) { parent[root(a)] = root(b); }

private:
    std::vector<std::size_t> parent;
};

// A stretch [from, to] along a line or round a circle.
struct Span {
    double from = 0;
    double to = 0;
};

// The spans joined where they meet within `gap`, in order.
std::vector<Span> joined(std::vector<Span> spans, double gap)
{
    // Sorted by start, a span joins the last output span when it starts no more than `gap` after
    // that span's end. Example: [0,5], [4,7] and [8.5,9] with gap 1.5 give [0,9].
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
    std::vector<Span> out;
    for (const Span& s : spans) {
        if (!out.empty() && s.from <= out.back().to + gap)
            out.back().to = std::max(out.back().to, s.to);
        else
            out.push_back(s);
    }
    return out;
}

// Both directions must be parallel within 2 degrees either way round, and both ends of b within
// `within` of a's line. b's stretch along a, measured from a.from, must also reach into [-within,
// la + within]; a zero-length piece never matches.
bool onOneLine(const StrokePiece& a, const StrokePiece& b, double within)
{
    const Vec da = vec(a.to) - vec(a.from);
    const Vec db = vec(b.to) - vec(b.from);
    const double la = snap::length(da);
    const double lb = snap::length(db);
    if (la == 0 || lb == 0 || std::abs(snap::cross(da, db)) > std::sin(sameDirection) * la * lb)
        return false;
    const Vec u = da * (1 / la);
    const auto off = [&](SnapPoint p) { return std::abs(snap::cross(u, vec(p) - vec(a.from))); };
    if (off(b.from) > within || off(b.to) > within)
        return false;
    const double s0 = snap::dot(vec(b.from) - vec(a.from), u);
    const double s1 = snap::dot(vec(b.to) - vec(a.from), u);
    return std::max(s0, s1) >= -within && std::min(s0, s1) <= la + within;
}

bool onOneCircle(const StrokePiece& a, const StrokePiece& b, double within)
{
    return snap::length(vec(a.centre) - vec(b.centre)) <= within && std::abs(a.radius - b.radius) <= within;
}

// The arc's span of angles, counter to its sweep when that is negative, from within [0, 2 pi).
Span angles(const StrokePiece& arc)
{
    const double start = std::atan2(arc.from.y - arc.centre.y, arc.from.x - arc.centre.x);
    const double low = arc.sweep >= 0 ? start : start + arc.sweep;
    // Adding 4 pi before fmod brings any low above -4 pi into [0, 2 pi). Example: start -pi/2 with
    // sweep -pi/2 gives low -pi and the span [pi, 3 pi/2].
    const double from = std::fmod(low + 4 * pi, 2 * pi);
    return {from, from + std::abs(arc.sweep)};
}

// The first member has nonzero length, because onOneLine groups no zero-length piece; every member
// becomes its interval along that member's direction, and the joined intervals become lines
// running that way, whichever way each member ran.
std::vector<StrokePiece> mergedLines(const std::vector<StrokePiece>& group, double within)
{
    const Vec origin = vec(group.front().from);
    const Vec u = snap::normalised(vec(group.front().to) - origin);
    std::vector<Span> spans;
    for (const StrokePiece& p : group) {
        const double s0 = snap::dot(vec(p.from) - origin, u);
        const double s1 = snap::dot(vec(p.to) - origin, u);
        spans.push_back({std::min(s0, s1), std::max(s0, s1)});
    }
    std::vector<StrokePiece> out;
    for (const Span& s : joined(spans, within)) {
        // The ends of the pieces at the span's ends, so that ends moved to a junction stay there.
        auto endAt = [&](double along) {
            for (const StrokePiece& p : group)
                for (const SnapPoint e : {p.from, p.to})
                    if (std::abs(snap::dot(vec(e) - origin, u) - along) < 1e-9)
                        return e;
            return point(origin + u * along);
        };
        out.push_back({PieceKind::Line, endAt(s.from), endAt(s.to), {}, 0, 0});
    }
    return out;
}

// Centre and radius are the length-weighted means of the members'. Each member's angle span is
// added twice, as it is and one turn on, so that spans lying either side of angle 0 can join
// across it.
std::vector<StrokePiece> mergedArcs(const std::vector<StrokePiece>& group, double within)
{
    double weight = 0;
    Vec centre{};
    double radius = 0;
    std::vector<Span> spans;
    for (const StrokePiece& p : group) {
        const double length = p.radius * std::abs(p.sweep);
        weight += length;
        centre = centre + vec(p.centre) * length;
        radius += p.radius * length;
        const Span s = angles(p);
        spans.push_back(s);
        spans.push_back({s.from + 2 * pi, s.to + 2 * pi});  // so that a span over the zero angle joins
    }
    centre = centre * (1 / weight);
    radius /= weight;
    // The gap is turned from a distance along the circle into an angle: `within` 3 on radius 30
    // allows 0.1 radians.
    const double gap = within / radius;
    std::vector<Span> kept;
    for (const Span& s : joined(spans, gap)) {
        // A joined span of at least allRound (340 degrees) makes the whole group one circle,
        // starting at angle 0.
        if (s.to - s.from >= allRound) {
            const SnapPoint start = point(centre + Vec{radius, 0});
            return {{PieceKind::Circle, start, start, point(centre), radius, 2 * pi}};
        }
        if (s.from < 2 * pi)  // the rest are copies
            kept.push_back(s);
    }
    // A span near the zero angle may also lie within one that runs over it.
    auto within2pi = [](const Span& inner, const Span& outer) {
        return (outer.from <= inner.from && inner.to <= outer.to) ||
               (outer.from <= inner.from + 2 * pi && inner.to + 2 * pi <= outer.to);
    };
    std::vector<StrokePiece> out;
    // A span lying inside another, counting that span's copy one turn on, is dropped. The others
    // become arcs with positive sweep from s.from to s.to, so a member's negative sweep comes out
    // positive.
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const Span& s = kept[i];
        bool inside = false;
        for (std::size_t k = 0; k < kept.size(); ++k)
            inside = inside || (k != i && within2pi(s, kept[k]));
        if (inside)
            continue;
        const SnapPoint from = point(centre + Vec{std::cos(s.from), std::sin(s.from)} * radius);
        const SnapPoint to = point(centre + Vec{std::cos(s.to), std::sin(s.to)} * radius);
        out.push_back({PieceKind::Arc, from, to, point(centre), radius, s.to - s.from});
    }
    return out;
}

}  // namespace

// Every pair of pieces is tested, and groups join transitively, so a chain of overlapping lines
// forms one group even where its far members do not overlap.
void mergeContinuations(std::vector<StrokePiece>& pieces, double within)
{
    Groups groups(pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i)
        for (std::size_t k = i + 1; k < pieces.size(); ++k) {
            const StrokePiece& a = pieces[i];
            const StrokePiece& b = pieces[k];
            if (a.kind != b.kind || a.kind == PieceKind::Circle)
                continue;
            if (a.kind == PieceKind::Line ? onOneLine(a, b, within) : onOneCircle(a, b, within))
                groups.join(i, k);
        }
    // Each group gathers under its root's index, with members in input order; other indices keep
    // empty lists, which add nothing below.
    std::vector<std::vector<StrokePiece>> members(pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i)
        members[groups.root(i)].push_back(pieces[i]);
    std::vector<StrokePiece> out;
    for (const auto& group : members) {
        if (group.size() < 2) {
            // An arc going all round alone is the circle, broken where a stroke crossing it drew it aside.
            const bool round =
                !group.empty() && group.front().kind == PieceKind::Arc && std::abs(group.front().sweep) >= allRound;
            out.insert(out.end(), group.begin(), group.end());
            if (round) {
                StrokePiece& circle = out.back();
                circle.kind = PieceKind::Circle;
                // The circle starts at angle 0 about its centre, as the circles that mergedArcs
                // makes do.
                circle.to = circle.from = point(vec(circle.centre) + Vec{circle.radius, 0});
                circle.sweep = 2 * pi;
            }
            continue;
        }
        const auto merged =
            group.front().kind == PieceKind::Line ? mergedLines(group, within) : mergedArcs(group, within);
        out.insert(out.end(), merged.begin(), merged.end());
    }
    pieces = std::move(out);
}

}  // namespace raster::vectorising
