#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ports/CanvasPort.h"

namespace ports {

// A position on the drawing surface in twips from its top-left corner, y down.
struct SurfaceTwips {
    double x = 0;
    double y = 0;
    bool operator==(const SurfaceTwips&) const = default;
};

struct PreviewLine {
    SurfaceTwips from;
    SurfaceTwips to;
    Rgb color;
    bool operator==(const PreviewLine&) const = default;
};

// Where raster snap takes the next click: on a corner or junction of the
// strokes, at a stroke's end, or on its centre line.
enum class RasterMarkKind { Corner, End, Centre };
struct RasterMark {
    SurfaceTwips at;
    RasterMarkKind kind = RasterMarkKind::Centre;
    bool operator==(const RasterMark&) const = default;
};

// A drag of the picture: none, one that a press would begin (Space held), or
// one under way.
enum class PanPointer { None, Ready, Dragging };

// What follows the pointer over the picture. It is drawn over the overlay
// and never into it, so that a pointer move redraws no element.
struct PointerFeedback {
    // The next segment: from the last point taken to where a click would go.
    std::optional<PreviewLine> preview;
    // The end point a snapping click would take.
    std::optional<SurfaceTwips> snapMarker;
    // The point on the drawn strokes a click would take.
    std::optional<RasterMark> rasterMark;
    // The drawn stroke a click would follow, as the points it would pick,
    // in the pick's colour.
    std::vector<SurfaceTwips> followed;
    Rgb followedColor;
    // A snapping click would find nothing: the pointer says so.
    bool nothingToSnap = false;
    // The pointer in the drawing's units; "" shows nothing.
    std::string readout;
    bool operator==(const PointerFeedback&) const = default;
};

// The feedback beside the overlay of the drawing surface.
class FeedbackPort {
public:
    virtual ~FeedbackPort() = default;

    // Replaces what follows the pointer.
    virtual void showPointerFeedback(const PointerFeedback& feedback) = 0;
    // The trace's scale, shown until it changes; "" shows nothing.
    virtual void showScale(const std::string& text) = 0;
    // Elements drawn here show highlighted over the overlay, whatever colour
    // they are drawn in, until the canvas is cleared.
    virtual CanvasPort& highlight() = 0;
    // The pointer's shape for a drag of the picture.
    virtual void showPan(PanPointer pan) = 0;
};

}  // namespace ports
