#pragma once

#include <optional>
#include <vector>

#include "raster/snapWindow.h"

// Least-squares fits of centre points of a stroke.
namespace raster::snap {

struct LineFit {
    Vec point;  // the mean of the points
    Vec direction;  // unit length
    double squares = 0;  // sum of squared distances of the points from the line
    int count = 0;
};

// The line nearest to the points (total least squares); two points at least.
std::optional<LineFit> fitLine(const std::vector<Vec>& points);

// Nothing when the lines are closer to parallel than `leastAngle` radians.
std::optional<Vec> intersection(const LineFit& a, const LineFit& b, double leastAngle);

// Where two circles cross: none, or two points (one twice where they touch).
std::vector<Vec> circleCrossings(Vec centreA, double radiusA, Vec centreB, double radiusB);

struct CircleFit {
    Vec centre;
    double radius = 0;
    double squares = 0;  // sum of squared distances of the points from the circle
};

// The circle through the points in the algebraic least-squares sense;
// nothing for points in a line.
std::optional<CircleFit> fitCircle(const std::vector<Vec>& points);

// A stretch of a centreline: straight, or an arc where a circle fits its
// points much better than a line.
struct Piece {
    LineFit line;
    std::optional<CircleFit> arc;
};

std::optional<Piece> fitPiece(const std::vector<Vec>& points);

// The crossing of two pieces nearest to `near`, where they cross at
// `leastAngle` radians or more (an arc at a wider angle still); nothing
// where they do not cross or run into each other tangentially.
std::optional<Vec> crossing(const Piece& a, const Piece& b, Vec near, double leastAngle);

// n = a + b s + c s^2 over points given as (s, n).
struct Parabola {
    double a = 0;
    double b = 0;
    double c = 0;

    double at(double s) const { return a + (b + c * s) * s; }
    double slope(double s) const { return b + 2 * c * s; }
};

// Straight when `curved` is false; nothing when the points do not determine it.
std::optional<Parabola> fitParabola(const std::vector<Vec>& points, bool curved);

}  // namespace raster::snap
