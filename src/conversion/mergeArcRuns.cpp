// Arc merging: the second stage of a polyline conversion.
//
// Takes segmentElements. Gives mergedElements in chain order: every run of two
// or more neighbouring rows that lie on nearly the same circle as the run's
// first arc becomes one element fitted through three points of the run (a
// line, an arc, or a circle when the run closes on itself); every other row is
// copied. Afterwards each segment row is represented exactly once.

#include "conversion/stages.h"

namespace conversion {

using geometry::Point;
using trace::ElementKind;
using trace::TraceElement;

namespace {

// Whether `row` lies on nearly the same circle as the run's anchor; radii
// above the line limit count as straight and match each other.
bool matchesAnchor(const TraceElement& anchor, const TraceElement& row, const ConversionSettings& settings)
{
    const bool bothStraight =
        static_cast<float>(anchor.arc.radius) > settings.line && static_cast<float>(row.arc.radius) > settings.line;
    return nearlySameCircle(anchor, row, settings.rad, settings.offset) || bothStraight;
}

// A row left alone is copied; an arc flatter than the line limit allows (a
// bulge a rounding left on a straight segment) is its chord, as the limit
// says of every arc.
TraceElement copySegmentElement(const TraceElement& segment, const ConversionSettings& settings)
{
    TraceElement row = withoutChord(segment);
    if (row.kind == ElementKind::Arc && static_cast<float>(row.arc.radius) > settings.line)
        makeLine(row, startOf(segment), endOf(segment));
    return row;
}

// A run of rows becomes one element from the run's start to its end.
void mergeRun(std::span<const TraceElement> run, const StageContext& context, std::vector<TraceElement>& mergedElements)
{
    std::vector<RunSample>& samples = context.samples;
    const double total = sampleRun(run, samples);
    const Point start = startOf(run.front());
    const Point end = endOf(run.back());

    TraceElement row = context.newRow();
    if (!equalPoints(start, end)) {
        const Point middle = nearestInnerSample(samples, total / 2).point;
        const auto fit = circleThrough(start, middle, end, context.messages);
        if (fit && static_cast<float>(fit->radius) <= context.settings.line)
            makeArc(row, start, end, *fit, context.messages);
        else
            makeLine(row, start, end);
        mergedElements.push_back(row);
        return;
    }

    // The run closes on itself: the circle through its start and the points
    // at a third and two thirds of its length.
    const Point third = nearestInnerSample(samples, total / 3).point;
    const Point twoThirds = nearestInnerSample(samples, 2 * total / 3).point;
    const auto fit = circleThrough(start, third, twoThirds, context.messages);
    if (!fit) {
        // No circle and no line to replace the run with: it stays as it is.
        for (const TraceElement& segment : run)
            mergedElements.push_back(copySegmentElement(segment, context.settings));
        return;
    }
    makeCircle(row, start, *fit);
    row.arc.bulge = fit->bulge;
    row.arc.pathLength = fittedArcLength(*fit);
    mergedElements.push_back(row);
}

}  // namespace

void mergeArcRuns(std::span<const TraceElement> segmentElements, const StageContext& context,
                  std::vector<TraceElement>& mergedElements)
{
    mergedElements.clear();
    const std::size_t count = segmentElements.size();
    std::size_t s = 0;
    while (s < count) {
        if (s == count - 1 || segmentElements[s].kind != ElementKind::Arc) {
            mergedElements.push_back(copySegmentElement(segmentElements[s], context.settings));
            ++s;
            continue;
        }
        std::size_t e = s + 1;
        while (e < count && matchesAnchor(segmentElements[s], segmentElements[e], context.settings))
            ++e;
        if (e > s + 1)
            mergeRun(segmentElements.subspan(s, e - s), context, mergedElements);
        else
            mergedElements.push_back(copySegmentElement(segmentElements[s], context.settings));
        s = e;
    }
}

}  // namespace conversion
