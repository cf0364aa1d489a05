/*
 * Fits a circle to a stretch of points for the piece fitter. It starts from the algebraic circle
 * of snap::fitCircle, then refines centre and radius with at most four Gauss-Newton steps on each
 * point's distance from the circle. Each step's 3x3 normal equations are solved by Cramer's rule.
 * A circle with a non-positive, oversized or non-finite result is rejected.
 */
#include "raster/pieceFits.h"

#include <cmath>

#include "raster/snapFit.h"

namespace raster::pieces {

namespace {

// Radii above this, in the points' own units, reject the fit.
constexpr double largestRadius = 1e6;
constexpr int refinements = 4;
constexpr double settledStep = 1e-9;

}  // namespace

// The algebraic circle, then Gauss-Newton steps until they move nothing
// or a few have been taken.
std::optional<Fit> circleThrough(const std::vector<Vec>& points)
{
    const std::optional<snap::CircleFit> algebraic = snap::fitCircle(points);
    if (!algebraic)
        return std::nullopt;
    Vec c = algebraic->centre;
    double r = algebraic->radius;
    for (int round = 0; round < refinements; ++round) {
        // Normal equations of the residuals |p - c| - r in (cx, cy, r).
        double xx = 0, xy = 0, yy = 0, sx = 0, sy = 0, count = 0;
        double b[3] = {};
        for (const Vec p : points) {
            const double d = snap::length(p - c);
            // A point exactly on the centre has no direction; it is skipped and left out of count.
            if (d == 0)
                continue;
            // (x, y, -1) is the residual's gradient in (cx, cy, r), so these sums build the normal
            // equations' matrix.
            const double x = (c.x - p.x) / d;
            const double y = (c.y - p.y) / d;
            const double residual = d - r;
            xx += x * x;
            xy += x * y;
            yy += y * y;
            sx += x;
            sy += y;
            count += 1;
            b[0] -= x * residual;
            b[1] -= y * residual;
            b[2] += residual;
        }
        const double a[3][3] = {{xx, xy, -sx}, {xy, yy, -sy}, {-sx, -sy, count}};
        const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
        // A zero or NaN determinant stops refining; the circle stays as it is.
        if (!(std::abs(det) > 0))
            break;
        double step[3];
        // Cramer's rule: column k of the matrix is replaced by b.
        for (int k = 0; k < 3; ++k) {
            double m[3][3];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    m[i][j] = j == k ? b[i] : a[i][j];
            step[k] =
                (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                 m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0])) /
                det;
        }
        c = c + Vec{step[0], step[1]};
        r += step[2];
        // Converged: a further step would move nothing that shows.
        if (std::abs(step[0]) + std::abs(step[1]) + std::abs(step[2]) < settledStep)
            break;
    }
    // A step can drive r to zero or below or send the centre to infinity.
    if (!(r > 0) || r > largestRadius || !std::isfinite(c.x) || !std::isfinite(c.y))
        return std::nullopt;
    // The line fields stay empty.
    return Fit{PieceKind::Arc, {}, {}, c, r};
}

}  // namespace raster::pieces
