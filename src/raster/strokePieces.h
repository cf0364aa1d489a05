#pragma once

#include <vector>

#include "raster/strokeFollow.h"

// A followed centreline as straight runs and circular arcs, and the vertices
// from which the polyline conversion makes exactly those lines, arcs and
// circles.
namespace raster {

enum class PieceKind { Line, Arc, Circle };

struct StrokePiece {
    PieceKind kind = PieceKind::Line;
    SnapPoint from;  // a circle starts and ends here
    SnapPoint to;
    SnapPoint centre;  // of an arc or a circle
    double radius = 0;
    double sweep = 0;  // radians from `from` to `to`, positive towards +y from +x; a circle's is 2 pi
};

struct PieceOptions {
    // The farthest a centre may lie from its piece, as a share of the stroke's width.
    double tolerance = 0.25;
};

// The least-squares lines and circles the chain splits into, in chain
// order; each piece ends where the next begins. An open chain runs to its
// stops where they are a junction or the picture's edge.
std::vector<StrokePiece> strokePieces(const FollowedStroke& stroke, const PieceOptions& options = {});

// From picture coordinates to the trace's units, axis by axis.
struct AxisMap {
    double scaleX = 1;
    double offsetX = 0;
    double scaleY = 1;
    double offsetY = 0;

    SnapPoint operator()(SnapPoint p) const { return {p.x * scaleX + offsetX, p.y * scaleY + offsetY}; }
};

// The pick, in the trace's units, that the polyline conversion turns into
// the pieces: a closed pick is converted as a closed polyline.
struct PieceVertices {
    std::vector<SnapPoint> vertices;
    bool closed = false;
};

PieceVertices pieceVertices(const std::vector<StrokePiece>& pieces, bool closed, const AxisMap& map);

}  // namespace raster
