// Following drawn strokes into the pick: a pick of followed strokes alone is
// kept as their chain of pieces and laid anew as strokes join it; strokes
// after other points go on from the pick's last point.

#include <algorithm>
#include <cmath>
#include <string>

#include "interaction/drawingPieces.h"
#include "interaction/pieceChain.h"
#include "interaction/traceSession.h"
#include "trace/display.h"

namespace trace {

namespace {

// A followed stroke that begins this near the pick's last point (screen
// pixels) begins at it.
constexpr double joinedWithin = 2;

// A closed chain whose last and first pieces are one straight line cut at
// the seam (a stroke crossed there) becomes that one line.
void joinStraightSeam(std::vector<raster::StrokePiece>& pieces)
{
    const raster::StrokePiece& last = pieces.back();
    const raster::StrokePiece& first = pieces.front();
    if (last.kind != raster::PieceKind::Line || first.kind != raster::PieceKind::Line)
        return;
    raster::StrokePiece whole = last;
    whole.to = first.to;
    // The seam lies on the whole line, within a tenth of a pixel.
    const double dx = whole.to.x - whole.from.x, dy = whole.to.y - whole.from.y;
    const double length = std::hypot(dx, dy);
    const raster::SnapPoint seam = first.from;
    if (!(length > 0) || std::abs((seam.x - whole.from.x) * dy - (seam.y - whole.from.y) * dx) / length > 0.1)
        return;
    pieces.pop_back();
    pieces.front() = whole;
}

}  // namespace

// Marker i of the pick where it lies on the zoomed picture, in twips.
geometry::Point TraceSession::surfacePointOfPick(std::int32_t i) const
{
    const TraceElement& marker = trace_.pickedPoints[static_cast<std::size_t>(i)];
    return transform_.surfaceFromMarker(marker.startX, marker.startY);
}


bool TraceSession::pickIsFollowed() const
{
    if (!followed_ || followed_->pickedCount != trace_.pickedCount || trace_.pickedCount == 0)
        return false;
    const TraceElement& last = trace_.pickedPoints[static_cast<std::size_t>(trace_.pickedCount - 1)];
    return last.startX == followed_->lastMarker.x && last.startY == followed_->lastMarker.y;
}

// Where on the zoomed picture the pick's points go for the pieces: the
// vertices from which the conversion makes exactly the pieces, in the
// drawing. Pieces fitted in the drawing's plane (see pickRun) go there
// through it.
// In the drawing's plane the vertices are the ones laid there: taken to the
// picture and back they would lose the exact lines the conversion reads.
std::vector<TraceSession::LaidPoint> TraceSession::laidPoints(const std::vector<raster::StrokePiece>& pieces,
                                                              bool closed, const raster::AxisMap& toSurface) const
{
    std::vector<LaidPoint> points;
    if (!fitsInDrawingPlane(trace_)) {
        for (const raster::SnapPoint& p : raster::pieceVertices(pieces, closed, toSurface).vertices)
            points.push_back({{p.x, p.y}, transform_.vertexAt(p.x, p.y, trace_)});
        return points;
    }
    const DrawingPlane plane = drawingPlane(trace_, transform_, toSurface);
    for (const raster::SnapPoint& v : raster::pieceVertices(pieces, closed, plane.toUnits()).vertices)
        points.push_back({transform_.elementToSurface(v.x, v.y, trace_), {v.x, v.y}});
    return points;
}

// The pick becomes the vertices of the followed pieces, in one step.
bool TraceSession::layFollowedPick(const raster::AxisMap& toSurface)
{
    FollowedPick& f = *followed_;
    const std::vector<LaidPoint> laid = laidPoints(f.pieces, f.closed, toSurface);
    const std::int32_t before = trace_.pickedCount;
    if (laid.size() > static_cast<std::size_t>(before) && !pickHasRoom(laid.size() - before))
        return false;
    std::vector<TraceElement> markers;
    std::vector<TraceVertex> vertices;
    for (const LaidPoint& p : laid) {
        markers.push_back(newMarker(p.surface.x, p.surface.y));
        vertices.push_back(p.vertex);
    }
    document_.replacePick(markers, vertices);
    f.pickedCount = trace_.pickedCount;
    f.lastMarker = {markers.back().startX, markers.back().startY};
    return true;
}

// Points of a stroke after points of other kinds: from the end nearer the
// pick's last point, the junction they share taken once.
void TraceSession::appendRun(std::vector<LaidPoint> points)
{
    const geometry::Point last = surfacePointOfPick(trace_.pickedCount - 1);
    auto away = [&](const LaidPoint& p) { return geometry::pointDistance(p.surface.x, p.surface.y, last.x, last.y); };
    if (away(points.back()) < away(points.front()))
        std::reverse(points.begin(), points.end());
    if (points.size() > 1 && away(points.front()) < joinedWithin * twipsPerPixel * transform_.zoom)
        points.erase(points.begin());
    if (!pickHasRoom(points.size()))
        return;
    std::vector<TraceElement> markers;
    std::vector<TraceVertex> vertices;
    for (const LaidPoint& p : points) {
        markers.push_back(newMarker(p.surface.x, p.surface.y));
        vertices.push_back(p.vertex);
    }
    const auto n = static_cast<std::int32_t>(points.size());
    runs_.push_back({trace_.pickedCount, trace_.pickedCount + n});
    document_.addPicks(markers, vertices);
}

// Whether `over` runs over the whole of `run`: its ends and its longest
// piece lie on it.
bool TraceSession::runsOver(const std::vector<raster::StrokePiece>& over, const std::vector<raster::StrokePiece>& run,
                            const raster::AxisMap& toSurface) const
{
    const double within = joinedWithin * twipsPerPixel * transform_.zoom / std::abs(toSurface.scaleX);
    return onPieces(run.front().from, over, within) && onPieces(run.back().to, over, within) &&
           onPieces(middleOf(run), over, within);
}

// A stroke that meets the end, or the start, of a pick of followed strokes
// goes on from there; the chain turns round for its start, as its direction
// was the follower's choice. The junction is one point of both.
bool TraceSession::joinFollowed(std::vector<raster::StrokePiece>& pieces, const raster::AxisMap& toSurface)
{
    FollowedPick& f = *followed_;
    const double join = joinedWithin * twipsPerPixel * transform_.zoom / std::abs(toSurface.scaleX);
    trimOverlap(pieces, f.pieces, join);
    auto meets = [&](raster::SnapPoint p) {
        return std::min(distance(p, pieces.front().from), distance(p, pieces.back().to));
    };
    const double atEnd = meets(f.pieces.back().to);
    const double atStart = meets(f.pieces.front().from);
    if (!(std::min(atEnd, atStart) < join))
        return false;
    LaidPick before;
    for (std::int32_t i = 0; i < trace_.pickedCount; ++i) {
        before.markers.push_back(trace_.pickedPoints[static_cast<std::size_t>(i)]);
        before.vertices.push_back(trace_.vertices[static_cast<std::size_t>(i)]);
    }
    if (atStart < atEnd) {
        turn(f.pieces);
        std::vector<std::size_t> ends;
        for (std::size_t k = f.strokeEnds.size() - 1; k-- > 0;)
            ends.push_back(f.pieces.size() - f.strokeEnds[k]);
        ends.push_back(f.pieces.size());
        f.strokeEnds = ends;
    }
    const raster::SnapPoint end = f.pieces.back().to;
    if (distance(end, pieces.back().to) < distance(end, pieces.front().from))
        turn(pieces);
    pieces.front().from = end;
    f.pieces.insert(f.pieces.end(), pieces.begin(), pieces.end());
    f.strokeEnds.push_back(f.pieces.size());
    f.before.push_back(std::move(before));
    // A stroke that comes back to the chain's start closes it.
    if (f.pieces.size() > 2 && distance(f.pieces.back().to, f.pieces.front().from) < join) {
        f.pieces.back().to = f.pieces.front().from;
        f.closed = true;
    }
    return true;
}

void TraceSession::pickRun(std::vector<raster::StrokePiece> pieces, bool closed, const raster::AxisMap& toSurface)
{
    countPress();
    // Followed round to where it began (both sides stopped at one junction
    // that a stroke crosses): a closed outline.
    const double join = joinedWithin * twipsPerPixel * transform_.zoom / std::abs(toSurface.scaleX);
    if (!closed && pieces.size() > 2 && distance(pieces.front().from, pieces.back().to) < join) {
        pieces.back().to = pieces.front().from;
        closed = true;
        joinStraightSeam(pieces);
    }
    if (closed && trace_.pickedCount == 0)
        mnuClose();
    else if (settings_.traceMode != TraceMode::OpenPolyline && settings_.traceMode != TraceMode::ClosedPolyline)
        mnuOpen();
    const std::int32_t before = trace_.pickedCount;
    if (trace_.pickedCount == 0) {
        followed_ = FollowedPick{std::move(pieces), {}, closed, {}, 0, {}};
        followed_->strokeEnds.push_back(followed_->pieces.size());
        if (!layFollowedPick(toSurface))
            followed_.reset();
    } else if (pickIsFollowed() && runsOver(followed_->pieces, pieces, toSurface)) {
        ports_.status.statusCaption("この線はもうたどってあります");
        settleFeedback();
        return;
    } else if (pickIsFollowed() && runsOver(pieces, followed_->pieces, toSurface)) {
        // The stroke runs over the whole pick (the follower went round its
        // corners): it takes the pick's place.
        followed_ = FollowedPick{std::move(pieces), {}, closed, {}, 0, {}};
        followed_->strokeEnds.push_back(followed_->pieces.size());
        if (!layFollowedPick(toSurface))
            followed_.reset();
        else if (closed)
            mnuClose();
    } else if (pickIsFollowed() && !followed_->closed && !closed && joinFollowed(pieces, toSurface)) {
        if (!layFollowedPick(toSurface))
            forgetLastStroke();
        else if (followed_->closed)
            mnuClose();
    } else {
        followed_.reset();
        appendRun(laidPoints(pieces, closed, toSurface));
    }
    if (trace_.pickedCount != before)
        ports_.status.statusCaption("線をたどりました（" + std::to_string(trace_.pickedCount) +
                                    " 点、Backspace で取り消し）");
    settleFeedback();
}

// Backspace on a pick of followed strokes: the last stroke goes; the pick is
// as it was before it.
bool TraceSession::dropFollowedStroke()
{
    if (!pickIsFollowed())
        return false;
    FollowedPick& f = *followed_;
    if (f.before.empty()) {
        document_.dropLastPicks(trace_.pickedCount);
        followed_.reset();
        return true;
    }
    const LaidPick before = forgetLastStroke();
    document_.replacePick(before.markers, before.vertices);
    f.pickedCount = trace_.pickedCount;
    f.lastMarker = {before.markers.back().startX, before.markers.back().startY};
    return true;
}

// The followed pick's record without its last stroke; the pick laid before
// that stroke.
TraceSession::LaidPick TraceSession::forgetLastStroke()
{
    FollowedPick& f = *followed_;
    LaidPick before = std::move(f.before.back());
    f.before.pop_back();
    f.closed = false;
    f.strokeEnds.pop_back();
    f.pieces.resize(f.strokeEnds.back());
    return before;
}

}  // namespace trace
