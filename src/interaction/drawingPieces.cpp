#include "interaction/drawingPieces.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "geometry/primitives.h"
#include "raster/snapFit.h"
#include "trace/coordinates.h"

namespace trace {

namespace {

// Enough points that the fit sees the whole of the piece's curvature.
constexpr int samplesPerTurn = 180;

// 1 where the map keeps the sense of turning at `at`, -1 where it turns it round.
double sense(raster::SnapPoint at, const std::function<raster::SnapPoint(raster::SnapPoint)>& toPlane)
{
    const raster::SnapPoint o = toPlane(at);
    const raster::SnapPoint x = toPlane({at.x + 1, at.y});
    const raster::SnapPoint y = toPlane({at.x, at.y + 1});
    return (x.x - o.x) * (y.y - o.y) - (x.y - o.y) * (y.x - o.x) >= 0 ? 1 : -1;
}

using Samples = std::vector<raster::snap::Vec>;

// The points of an arc or circle, taken to the plane.
Samples samplesInPlane(const raster::StrokePiece& piece,
                       const std::function<raster::SnapPoint(raster::SnapPoint)>& toPlane)
{
    const double start = std::atan2(piece.from.y - piece.centre.y, piece.from.x - piece.centre.x);
    const int samples = std::max(12, static_cast<int>(std::ceil(std::abs(piece.sweep) / (2 * geometry::pi) * samplesPerTurn)));
    std::vector<raster::snap::Vec> points;
    for (int i = 0; i <= samples; ++i) {
        const double a = start + piece.sweep * i / samples;
        const raster::SnapPoint p =
            toPlane({piece.centre.x + piece.radius * std::cos(a), piece.centre.y + piece.radius * std::sin(a)});
        points.push_back({p.x, p.y});
    }
    return points;
}

raster::StrokePiece curveInPlane(const raster::StrokePiece& piece, const Samples& points,
                                 const std::function<raster::SnapPoint(raster::SnapPoint)>& toPlane)
{
    const std::optional<raster::snap::CircleFit> fit = raster::snap::fitCircle(points);
    raster::StrokePiece mapped = piece;
    mapped.from = toPlane(piece.from);
    mapped.to = toPlane(piece.to);
    if (!fit)
        return mapped;
    mapped.centre = {fit->centre.x, fit->centre.y};
    mapped.radius = fit->radius;
    // The map may turn the sense round (the picture's y axis points down);
    // the sweep is then the one between the new ends nearest to the old one.
    const double nearSweep = sense(piece.centre, toPlane) * piece.sweep;
    if (piece.kind == raster::PieceKind::Circle) {
        mapped.sweep = nearSweep;
        return mapped;
    }
    const raster::snap::Vec c = fit->centre;
    const double turn = std::atan2(mapped.to.y - c.y, mapped.to.x - c.x) -
                        std::atan2(mapped.from.y - c.y, mapped.from.x - c.x) - nearSweep;
    mapped.sweep = nearSweep + std::remainder(turn, 2 * geometry::pi);
    return mapped;
}


// A circle of the drawing that the follower, seeing an ellipse on the
// picture, took as several arcs: consecutive arcs whose points in the plane
// lie within this of one circle (picture pixels) are that circle's.
constexpr double oneCircleWithin = 0.3;

double farthestFrom(const raster::snap::CircleFit& fit, const Samples& points)
{
    double farthest = 0;
    for (const raster::snap::Vec p : points)
        farthest = std::max(farthest, std::abs(std::hypot(p.x - fit.centre.x, p.y - fit.centre.y) - fit.radius));
    return farthest;
}

// Arcs [first, last] as one arc of the circle through all their points, or
// nothing when they do not lie on one.
std::optional<raster::StrokePiece> oneArc(const std::vector<raster::StrokePiece>& mapped,
                                          const std::vector<Samples>& samples, std::size_t first, std::size_t last)
{
    Samples all;
    double sweep = 0;
    for (std::size_t i = first; i <= last; ++i) {
        if (mapped[i].kind != raster::PieceKind::Arc)
            return std::nullopt;
        all.insert(all.end(), samples[i].begin(), samples[i].end());
        sweep += mapped[i].sweep;
    }
    const std::optional<raster::snap::CircleFit> fit = raster::snap::fitCircle(all);
    if (!fit || farthestFrom(*fit, all) > oneCircleWithin)
        return std::nullopt;
    raster::StrokePiece arc = mapped[first];
    arc.to = mapped[last].to;
    arc.centre = {fit->centre.x, fit->centre.y};
    arc.radius = fit->radius;
    arc.sweep = sweep;
    return arc;
}

}  // namespace

std::vector<raster::StrokePiece> piecesInPlane(const std::vector<raster::StrokePiece>& pieces,
                                               const std::function<raster::SnapPoint(raster::SnapPoint)>& toPlane,
                                               bool closed)
{
    std::vector<raster::StrokePiece> mapped;
    std::vector<Samples> samples;
    for (const raster::StrokePiece& piece : pieces) {
        if (piece.kind == raster::PieceKind::Line) {
            raster::StrokePiece line = piece;
            line.from = toPlane(piece.from);
            line.to = toPlane(piece.to);
            mapped.push_back(line);
            samples.emplace_back();
        } else {
            samples.push_back(samplesInPlane(piece, toPlane));
            mapped.push_back(curveInPlane(piece, samples.back(), toPlane));
        }
    }
    // A closed chain of arcs all on one circle is that circle.
    if (closed && mapped.size() > 1) {
        if (std::optional<raster::StrokePiece> whole = oneArc(mapped, samples, 0, mapped.size() - 1)) {
            whole->kind = raster::PieceKind::Circle;
            whole->to = whole->from;
            whole->sweep = whole->sweep >= 0 ? 2 * geometry::pi : -2 * geometry::pi;
            return {*whole};
        }
    }
    std::vector<raster::StrokePiece> joined;
    for (std::size_t i = 0; i < mapped.size();) {
        std::size_t last = i;
        std::optional<raster::StrokePiece> arc;
        while (last + 1 < mapped.size()) {
            std::optional<raster::StrokePiece> longer = oneArc(mapped, samples, i, last + 1);
            if (!longer)
                break;
            arc = longer;
            ++last;
        }
        joined.push_back(arc ? *arc : mapped[i]);
        i = last + 1;
    }
    return joined;
}

bool fitsInDrawingPlane(const Trace& trace)
{
    if (const geometry::ControlPointFit* map = trace.drawingMap())
        return map->model != geometry::FitModel::Similarity;
    return trace.scaleX != trace.scaleY;
}

DrawingPlane drawingPlane(const Trace& trace, const ViewTransform& view, const raster::AxisMap& toSurface)
{
    // The middle of the picture as drawn, in the pixels `toSurface` takes.
    const raster::SnapPoint middle{(view.pictureWidth * twipsPerPixel / 2 - toSurface.offsetX) / toSurface.scaleX,
                                   (view.pictureHeightTwips() / 2 - toSurface.offsetY) / toSurface.scaleY};
    DrawingPlane plane;
    plane.toDrawing = [&trace, &view, toSurface](raster::SnapPoint p) {
        const raster::SnapPoint s = toSurface(p);
        const TraceVertex v = view.vertexAt(s.x, s.y, trace);
        return raster::SnapPoint{v.x, v.y};
    };
    const raster::SnapPoint o = plane.toDrawing(middle);
    const raster::SnapPoint e = plane.toDrawing({middle.x + 1, middle.y});
    plane.unitsPerPixel = std::hypot(e.x - o.x, e.y - o.y);
    return plane;
}

raster::FollowedStroke strokeInPlane(const raster::FollowedStroke& stroke, const DrawingPlane& plane)
{
    raster::FollowedStroke mapped = stroke;
    for (raster::SnapPoint& p : mapped.chain)
        p = plane(p);
    mapped.start.at = plane(stroke.start.at);
    mapped.end.at = plane(stroke.end.at);
    return mapped;
}

}  // namespace trace
