/*
 * Builds and inspects the element rows that the conversion stages share. It provides three-point
 * circle fits, line, arc and circle rows written over an existing row, and sampling of a run of
 * rows by position along their path lengths. The make functions set the kind, the end points, the
 * middle point and the whole arc part and leave every other field as it was. That lets a row
 * prepared elsewhere be turned into any kind. sampleRun fills the caller's scratch list, and
 * nearestInnerSample then searches that list.
 */
#include "conversion/rows.h"

#include <cmath>

#include "geometry/dxfConv.h"

namespace conversion {

using geometry::Point;
using trace::ElementKind;
using trace::TraceElement;

std::optional<geometry::ArcFit> circleThrough(const Point& s, const Point& m, const Point& e,
                                              ports::MessagePort& messages)
{
    auto fit = geometry::cir_3point(s.x, s.y, m.x, m.y, e.x, e.y, messages);
    // An absent fit and a fit without a circle both come back as nullopt, so callers have one
    // thing to test.
    if (!fit || !fit->hasCircle())
        return std::nullopt;
    return fit;
}

Point startOf(const TraceElement& row) { return {row.startX, row.startY}; }
Point endOf(const TraceElement& row) { return {row.endX, row.endY}; }
Point midOf(const TraceElement& row) { return {row.midX, row.midY}; }

bool equalPoints(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }

bool nearlySameCircle(const TraceElement& reference, const TraceElement& row, double rad, double centreRatio)
{
    const double r0 = reference.arc.radius;
    const double r = row.arc.radius;
    const double d =
        geometry::pointDistance(reference.arc.centerX, reference.arc.centerY, row.arc.centerX, row.arc.centerY);
    // Example: with reference radius 10, rad 0.2 and centreRatio 0.5, the row's radius must lie
    // strictly between 8 and 12 and its centre must be less than 5 from the reference centre.
    return r < r0 * (1 + rad) && r > r0 * (1 - rad) && d < r0 * centreRatio;
}

void makeLine(TraceElement& row, const Point& s, const Point& e)
{
    row.kind = ElementKind::Line;
    row.startX = s.x;
    row.startY = s.y;
    row.endX = e.x;
    row.endY = e.y;
    row.midX = (s.x + e.x) / 2;
    row.midY = (s.y + e.y) / 2;
    // The arc part is reset before pathLength is set, so a reused row keeps no centre, radius,
    // bulge or angles from its earlier kind.
    row.arc = {};
    row.arc.pathLength = geometry::pointDistance(s.x, s.y, e.x, e.y);
}

void makeCircle(TraceElement& row, const Point& s, const geometry::ArcFit& fit)
{
    row.kind = ElementKind::Circle;
    row.startX = row.endX = s.x;
    row.startY = row.endY = s.y;
    row.arc = {};
    row.arc.centerX = fit.centerX;
    row.arc.centerY = fit.centerY;
    row.arc.radius = fit.radius;
    row.arc.startAngle = 0;
    row.arc.endAngle = 360;
    // This is the point at 180 degrees: centre (5, 0) with radius 2 gives (3, 0).
    row.midX = fit.centerX - fit.radius;
    row.midY = fit.centerY;
}

TraceElement withoutChord(const TraceElement& row)
{
    TraceElement copy = row;
    copy.arc.chordLength = 0;
    copy.arc.chordAngle = 0;
    return copy;
}

double fittedArcLength(const geometry::ArcFit& fit)
{
    // This equals radius times sweep in radians: radius 2 and a sweep of pi/2 give 2 x 2pi x
    // (pi/2) / 2pi = pi, about 3.14.
    return fit.radius * 2 * geometry::pi * (fit.endAngle - fit.startAngle) / geometry::twoPi;
}

void makeArc(TraceElement& row, const Point& s, const Point& e, const geometry::ArcFit& fit,
             ports::MessagePort& messages)
{
    row.kind = ElementKind::Arc;
    row.startX = s.x;
    row.startY = s.y;
    row.endX = e.x;
    row.endY = e.y;
    row.arc = {};
    row.arc.centerX = fit.centerX;
    row.arc.centerY = fit.centerY;
    row.arc.radius = fit.radius;
    row.arc.bulge = fit.bulge;
    // The angles are stored in degrees first, because getmidPoint below is given the stored row
    // angles.
    row.arc.startAngle = geometry::radiansToDegrees(fit.startAngle);
    row.arc.endAngle = geometry::radiansToDegrees(fit.endAngle);
    row.arc.pathLength = fittedArcLength(fit);
    const auto mid =
        geometry::getmidPoint(fit.centerX, fit.centerY, fit.radius, row.arc.startAngle, row.arc.endAngle, messages);
    // Where getmidPoint yields nothing, the chord's midpoint stands in, so the row always gets a
    // middle point.
    const Point middle = mid.value_or(Point{(s.x + e.x) / 2, (s.y + e.y) / 2});
    row.midX = middle.x;
    row.midY = middle.y;
}

double sampleRun(std::span<const TraceElement> rows, std::vector<RunSample>& samples)
{
    samples.clear();
    double position = 0;
    // Each row adds three samples, and one row's end shares its position with the next row's
    // start. Rows of length 4 and 6 give positions 0, 2, 4, 4, 7, 10 and return 10.
    for (const TraceElement& row : rows) {
        const double length = row.arc.pathLength;
        samples.push_back({startOf(row), position});
        samples.push_back({midOf(row), position + length / 2});
        samples.push_back({endOf(row), position + length});
        position = position + length;
    }
    return position;
}

const RunSample& nearestInnerSample(const std::vector<RunSample>& samples, double target)
{
    // Index 1 is read unchecked, so at least two samples are needed; one sampled row gives three.
    // With positions 0, 2, 4, 4, 7, 10 and target 5, the inner distances are 3, 1, 1, 2, and index
    // 2 wins the tie because the test is strict.
    std::size_t best = 1;
    for (std::size_t i = 2; i + 1 < samples.size(); ++i) {
        if (std::fabs(samples[i].position - target) < std::fabs(samples[best].position - target))
            best = i;
    }
    return samples[best];
}

}  // namespace conversion
