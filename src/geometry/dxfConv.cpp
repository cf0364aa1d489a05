/*
 * Turns a chord and its bulge into a counter-clockwise arc. The radius comes from the bulge. The
 * centre is whichever of the two points on the chord's perpendicular bisector lies on the side the
 * turning direction asks for, and the angles are read from that centre. The arc's middle point and
 * getmidPoint share one helper that halves the angle span.
 */
#include "geometry/dxfConv.h"

#include <cmath>

namespace geometry {

namespace {

struct CentreCandidates {
    Point first;
    Point second;
    double chordSlope = 0;  // k, sloped chords only
    double chordOffset = 0;  // c, sloped chords only
};

// Rounding can leave the discriminant just below zero when r is half the chord, as in a half
// circle; clamping gives one double root instead of a NaN.
double rootOrZero(double discriminant) { return std::sqrt(discriminant < 0 ? 0 : discriminant); }

// The two points of the perpendicular bisector of S-E at distance r from S.
CentreCandidates centreCandidates(double sx, double sy, double ex, double ey, double r)
{
    const double mx = sx + (ex - sx) / 2;
    const double my = sy + (ey - sy) / 2;
    CentreCandidates c;
    // For a sloped chord the bisector is y = f + m*x with m = -1/k, and putting it into (x - sx)^2
    // + (y - sy)^2 = r^2 gives t1*x^2 + t2*x + t3 = 0. A vertical chord's bisector is y = my and a
    // horizontal one's is x = mx, each giving a quadratic in the other coordinate.
    if (sx != ex && sy != ey) {
        const double k = (ey - sy) / (ex - sx);
        c.chordSlope = k;
        c.chordOffset = ey - k * ex;
        const double m = -(1 / k);
        const double f = mx / k + my;
        const double t0 = f - sy;
        const double t1 = m * m + 1;
        const double t2 = m * (2 * t0) - 2 * sx;
        const double t3 = sx * sx + t0 * t0 - r * r;
        const double q = rootOrZero(t2 * t2 - 4 * t1 * t3);
        const double x1 = (q - t2) / (2 * t1);
        const double x2 = (-t2 - q) / (2 * t1);
        c.first = {x1, f + x1 * m};
        c.second = {x2, f + x2 * m};
    } else if (sx == ex) {
        const double t0 = sx * sx + (my - sy) * (my - sy) - r * r;
        const double q = rootOrZero((2 * sx) * (2 * sx) - 4 * t0);
        c.first = {(2 * sx + q) / 2, my};
        c.second = {(2 * sx - q) / 2, my};
    } else {
        const double t0 = (mx - sx) * (mx - sx) + sy * sy - r * r;
        const double q = rootOrZero((2 * sy) * (2 * sy) - 4 * t0);
        c.first = {mx, (2 * sy + q) / 2};
        c.second = {mx, (2 * sy - q) / 2};
    }
    return c;
}

// Counter-clockwise arcs keep the centre left of S->E, clockwise ones right.
std::optional<bool> takesFirstCandidate(double sx, double sy, double ex, double ey, const CentreCandidates& c,
                                        bool counterClockwise)
{
    const double x1 = c.first.x;
    const double y1 = c.first.y;
    const ChordSide side =
        chordSide(sx, sy, ex, ey, x1, y1, [&] { return c.chordOffset + x1 * c.chordSlope; });
    // Only S equal to E has no chord, and getArc then keeps the centre at 0, 0. A candidate on the
    // chord itself gives false, so the second candidate is taken.
    if (side == ChordSide::NoChord)
        return std::nullopt;
    return side == (counterClockwise ? ChordSide::Left : ChordSide::Right);
}

std::optional<Point> midPointBetween(double cx, double cy, double r, double sa, double ea, ports::MessagePort& messages)
{
    const double o = (sa + (ea - sa) / 2) * pi / 180;
    auto point = arcPointAt(cx, cy, r, o);
    if (!point)
        messages.showMessage(samePointsMessage, calcErrorTitle, ports::Buttons::Ok);
    return point;
}

}  // namespace

ChordArc getArc(double sx, double sy, double ex, double ey, double b, ports::MessagePort& messages)
{
    ChordArc arc;
    const bool counterClockwise = bulgeDirection(b) == 0;
    const double r = bulgeRadius(sx, sy, ex, ey, b);
    arc.radius = r;

    const CentreCandidates candidates = centreCandidates(sx, sy, ex, ey, r);
    if (auto first = takesFirstCandidate(sx, sy, ex, ey, candidates, counterClockwise)) {
        const Point centre = *first ? candidates.first : candidates.second;
        arc.centerX = centre.x;
        arc.centerY = centre.y;
    }

    const double a1 = pointAngleDeg(arc.centerX, arc.centerY, sx, sy, messages);
    const double a2 = pointAngleDeg(arc.centerX, arc.centerY, ex, ey, messages);
    if (a1 == 0 && a2 == 0) {
        arc.startAngle = 0;
        arc.endAngle = 360;
    } else if (counterClockwise) {
        // Clockwise is kept as the counter-clockwise run from E to S. A start above the end goes
        // one turn back, so a1 = 350, a2 = 10 counter-clockwise gives -10 to 10.
        arc.startAngle = a1 > a2 ? a1 - 360 : a1;
        arc.endAngle = a2;
    } else {
        arc.startAngle = a1 < a2 ? a2 - 360 : a2;
        arc.endAngle = a1;
    }
    arc.arcLength = r * 2 * pi * (arc.endAngle - arc.startAngle) / 360;

    const auto mid = midPointBetween(arc.centerX, arc.centerY, r, arc.startAngle, arc.endAngle, messages);
    // Without a middle point, midX, midY, chordLength and chordAngle stay 0.
    if (!mid)
        return arc;
    arc.midX = mid->x;
    arc.midY = mid->y;
    arc.chordLength = pointDistance(sx, sy, ex, ey);
    arc.chordAngle = chordInclination(std::fabs(sy - ey), std::fabs(sx - ex));
    return arc;
}

std::optional<ArcMidPoint> getmidPoint(double cx, double cy, double ra, double sa, double ea,
                                       ports::MessagePort& messages)
{
    return midPointBetween(cx, cy, ra, sa, ea, messages);
}

}  // namespace geometry
