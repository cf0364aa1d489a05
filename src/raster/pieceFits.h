#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "raster/snapWindow.h"
#include "raster/strokePieces.h"

// The least-squares lines and circles through stretches of a followed
// centreline, as the piece fitter reads them.
namespace raster::pieces {

using snap::Vec;

// Fewer centres than this fit no circle.
constexpr std::size_t fewestArcPoints = 6;

struct Fit {
    PieceKind kind = PieceKind::Line;
    Vec point;  // on a line
    Vec direction;  // of a line, unit length
    Vec centre;
    double radius = 0;
};

inline double distanceFrom(const Fit& fit, Vec p)
{
    if (fit.kind == PieceKind::Line)
        return std::abs(snap::cross(p - fit.point, fit.direction));
    return std::abs(snap::length(p - fit.centre) - fit.radius);
}

inline Vec projected(const Fit& fit, Vec p)
{
    if (fit.kind == PieceKind::Line)
        return fit.point + fit.direction * snap::dot(p - fit.point, fit.direction);
    return fit.centre + snap::normalised(p - fit.centre) * fit.radius;
}

// The algebraic circle, then a few Gauss-Newton steps on the distances from
// it, which the noise of a short arc does not bias.
std::optional<Fit> circleThrough(const std::vector<Vec>& points);

// The chain as the fitter sees it: closed chains are unrolled from a
// chosen start, their first point repeated at the end. The sums of the
// points' coordinates and their products, from the start to each point,
// give the line through any stretch of it without reading the stretch.
class Chain {
public:
    Chain(std::vector<Vec> points, double tolerance)
        : points(std::move(points)), tolerance(tolerance), sums(this->points.size() + 1)
    {
        for (std::size_t i = 0; i < this->points.size(); ++i) {
            const Vec d = this->points[i] - this->points.front();
            const Moments& before = sums[i];
            sums[i + 1] = {before.x + d.x, before.y + d.y, before.xx + d.x * d.x, before.xy + d.x * d.y,
                           before.yy + d.y * d.y};
        }
    }

    std::size_t last() const { return points.size() - 1; }
    Vec at(std::size_t i) const { return points[i]; }

    // The sum of squared distances of the points from the fit of their kind;
    // nothing when there is no such fit.
    std::optional<double> squares(std::size_t from, std::size_t to, PieceKind kind) const
    {
        if (kind == PieceKind::Line) {
            const std::optional<LineThrough> line = lineThrough(from, to);
            return line ? std::optional<double>(line->squares) : std::nullopt;
        }
        const std::optional<Fit> fit = fitAny(from, to, kind);
        if (!fit)
            return std::nullopt;
        double sum = 0;
        for (std::size_t i = from; i <= to; ++i)
            sum += distanceFrom(*fit, points[i]) * distanceFrom(*fit, points[i]);
        return sum;
    }

    std::optional<Fit> fitAny(std::size_t from, std::size_t to, PieceKind kind) const
    {
        if (kind == PieceKind::Line) {
            if (const std::optional<LineThrough> line = lineThrough(from, to))
                return line->fit;
            return std::nullopt;
        }
        if (to - from + 1 < fewestArcPoints)
            return std::nullopt;
        const std::vector<Vec> range(points.begin() + static_cast<std::ptrdiff_t>(from),
                                     points.begin() + static_cast<std::ptrdiff_t>(to) + 1);
        return circleThrough(range);
    }

    std::optional<Fit> fit(std::size_t from, std::size_t to, PieceKind kind) const
    {
        const std::optional<Fit> fit = fitAny(from, to, kind);
        if (!fit)
            return std::nullopt;
        for (std::size_t i = from; i <= to; ++i)
            if (distanceFrom(*fit, points[i]) > tolerance)
                return std::nullopt;
        return fit;
    }

    // A short stretch of an arc is straight as far as the fits can tell.
    bool fits(std::size_t from, std::size_t to, PieceKind kind) const
    {
        return fit(from, to, kind) || (kind == PieceKind::Arc && fit(from, to, PieceKind::Line));
    }

    // The farthest point to which a piece of this kind fits from `from`.
    std::size_t reach(std::size_t from, PieceKind kind) const
    {
        std::size_t good = from;
        std::size_t span = 4;
        while (from + span < last() && fits(from, from + span, kind)) {
            good = from + span;
            span *= 2;
        }
        std::size_t bad = std::min(from + span, last());
        if (fits(from, bad, kind))
            return bad;
        while (bad - good > 1) {
            const std::size_t middle = good + (bad - good) / 2;
            (fits(from, middle, kind) ? good : bad) = middle;
        }
        return good;
    }

    const std::vector<Vec> points;
    const double tolerance;

private:
    struct Moments {
        double x = 0;
        double y = 0;
        double xx = 0;
        double xy = 0;
        double yy = 0;
    };

    struct LineThrough {
        Fit fit;
        double squares = 0;
    };

    // The line nearest the points from `from` to `to` (total least squares),
    // as snap::fitLine finds it; two points at least.
    std::optional<LineThrough> lineThrough(std::size_t from, std::size_t to) const
    {
        if (to <= from)
            return std::nullopt;
        const Moments& a = sums[from];
        const Moments& b = sums[to + 1];
        const double n = static_cast<double>(to - from + 1);
        const Vec mean{(b.x - a.x) / n, (b.y - a.y) / n};
        const double xx = std::max(0.0, (b.xx - a.xx) - n * mean.x * mean.x);
        const double yy = std::max(0.0, (b.yy - a.yy) - n * mean.y * mean.y);
        const double xy = (b.xy - a.xy) - n * mean.x * mean.y;
        if (xx + yy == 0)
            return std::nullopt;
        const double angle = 0.5 * std::atan2(2 * xy, xx - yy);
        const double half = (xx - yy) / 2;
        const double least = (xx + yy) / 2 - std::sqrt(half * half + xy * xy);
        const Fit fit{PieceKind::Line, points.front() + mean, {std::cos(angle), std::sin(angle)}, {}, 0};
        return LineThrough{fit, std::max(least, 0.0)};
    }

    std::vector<Moments> sums;
};

}  // namespace raster::pieces
