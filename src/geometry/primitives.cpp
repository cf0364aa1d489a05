/*
 * Distance, angle and circle-point helpers. A direction is a first-quadrant reference angle placed
 * into its quadrant by sign tests, and circle points work the same way, so exact quarter angles
 * give exact results.
 */
#include "geometry/primitives.h"

#include <cmath>

namespace geometry {

namespace {

enum class AngleUnit { Radians, Degrees };

// a is atan(|dy|/|dx|). From (0,0) to (-1,-1), a = 45 and the result is 180 + 45 = 225 degrees.
// Only identical points match no case.
std::optional<double> directionAngle(double x1, double y1, double x2, double y2, AngleUnit unit)
{
    const bool deg = unit == AngleUnit::Degrees;
    const double dx = std::fabs(x2 - x1);
    const double dy = std::fabs(y2 - y1);
    double a = 0;
    if (x1 != x2) {
        a = std::atan(dy / dx);
        if (deg)
            a = radiansToDegrees(a);
    }
    if (x1 < x2 && y1 <= y2)
        return a;
    if (x1 == x2 && y1 < y2)
        return deg ? 90.0 : halfPi;
    if (x2 < x1 && y1 <= y2)
        return (deg ? 180.0 : pi) - a;
    if (x2 < x1 && y2 < y1)
        return (deg ? 180.0 : pi) + a;
    if (x1 == x2 && y2 < y1)
        return deg ? 270.0 : threeHalfPi;
    if (x1 < x2 && y2 < y1)
        return (deg ? 360.0 : twoPi) - a;
    return std::nullopt;
}

double reportedAngle(std::optional<double> angle, ports::MessagePort& messages)
{
    // A caller cannot tell a reported failure from a true direction of 0.
    if (angle)
        return *angle;
    messages.showMessage(samePointsMessage, calcErrorTitle, ports::Buttons::Ok);
    return 0;
}

}  // namespace

double pointDistance(double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1;
    const double dy = y1 - y2;
    return std::sqrt(dx * dx + dy * dy);
}

double chordInclination(double a, double b)
{
    if (b == 0)
        return halfPi;
    return std::atan(std::fabs(a / b));
}

double radiansToDegrees(double radians) { return radians * 180 / pi; }

double degreesToRadians(double degrees) { return degrees * pi / 180; }

double pointAngle(double x1, double y1, double x2, double y2, ports::MessagePort& messages)
{
    return reportedAngle(directionAngle(x1, y1, x2, y2, AngleUnit::Radians), messages);
}

double pointAngleDeg(double x1, double y1, double x2, double y2, ports::MessagePort& messages)
{
    return reportedAngle(directionAngle(x1, y1, x2, y2, AngleUnit::Degrees), messages);
}

int bulgeDirection(double b) { return b > 0 ? 0 : 1; }

// theta = 4 atan(b) is the angle the arc spans, and half the chord over sin(theta/2) is the
// radius: chord 2 with b = 1 gives theta = pi and radius 1. fabs gives a negative bulge the same
// radius; b = 0 leaves a zero divisor.
double bulgeRadius(double x1, double y1, double x2, double y2, double b)
{
    const double dx = x1 - x2;
    const double dy = y1 - y2;
    const double chord = std::sqrt(dx * dx + dy * dy);
    const double theta = 4 * std::atan(b);
    return std::fabs((chord / 2) / std::sin(theta / 2));
}

// One wrap each way brings angles in (-2pi, 4pi] into range. Others, and NaN, match no case and
// give none. Each quadrant works from its own reference angle t.
std::optional<Point> arcPointAt(double cx, double cy, double r, double o)
{
    if (o < 0)
        o += twoPi;
    if (o > twoPi)
        o -= twoPi;
    if ((0 <= o && o < halfPi) || o == twoPi)
        return Point{cx + r * std::cos(o), cy + r * std::sin(o)};
    if (o == halfPi)
        return Point{cx, cy + r};
    if (halfPi < o && o <= pi) {
        const double t = pi - o;
        return Point{cx - r * std::cos(t), cy + r * std::sin(t)};
    }
    if (pi < o && o < threeHalfPi) {
        const double t = o - pi;
        return Point{cx - r * std::cos(t), cy - r * std::sin(t)};
    }
    if (o == threeHalfPi)
        return Point{cx, cy - r};
    if (threeHalfPi < o && o < twoPi) {
        const double t = twoPi - o;
        return Point{cx + r * std::cos(t), cy - r * std::sin(t)};
    }
    return std::nullopt;
}

}  // namespace geometry
