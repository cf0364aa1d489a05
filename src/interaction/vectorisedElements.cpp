// The lines, arcs and circles found by vectorising a region, as one group of
// elements of the trace.

#include <cmath>

#include "interaction/drawingPieces.h"
#include "interaction/traceSession.h"
#include "trace/display.h"

namespace trace {

std::optional<TraceSession::Vectorised> TraceSession::addVectorised(const std::vector<raster::StrokePiece>& pieces,
                                                                    const raster::AxisMap& toSurface)
{
    Vectorised count;
    if (pieces.empty()) {
        ports_.status.statusCaption("この領域には線が見つかりませんでした");
        return count;
    }
    // Into the drawing's plane, picture pixels long, where each piece is what
    // the drawing has whatever the calibration: then converted as a followed
    // stroke is, a pick of its own.
    const DrawingPlane plane = drawingPlane(trace_, transform_, toSurface);
    const auto inPlane = piecesInPlane(pieces, plane);
    std::vector<TraceElement> made;
    for (const raster::StrokePiece& piece : inPlane) {
        const bool circle = piece.kind == raster::PieceKind::Circle;
        const raster::PieceVertices laid =
            raster::pieceVertices({piece}, circle, plane.toUnits());
        std::vector<TraceVertex> vertices;
        for (const raster::SnapPoint& v : laid.vertices)
            vertices.push_back({v.x, v.y});
        conversion::PolylinePick pick;
        pick.vertices = vertices;
        pick.closedPolyline = circle;
        pick.mode = circle ? TraceMode::ClosedPolyline : TraceMode::OpenPolyline;
        pick.groupNo = trace_.groupNo;
        const std::size_t room = elementCapacity - static_cast<std::size_t>(trace_.elementCount) - made.size();
        std::vector<TraceElement> pieceMade;
        switch (converter_.convertPolyline(pick, settings_.conversionSettings(), room, pieceMade, ports_.messages)) {
        case conversion::ConversionResult::Converted: break;
        case conversion::ConversionResult::TooFewPoints: continue;
        case conversion::ConversionResult::NoRoom:
            tellNoRoom();
            return std::nullopt;
        case conversion::ConversionResult::FlowError: return std::nullopt;  // reported by the conversion
        }
        for (const TraceElement& m : pieceMade) {
            count.lines += m.kind == ElementKind::Line;
            count.arcs += m.kind == ElementKind::Arc;
            count.circles += m.kind == ElementKind::Circle;
        }
        made.insert(made.end(), pieceMade.begin(), pieceMade.end());
    }
    if (made.empty())
        return count;
    document_.confirm(std::move(made));
    ports_.status.statusCaption("領域をベクトル化しました：線 " + std::to_string(count.lines) + "、円弧 " +
                                std::to_string(count.arcs) + "、円 " + std::to_string(count.circles) +
                                "（削除で全部を取り消し）");
    return count;
}

}  // namespace trace
