/*
 * Turns each change to the trace into an edit pushed on the undo stack, which applies it at once.
 * Actions of several steps are wrapped in one macro so that a single undo reverts them all.
 * Opening a picture, restoring a saved trace and restoring control points write the trace
 * directly, outside the history, and the first two clear the history first. lastGroupRemoved works
 * out how far a group delete cuts the element store back.
 */
#include "document/traceDocument.h"

#include <algorithm>

#include "document/edits.h"

namespace trace {

namespace {

struct GroupRemoval {
    std::int32_t elementCount;
    std::int16_t groupNo;
};

// The elements of the last confirm carry the group number before the
// current one; confirms that made no element leave a gap that is skipped.
GroupRemoval lastGroupRemoved(const Trace& trace)
{
    // A single element is removed outright, and the group number steps back one but not below 0.
    if (trace.elementCount == 1)
        return {0, static_cast<std::int16_t>(std::max(trace.groupNo - 1, 0))};
    // The search works downwards from groupNo - 1 and stops at the first group number any live
    // element carries, cutting at that number's first row. Example: groupNo 5 and groups 0, 0, 1,
    // 3, 3 find no 4, then find 3 at index 3, giving {3, 3}. When no group is found down to -1,
    // the count is kept and the group becomes 0.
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
    undoStack_.push(new AddPickEdit(trace_, notice_, marker, vertex));
}

void TraceDocument::addPicks(std::span<const TraceElement> markers, std::span<const TraceVertex> vertices)
{
    undoStack_.beginMacro(QStringLiteral("線のたどり"));
    // Markers and vertices are paired up to the shorter span; the surplus is ignored.
    for (std::size_t i = 0; i < markers.size() && i < vertices.size(); ++i)
        undoStack_.push(new AddPickEdit(trace_, notice_, markers[i], vertices[i]));
    undoStack_.endMacro();
}

void TraceDocument::replacePick(std::span<const TraceElement> markers, std::span<const TraceVertex> vertices)
{
    undoStack_.beginMacro(QStringLiteral("線のたどり"));
    // Each removal goes through dropLastPick, so it is its own DropPickEdit inside the macro and
    // is undone with the additions.
    while (trace_.pickedCount > 0 || trace_.vertexCount > 0)
        dropLastPick();
    for (std::size_t i = 0; i < markers.size() && i < vertices.size(); ++i)
        undoStack_.push(new AddPickEdit(trace_, notice_, markers[i], vertices[i]));
    undoStack_.endMacro();
}

void TraceDocument::dropLastPicks(int count)
{
    undoStack_.beginMacro(QStringLiteral("点の削除"));
    for (int i = 0; i < count; ++i)
        if (!dropLastPick())
            break;
    undoStack_.endMacro();
}

bool TraceDocument::dropLastPick()
{
    // Pushes nothing when there is nothing to drop, and tells the caller so.
    if (trace_.pickedCount == 0 && trace_.vertexCount == 0)
        return false;
    undoStack_.push(new DropPickEdit(trace_, notice_));
    return true;
}

void TraceDocument::confirm(std::vector<TraceElement> made)
{
    undoStack_.push(new ConfirmEdit(trace_, notice_, std::move(made)));
}

void TraceDocument::deleteLastGroup()
{
    // This is computed before the push because DeleteGroupEdit copies the rows above
    // after.elementCount when it is constructed.
    const GroupRemoval after = lastGroupRemoved(trace_);
    undoStack_.push(new DeleteGroupEdit(trace_, notice_, after.elementCount, after.groupNo));
}

// Gives the index a delete would cut to, without changing anything.
std::int32_t TraceDocument::firstOfLastGroup() const { return lastGroupRemoved(trace_).elementCount; }

void TraceDocument::setScales(double scaleX, double scaleY) { undoStack_.push(new ScaleEdit(trace_, notice_, scaleX, scaleY)); }

void TraceDocument::setControlPoints(std::vector<geometry::ControlPoint> points, std::optional<geometry::FitModel> model)
{
    undoStack_.push(new ControlPointsEdit(trace_, notice_, std::move(points), model));
}

void TraceDocument::newTrace() { undoStack_.push(new NewTraceEdit(trace_, notice_)); }

void TraceDocument::openPicture(const std::string& imagePath, const QImage& picture, const QImage& scanGrey,
                                int scanFactor)
{
    // The history is cleared and marked clean first, so no earlier edit can be undone over the new
    // picture.
    startHistory();
    trace_.imagePath = imagePath;
    trace_.picture = picture;
    trace_.scanGrey = scanGrey;
    trace_.scanFactor = scanFactor;
    // Fitting no points clears the control points, the model and the fit while keeping the current
    // scales.
    CalibrationRows::fitted({}, std::nullopt, trace_).putBack(trace_);
}

void TraceDocument::restore(const std::string& imagePath, double scaleX, double scaleY,
                            std::span<const TraceElement> elements, std::int16_t groupNo,
                            std::span<const TraceElement> pickedPoints, std::span<const TraceVertex> vertices)
{
    startHistory();
    trace_.imagePath = imagePath;
    trace_.scaleX = scaleX;
    trace_.scaleY = scaleY;
    // This runs after the saved scales are set, so those scales survive while any control-point
    // calibration goes.
    CalibrationRows::fitted({}, std::nullopt, trace_).putBack(trace_);
    trace_.clearElements();
    trace_.clearPickedPoints();
    trace_.clearVertices();
    // Elements beyond the store's capacity are dropped.
    const std::size_t count = std::min(elements.size(), elementCapacity);
    std::copy_n(elements.begin(), count, trace_.elements.begin());
    trace_.elementCount = static_cast<std::int32_t>(count);
    trace_.groupNo = groupNo;
    // The picks are capped by both spans and both capacities, so the marker and vertex counts
    // always match.
    const std::size_t picks = std::min({pickedPoints.size(), vertices.size(), pickedCapacity, vertexCapacity});
    std::copy_n(pickedPoints.begin(), picks, trace_.pickedPoints.begin());
    std::copy_n(vertices.begin(), picks, trace_.vertices.begin());
    trace_.pickedCount = static_cast<std::int32_t>(picks);
    trace_.vertexCount = static_cast<std::int16_t>(picks);
}

void TraceDocument::restoreControlPoints(std::vector<geometry::ControlPoint> points,
                                         std::optional<geometry::FitModel> model)
{
    CalibrationRows::fitted(std::move(points), model, trace_).putBack(trace_);
}

Trace& TraceDocument::startHistory()
{
    // Clearing the stack and resetting its clean state makes the freshly loaded trace count as
    // unmodified.
    undoStack_.clear();
    undoStack_.resetClean();
    return trace_;
}

}  // namespace trace
