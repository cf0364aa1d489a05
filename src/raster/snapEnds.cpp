// Where a free end of a stroke lies: along its centreline, straight or bent,
// where the darkness falls halfway from the stroke's own to the paper's.
#include "raster/snapFeatures.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "raster/snapFit.h"
#include "raster/snapStations.h"

namespace raster::snap {

namespace {

constexpr double axisStep = 0.25;
constexpr int endStations = 16;  // clean stations that give an end's direction
// Clean stations that tell whether the stroke bends towards its end, and how
// clearly the circle through them must beat a line, in standard errors of
// their scatter.
constexpr int endBendStations = 32;
constexpr double endBendSignificance = 4;
constexpr double leastEndBendFreedom = 9;
constexpr double endLookBack = 8;  // how far behind the last clean station the stroke's own darkness is read
constexpr double endLookAhead = 8;
constexpr double paperFrom = 1.5;  // beyond an end the paper must go on from here ...
constexpr double paperTo = 4;  // ... to here

// Steps of `axisStep` in `span` pixels.
int steps(double span) { return static_cast<int>(std::floor(span / axisStep + 1e-9)); }

// The mean darkness across a short bar of the centreline at `p`.
double axisDarkness(const DarknessWindow& window, Vec p, Vec normal, double across)
{
    return (window.at(p - normal * across) + window.at(p) + window.at(p + normal * across)) / 3;
}

// The centreline an end is sought along, from the last clean station (at 0)
// towards the end: the line through the stations next to the end, or where
// the longer run of them bends, the circle through those, so that the end
// lies on the curve and not on its chord drawn on, outside it.
struct EndAxis {
    Vec base;
    Vec t;  // along the line, towards the end
    std::optional<CircleFit> arc;
    double turning = 1;  // the sense in which the arc turns towards the end

    Vec at(double u) const
    {
        if (!arc)
            return base + t * u;
        const double angle = turning * u / arc->radius;
        const Vec r = base - arc->centre;
        return arc->centre + r * std::cos(angle) + perpendicular(r) * std::sin(angle);
    }
    Vec normal(double u) const { return arc ? normalised(at(u) - arc->centre) : perpendicular(t); }
};

// Whether a circle fits the points so much better than a line that their
// bend stands out of their scatter.
bool bendsClearly(const std::vector<Vec>& points, const LineFit& line, const CircleFit& circle)
{
    const double freedom = static_cast<double>(points.size()) - 3;
    return freedom >= leastEndBendFreedom &&
           line.squares - circle.squares > endBendSignificance * endBendSignificance * circle.squares / freedom;
}

// `nearEnd`: the stations next to the end, from the last inwards; `run`:
// those and more beyond them.
std::optional<EndAxis> endAxis(const std::vector<Vec>& nearEnd, const std::vector<Vec>& run)
{
    const std::optional<LineFit> line = fitLine(nearEnd);
    if (nearEnd.size() < 3 || !line)
        return std::nullopt;
    EndAxis axis;
    axis.t = alongStroke(line->direction, nearEnd.front() - nearEnd.back());
    axis.base = line->point + axis.t * dot(nearEnd.front() - line->point, axis.t);
    const std::optional<LineFit> longer = fitLine(run);
    const std::optional<CircleFit> circle = fitCircle(run);
    if (!longer || !circle || !bendsClearly(run, *longer, *circle))
        return axis;
    const Vec radial = nearEnd.front() - circle->centre;
    axis.arc = circle;
    axis.base = circle->centre + normalised(radial) * circle->radius;
    axis.turning = dot(perpendicular(radial), axis.t) < 0 ? -1 : 1;
    return axis;
}

}  // namespace

std::optional<Vec> strokeEnd(const Stroke& stroke, StrokeSide side, const DarknessWindow& window)
{
    const InkLevels& levels = stroke.levels;
    if ((side == StrokeSide::Start ? stroke.startStop : stroke.endStop) != StrokeStop::Ends)
        return std::nullopt;
    // From the free end inwards, clean stations only; a junction there is no
    // free end, one farther in ends the stations that tell how it bends.
    std::vector<Vec> centres;
    const int last = count(stroke) - 1;
    for (int k = 0; k <= last && static_cast<int>(centres.size()) < endBendStations; ++k) {
        const Station& s = at(stroke, side == StrokeSide::Start ? k : last - k);
        if (atJunction(s) && static_cast<int>(centres.size()) < endStations)
            return std::nullopt;
        if (atJunction(s))
            break;
        if (isClean(s))
            centres.push_back(s.centre);
    }
    const std::vector<Vec> nearEnd(centres.begin(),
                                   centres.begin() + std::min<std::ptrdiff_t>(endStations, std::ssize(centres)));
    const std::optional<EndAxis> axis = endAxis(nearEnd, centres);
    if (!axis)
        return std::nullopt;
    const double back = std::min(endLookBack, dot(nearEnd.front() - nearEnd.back(), axis->t));
    if (!(back >= 2))
        return std::nullopt;
    const double across = std::clamp(stroke.width / 4, 0.25, 1.0);
    // Every walk along the axis counts its steps: a bound that is not a
    // number would otherwise never be reached.
    auto darknessAt = [&](double u) { return axisDarkness(window, axis->at(u), axis->normal(u), across); };
    std::vector<double> behind;
    for (int k = 0; k <= steps(back / 2); ++k)
        behind.push_back(darknessAt(-back + k * axisStep));
    std::nth_element(behind.begin(), behind.begin() + static_cast<std::ptrdiff_t>(behind.size() / 2), behind.end());
    const double own = behind[behind.size() / 2];
    const double half = (own + levels.paper) / 2;
    if (own <= levels.threshold)
        return std::nullopt;
    // The darkness falls below half between the last step at or above it and
    // this one; when the first step is already below, the end lies before it.
    double previous = darknessAt(-back / 2);
    for (int k = 1; k <= steps(endLookAhead + back / 2); ++k) {
        const double u = -back / 2 + k * axisStep;
        const double value = darknessAt(u);
        if (value < half) {
            const double fall = previous - value;
            const double end = u - axisStep * (fall > 0 ? std::clamp((half - value) / fall, 0.0, 1.0) : 1.0);
            // Paper must follow, or this was a faint spot of a stroke that goes on.
            for (int j = 0; j <= steps(paperTo - paperFrom); ++j)
                if (darknessAt(end + paperFrom + j * axisStep) >= half)
                    return std::nullopt;
            return axis->at(end);
        }
        previous = value;
    }
    return std::nullopt;
}

}  // namespace raster::snap
