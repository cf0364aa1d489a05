#pragma once

#include <optional>

#include "raster/snapFit.h"
#include "raster/snapStroke.h"

// The points a click can land on, found from followed strokes.
namespace raster::snap {

// The foot of the perpendicular from `click` on the stroke's centreline,
// fitted through the clean cross-sections around it (bent where they bend).
std::optional<Vec> strokeFoot(const Stroke& stroke, Vec click);

enum class StrokeSide { Start, End };

// Where a free end of the stroke lies: along its fitted centreline, where the
// darkness falls halfway from the stroke's own to the paper's.
std::optional<Vec> strokeEnd(const Stroke& stroke, StrokeSide side, const DarknessWindow& window);

// Short strokes that are arcs of one circle, cut apart by the strokes that
// cross it (a small hole between its centre lines): each arc alone is too
// short to bend, together their clean stations give the circle, widened by
// as much as the blur drew them inside it (read from the window).
struct SharedCircles {
    std::vector<CircleFit> circles;
    std::vector<std::optional<std::size_t>> of;  // for each stroke, the circle it is an arc of
};

SharedCircles sharedCircles(const std::vector<Stroke>& strokes, const DarknessWindow& window);

// Circles too small for their arcs to be followed between the strokes that
// cross them (a small hole between its centre lines), found around the
// junctions near the click from the ink beyond the strokes' straight arms;
// none again of those `known` from their arcs.
std::vector<CircleFit> smallCircles(const std::vector<Stroke>& strokes, const DarknessWindow& window,
                                    const InkLevels& levels, Vec click, double aperture,
                                    const std::vector<CircleFit>& known);

// The crossing nearest to `click` of a stroke's straight arm with a circle
// it runs through.
std::optional<Vec> circleCorner(const Stroke& stroke, const CircleFit& circle, Vec click);

// The crossing of the fitted centrelines of two strokes that meet there; a
// stroke that is an arc of a shared circle is that circle.
std::optional<Vec> strokesCorner(const Stroke& a, const Stroke& b, const CircleFit* circleA = nullptr,
                                 const CircleFit* circleB = nullptr);

// A corner within one followed stroke near the click: two straight arms
// that a circle does not fit, crossing within the aperture.
std::optional<Vec> strokeKink(const Stroke& stroke, Vec click, double aperture, const DarknessWindow& window);

}  // namespace raster::snap
