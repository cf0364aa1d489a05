// Vertices for the polyline conversion. It gives every segment the mean of
// two bulge shares, one from the three-point circle at each of its ends,
// and joins runs of segments on nearly one circle into an arc through the
// run's ends and the vertex halfway along; a zero-length segment joins the
// element after it into a line. So:
// - a vertex whose neighbours lie exactly in line with it gives no share;
// - an arc between two such vertices is drawn as its tangent polygon, a
//   tangent point (in line with its neighbours) between two corners, so that
//   each segment takes half a corner's bulge and lies on a circle of the
//   arc's radius; an arc ending freely is drawn as an inscribed polygon,
//   whose end segments take a doubled share;
// - a joint before a line is a repeated vertex, smooth or not: the line
//   stays straight whatever its far end's share, which rounding may leave
//   above zero;
// - a segment count that is even (a multiple of six round a circle) puts a
//   vertex where the conversion takes its middle (third) points, on the
//   circle itself.
#include <cmath>
#include <numbers>

#include "raster/snapWindow.h"
#include "raster/strokePieces.h"

namespace raster {

namespace {

using snap::Vec;

constexpr double pi = std::numbers::pi;
constexpr double widestSegmentSweep = pi / 6;
constexpr int circleSegments = 12;
constexpr double smoothestCorner = 12 * pi / 180;
constexpr int collinearPasses = 64;

Vec vec(SnapPoint p) { return {p.x, p.y}; }
Vec onCircle(const StrokePiece& arc, double angle, double distance)
{
    return vec(arc.centre) + Vec{std::cos(angle), std::sin(angle)} * distance;
}
double startAngle(const StrokePiece& arc) { return std::atan2(arc.from.y - arc.centre.y, arc.from.x - arc.centre.x); }

// The direction of a piece at its start or end.
Vec tangent(const StrokePiece& piece, bool atEnd)
{
    if (piece.kind == PieceKind::Line)
        return snap::normalised(vec(piece.to) - vec(piece.from));
    const Vec radial = snap::normalised(vec(atEnd ? piece.to : piece.from) - vec(piece.centre));
    const Vec along = snap::perpendicular(radial);
    return piece.sweep < 0 ? along * -1 : along;
}

enum class Joint {
    Free,  // the end of an open chain
    Smooth,  // the pieces touch: the joint is in line with its neighbours
    BeforeLine,  // repeated: the zero-length segment joins the line after it
    Corner,
};

Joint jointBetween(const StrokePiece& a, const StrokePiece& b)
{
    if (b.kind == PieceKind::Line)
        return Joint::BeforeLine;
    const Vec out = tangent(a, true);
    const Vec in = tangent(b, false);
    const double turn = std::atan2(snap::cross(out, in), snap::dot(out, in));
    return std::abs(turn) < smoothestCorner ? Joint::Smooth : Joint::Corner;
}

bool noShare(Joint joint) { return joint == Joint::Smooth || joint == Joint::BeforeLine; }

struct Vertex {
    Vec at;
    bool inLine = false;  // must lie exactly in line with its neighbours
};

int evenSegments(double sweep)
{
    return 2 * std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (2 * widestSegmentSweep))));
}

// The vertices of an arc after its start, up to but without its end.
void arcVertices(const StrokePiece& arc, bool tangentPolygon, std::vector<Vertex>& out)
{
    const double a0 = startAngle(arc);
    const int count = evenSegments(arc.sweep);
    const double step = arc.sweep / count;
    for (int i = 1; i <= count; ++i) {
        if (tangentPolygon)
            out.push_back({onCircle(arc, a0 + (i - 0.5) * step, arc.radius / std::cos(step / 2)), false});
        if (i < count)
            out.push_back({onCircle(arc, a0 + i * step, arc.radius), tangentPolygon});
    }
}

void circleVertices(const StrokePiece& circle, std::vector<Vertex>& out)
{
    const double a0 = startAngle(circle);
    for (int i = 0; i < circleSegments; ++i)
        out.push_back({onCircle(circle, a0 + i * 2 * pi / circleSegments, circle.radius), false});
}

void emitJoint(Vec at, Joint joint, std::vector<Vertex>& out)
{
    out.push_back({at, joint == Joint::Smooth});
    if (joint == Joint::BeforeLine)
        out.push_back({at, false});
}

// Moves a vertex onto the line through its neighbours, computed as the
// conversion's own test computes it, so that the test finds it in line
// exactly rather than a rounding error away.
bool putInLine(Vec& v, Vec a, Vec b)
{
    const Vec before = v;
    if (a.x == b.x) {
        v.x = a.x;
    } else if (a.y == b.y) {
        v.y = a.y;
    } else {
        const double slope = (b.y - a.y) / (b.x - a.x);
        // On a steep line a rounding of x moves the line's y far: onto the
        // line across first, and then only rounding is left to take up in y.
        if (std::abs(slope) > 1)
            v.x = a.x + (v.y - a.y) / slope;
        v.y = slope * v.x + (a.y - a.x * slope);
    }
    return v.x != before.x || v.y != before.y;
}

void settleInLine(std::vector<Vertex>& vertices, bool closed)
{
    const std::size_t n = vertices.size();
    for (int pass = 0; pass < collinearPasses; ++pass) {
        bool moved = false;
        for (std::size_t i = 0; i < n; ++i) {
            if (!vertices[i].inLine || (!closed && (i == 0 || i + 1 == n)))
                continue;
            const Vec a = vertices[(i + n - 1) % n].at;
            const Vec b = vertices[(i + 1) % n].at;
            moved = putInLine(vertices[i].at, a, b) || moved;
        }
        if (!moved)
            return;
    }
}

}  // namespace

PieceVertices pieceVertices(const std::vector<StrokePiece>& pieces, bool closed, const AxisMap& map)
{
    PieceVertices result;
    if (pieces.empty())
        return result;
    std::vector<Vertex> vertices;
    if (pieces.size() == 1 && pieces.front().kind == PieceKind::Circle) {
        circleVertices(pieces.front(), vertices);
        closed = true;
    } else {
        const std::size_t n = pieces.size();
        closed = closed && n >= 2;
        auto jointAfter = [&](std::size_t i) {
            if (i + 1 < n)
                return jointBetween(pieces[i], pieces[i + 1]);
            return closed ? jointBetween(pieces[i], pieces[0]) : Joint::Free;
        };
        // A closed chain starts at a joint that needs no share of its own.
        std::size_t first = 0;
        if (closed)
            for (std::size_t i = 0; i < n; ++i)
                if (noShare(jointAfter((i + n - 1) % n))) {
                    first = i;
                    break;
                }
        const Joint startJoint = closed ? jointAfter((first + n - 1) % n) : Joint::Free;
        emitJoint(vec(pieces[first].from), startJoint, vertices);
        Joint before = startJoint;
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t i = (first + k) % n;
            const Joint after = jointAfter(i);
            if (pieces[i].kind != PieceKind::Line)
                arcVertices(pieces[i], noShare(before) || noShare(after), vertices);
            if (k + 1 < n || !closed)
                emitJoint(vec(pieces[i].to), after, vertices);
            before = after;
        }
    }
    for (Vertex& v : vertices) {
        const SnapPoint mapped = map({v.at.x, v.at.y});
        v.at = {mapped.x, mapped.y};
    }
    settleInLine(vertices, closed);
    for (const Vertex& v : vertices)
        result.vertices.push_back({v.at.x, v.at.y});
    result.closed = closed;
    return result;
}

}  // namespace raster
