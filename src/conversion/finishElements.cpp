// Short-element grouping and the entity count: the last stage of a polyline
// conversion.
//
// Takes mergedElements. Gives finalElements in the same order: consecutive
// elements are collected until their combined length exceeds lim; a group of
// two or more becomes one straight line, an element longer than lim by itself
// is copied, and a trailing group that never exceeds lim passes each element
// on as it is. Then every line and arc is counted against the limit of entity
// records since program start; past it the conversion is refused and the
// count is left as it was before. A result the element store has no room for
// is refused before it is counted.

#include "conversion/stages.h"

namespace conversion {

using geometry::Point;
using trace::ElementKind;
using trace::TraceElement;

namespace {

TraceElement copyMergedElement(const TraceElement& merged) { return withoutChord(merged); }

// A run of rows becomes one line between the run's ends. Its arc part keeps
// the arc fitted through the run; the line runs from the run's start when that
// arc is counter-clockwise, otherwise from its end.
TraceElement joinShortRun(std::span<const TraceElement> run, const StageContext& context)
{
    const double total = sampleRun(run, context.samples);
    const Point start = startOf(run.front());
    const Point end = endOf(run.back());
    const Point middle = nearestInnerSample(context.samples, total / 2).point;

    TraceElement row = context.newRow();
    const auto fit = circleThrough(start, middle, end, context.messages);
    const bool forward = fit && fit->bulge > 0;
    makeLine(row, forward ? start : end, forward ? end : start);
    if (fit) {
        TraceElement fitted = row;
        makeArc(fitted, start, end, *fit, context.messages);
        row.arc = fitted.arc;
        row.midX = fitted.midX;
        row.midY = fitted.midY;
    }
    return row;
}

}  // namespace

ConversionResult finishElements(std::span<const TraceElement> mergedElements, const StageContext& context,
                                std::vector<TraceElement>& finalElements, std::size_t room, int& entityRecordCount)
{
    groupShortElements(mergedElements, context, finalElements);
    if (finalElements.size() > room)
        return ConversionResult::NoRoom;
    return recordEntities(finalElements, entityRecordCount, context.messages) ? ConversionResult::Converted
                                                                              : ConversionResult::FlowError;
}

void groupShortElements(std::span<const TraceElement> mergedElements, const StageContext& context,
                        std::vector<TraceElement>& finalElements)
{
    finalElements.clear();
    const std::size_t count = mergedElements.size();
    std::size_t b = 0;
    while (b < count) {
        if (b == count - 1) {
            finalElements.push_back(copyMergedElement(mergedElements[b]));
            return;
        }
        double sum = 0;
        std::size_t k = b;
        while (k < count) {
            sum = sum + mergedElements[k].arc.pathLength;
            if (sum > context.settings.lim)
                break;
            ++k;
        }
        if (k == count) {
            for (std::size_t i = b; i < count; ++i)
                finalElements.push_back(copyMergedElement(mergedElements[i]));
            return;
        }
        if (k == b)
            finalElements.push_back(copyMergedElement(mergedElements[b]));
        else
            finalElements.push_back(joinShortRun(mergedElements.subspan(b, k + 1 - b), context));
        b = k + 1;
    }
}

bool recordEntities(std::span<const TraceElement> finalElements, int& entityRecordCount, ports::MessagePort& messages)
{
    const int before = entityRecordCount;
    for (const TraceElement& row : finalElements) {
        if (row.kind != ElementKind::Line && row.kind != ElementKind::Arc)
            continue;
        ++entityRecordCount;
        if (entityRecordCount > maxEntityRecords) {
            const char* title = row.kind == ElementKind::Line ? "フローエラー(コード002)" : "フローエラー(コード001)";
            messages.showMessage("出力要素の数が予定数を越えました。", title, ports::Buttons::Ok);
            entityRecordCount = before;
            return false;
        }
    }
    return true;
}

}  // namespace conversion
