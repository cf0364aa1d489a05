/*
 * Finds the circle through a start, middle and end point by intersecting two equal-distance
 * equations for the centre. It then turns that circle into a counter-clockwise angle span, a sweep
 * and a bulge signed by the direction the points run. Equal points give no result, and points on
 * one line give the noCircle marker.
 */
#include "geometry/inkAngle.h"

#include <cmath>

namespace geometry {

namespace {

inline constexpr char sameEndsMessage[] = "始点と終点が同一です。";

// One linear equation k1*x + k2*y + k0 = 0 for the centre, from the chord P-Q.
struct ChordEquation {
    double k0, k1, k2;
};

// Expanding |C-P|^2 = |C-Q|^2 gives k1 = 2(qx - px), k2 = 2(qy - py) and k0 = |P|^2 - |Q|^2.
ChordEquation chordEquation(double px, double py, double qx, double qy)
{
    return {px * px + py * py - qx * qx - qy * qy, 2 * (qx - px), 2 * (qy - py)};
}

ArcFit noCircleFit()
{
    ArcFit fit;
    fit.centerX = noCircle;
    fit.centerY = noCircle;
    fit.radius = noCircle;
    fit.bulge = 0;
    return fit;
}

// Which side of the directed chord S->E the middle point lies on: 1 left,
// 0 right, -1 on the chord or without one.
int pointDirection(double sx, double sy, double mx, double my, double ex, double ey)
{
    const ChordSide side = chordSide(sx, sy, ex, ey, mx, my, [&] {
        const double s = (ey - sy) / (ex - sx);
        return s * mx + (sy - sx * s);
    });
    return side == ChordSide::Left ? 1 : side == ChordSide::Right ? 0 : -1;
}

// An end of 0 is read as 2pi, so 3pi/2 to 0 sweeps pi/2. A start above the end moves one turn
// back, so 3pi/2 to pi/2 becomes -pi/2 to pi/2.
void normaliseAngles(ArcFit& fit)
{
    double& s = fit.startAngle;
    double& e = fit.endAngle;
    if (e == 0)
        e = twoPi;
    if (s < 0 && e < 0) {
        if (s < e)
            s += twoPi;
        e += twoPi;
    }
    if (s >= 0 && e > 0 && s > e)
        s -= twoPi;
    if (s < 0 && e > 0 && e > s + twoPi)
        s += twoPi;
    if (s >= 0 && e < 0)
        e += twoPi;
}

}  // namespace

std::optional<ArcFit> cir_3point(double sx, double sy, double mx, double my, double ex, double ey,
                                 ports::MessagePort& messages)
{
    if (sx == mx && sy == my)
        return std::nullopt;
    if (sx == ex && sy == ey) {
        messages.showMessage(sameEndsMessage, calcErrorTitle, ports::Buttons::Ok);
        return std::nullopt;
    }
    if (mx == ex && my == ey)
        return std::nullopt;

    ChordEquation first{}, second{};
    // first must have k1 != 0 to be solved for x. Outside caseA it is S-M with sx != mx; inside
    // caseA it is M-E, whose k1 is 0 when M and E share x.
    const bool caseA = sx == mx || sy == my;
    if (caseA) {
        first = chordEquation(mx, my, ex, ey);
        second = chordEquation(sx, sy, ex, ey);
    } else if (sx != ex && sy != ey) {
        first = chordEquation(sx, sy, mx, my);
        second = chordEquation(sx, sy, ex, ey);
    } else {
        first = chordEquation(sx, sy, mx, my);
        second = chordEquation(mx, my, ex, ey);
    }

    if (caseA && first.k1 == 0) {
        ArcFit fit = noCircleFit();
        fit.lineStartX = sx;
        fit.lineStartY = sy;
        fit.lineEndX = ex;
        fit.lineEndY = ey;
        return fit;
    }

    // x = t6 + t7*y from first, put into second, leaves t8*y = -k0 - k1*t6. t8 == 0 means the two
    // chords are parallel, so the points lie on one line.
    const double t6 = -(first.k0 / first.k1);
    const double t7 = -(first.k2 / first.k1);
    const double t8 = second.k1 * t7 + second.k2;
    if (t8 == 0)
        return noCircleFit();

    const int direction = pointDirection(sx, sy, mx, my, ex, ey);
    if (direction == -1)
        return noCircleFit();

    ArcFit fit;
    fit.centerY = (-second.k0 - second.k1 * t6) / t8;
    fit.centerX = (-first.k0 - first.k2 * fit.centerY) / first.k1;
    const double rx = sx - fit.centerX;
    const double ry = sy - fit.centerY;
    fit.radius = std::sqrt(rx * rx + ry * ry);

    const double f = pointAngle(fit.centerX, fit.centerY, sx, sy, messages);
    const double g = pointAngle(fit.centerX, fit.centerY, ex, ey, messages);
    fit.direction = direction;
    // For S at pi, E at 0 and M above, direction is 1, the span is 0..pi, the sweep is pi and the
    // bulge is -tan(pi/4) = -1.
    fit.startAngle = direction == 0 ? f : g;
    fit.endAngle = direction == 0 ? g : f;
    normaliseAngles(fit);

    fit.sweep = fit.endAngle - fit.startAngle;
    const double quarter = std::tan(fit.sweep / 4);
    fit.bulge = direction == 0 ? quarter : -quarter;
    return fit;
}

}  // namespace geometry
