#include "raster/snapFit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace raster::snap {

namespace {

using Matrix3 = std::array<std::array<double, 3>, 3>;
using Vector3 = std::array<double, 3>;

double determinant(const Matrix3& m)
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Cramer's rule; nothing for a matrix that is singular next to its size.
std::optional<Vector3> solve(const Matrix3& m, const Vector3& v)
{
    const double whole = determinant(m);
    double scale = 0;
    for (const auto& row : m)
        for (const double value : row)
            scale = std::max(scale, std::abs(value));
    if (scale == 0 || std::abs(whole) <= 1e-12 * scale * scale * scale)
        return std::nullopt;
    Vector3 result{};
    for (std::size_t column = 0; column < 3; ++column) {
        Matrix3 replaced = m;
        for (std::size_t row = 0; row < 3; ++row)
            replaced[row][column] = v[row];
        result[column] = determinant(replaced) / whole;
    }
    return result;
}

Vec mean(const std::vector<Vec>& points)
{
    Vec sum;
    for (const Vec p : points)
        sum = sum + p;
    return sum * (1.0 / static_cast<double>(points.size()));
}

}  // namespace

std::optional<LineFit> fitLine(const std::vector<Vec>& points)
{
    if (points.size() < 2)
        return std::nullopt;
    const Vec centre = mean(points);
    double xx = 0;
    double xy = 0;
    double yy = 0;
    for (const Vec p : points) {
        const Vec d = p - centre;
        xx += d.x * d.x;
        xy += d.x * d.y;
        yy += d.y * d.y;
    }
    if (xx + yy == 0)
        return std::nullopt;
    const double angle = 0.5 * std::atan2(2 * xy, xx - yy);
    const double half = (xx - yy) / 2;
    const double least = (xx + yy) / 2 - std::sqrt(half * half + xy * xy);
    return LineFit{centre, {std::cos(angle), std::sin(angle)}, std::max(least, 0.0), static_cast<int>(points.size())};
}

std::optional<Vec> intersection(const LineFit& a, const LineFit& b, double leastAngle)
{
    const double sine = cross(a.direction, b.direction);
    if (std::abs(sine) < std::sin(leastAngle))
        return std::nullopt;
    const double along = cross(b.point - a.point, b.direction) / sine;
    return a.point + a.direction * along;
}

std::optional<CircleFit> fitCircle(const std::vector<Vec>& points)
{
    if (points.size() < 3)
        return std::nullopt;
    // x^2 + y^2 + D x + E y + F = 0 about the mean, for a well-conditioned system.
    const Vec origin = mean(points);
    Matrix3 m{};
    Vector3 v{};
    for (const Vec p : points) {
        const Vec d = p - origin;
        const Vector3 row{d.x, d.y, 1};
        const double rhs = -(d.x * d.x + d.y * d.y);
        for (std::size_t i = 0; i < 3; ++i) {
            for (std::size_t j = 0; j < 3; ++j)
                m[i][j] += row[i] * row[j];
            v[i] += row[i] * rhs;
        }
    }
    const std::optional<Vector3> solution = solve(m, v);
    if (!solution)
        return std::nullopt;
    const auto [d, e, f] = *solution;
    const double squaredRadius = (d * d + e * e) / 4 - f;
    if (!(squaredRadius > 0))
        return std::nullopt;
    CircleFit fit{origin + Vec{-d / 2, -e / 2}, std::sqrt(squaredRadius), 0};
    for (const Vec p : points) {
        const double off = length(p - fit.centre) - fit.radius;
        fit.squares += off * off;
    }
    return fit;
}

namespace {

// A circle fits the points this much better than a line, in root mean
// square: an arc. Noise on a straight stroke leaves the two about equal.
constexpr double arcRatio = 0.5;
// Below this misfit of the line, in pixels, or with fewer points, the
// points are straight whatever the circle does: a circle follows the noise
// of a few points.
constexpr double leastBend = 0.05;
constexpr std::size_t leastArcPoints = 8;
// An arc that bends less than this from its chord over its points, in
// pixels, is a straight stroke drawn aside by the blur of ink beside it,
// such as a line where a circle touching it draws away.
constexpr double leastBendHeight = 0.5;
// An arc fitted to a short stretch is less sure of its direction than a
// line: it crosses another piece only at this angle or more, so that a
// circle touching a line, or a fillet running into its edge, fitted a
// little off, makes no corner.
constexpr double leastArcCrossing = 25 * std::numbers::pi / 180;

struct Crossing {
    Vec point;
    double angle = 0;  // between the pieces' directions there, 0 to a right angle
};

// The angle between two undirected directions whose cosine is `cosine`.
double undirectedAngle(double cosine)
{
    const double angle = std::acos(std::clamp(cosine, -1.0, 1.0));
    return std::min(angle, std::numbers::pi - angle);
}

std::vector<Crossing> lineCircle(const LineFit& line, const CircleFit& circle)
{
    const Vec off = line.point - circle.centre;
    const double along = dot(off, line.direction);
    const double apart = cross(off, line.direction);  // of the centre from the line
    const double squared = circle.radius * circle.radius - apart * apart;
    if (!(squared >= 0))
        return {};
    // The line meets the radius to the crossing at the same angle as it
    // meets the perpendicular from the centre.
    const double angle = undirectedAngle(std::abs(apart) / circle.radius);
    const double half = std::sqrt(squared);
    return {{line.point + line.direction * (-along - half), angle},
            {line.point + line.direction * (-along + half), angle}};
}

std::vector<Crossing> circleCircle(const CircleFit& a, const CircleFit& b)
{
    const std::vector<Vec> points = circleCrossings(a.centre, a.radius, b.centre, b.radius);
    if (points.empty())
        return {};
    // The tangents cross at the angle of the radii to the crossing.
    const double d = length(b.centre - a.centre);
    const double angle = undirectedAngle((a.radius * a.radius + b.radius * b.radius - d * d) / (2 * a.radius * b.radius));
    return {{points[0], angle}, {points[1], angle}};
}

// How far the arc of `circle` over the points bends away from its chord.
double bend(const CircleFit& circle, const std::vector<Vec>& points, Vec direction)
{
    const auto [first, last] = std::minmax_element(points.begin(), points.end(), [&](Vec a, Vec b) {
        return dot(a, direction) < dot(b, direction);
    });
    const double half = std::min(dot(*last - *first, direction) / 2, circle.radius);
    return circle.radius - std::sqrt(circle.radius * circle.radius - half * half);
}

}  // namespace

std::optional<Piece> fitPiece(const std::vector<Vec>& points)
{
    const std::optional<LineFit> line = fitLine(points);
    if (!line)
        return std::nullopt;
    Piece piece{*line, std::nullopt};
    const double lineMisfit = std::sqrt(line->squares / static_cast<double>(points.size()));
    if (lineMisfit < leastBend || points.size() < leastArcPoints)
        return piece;
    const std::optional<CircleFit> circle = fitCircle(points);
    if (circle && std::sqrt(circle->squares / static_cast<double>(points.size())) < arcRatio * lineMisfit &&
        bend(*circle, points, line->direction) >= leastBendHeight)
        piece.arc = circle;
    return piece;
}

std::optional<Vec> crossing(const Piece& a, const Piece& b, Vec near, double leastAngle)
{
    if (!a.arc && !b.arc)
        return intersection(a.line, b.line, leastAngle);
    std::vector<Crossing> found;
    if (a.arc && b.arc)
        found = circleCircle(*a.arc, *b.arc);
    else
        found = lineCircle(a.arc ? b.line : a.line, a.arc ? *a.arc : *b.arc);
    const double least = std::max(leastAngle, leastArcCrossing);
    std::optional<Vec> nearest;
    for (const Crossing& c : found)
        if (c.angle >= least && (!nearest || length(c.point - near) < length(*nearest - near)))
            nearest = c.point;
    return nearest;
}

std::optional<Parabola> fitParabola(const std::vector<Vec>& points, bool curved)
{
    const std::size_t terms = curved ? 3 : 2;
    if (points.size() < terms + 1)
        return std::nullopt;
    Matrix3 m{};
    Vector3 v{};
    for (const Vec p : points) {
        const Vector3 row{1, p.x, p.x * p.x};
        for (std::size_t i = 0; i < terms; ++i) {
            for (std::size_t j = 0; j < terms; ++j)
                m[i][j] += row[i] * row[j];
            v[i] += row[i] * p.y;
        }
    }
    if (!curved)
        m[2][2] = 1;  // c = 0
    const std::optional<Vector3> solution = solve(m, v);
    if (!solution)
        return std::nullopt;
    return Parabola{(*solution)[0], (*solution)[1], (*solution)[2]};
}

std::vector<Vec> circleCrossings(Vec centreA, double radiusA, Vec centreB, double radiusB)
{
    const Vec between = centreB - centreA;
    const double d = length(between);
    if (!(d > 0) || d > radiusA + radiusB || d < std::abs(radiusA - radiusB))
        return {};
    const double along = (d * d + radiusA * radiusA - radiusB * radiusB) / (2 * d);
    const double half = std::sqrt(std::max(0.0, radiusA * radiusA - along * along));
    const Vec u = between * (1 / d);
    const Vec mid = centreA + u * along;
    return {mid + perpendicular(u) * half, mid - perpendicular(u) * half};
}

}  // namespace raster::snap
