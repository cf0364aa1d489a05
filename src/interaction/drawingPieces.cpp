#include "interaction/drawingPieces.h"

#include <cmath>

#include "geometry/primitives.h"
#include "raster/snapFit.h"

namespace trace {

namespace {

// Enough points that the fit sees the whole of the piece's curvature.
constexpr int samplesPerTurn = 180;

raster::StrokePiece curveInPlane(const raster::StrokePiece& piece,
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
    const std::optional<raster::snap::CircleFit> fit = raster::snap::fitCircle(points);
    raster::StrokePiece mapped = piece;
    mapped.from = toPlane(piece.from);
    mapped.to = toPlane(piece.to);
    if (!fit)
        return mapped;
    mapped.centre = {fit->centre.x, fit->centre.y};
    mapped.radius = fit->radius;
    // The map may turn the sense round (the picture's y axis points down).
    const raster::snap::Vec c = fit->centre;
    const raster::snap::Vec u = points[0] - c, v = points[1] - c;
    const double sense = u.x * v.y - u.y * v.x >= 0 ? 1 : -1;
    if (piece.kind == raster::PieceKind::Circle) {
        mapped.sweep = sense * 2 * geometry::pi;
        return mapped;
    }
    double sweep = std::atan2(mapped.to.y - c.y, mapped.to.x - c.x) - std::atan2(mapped.from.y - c.y, mapped.from.x - c.x);
    while (sense * sweep <= 0)
        sweep += sense * 2 * geometry::pi;
    while (sense * sweep > 2 * geometry::pi)
        sweep -= sense * 2 * geometry::pi;
    mapped.sweep = sweep;
    return mapped;
}

}  // namespace

std::vector<raster::StrokePiece> piecesInPlane(const std::vector<raster::StrokePiece>& pieces,
                                               const std::function<raster::SnapPoint(raster::SnapPoint)>& toPlane)
{
    std::vector<raster::StrokePiece> mapped;
    for (const raster::StrokePiece& piece : pieces) {
        if (piece.kind == raster::PieceKind::Line) {
            raster::StrokePiece line = piece;
            line.from = toPlane(piece.from);
            line.to = toPlane(piece.to);
            mapped.push_back(line);
        } else {
            mapped.push_back(curveInPlane(piece, toPlane));
        }
    }
    return mapped;
}

}  // namespace trace
