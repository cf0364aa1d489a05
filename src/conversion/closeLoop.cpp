// Closure merge: the third stage of a polyline conversion.
//
// Takes mergedElements of a closed polyline, whose last element ends where the
// first begins. When the two lie on nearly the same circle they become one arc
// across the start point: row 0 is rewritten to run from the start of the
// last row to its own end, and the last row is dropped. Otherwise, and for open
// polylines, nothing changes.

#include "conversion/stages.h"

namespace conversion {

using geometry::Point;
using trace::TraceElement;

void closeLoop(bool closedPolyline, const StageContext& context, std::vector<TraceElement>& mergedElements)
{
    if (mergedElements.size() < 2 || !closedPolyline)
        return;
    const TraceElement& first = mergedElements.front();
    const TraceElement& last = mergedElements.back();
    // The centre distance is held to rad here, not to offset as in merging.
    if (!nearlySameCircle(first, last, context.settings.rad, context.settings.rad))
        return;

    // Two rows that make the whole loop between them have no chord to join over.
    const Point start = startOf(last);
    const Point end = endOf(first);
    if (equalPoints(start, end))
        return;

    const TraceElement pair[] = {last, first};
    const double total = sampleRun(pair, context.samples);
    const Point middle = nearestInnerSample(context.samples, total / 2).point;
    TraceElement joined = context.newRow();
    if (const auto fit = circleThrough(start, middle, end, context.messages))
        makeArc(joined, start, end, *fit, context.messages);
    else
        makeLine(joined, start, end);
    joined.layer = first.layer;
    joined.lineType = first.lineType;
    joined.color = first.color;
    mergedElements.front() = joined;
    mergedElements.pop_back();
}

}  // namespace conversion
