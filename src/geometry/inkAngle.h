#pragma once

#include <optional>

#include "geometry/primitives.h"

namespace geometry {

// Centre and radius take this value together when three points give no circle.
inline constexpr double noCircle = 1000000;

// The arc from a start point through a middle point to an end point.
// Angles are radians; the arc runs counter-clockwise from startAngle to
// endAngle. direction 0: the points run counter-clockwise, 1: clockwise.
struct ArcFit {
    double centerX = 0;
    double centerY = 0;
    double startAngle = 0;
    double endAngle = 0;
    double sweep = 0;
    double radius = 0;
    int direction = 0;
    double bulge = 0;
    double lineStartX = 0;
    double lineStartY = 0;
    double lineEndX = 0;
    double lineEndY = 0;

    bool hasCircle() const { return !(centerX == noCircle && centerY == noCircle && radius == noCircle); }
};

// No result when the start equals the middle or the middle equals the end
// point; start equal to end is reported through the port first. Collinear
// points (and the chord-equation give-up) come back with the noCircle marker
// and a zero bulge. A middle point that lands exactly on the chord line after
// rounding is treated as collinear as well.
std::optional<ArcFit> cir_3point(double startX, double startY, double midX, double midY, double endX, double endY,
                                 ports::MessagePort& messages);

}  // namespace geometry
