#include "raster/vectoriseRuns.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace raster::vectorising {

namespace {

using snap::Vec;

constexpr double sampleStep = 0.5;
// Across a stroke, its ink ends where the darkness falls below this share of the ink's.
constexpr double paperShare = 0.12;
constexpr int tangentReach = 3;
constexpr std::size_t fewestKept = 3;
constexpr double spurWidth = 0.7;
constexpr double widerThanCrossing = 1.3;

struct Across {
    double offset = 0;
    double width = 0;
};

// The middle and width of the ink across the stroke at `p`, along `normal`.
template <typename Share>
Across inkAcross(Vec p, Vec normal, double reach, const Share& shareAt)
{
    double sum = 0;
    double moment = 0;
    for (const double side : {1.0, -1.0}) {
        for (double s = side > 0 ? 0 : -sampleStep; std::abs(s) <= reach; s += side * sampleStep) {
            const double share = std::clamp(shareAt(p + normal * s), 0.0, 1.0);
            if (share < paperShare && std::abs(s) > 0.5)
                break;
            sum += share;
            moment += share * s;
        }
    }
    if (sum <= 0)
        return {0, 0};
    return {moment / sum, sum * sampleStep};
}

// Most strokes lie well inside the picture, where the samples need no
// clamping at its edges, and most in one tile, whose levels then hold for all.
Across inkAcross(const InkMap& ink, Vec p, Vec normal, double reach)
{
    const Vec a = p - normal * reach;
    const Vec b = p + normal * reach;
    if (!ink.inside(a) || !ink.inside(b))
        return inkAcross(p, normal, reach, [&](Vec q) { return ink.inkShare(q); });
    // The tiles are squares along the axes: a segment with both ends in one lies in it.
    const std::size_t t = ink.tileOf(a);
    if (t == ink.tileOf(b))
        return inkAcross(p, normal, reach, [&](Vec q) { return ink.inkShareIn(q, t); });
    return inkAcross(p, normal, reach, [&](Vec q) { return ink.inkShareIn(q, ink.tileOf(q)); });
}

double quantileOf(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    const auto at = static_cast<std::ptrdiff_t>(share * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + at, values.end());
    return values[static_cast<std::size_t>(at)];
}

double medianOf(const std::vector<double>& values) { return quantileOf(values, 0.5); }

void measure(const InkMap& ink, const SkeletonRun& from, Run& run, double reach)
{
    const auto& pixels = from.pixels;
    const auto n = static_cast<std::ptrdiff_t>(pixels.size());
    std::vector<double> widths;
    widths.reserve(pixels.size());
    run.points.reserve(pixels.size());
    run.widths.reserve(pixels.size());
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        auto at = [&](std::ptrdiff_t k) {
            if (from.closed)
                return pixels[static_cast<std::size_t>(((k % n) + n) % n)];
            return pixels[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(k, 0, n - 1))];
        };
        const Vec along = at(i + tangentReach) - at(i - tangentReach);
        const Vec p = pixels[static_cast<std::size_t>(i)];
        if (snap::length(along) == 0) {
            run.points.push_back(p);
            run.widths.push_back(0);
            continue;
        }
        const Vec normal = snap::perpendicular(snap::normalised(along));
        const Across across = inkAcross(ink, p, normal, reach);
        run.points.push_back(p + normal * across.offset);
        run.widths.push_back(across.width);
        widths.push_back(across.width);
    }
    run.width = medianOf(widths);
}

double runLength(const Run& run)
{
    double total = 0;
    for (std::size_t i = 1; i < run.points.size(); ++i)
        total += snap::length(run.points[i] - run.points[i - 1]);
    return total;
}

int findRoot(std::vector<int>& parent, int j)
{
    while (parent[static_cast<std::size_t>(j)] != j)
        j = parent[static_cast<std::size_t>(j)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(j)])];
    return j;
}

// The widest stroke at each junction; a short run's width counts only
// where no longer run meets there, as the other strokes' ink widens it.
std::vector<double> widestAt(const RunGraph& graph)
{
    std::vector<double> widest(graph.junctions.size(), 0);
    std::vector<double> widestShort(graph.junctions.size(), 0);
    for (const Run& run : graph.runs)
        if (!run.gone)
            for (const int j : {run.from, run.to})
                if (j >= 0) {
                    auto& w = run.points.size() >= fewestForWidth ? widest : widestShort;
                    w[static_cast<std::size_t>(j)] = std::max(w[static_cast<std::size_t>(j)], run.width);
                }
    for (std::size_t j = 0; j < widest.size(); ++j)
        if (widest[j] == 0)
            widest[j] = widestShort[j];
    return widest;
}

std::vector<std::vector<std::size_t>> runsAtJunctions(const RunGraph& graph)
{
    std::vector<std::vector<std::size_t>> runsAt(graph.junctions.size());
    for (std::size_t r = 0; r < graph.runs.size(); ++r)
        for (const int j : {graph.runs[r].from, graph.runs[r].to})
            if (j >= 0 && !graph.runs[r].gone)
                runsAt[static_cast<std::size_t>(j)].push_back(r);
    return runsAt;
}

// The widest of the runs other than r at junction j, read over enough
// centres where there are such runs.
double widestOther(const RunGraph& graph, const std::vector<std::vector<std::size_t>>& runsAt, int j, std::size_t r)
{
    double wide = 0;
    double wideShort = 0;
    for (const std::size_t other : runsAt[static_cast<std::size_t>(j)])
        if (other != r)
            (graph.runs[other].points.size() >= fewestForWidth ? wide : wideShort) =
                std::max(graph.runs[other].points.size() >= fewestForWidth ? wide : wideShort, graph.runs[other].width);
    return wide > 0 ? wide : wideShort;
}

double narrowestOther(const RunGraph& graph, const std::vector<std::vector<std::size_t>>& runsAt, int j, std::size_t r)
{
    double narrow = std::numeric_limits<double>::infinity();
    for (const std::size_t other : runsAt[static_cast<std::size_t>(j)])
        if (other != r)
            narrow = std::min(narrow, graph.runs[other].width);
    return narrow;
}

// Junctions joined by a run shorter than the strokes there are wide are one
// junction: strokes crossing thin out to forks a short run apart.
void mergeNearJunctions(RunGraph& graph)
{
    const auto runsAt = runsAtJunctions(graph);
    auto othersWidest = [&](std::size_t r) {
        return std::max(widestOther(graph, runsAt, graph.runs[r].from, r),
                        widestOther(graph, runsAt, graph.runs[r].to, r));
    };
    std::vector<int> parent(graph.junctions.size());
    std::iota(parent.begin(), parent.end(), 0);
    for (std::size_t r = 0; r < graph.runs.size(); ++r) {
        Run& run = graph.runs[r];
        if (run.gone || run.from < 0 || run.to < 0)
            continue;
        const double wide = othersWidest(r);
        const double length = runLength(run);
        // Up to twice as long where the ink between reads wider than any stroke there: one crossing's middle.
        auto inCrossing = [&] { return quantileOf(run.widths, 0.25) > 1.3 * wide; };
        if (length <= wide + 2 || (length <= 2 * wide + 2 && inCrossing())) {
            parent[static_cast<std::size_t>(findRoot(parent, run.from))] = findRoot(parent, run.to);
            run.gone = true;
        }
    }
    std::vector<Vec> sum(graph.junctions.size());
    std::vector<int> count(graph.junctions.size(), 0);
    for (std::size_t j = 0; j < parent.size(); ++j) {
        const auto root = static_cast<std::size_t>(findRoot(parent, static_cast<int>(j)));
        sum[root] = sum[root] + graph.junctions[j].middle;
        ++count[root];
    }
    std::vector<Junction> merged = graph.junctions;
    for (std::size_t j = 0; j < parent.size(); ++j) {
        const auto root = static_cast<std::size_t>(findRoot(parent, static_cast<int>(j)));
        merged[root].middle = sum[root] * (1.0 / count[root]);
        merged[j].reach = std::max(merged[j].reach, snap::length(graph.junctions[j].middle - merged[root].middle));
    }
    for (std::size_t j = 0; j < parent.size(); ++j) {
        const auto root = static_cast<std::size_t>(findRoot(parent, static_cast<int>(j)));
        merged[root].reach = std::max(merged[root].reach, merged[j].reach);
    }
    graph.junctions = merged;
    for (Run& run : graph.runs) {
        run.from = run.from >= 0 ? findRoot(parent, run.from) : -1;
        run.to = run.to >= 0 ? findRoot(parent, run.to) : -1;
    }
}

std::vector<int> runEndsAt(const RunGraph& graph)
{
    std::vector<int> ends(graph.junctions.size(), 0);
    for (const Run& run : graph.runs)
        if (!run.gone)
            for (const int j : {run.from, run.to})
                if (j >= 0)
                    ++ends[static_cast<std::size_t>(j)];
    return ends;
}

// Short runs from a junction to a free end that stay within the ink of the
// widest stroke there and read about as wide: the thinning's spurs into a
// corner of that ink.
void pruneSpurs(RunGraph& graph)
{
    const std::vector<double> widest = widestAt(graph);
    const std::vector<int> ends = runEndsAt(graph);
    for (Run& run : graph.runs) {
        if (run.gone || (run.from >= 0) == (run.to >= 0))
            continue;
        const auto j = static_cast<std::size_t>(std::max(run.from, run.to));
        if (ends[j] >= 3 && runLength(run) <= 0.8 * widest[j] + 2 && run.width > spurWidth * widest[j])
            run.gone = true;
    }
}

// Leaves out the centres a junction disturbs at either end: those within
// its reach, and beyond it those where the ink across runs into the other
// strokes and so reads wider.
void trimAtJunctions(RunGraph& graph)
{
    const auto runsAt = runsAtJunctions(graph);
    for (std::size_t r = 0; r < graph.runs.size(); ++r) {
        Run& run = graph.runs[r];
        if (run.gone)
            continue;
        // Most of a short run may be disturbed: its own width is read from its narrower centres.
        const double widened =
            run.from >= 0 || run.to >= 0 ? 1.4 * quantileOf(run.widths, 0.25) + 1 : 0;
        auto disturbed = [&](int j, std::size_t k) {
            const Junction& junction = graph.junctions[static_cast<std::size_t>(j)];
            // The other strokes' ink reaches half their width from the middle, and the blur a little farther.
            const double reach = junction.reach + 0.5 * widestOther(graph, runsAt, j, r) + 2;
            const double away = snap::length(run.points[k] - junction.middle);
            return away < reach || (away < 2 * reach && run.widths[k] > widened);
        };
        std::size_t first = 0;
        std::size_t last = run.points.size();
        if (run.from >= 0)
            while (first < last && disturbed(run.from, first))
                ++first;
        if (run.to >= 0)
            while (last > first && disturbed(run.to, last - 1))
                --last;
        // A short stroke out of a junction to a free end keeps its outer
        // centres: its line is read from them.
        if ((run.from >= 0) != (run.to >= 0) && last < first + 2 && run.points.size() >= 2) {
            first = run.from >= 0 ? run.points.size() - 2 : 0;
            last = first + 2;
        }
        // A stroke crossed many times close together: one wider than the
        // strokes crossing it keeps its middle centres, which they hardly
        // disturb; another goes on through the junctions' middles.
        if (run.from >= 0 && run.to >= 0 && last < first + fewestKept) {
            const double crossing =
                std::max(narrowestOther(graph, runsAt, run.from, r), narrowestOther(graph, runsAt, run.to, r));
            if (quantileOf(run.widths, 0.25) > widerThanCrossing * crossing && run.points.size() >= fewestKept) {
                first = (run.points.size() - fewestKept) / 2;
                last = first + fewestKept;
            } else {
                run.hollow = true;
                first = last;
            }
        }
        run.points = std::vector<Vec>(run.points.begin() + static_cast<std::ptrdiff_t>(first),
                                      run.points.begin() + static_cast<std::ptrdiff_t>(last));
        run.widths = std::vector<double>(run.widths.begin() + static_cast<std::ptrdiff_t>(first),
                                         run.widths.begin() + static_cast<std::ptrdiff_t>(last));
        if (run.hollow)
            continue;
        if (run.points.size() < 2)
            run.gone = true;
        else
            run.width = medianOf(run.widths);
    }
}

}  // namespace

RunGraph measuredRuns(const InkMap& ink, const Skeleton& skeleton, double widestStroke)
{
    RunGraph graph;
    for (const Vec middle : skeleton.junctions)
        graph.junctions.push_back({middle, 0});
    const double reach = widestStroke / 2 + 3;
    for (const SkeletonRun& from : skeleton.runs) {
        Run run;
        run.from = from.from;
        run.to = from.to;
        run.closed = from.closed;
        measure(ink, from, run, reach);
        run.gone = run.width > widestStroke;
        graph.runs.push_back(std::move(run));
    }
    // A run between junctions no farther apart than the widest stroke,
    // where several strokes cross in a small hole, reads the ink of all of
    // them across it: it is left out of the tidying as a filled area would
    // be, and then strokes may go on through it as through a hollow run.
    std::vector<std::size_t> crowded;
    for (std::size_t r = 0; r < graph.runs.size(); ++r) {
        const Run& run = graph.runs[r];
        if (run.gone && run.from >= 0 && run.to >= 0 && run.from != run.to &&
            snap::length(graph.junctions[static_cast<std::size_t>(run.from)].middle -
                         graph.junctions[static_cast<std::size_t>(run.to)].middle) <= widestStroke)
            crowded.push_back(r);
    }
    mergeNearJunctions(graph);
    for (int round = 0; round < 2; ++round)
        pruneSpurs(graph);
    trimAtJunctions(graph);
    for (const std::size_t r : crowded) {
        Run& run = graph.runs[r];
        if (run.from == run.to)
            continue;
        run.gone = false;
        run.hollow = true;
        run.points.clear();
        run.widths.clear();
    }
    return graph;
}

Vec inkEnd(const InkMap& ink, Vec last, Vec outward, double width)
{
    const double own = ink.inkShare(last);
    const double half = own / 2;
    double before = own;
    const double farthest = width + 6;
    for (double s = 0.25; s <= farthest; s += 0.25) {
        const double share = ink.inkShare(last + outward * s);
        if (share < half) {
            const double t = before > share ? (before - half) / (before - share) : 0;
            return last + outward * (s - 0.25 + 0.25 * t);
        }
        before = share;
    }
    return last;
}

}  // namespace raster::vectorising
