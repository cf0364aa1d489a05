#include "raster/vectorise.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <numeric>
#include <optional>

#include "raster/snapFit.h"
#include "raster/vectoriseInk.h"
#include "raster/vectoriseJoin.h"
#include "raster/vectoriseMerge.h"
#include "raster/vectoriseSkeleton.h"
#include "raster/vectoriseStrokes.h"

namespace raster {

namespace {

using snap::Vec;
using vectorising::FittedStroke;

constexpr double pi = std::numbers::pi;
// Hatching: lines within this angle of each other, at least this many side by side.
constexpr double hatchingAngle = 3 * pi / 180;
constexpr int fewestHatchingLines = 3;
// The least a centre's distance from its fit is allowed, as the fit of the strokes allows it.
constexpr double finestTolerance = 0.75;

Vec vec(SnapPoint p) { return {p.x, p.y}; }

// Whether two lines run side by side closer than `spacing`: parallel, and
// each overlapping the other along its length.
bool sideBySide(const StrokePiece& a, const StrokePiece& b, double spacing)
{
    const Vec da = vec(a.to) - vec(a.from);
    const Vec db = vec(b.to) - vec(b.from);
    const double la = snap::length(da);
    const double lb = snap::length(db);
    if (la == 0 || lb == 0 || std::abs(snap::cross(da, db)) > std::sin(hatchingAngle) * la * lb)
        return false;
    const Vec u = da * (1 / la);
    const Vec midB = (vec(b.from) + vec(b.to)) * 0.5;
    if (std::abs(snap::cross(u, midB - vec(a.from))) >= spacing)
        return false;
    const double s0 = snap::dot(vec(b.from) - vec(a.from), u);
    const double s1 = snap::dot(vec(b.to) - vec(a.from), u);
    return std::max(s0, s1) > 0 && std::min(s0, s1) < la;
}

// Leaves out the lines that lie side by side closer than `spacing` in
// groups of three or more.
void leaveOutHatching(std::vector<StrokePiece>& pieces, double spacing)
{
    std::vector<std::size_t> lines;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        if (pieces[i].kind == PieceKind::Line)
            lines.push_back(i);
    auto angleOf = [&](std::size_t i) {
        const Vec d = vec(pieces[i].to) - vec(pieces[i].from);
        return std::fmod(std::atan2(d.y, d.x) + 2 * pi, pi);
    };
    std::sort(lines.begin(), lines.end(), [&](std::size_t a, std::size_t b) { return angleOf(a) < angleOf(b); });
    std::vector<std::size_t> group(pieces.size());
    std::iota(group.begin(), group.end(), 0);
    auto root = [&](std::size_t i) {
        while (group[i] != i)
            i = group[i] = group[group[i]];
        return i;
    };
    for (std::size_t i = 0; i < lines.size(); ++i)
        for (std::size_t k = i + 1; k < lines.size() + i; ++k) {
            const std::size_t other = lines[k % lines.size()];
            if (std::abs(std::remainder(angleOf(other) - angleOf(lines[i]), pi)) > hatchingAngle)
                break;
            if (sideBySide(pieces[lines[i]], pieces[other], spacing))
                group[root(lines[i])] = root(other);
        }
    std::vector<int> members(pieces.size(), 0);
    for (const std::size_t i : lines)
        ++members[root(i)];
    std::vector<StrokePiece> kept;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        if (pieces[i].kind != PieceKind::Line || members[root(i)] < fewestHatchingLines)
            kept.push_back(pieces[i]);
    pieces = std::move(kept);
}

// An arc bowing less than this from its chord is a line the centreline's
// wander bent.
constexpr double flattestBow = 0.6;
// Arcs whose centres and radii, or lines whose joints, differ by no more than
// this or the fit's tolerance are one.
constexpr double alikePieces = 1.5;

void straightenFlatArcs(std::vector<StrokePiece>& pieces)
{
    for (StrokePiece& piece : pieces)
        if (piece.kind == PieceKind::Arc && piece.radius * (1 - std::cos(piece.sweep / 2)) < flattestBow)
            piece = {PieceKind::Line, piece.from, piece.to, {}, 0, 0};
}

// The strokes crossing a closed stroke pull its centres aside up to this
// far from where they cross, in stroke widths and pixels.
constexpr double crossingPullWidths = 1;
constexpr double crossingPull = 4;
// A circle needs most of its centres within the tolerance of it.
constexpr double leastClearShare = 0.5;
constexpr int circleRounds = 3;
constexpr std::size_t fewestCircleCentres = 8;
// The farthest a pulled centre may lie from the circle, in tolerances.
constexpr double farthestPulled = 3;

// A closed stroke that is a circle but for centres near the junctions it
// passes, which the strokes crossing there pull aside: the circle fitted to
// the centres that lie on it. The general fit would break it at those centres.
std::optional<StrokePiece> circleOf(const vectorising::JoinedStroke& joined, const std::vector<Vec>& junctions,
                                    double tolerance)
{
    const FollowedStroke& stroke = joined.stroke;
    if (!stroke.closed || stroke.chain.size() < fewestCircleCentres)
        return std::nullopt;
    const double allowed = std::max(finestTolerance, tolerance * stroke.width);
    const double pulled = crossingPullWidths * stroke.width + crossingPull;
    std::vector<Vec> all;
    for (const SnapPoint c : stroke.chain)
        all.push_back({c.x, c.y});
    std::optional<snap::CircleFit> circle;
    auto off = [&](Vec p) { return std::abs(snap::length(p - circle->centre) - circle->radius); };
    std::vector<Vec> clear = all;
    for (int round = 0; round < circleRounds; ++round) {
        circle = snap::fitCircle(clear);
        if (!circle)
            return std::nullopt;
        clear.clear();
        std::copy_if(all.begin(), all.end(), std::back_inserter(clear), [&](Vec p) { return off(p) <= allowed; });
        if (static_cast<double>(clear.size()) < leastClearShare * static_cast<double>(all.size()))
            return std::nullopt;
    }
    auto nearCrossing = [&](Vec p) {
        return std::any_of(joined.through.begin(), joined.through.end(),
                           [&](int j) { return snap::length(p - junctions[static_cast<std::size_t>(j)]) < pulled; });
    };
    const bool onCircle = std::all_of(all.begin(), all.end(), [&](Vec p) {
        return off(p) <= allowed || (off(p) <= farthestPulled * allowed && nearCrossing(p));
    });
    if (!onCircle)
        return std::nullopt;
    const Vec start = circle->centre + snap::normalised(clear.front() - circle->centre) * circle->radius;
    const SnapPoint at{start.x, start.y};
    return StrokePiece{PieceKind::Circle, at, at, {circle->centre.x, circle->centre.y}, circle->radius, 2 * pi};
}

// The end of a piece moved along its curve to the foot of `to`.
void moveEnd(StrokePiece& piece, bool start, Vec to)
{
    SnapPoint& end = start ? piece.from : piece.to;
    if (piece.kind == PieceKind::Line) {
        end = {to.x, to.y};
        return;
    }
    const Vec c = vec(piece.centre);
    const Vec foot = c + snap::normalised(to - c) * piece.radius;
    const double turn =
        std::remainder(std::atan2(foot.y - c.y, foot.x - c.x) - std::atan2(end.y - c.y, end.x - c.x), 2 * pi);
    piece.sweep += start ? -turn : turn;
    end = {foot.x, foot.y};
}

// A piece shorter than the stroke is wide at an end in a junction lies in
// the other strokes' ink, where the centres stray: the piece next to it
// reaches the junction instead.
void dropStubsAtJunctions(FittedStroke& f, double width)
{
    if (f.closed)
        return;
    if (f.startJunction >= 0 && f.pieces.size() >= 2 && vectorising::pieceLength(f.pieces.front()) < width) {
        const Vec end = vec(f.pieces.front().from);
        f.pieces.erase(f.pieces.begin());
        moveEnd(f.pieces.front(), true, end);
    }
    if (f.endJunction >= 0 && f.pieces.size() >= 2 && vectorising::pieceLength(f.pieces.back()) < width) {
        const Vec end = vec(f.pieces.back().to);
        f.pieces.pop_back();
        moveEnd(f.pieces.back(), false, end);
    }
}

double strokeLength(const FittedStroke& stroke)
{
    double total = 0;
    for (const StrokePiece& piece : stroke.pieces)
        total += vectorising::pieceLength(piece);
    return total;
}

}  // namespace

std::vector<StrokePiece> vectoriseRegion(const GreyView& picture, PixelBox box, const VectoriseOptions& options,
                                         const VectoriseProgress& progress)
{
    auto goOn = [&](double done) { return !progress || progress(done); };
    vectorising::InkMap ink(picture, box);
    if (!goOn(0.1))
        return {};
    if (!ink.hasInk())
        return {};
    std::vector<std::size_t> inked =
        vectorising::keptMarks(ink, options.shortestStroke, options.leaveOutText ? options.largestText : 0);
    if (!goOn(0.2))
        return {};
    double thinned = 0.2;
    if (!vectorising::thin(ink, inked, [&] {
            thinned = std::min(0.45, thinned + 0.03);
            return goOn(thinned);
        }))
        return {};
    const vectorising::Skeleton skeleton = vectorising::skeletonRuns(ink, inked);
    if (!goOn(0.5))
        return {};
    const vectorising::Strokes strokes =
        vectorising::strokesOf(ink, skeleton, {options.widestStroke, options.tolerance});
    if (!goOn(0.7))
        return {};
    std::vector<FittedStroke> fitted;
    for (std::size_t i = 0; i < strokes.strokes.size(); ++i) {
        const vectorising::JoinedStroke& s = strokes.strokes[i];
        const auto circle = circleOf(s, strokes.junctions, options.tolerance);
        FittedStroke f{circle ? std::vector<StrokePiece>{*circle} : strokePieces(s.stroke, {options.tolerance}),
                       s.startJunction, s.endJunction, s.through, s.stroke.closed};
        dropStubsAtJunctions(f, s.stroke.width);
        straightenFlatArcs(f.pieces);
        vectorising::mergeAlikePieces(f, std::max(alikePieces, options.tolerance * s.stroke.width));
        if (!f.pieces.empty() && strokeLength(f) >= options.shortestStroke)
            fitted.push_back(std::move(f));
        if (i % 256 == 255 && !goOn(0.7 + 0.25 * static_cast<double>(i) / static_cast<double>(strokes.strokes.size())))
            return {};
    }
    if (!goOn(0.95))
        return {};
    vectorising::joinAtJunctions(fitted, strokes.junctions);
    std::vector<StrokePiece> pieces;
    for (const FittedStroke& f : fitted)
        pieces.insert(pieces.end(), f.pieces.begin(), f.pieces.end());
    vectorising::mergeContinuations(pieces, alikePieces);
    if (options.finestHatching > 0)
        leaveOutHatching(pieces, options.finestHatching);
    if (!goOn(1))
        return {};
    return pieces;
}

}  // namespace raster
