#include "interaction/drawingPieces.h"

#include <cmath>

#include "geometry/primitives.h"
#include "raster/snapFit.h"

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
