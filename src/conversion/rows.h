#pragma once

// Row builders shared by the stages of the conversion.

#include <optional>
#include <span>
#include <vector>

#include "document/traceTypes.h"
#include "geometry/inkAngle.h"
#include "ports/MessagePort.h"

namespace conversion {

// A three-point fit that gave a circle, or nothing.
std::optional<geometry::ArcFit> circleThrough(const geometry::Point& s, const geometry::Point& m,
                                              const geometry::Point& e, ports::MessagePort& messages);

geometry::Point startOf(const trace::TraceElement& row);
geometry::Point endOf(const trace::TraceElement& row);
geometry::Point midOf(const trace::TraceElement& row);

// The straight line S -> E: midpoint of the chord, pathLength the chord's
// length, the arc part otherwise 0.
void makeLine(trace::TraceElement& row, const geometry::Point& s, const geometry::Point& e);

// The arc S -> E on a three-point fit: centre, radius and bulge of the fit,
// its angles in degrees, the arc length and the point at the mean angle.
void makeArc(trace::TraceElement& row, const geometry::Point& s, const geometry::Point& e, const geometry::ArcFit& fit,
             ports::MessagePort& messages);

// The circle of a three-point fit, starting and ending at `s`: angles 0 and
// 360, middle point at 180 degrees; bulge and pathLength 0.
void makeCircle(trace::TraceElement& row, const geometry::Point& s, const geometry::ArcFit& fit);

// A copy of the row without its chord length and inclination, which only
// arc fitting sets.
trace::TraceElement withoutChord(const trace::TraceElement& row);

// radius x 2 x pi x sweep / 2pi, angles in radians.
double fittedArcLength(const geometry::ArcFit& fit);

// A point of a run with its position along the run.
struct RunSample {
    geometry::Point point;
    double position = 0;
};

// Start, middle and end point of every row, at running positions along the
// rows' pathLength. Returns the total length.
double sampleRun(std::span<const trace::TraceElement> rows, std::vector<RunSample>& samples);

// Among samples 1 .. N - 2, the one whose position is nearest to target; on
// equal distances the lower-numbered one.
const RunSample& nearestInnerSample(const std::vector<RunSample>& samples, double target);

bool equalPoints(const geometry::Point& a, const geometry::Point& b);

// Whether `row` lies on nearly the same circle as `reference`: its radius
// within reference radius x (1 -/+ rad), its centre nearer than reference
// radius x centreRatio (all strict).
bool nearlySameCircle(const trace::TraceElement& reference, const trace::TraceElement& row, double rad,
                      double centreRatio);

}  // namespace conversion
