#pragma once

#include <optional>

#include "geometry/primitives.h"

namespace geometry {

// A chord with its bulge, described as a counter-clockwise arc. Angles are
// degrees; startAngle may be negative (down to -360), endAngle lies in
// [0, 360]. chordAngle is radians, 0..pi/2.
struct ChordArc {
    double centerX = 0;
    double centerY = 0;
    double startAngle = 0;
    double endAngle = 0;
    double radius = 0;
    double midX = 0;
    double midY = 0;
    double arcLength = 0;
    double chordLength = 0;
    double chordAngle = 0;
};

using ArcMidPoint = Point;

// The arc over the chord S->E with bulge b (b != 0, S != E).
ChordArc getArc(double stpointX, double stpointY, double enpointX, double enpointY, double polyMount,
                ports::MessagePort& messages);

// The point of the circle halfway between the angles sa and ea (degrees); an
// angle that cannot be placed is reported through the port and gives none.
std::optional<ArcMidPoint> getmidPoint(double cx, double cy, double ra, double sa, double ea,
                                       ports::MessagePort& messages);

}  // namespace geometry
