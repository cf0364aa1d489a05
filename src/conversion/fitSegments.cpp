// Arc fitting: the first stage of the conversion.
//
// Takes the chain of the pick. Gives one row of segmentRows and one element of
// segmentElements per segment (from vertex i to i + 1, plus a closing segment
// for a closed polyline that does not end on its start), each a line or an
// arc; a chain of two vertices and a three-vertex chain outside the line mode
// give a single element instead. Afterwards segmentRows.size() ==
// segmentElements.size(), 0 for fewer than two vertices.
//
// Every inner vertex and its neighbours define a circle; its bulge is shared
// out between the two chords at the vertex in proportion to their lengths, and
// a segment's bulge is the mean of the shares from its two ends.

#include <cmath>

#include "conversion/stages.h"
#include "geometry/dxfConv.h"

namespace conversion {

using geometry::Point;
using trace::ElementKind;
using trace::TraceElement;

namespace {

Point pointOf(const trace::TraceVertex& v) { return {v.x, v.y}; }

// The bulge of the circle through a, b, c, or 0 when they give none.
double vertexBulge(const Point& a, const Point& b, const Point& c, ports::MessagePort& messages)
{
    const auto fit = circleThrough(a, b, c, messages);
    return fit && std::isfinite(fit->bulge) ? fit->bulge : 0;
}

// The share of a vertex's bulge that goes to the chord `own` beside `other`;
// two chords of length 0 share nothing.
double share(double bulge, double own, double other)
{
    const double total = own + other;
    return total == 0 ? 0 : bulge * own / total;
}

bool isFinite(const geometry::ChordArc& arc)
{
    for (double v : {arc.centerX, arc.centerY, arc.startAngle, arc.endAngle, arc.radius, arc.midX, arc.midY,
                     arc.chordLength, arc.chordAngle})
        if (!std::isfinite(v))
            return false;
    return true;
}

// Two vertices: one line. Three vertices of a closed polyline: the circle
// through them. Three vertices of an open polyline: the arc through them,
// or the line from the first to the last when the arc is too flat.
TraceElement fitSpecialChain(const PolylinePick& pick, const StageContext& context)
{
    const auto& v = pick.vertices;
    const Point p0 = pointOf(v[0]);
    const Point p1 = pointOf(v[1]);
    TraceElement row = context.newRow();
    if (v.size() == 2) {
        makeLine(row, p0, p1);
        row.arc.pathLength = 0;
        return row;
    }

    const Point p2 = pointOf(v[2]);
    const auto fit = circleThrough(p0, p1, p2, context.messages);
    if (pick.closedPolyline && fit) {
        makeCircle(row, p0, *fit);
    } else if (!pick.closedPolyline && fit && static_cast<float>(fit->radius) <= context.settings.line) {
        makeArc(row, p0, p2, *fit, context.messages);
        row.arc.bulge = 0;
    } else {
        // No circle (or a flat open arc): the line over the chain. A chain
        // that returns to its first point spans to its middle point.
        const Point end = equalPoints(p0, p2) ? p1 : p2;
        makeLine(row, p0, end);
        row.arc.pathLength = 0;
        row.arc.chordLength = geometry::pointDistance(p0.x, p0.y, end.x, end.y);
        row.arc.chordAngle = geometry::chordInclination(std::fabs(p0.y - end.y), std::fabs(p0.x - end.x));
    }
    return row;
}

// Segment rows with their bulge shares; false past the capacity.
bool fitGeneralChain(const PolylinePick& pick, ports::MessagePort& messages, std::vector<SegmentRow>& segmentRows)
{
    const auto& v = pick.vertices;
    const std::size_t m = v.size();

    // The bulge at every inner vertex, computed once: a vertex's circle is
    // shared by the segments on both sides of it.
    auto bulgeAt = [&](std::size_t i) {
        return vertexBulge(pointOf(v[i - 1]), pointOf(v[i]), pointOf(v[i + 1]), messages);
    };
    double nextBulge = 0;

    auto chord = [&](std::size_t i) { return geometry::pointDistance(v[i].x, v[i].y, v[i + 1].x, v[i + 1].y); };
    for (std::size_t i = 0; i + 1 < m; ++i) {
        SegmentRow row{v[i].x, v[i].y, v[i + 1].x, v[i + 1].y, chord(i), 0, 0, 0};
        const double bulgeAtStart = nextBulge;
        if (i > 0)
            row.backBulge = share(bulgeAtStart, row.chord, segmentRows[i - 1].chord);
        if (i + 2 < m) {
            nextBulge = bulgeAt(i + 1);
            row.forwardBulge = share(nextBulge, row.chord, chord(i + 1));
        }
        segmentRows.push_back(row);
        if (static_cast<int>(segmentRows.size()) > maxSegmentRows) {
            messages.showMessage("出力要素の数が予定数を越えました。", "フローエラー(コード003)", ports::Buttons::Ok);
            return false;
        }
    }

    // The ends of the chain.
    const Point first = pointOf(v[0]);
    const Point last = pointOf(v[m - 1]);
    SegmentRow& row0 = segmentRows.front();
    const std::size_t z = segmentRows.size() - 1;
    if (pick.closedPolyline && !equalPoints(first, last)) {
        SegmentRow closing{last.x, last.y, first.x, first.y, geometry::pointDistance(last.x, last.y, first.x, first.y),
                           0,      0,      0};
        const double b1 = vertexBulge(pointOf(v[m - 2]), last, first, messages);
        closing.backBulge = share(b1, closing.chord, segmentRows[z].chord);
        segmentRows[z].forwardBulge = share(b1, segmentRows[z].chord, closing.chord);
        const double b2 = vertexBulge(last, first, pointOf(v[1]), messages);
        closing.forwardBulge = share(b2, closing.chord, row0.chord);
        row0.backBulge = share(b2, row0.chord, closing.chord);
        segmentRows.push_back(closing);
    } else if (equalPoints(first, last)) {
        const double b = vertexBulge(pointOf(v[m - 2]), first, pointOf(v[1]), messages);
        row0.backBulge = share(b, row0.chord, segmentRows[z].chord);
        segmentRows[z].forwardBulge = share(b, segmentRows[z].chord, row0.chord);
    } else {
        // Each end segment has a share from one side only: it counts double.
        row0.forwardBulge = row0.forwardBulge * 2;
        segmentRows[z].backBulge = segmentRows[z].backBulge * 2;
    }
    return true;
}

// One arc (non-zero bulge) or line per segment row.
void writeSegmentElements(std::vector<SegmentRow>& segmentRows, const StageContext& context,
                          std::vector<TraceElement>& segmentElements)
{
    for (SegmentRow& segment : segmentRows) {
        const Point s{segment.startX, segment.startY};
        const Point e{segment.endX, segment.endY};
        TraceElement row = context.newRow();
        makeLine(row, s, e);
        const double sum = segment.backBulge + segment.forwardBulge;
        if (sum != 0) {
            segment.bulge = sum / 2;
            const geometry::ChordArc arc = geometry::getArc(s.x, s.y, e.x, e.y, segment.bulge, context.messages);
            // A bulge too small to give a finite arc leaves the segment straight.
            if (isFinite(arc)) {
                row.kind = ElementKind::Arc;
                row.midX = arc.midX;
                row.midY = arc.midY;
                row.arc.centerX = arc.centerX;
                row.arc.centerY = arc.centerY;
                row.arc.startAngle = arc.startAngle;
                row.arc.endAngle = arc.endAngle;
                row.arc.radius = arc.radius;
                row.arc.chordLength = arc.chordLength;
                row.arc.chordAngle = arc.chordAngle;
                row.arc.bulge = segment.bulge;
                row.arc.pathLength = arc.radius * geometry::pi * 2 * (arc.endAngle - arc.startAngle) / 360;
            }
        }
        segmentElements.push_back(row);
    }
}

}  // namespace

bool fitSegments(const PolylinePick& pick, const StageContext& context, std::vector<SegmentRow>& segmentRows,
                 std::vector<TraceElement>& segmentElements)
{
    segmentRows.clear();
    segmentElements.clear();
    const std::size_t m = pick.vertices.size();
    if (m <= 1)
        return true;
    if (m == 2 || (m == 3 && (pick.closedPolyline || !pick.lineModeFlag))) {
        segmentRows.push_back({});
        segmentElements.push_back(fitSpecialChain(pick, context));
        return true;
    }
    if (!fitGeneralChain(pick, context.messages, segmentRows))
        return false;
    writeSegmentElements(segmentRows, context, segmentElements);
    return true;
}

}  // namespace conversion
