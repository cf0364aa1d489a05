/*
 * Chains of followed stroke pieces in picture pixels, each a line or an arc given by centre,
 * radius and a signed sweep from its start point. shareAt finds where a point lies on one piece as
 * a share from 0 to 1, pointAlong turns a share back into a point, and cutAt splits a chain there.
 * onPieces and middleOf build on these, and trimOverlap uses all of them to drop the part of a new
 * stroke that retraces another chain's end or start.
 */
#include "interaction/pieceChain.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace trace {

namespace {

// Turning a piece swaps its ends and negates the sweep, so an arc keeps its circle but runs the
// other way.
raster::StrokePiece turned(raster::StrokePiece piece)
{
    std::swap(piece.from, piece.to);
    piece.sweep = -piece.sweep;
    return piece;
}

// An arc's length is its sweep in radians times its radius; a sweep of pi/2 at radius 10 gives
// about 15.7.
double lengthOf(const raster::StrokePiece& piece)
{
    return piece.kind == raster::PieceKind::Line ? distance(piece.from, piece.to) : std::abs(piece.sweep) * piece.radius;
}

raster::SnapPoint pointAlong(const raster::StrokePiece& piece, double share)
{
    if (piece.kind == raster::PieceKind::Line)
        return {piece.from.x + share * (piece.to.x - piece.from.x), piece.from.y + share * (piece.to.y - piece.from.y)};
    // The start's angle about the centre plus that share of the sweep; share 0.5 gives the arc's
    // middle.
    const double a = std::atan2(piece.from.y - piece.centre.y, piece.from.x - piece.centre.x) + share * piece.sweep;
    return {piece.centre.x + piece.radius * std::cos(a), piece.centre.y + piece.radius * std::sin(a)};
}

// The share of the piece at which p lies on it, within `within` pixels.
std::optional<double> shareAt(const raster::StrokePiece& piece, raster::SnapPoint p, double within)
{
    if (piece.kind == raster::PieceKind::Line) {
        const double dx = piece.to.x - piece.from.x, dy = piece.to.y - piece.from.y;
        const double squared = dx * dx + dy * dy;
        // The projection of p onto the segment, clamped so that a point past either end is
        // measured from that end; a line of zero length uses share 0.
        const double t = squared > 0 ? std::clamp(((p.x - piece.from.x) * dx + (p.y - piece.from.y) * dy) / squared, 0.0, 1.0) : 0;
        if (distance(p, pointAlong(piece, t)) < within)
            return t;
        return std::nullopt;
    }
    // A point off the circle by more than `within`, or an arc with no sweep, gets no share; this
    // also keeps the division below off a zero sweep.
    if (!(std::abs(distance(p, piece.centre) - piece.radius) < within) || piece.sweep == 0)
        return std::nullopt;
    // The turn from the piece's start to p, the way the piece sweeps.
    const double from = std::atan2(piece.from.y - piece.centre.y, piece.from.x - piece.centre.x);
    // fmod keeps the sign of the difference, so the next lines move the turn into the sweep's
    // direction: with a positive sweep, -pi/2 becomes 3pi/2.
    double along = std::fmod(std::atan2(p.y - piece.centre.y, p.x - piece.centre.x) - from, 2 * std::numbers::pi);
    if (piece.sweep >= 0 && along < 0)
        along += 2 * std::numbers::pi;
    if (piece.sweep < 0 && along > 0)
        along -= 2 * std::numbers::pi;
    // The slack is `within` pixels as an angle on this circle, so a point just past the arc's end
    // still counts and is clamped to share 1.
    const double slack = within / piece.radius;
    if (std::abs(along) > std::abs(piece.sweep) + slack)
        return std::nullopt;
    return std::clamp(along / piece.sweep, 0.0, 1.0);
}

// The pieces cut where p lies on them: the part before and the part after.
struct Cut {
    std::vector<raster::StrokePiece> before;
    std::vector<raster::StrokePiece> after;
};
std::optional<Cut> cutAt(const std::vector<raster::StrokePiece>& pieces, raster::SnapPoint p, double within)
{
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::optional<double> share = shareAt(pieces[i], p, within);
        if (!share)
            continue;
        const raster::SnapPoint at = pointAlong(pieces[i], *share);
        raster::StrokePiece first = pieces[i], second = pieces[i];
        first.to = second.from = at;
        // Each half keeps the circle and takes its share of the sweep, so together they sweep the
        // whole piece.
        first.sweep = pieces[i].sweep * *share;
        second.sweep = pieces[i].sweep - first.sweep;
        Cut cut{{pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(i)},
                {pieces.begin() + static_cast<std::ptrdiff_t>(i) + 1, pieces.end()}};
        // Halves of near-zero length are dropped, and a point at either end of the chain leaves
        // one side empty, which counts as no cut.
        if (lengthOf(first) > 1e-9)
            cut.before.push_back(first);
        if (lengthOf(second) > 1e-9)
            cut.after.insert(cut.after.begin(), second);
        if (cut.before.empty() || cut.after.empty())
            return std::nullopt;
        return cut;
    }
    return std::nullopt;
}

}  // namespace

void turn(std::vector<raster::StrokePiece>& pieces)
{
    std::reverse(pieces.begin(), pieces.end());
    for (raster::StrokePiece& piece : pieces)
        piece = turned(piece);
}

double distance(raster::SnapPoint a, raster::SnapPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The middle of the longest piece: a point well inside a run.
raster::SnapPoint middleOf(const std::vector<raster::StrokePiece>& pieces)
{
    // max_element gives the first of several equally long pieces.
    const auto longest = std::max_element(pieces.begin(), pieces.end(), [](const auto& a, const auto& b) {
        return lengthOf(a) < lengthOf(b);
    });
    return pointAlong(*longest, 0.5);
}

// Whether p lies on one of the pieces, within `within` pixels.
bool onPieces(raster::SnapPoint p, const std::vector<raster::StrokePiece>& pieces, double within)
{
    return std::any_of(pieces.begin(), pieces.end(),
                       [&](const raster::StrokePiece& piece) { return shareAt(piece, p, within).has_value(); });
}

// A stroke that runs back over the chain's end or start keeps only what lies
// beyond it, from that point on.
void trimOverlap(std::vector<raster::StrokePiece>& pieces, const std::vector<raster::StrokePiece>& chain, double within)
{
    // The chain's end is tried before its start, and a stroke that already begins or ends at
    // either point is left whole.
    for (const raster::SnapPoint p : {chain.back().to, chain.front().from}) {
        if (distance(p, pieces.front().from) < within || distance(p, pieces.back().to) < within)
            return;
        const std::optional<Cut> cut = cutAt(pieces, p, within);
        if (!cut)
            continue;
        // The part whose middle lies on the chain is the retraced one and is dropped; if both
        // parts or neither lie on it, the next point is tried.
        const bool beforeOnChain = onPieces(middleOf(cut->before), chain, within);
        const bool afterOnChain = onPieces(middleOf(cut->after), chain, within);
        if (beforeOnChain == afterOnChain)
            continue;
        pieces = beforeOnChain ? cut->after : cut->before;
        return;
    }
}

}  // namespace trace
