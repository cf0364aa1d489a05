#include "raster/vectoriseStrokes.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "raster/snapFit.h"
#include "raster/vectoriseRuns.h"

namespace raster::vectorising {

namespace {

using snap::Vec;

// How far along each run its heading into a junction is read.
double spanOf(double width) { return std::max(15.0, 4 * width); }
constexpr double leastCornerAngle = 0.15;
// Centres near a junction stray farther than the fit's tolerance.
constexpr double pairingSlack = 2;

// One end of a run: end 2 r is run r's start, 2 r + 1 its end.
int runOf(int end) { return end / 2; }
bool atStart(int end) { return end % 2 == 0; }

// The centres of a run nearest the end, the nearest first, up to `span`
// along; of a hollow run, the middle of the junction at its other end.
std::vector<Vec> nearEnd(const RunGraph& graph, int end, double span)
{
    const Run& run = graph.runs[static_cast<std::size_t>(runOf(end))];
    const bool start = atStart(end);
    if (run.hollow)
        return {graph.junctions[static_cast<std::size_t>(start ? run.to : run.from)].middle};
    std::vector<Vec> near;
    double along = 0;
    const std::size_t n = run.points.size();
    for (std::size_t k = 0; k < n; ++k) {
        const Vec p = run.points[start ? k : n - 1 - k];
        if (!near.empty())
            along += snap::length(p - near.back());
        if (along > span)
            break;
        near.push_back(p);
    }
    return near;
}

// The line or circle both runs follow through a junction.
struct Through {
    bool circle = false;
    Vec point;  // on the line
    Vec direction;
    Vec centre;
    double radius = 0;

    Vec onto(Vec p) const
    {
        if (circle)
            return centre + snap::normalised(p - centre) * radius;
        return point + direction * snap::dot(p - point, direction);
    }
};

// Ends to link: a and b at one junction, or a at one end of a chain of
// hollow runs and b at its other end, through them.
struct Pairing {
    int a = -1;
    int b = -1;
    std::vector<int> hollows;  // the hollow runs' ends met first, from a's junction on
    double misfit = 0;
    Through through;
};

// Where the strokes crossing a hole's middle lie a few pixels from its
// ring, one stroke may pass through this many hollow runs in a row.
constexpr std::size_t mostHollowsInARow = 3;

// Fewer centres than this on either side leave a circle through both
// unsettled: it bends to meet any few centres, as where a ring's centres
// meet the stub of a line leaving it.
constexpr std::size_t fewestForCircle = 3;

// The line or circle through both sets of centres, where it fits them all
// within the tolerance; the smaller misfit of the two. A circle only where
// `bends`.
std::optional<std::pair<double, Through>> fitThrough(const std::vector<Vec>& both, double allowed, bool bends)
{
    std::optional<std::pair<double, Through>> best;
    auto consider = [&](const Through& through) {
        double worst = 0;
        double squares = 0;
        for (const Vec p : both) {
            const double d = snap::length(p - through.onto(p));
            worst = std::max(worst, d);
            squares += d * d;
        }
        const double misfit = std::sqrt(squares / static_cast<double>(both.size()));
        if (worst <= allowed && (!best || misfit < best->first))
            best = std::make_pair(misfit, through);
    };
    if (const auto line = snap::fitLine(both))
        consider({false, line->point, line->direction, {}, 0});
    if (const auto circle = bends ? snap::fitCircle(both) : std::nullopt)
        consider({true, {}, {}, circle->centre, circle->radius});
    return best;
}

// A run's heading out of a junction, from the centres nearest it (a small
// circle turns much within the span read for the fit), or from the
// junction's middle to its only centre.
constexpr std::size_t headingReach = 8;

Vec headingOut(const std::vector<Vec>& near, Vec middle)
{
    if (near.size() < 2)
        return snap::normalised(near.front() - middle);
    return snap::normalised(near[std::min(near.size() - 1, headingReach)] - near.front());
}

// Whether runs a and b may be one stroke: about as wide, where both widths are known.
bool widthsAlike(const Run& ra, const Run& rb)
{
    const bool known = ra.points.size() >= fewestForWidth && rb.points.size() >= fewestForWidth;
    return !known || std::abs(ra.width - rb.width) <= std::max(1.5, 0.3 * std::max(ra.width, rb.width));
}

std::optional<Pairing> pairOf(const RunGraph& graph, int a, int b, double tolerance)
{
    const Run& ra = graph.runs[static_cast<std::size_t>(runOf(a))];
    const Run& rb = graph.runs[static_cast<std::size_t>(runOf(b))];
    // A hollow run says nothing of the way through it: a stroke through it
    // is judged on the runs beyond.
    if (ra.hollow || rb.hollow || !widthsAlike(ra, rb))
        return std::nullopt;
    const double width = std::max(ra.width, rb.width);
    const std::vector<Vec> nearA = nearEnd(graph, a, spanOf(width));
    const std::vector<Vec> nearB = nearEnd(graph, b, spanOf(width));
    // Few centres fit anything: then only a stroke going on nearly straight.
    const bool fewCentres = nearA.size() + nearB.size() < 4;
    const Vec middle = graph.junctions[static_cast<std::size_t>(a % 2 == 0 ? ra.from : ra.to)].middle;
    const Vec outA = headingOut(nearA, middle);
    const Vec outB = headingOut(nearB, middle);
    if (snap::dot(outA, outB) > (fewCentres ? -0.9 : -0.3))
        return std::nullopt;
    std::vector<Vec> both = nearA;
    both.insert(both.end(), nearB.begin(), nearB.end());
    const bool bends = std::min(nearA.size(), nearB.size()) >= fewestForCircle;
    const auto fit = fitThrough(both, pairingSlack * std::max(0.75, tolerance * width), bends);
    if (!fit)
        return std::nullopt;
    return Pairing{a, b, {}, fit->first, fit->second};
}

// Run a going on through the hollow runs entered at `hollows`, the first at
// a's junction, into run b at the last one's other junction: judged on a's
// and b's centres, the hollow runs' far junctions lying on the way, within
// their reach where near junctions were merged.
std::optional<Pairing> pairThrough(const RunGraph& graph, int a, const std::vector<int>& hollows, int b,
                                   double tolerance)
{
    const Run& ra = graph.runs[static_cast<std::size_t>(runOf(a))];
    const Run& rb = graph.runs[static_cast<std::size_t>(runOf(b))];
    if (rb.hollow || !widthsAlike(ra, rb))
        return std::nullopt;
    const double width = std::max(ra.width, rb.width);
    std::vector<Vec> both = nearEnd(graph, a, spanOf(width));
    const std::vector<Vec> nearB = nearEnd(graph, b, spanOf(width));
    if (both.size() < 2 || nearB.size() < 2)
        return std::nullopt;
    const bool bends = std::min(both.size(), nearB.size()) >= fewestForCircle;
    both.insert(both.end(), nearB.begin(), nearB.end());
    const double allowed = pairingSlack * std::max(0.75, tolerance * width);
    const auto fit = fitThrough(both, allowed, bends);
    if (!fit)
        return std::nullopt;
    for (const int hollow : hollows) {
        const Run& run = graph.runs[static_cast<std::size_t>(runOf(hollow))];
        const Junction& far = graph.junctions[static_cast<std::size_t>(atStart(hollow) ? run.to : run.from)];
        if (snap::length(fit->second.onto(far.middle) - far.middle) > 2 * allowed + far.reach)
            return std::nullopt;
    }
    return Pairing{a, b, hollows, fit->first, fit->second};
}

// The fits' cost grows faster than a stroke's length: where the centres run
// on smoothly, every other one still leaves many to each piece; about a
// turn all are kept, so that a corner stays as sharp as it was read.
constexpr double smoothTurn = 0.26;
constexpr std::size_t turnReach = 3;
const double tanSmoothTurn = std::tan(smoothTurn);

std::vector<Vec> everyOther(const std::vector<Vec>& points)
{
    const std::size_t n = points.size();
    std::vector<bool> keep(n, false);
    for (std::size_t i = 0; i < n; i += 2)
        keep[i] = true;
    if (n > 0)
        keep[n - 1] = true;
    for (std::size_t i = 2; i + 2 < n; ++i) {
        const Vec before = points[i] - points[i - 2];
        const Vec after = points[i + 2] - points[i];
        // Turning by more than smoothTurn: the cross product large beside the dot product, or turning back.
        const double dot = snap::dot(before, after);
        if (dot < 0 || std::abs(snap::cross(before, after)) > tanSmoothTurn * dot)
            for (std::size_t k = i - std::min(i, turnReach); k <= std::min(n - 1, i + turnReach); ++k)
                keep[k] = true;
    }
    std::vector<Vec> fewer;
    for (std::size_t i = 0; i < n; ++i)
        if (keep[i])
            fewer.push_back(points[i]);
    return fewer;
}

class Joiner {
public:
    Joiner(const InkMap& ink, RunGraph graph, const StrokeSettings& settings)
        : ink(ink), graph(std::move(graph)), settings(settings), partner(2 * this->graph.runs.size(), -1),
          through(2 * this->graph.runs.size())
    { }

    Strokes strokes()
    {
        pairAtJunctions();
        Strokes result;
        for (const Junction& j : graph.junctions)
            result.junctions.push_back(j.middle);
        std::vector<bool> used(graph.runs.size(), false);
        for (std::size_t r = 0; r < graph.runs.size(); ++r) {
            if (graph.runs[r].gone || used[r])
                continue;
            result.strokes.push_back(walk(firstEnd(static_cast<int>(r)), used));
        }
        return result;
    }

private:
    int junctionAt(int end) const
    {
        const Run& run = graph.runs[static_cast<std::size_t>(runOf(end))];
        return atStart(end) ? run.from : run.to;
    }

    void pairAtJunctions()
    {
        std::vector<std::vector<int>> endsAt(graph.junctions.size());
        for (std::size_t r = 0; r < graph.runs.size(); ++r)
            if (!graph.runs[r].gone)
                for (const int end : {2 * static_cast<int>(r), 2 * static_cast<int>(r) + 1})
                    if (junctionAt(end) >= 0)
                        endsAt[static_cast<std::size_t>(junctionAt(end))].push_back(end);
        std::vector<Pairing> candidates;
        for (const std::vector<int>& ends : endsAt)
            for (const int a : ends)
                for (const int b : ends) {
                    if (a < b)
                        if (auto pairing = pairOf(graph, a, b, settings.tolerance))
                            candidates.push_back(*pairing);
                    if (a != b && !graph.runs[static_cast<std::size_t>(runOf(a))].hollow) {
                        std::vector<int> hollows;
                        pairOnThrough(endsAt, a, b, hollows, candidates);
                    }
                }
        std::sort(candidates.begin(), candidates.end(),
                  [](const Pairing& x, const Pairing& y) { return x.misfit < y.misfit; });
        auto free = [&](int end) { return partner[static_cast<std::size_t>(end)] < 0; };
        for (const Pairing& p : candidates) {
            const bool hollowsFree =
                std::all_of(p.hollows.begin(), p.hollows.end(), [&](int h) { return free(h) && free(h ^ 1); });
            if (!free(p.a) || !free(p.b) || !hollowsFree)
                continue;
            int from = p.a;
            for (const int h : p.hollows) {
                link(from, h, p.through);
                from = h ^ 1;
            }
            link(from, p.b, p.through);
        }
        // Two runs alone at a junction go on into each other, round a corner if not smoothly.
        for (const std::vector<int>& ends : endsAt)
            if (ends.size() == 2 && free(ends[0]) && free(ends[1]))
                link(ends[0], ends[1], std::nullopt);
    }

    // Candidates for run a's end going on through the hollow run entered at
    // `hollow` (after those in `hollows`) into a run at its far junction, or
    // on through further hollow runs.
    void pairOnThrough(const std::vector<std::vector<int>>& endsAt, int a, int hollow, std::vector<int>& hollows,
                       std::vector<Pairing>& candidates) const
    {
        const int beyond = junctionAt(hollow ^ 1);
        if (!graph.runs[static_cast<std::size_t>(runOf(hollow))].hollow || beyond == junctionAt(hollow) ||
            hollows.size() == mostHollowsInARow ||
            std::any_of(hollows.begin(), hollows.end(), [&](int h) { return runOf(h) == runOf(hollow); }))
            return;
        hollows.push_back(hollow);
        for (const int c : endsAt[static_cast<std::size_t>(beyond)]) {
            if (c == (hollow ^ 1) || runOf(c) == runOf(a))
                continue;
            if (graph.runs[static_cast<std::size_t>(runOf(c))].hollow)
                pairOnThrough(endsAt, a, c, hollows, candidates);
            else if (auto pairing = pairThrough(graph, a, hollows, c, settings.tolerance))
                candidates.push_back(*pairing);
        }
        hollows.pop_back();
    }

    void link(int a, int b, std::optional<Through> way)
    {
        partner[static_cast<std::size_t>(a)] = b;
        partner[static_cast<std::size_t>(b)] = a;
        through[static_cast<std::size_t>(a)] = through[static_cast<std::size_t>(b)] = way;
    }

    // The end a stroke through run r starts at: back along the pairings to
    // an unpaired end, or r's start when they come round to r again.
    int firstEnd(int r) const
    {
        int end = 2 * r;
        while (partner[static_cast<std::size_t>(end)] >= 0) {
            const int before = partner[static_cast<std::size_t>(end)] ^ 1;
            if (runOf(before) == r)
                return 2 * r;
            end = before;
        }
        return end;
    }

    JoinedStroke walk(int end, std::vector<bool>& used)
    {
        JoinedStroke joined;
        auto& chain = joined.stroke.chain;
        double widthSum = 0;
        double lengthSum = 0;
        const int first = end;
        joined.startJunction = junctionAt(end);
        while (true) {
            const Run& run = graph.runs[static_cast<std::size_t>(runOf(end))];
            used[static_cast<std::size_t>(runOf(end))] = true;
            std::vector<Vec> points = everyOther(run.points);
            if (!atStart(end))
                std::reverse(points.begin(), points.end());
            if (run.hollow) {
                const auto& way = through[static_cast<std::size_t>(end)];
                const Vec far = nearEnd(graph, end, 0).front();
                points = {way ? way->onto(far) : far};
            }
            for (const Vec p : points)
                chain.push_back({p.x, p.y});
            widthSum += run.width * static_cast<double>(points.size());
            lengthSum += static_cast<double>(points.size());
            const int out = end ^ 1;
            const int next = partner[static_cast<std::size_t>(out)];
            if (run.closed && next < 0) {
                joined.stroke.closed = true;
                break;
            }
            if (next < 0) {
                joined.endJunction = junctionAt(out);
                break;
            }
            joined.through.push_back(junctionAt(out));
            const Run& onward = graph.runs[static_cast<std::size_t>(runOf(next))];
            const Vec to = onward.hollow   ? nearEnd(graph, next, 0).front()
                           : atStart(next) ? onward.points.front()
                                           : onward.points.back();
            bridge(chain, out, to, through[static_cast<std::size_t>(out)], next);
            if (next == first) {
                joined.stroke.closed = true;
                joined.startJunction = -1;
                break;
            }
            end = next;
        }
        joined.stroke.width = lengthSum > 0 ? widthSum / lengthSum : 1;
        // Back at the junction it left: a closed stroke passing it.
        if (joined.startJunction >= 0 && joined.startJunction == joined.endJunction) {
            joined.stroke.closed = true;
            joined.through.push_back(joined.startJunction);
            joined.startJunction = joined.endJunction = -1;
        }
        finishEnds(joined);
        return joined;
    }

    // Centres across a junction, from the end of `points` to `to`: on the
    // line or circle both sides follow, else round the corner where their
    // lines cross.
    void bridge(std::vector<SnapPoint>& chain, int out, Vec to, const std::optional<Through>& way, int next) const
    {
        const Vec from{chain.back().x, chain.back().y};
        std::vector<Vec> corners{from};
        if (!way) {
            const double span = spanOf(graph.runs[static_cast<std::size_t>(runOf(next))].width);
            const auto a = snap::fitLine(nearEnd(graph, out, span));
            const auto b = snap::fitLine(nearEnd(graph, next, span));
            if (a && b)
                if (const auto corner = snap::intersection(*a, *b, leastCornerAngle))
                    if (snap::length(*corner - from) < 3 * span && snap::length(*corner - to) < 3 * span)
                        corners.push_back(*corner);
        }
        corners.push_back(to);
        for (std::size_t c = 1; c < corners.size(); ++c) {
            const Vec a = corners[c - 1];
            const Vec b = corners[c];
            const int steps = static_cast<int>(std::floor(snap::length(b - a)));
            for (int s = 1; s < steps; ++s) {
                Vec p = a + (b - a) * (static_cast<double>(s) / steps);
                if (way)
                    p = way->onto(p);
                chain.push_back({p.x, p.y});
            }
            if (c + 1 < corners.size())
                chain.push_back({b.x, b.y});
        }
    }

    // A free end reaches to where the ink ends; a junction's end at its middle.
    void finishEnds(JoinedStroke& joined) const
    {
        FollowedStroke& stroke = joined.stroke;
        if (stroke.closed || stroke.chain.size() < 2)
            return;
        auto endAt = [&](int junction, bool atFront) {
            FollowEnd end;
            if (junction >= 0) {
                end.reason = FollowStop::Junction;
                const Vec m = graph.junctions[static_cast<std::size_t>(junction)].middle;
                end.at = {m.x, m.y};
                return end;
            }
            std::vector<Vec> near;
            const std::size_t n = stroke.chain.size();
            for (std::size_t k = 0; k < std::min<std::size_t>(n, 8); ++k) {
                const SnapPoint p = stroke.chain[atFront ? k : n - 1 - k];
                near.push_back({p.x, p.y});
            }
            const Vec outward = snap::normalised(near.front() - near.back());
            const Vec tip = inkEnd(ink, near.front(), outward, stroke.width);
            end.reason = FollowStop::End;
            end.at = {tip.x, tip.y};
            return end;
        };
        stroke.start = endAt(joined.startJunction, true);
        stroke.end = endAt(joined.endJunction, false);
    }

    const InkMap& ink;
    RunGraph graph;
    StrokeSettings settings;
    std::vector<int> partner;
    std::vector<std::optional<Through>> through;
};

}  // namespace

Strokes strokesOf(const InkMap& ink, const Skeleton& skeleton, const StrokeSettings& settings)
{
    return Joiner(ink, measuredRuns(ink, skeleton, settings.widestStroke), settings).strokes();
}

}  // namespace raster::vectorising
