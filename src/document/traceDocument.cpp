#include "document/traceDocument.h"

#include "document/edits.h"

namespace trace {

namespace {

// The rows storePointElements appends: one point element per vertex of the
// pick, in the current group.
std::vector<TraceElement> storePointElements(const Trace& trace, int graph)
{
    std::vector<TraceElement> made(static_cast<std::size_t>(trace.vertexCount));
    for (std::size_t i = 0; i < made.size(); ++i) {
        const TraceVertex& v = trace.vertices[i];
        TraceElement& e = made[i];
        e.groupNo = trace.groupNo;
        e.kind = ElementKind::Point;
        e.layer = elementLayer;
        e.lineType = elementLineType;
        e.color = static_cast<std::int16_t>(graph + 1);
        e.startX = e.midX = v.x;
        e.startY = e.midY = v.y;
    }
    return made;
}

struct GroupRemoval {
    std::int32_t elementCount;
    std::int16_t groupNo;
};

// The elements of the last confirm carry the group number before the
// current one; confirms that made no element leave a gap that is skipped.
GroupRemoval lastGroupRemoved(const Trace& trace)
{
    if (trace.elementCount == 1)
        return {0, static_cast<std::int16_t>(std::max(trace.groupNo - 1, 0))};
    std::int16_t groupNo = trace.groupNo;
    while (true) {
        const auto lastGroup = static_cast<std::int16_t>(groupNo - 1);
        for (std::int32_t i = 0; i < trace.elementCount; ++i) {
            if (trace.elements[static_cast<std::size_t>(i)].groupNo == lastGroup)
                return {i, lastGroup};
        }
        --groupNo;
        if (groupNo < 0)
            return {trace.elementCount, 0};
    }
}

}  // namespace

void TraceDocument::addPick(const TraceElement& marker, const TraceVertex& vertex)
{
    undoStack_.push(new AddPickEdit(trace_, marker, vertex));
}

bool TraceDocument::dropLastPick()
{
    if (trace_.pickedCount == 0 && trace_.vertexCount == 0)
        return false;
    undoStack_.push(new DropPickEdit(trace_));
    return true;
}

conversion::ConversionResult TraceDocument::confirm(TraceMode mode, const conversion::ConversionSettings& settings,
                                                    ports::MessagePort& messages)
{
    using conversion::ConversionResult;
    const std::int32_t countBefore = trace_.elementCount;
    std::vector<TraceElement> made;
    if (mode == TraceMode::PointSequence) {
        if (countBefore + trace_.vertexCount > static_cast<std::int32_t>(elementCapacity))
            return ConversionResult::NoRoom;
        made = storePointElements(trace_, settings.graph);
    } else {
        // The conversion appends in place; the edit takes its rows, and the
        // pick it consumed, back to the state before.
        const PickRows pick = PickRows::of(trace_);
        trace_.closedPolyline = mode == TraceMode::ClosedPolyline ? 1 : 0;
        const ConversionResult result = trace_.convertPolyline(mode, settings, messages);
        if (result != ConversionResult::Converted)
            return result;
        made.assign(trace_.elements.begin() + countBefore, trace_.elements.begin() + trace_.elementCount);
        trace_.elementCount = countBefore;
        pick.putBack(trace_);
    }
    undoStack_.push(new ConfirmEdit(trace_, std::move(made)));
    return ConversionResult::Converted;
}

void TraceDocument::deleteLastGroup()
{
    const GroupRemoval after = lastGroupRemoved(trace_);
    undoStack_.push(new DeleteGroupEdit(trace_, after.elementCount, after.groupNo));
}

std::int32_t TraceDocument::firstOfLastGroup() const { return lastGroupRemoved(trace_).elementCount; }

void TraceDocument::setScales(double scaleX, double scaleY) { undoStack_.push(new ScaleEdit(trace_, scaleX, scaleY)); }

void TraceDocument::newTrace() { undoStack_.push(new NewTraceEdit(trace_)); }

Trace& TraceDocument::startHistory()
{
    undoStack_.clear();
    undoStack_.resetClean();
    return trace_;
}

}  // namespace trace
