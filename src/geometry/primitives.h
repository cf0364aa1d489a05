#pragma once

// Geometry: distances, angles, the arc through three points, the arc over a
// chord; plain C++.

#include <optional>

#include "ports/MessagePort.h"

namespace geometry {

// The program has always taken pi as this literal; every other angle constant
// is derived from it, so that angles come out the same to the last digit.
inline constexpr double pi = 3.14159265358979;
inline constexpr double halfPi = pi / 2;
inline constexpr double threeHalfPi = pi * 3 / 2;
inline constexpr double twoPi = pi * 2;

inline constexpr char calcErrorTitle[] = "演算エラー";
inline constexpr char samePointsMessage[] = "角度を計算する点が同一です。";

struct Point {
    double x = 0;
    double y = 0;
};

double pointDistance(double x1, double y1, double x2, double y2);

// Inclination of a chord with |dy| = a and |dx| = b against the x axis.
double chordInclination(double a, double b);

// Multiply first, then divide: the order decides the last digit.
double radiansToDegrees(double radians);
double degreesToRadians(double degrees);

// Direction of (x2, y2) seen from (x1, y1): radians in [0, 2pi), degrees in
// [0, 360). Identical points report through the port and give 0.
double pointAngle(double x1, double y1, double x2, double y2, ports::MessagePort& messages);
double pointAngleDeg(double x1, double y1, double x2, double y2, ports::MessagePort& messages);

// 0 for a counter-clockwise bulge (b > 0), otherwise 1.
int bulgeDirection(double b);

// Radius of the arc over the chord (x1, y1)-(x2, y2) with bulge b (b != 0).
double bulgeRadius(double x1, double y1, double x2, double y2, double b);

enum class ChordSide { Left, Right, On, NoChord };

// Which side of the directed chord S->E the point P lies on, y up.
// heightAt() is the chord's y at P's x, asked only where the chord is sloped:
// each caller keeps its own form of it, which decides the last digit.
template <typename Height>
ChordSide chordSide(double sx, double sy, double ex, double ey, double px, double py, Height heightAt)
{
    auto side = [](bool left, bool right) { return left ? ChordSide::Left : right ? ChordSide::Right : ChordSide::On; };
    if (sx < ex && sy != ey) {
        const double h = heightAt();
        return side(py > h, py < h);
    }
    if (sx == ex && sy < ey)
        return side(px < sx, px > sx);
    if (ex < sx && sy != ey) {
        const double h = heightAt();
        return side(py < h, py > h);
    }
    if (ex < sx && ey == sy)
        return side(py < sy, py > sy);
    if (sx == ex && ey < sy)
        return side(px > sx, px < sx);
    if (sx < ex && ey == sy)
        return side(py > sy, py < sy);
    return ChordSide::NoChord;
}

// The point of the circle at angle o (radians), with the kernel's own
// quadrant rule; no point for an angle that stays outside 0..2pi.
std::optional<Point> arcPointAt(double cx, double cy, double r, double o);

}  // namespace geometry
