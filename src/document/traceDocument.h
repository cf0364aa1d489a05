#pragma once

// The model: the trace's data types, the trace, its document with the undo
// stack, the edits (the only way to change the trace) and the change notice.
// It knows nothing of the view, the modes or the conversion.

#include <QUndoStack>
#include <vector>

#include "document/changeNotice.h"
#include "document/trace.h"

namespace trace {

// The one owner of a trace's data. Its elements, the current pick, the
// scales and the picture change only through the edits below, each pushed on
// the undo stack and keeping what it replaced, so that the overlay, the
// export and the recovery file can follow every undo and redo. Readers take
// the trace as const; the workflow and the view change their own state.
class TraceDocument {
public:
    TraceDocument() = default;
    TraceDocument(const TraceDocument&) = delete;
    TraceDocument& operator=(const TraceDocument&) = delete;

    const Trace& trace() const { return trace_; }
    // The workflow's state and the crosses of a scale measurement in
    // progress: no part of the history, changed only through these calls.
    void setTraceState(TraceState state) { trace_.traceState = state; }
    void addCalibrationMarker(const TraceElement& marker) { trace_.calibrationMarkers.push_back(marker); }
    // The last cross, which the caller knows is there.
    void dropCalibrationMarker() { trace_.calibrationMarkers.pop_back(); }
    void clearCalibrationMarkers() { trace_.calibrationMarkers.clear(); }
    QUndoStack& undoStack() { return undoStack_; }
    const QUndoStack& undoStack() const { return undoStack_; }

    // A point of the pick: its marker (unzoomed twips) and its vertex.
    void addPick(const TraceElement& marker, const TraceVertex& vertex);
    // Points of the pick taken together (a followed stroke): one step of the
    // history. The two spans are as long as each other.
    void addPicks(std::span<const TraceElement> markers, std::span<const TraceVertex> vertices);
    // The whole pick laid anew (followed strokes joined), in one step.
    void replacePick(std::span<const TraceElement> markers, std::span<const TraceVertex> vertices);
    // Backspace and Delete: forgets the last marker and the last vertex;
    // false (and no edit) when there is none.
    bool dropLastPick();
    // Forgets the last `count` points of the pick in one step of the history.
    void dropLastPicks(int count);
    // The pick becomes `made`, the elements its conversion gave (computed
    // once, before the edit), appended at the element count; the pick is
    // emptied and the group number advances. The caller has checked that
    // the store has room for them.
    void confirm(std::vector<TraceElement> made);
    // Removes the elements of the last confirm (the whole store when it
    // holds one element). The caller has checked that there are elements.
    void deleteLastGroup();
    // The first element deleteLastGroup would remove; it removes the rest.
    std::int32_t firstOfLastGroup() const;
    // The end of a scale measurement: the scales, and tracing begins.
    void setScales(double scaleX, double scaleY);
    // The control points as they are now (added, moved, retyped, made a check
    // point or taken away) and the model chosen for them, fitted anew: one
    // step of the history.
    void setControlPoints(std::vector<geometry::ControlPoint> points, std::optional<geometry::FitModel> model);
    // Empties the stores and the pick, forgets the picture, group 0, NoImage.
    void newTrace();

    // Each begins a new history: it is no edit and announces nothing, the
    // history is emptied and the elements count as not exported.
    // A newly loaded picture and its file, for the trace as it is; control
    // points clicked on another picture are forgotten.
    void openPicture(const std::string& imagePath, const QImage& picture, const QImage& scanGrey = QImage(),
                     int scanFactor = 1);
    // A trace brought back: its file, scales, elements (no more than the
    // store holds), the group number of its next confirm and the pick in
    // progress (markers and vertices in pairs, none by default); the picture
    // is kept.
    void restore(const std::string& imagePath, double scaleX, double scaleY, std::span<const TraceElement> elements,
                 std::int16_t groupNo, std::span<const TraceElement> pickedPoints = {},
                 std::span<const TraceVertex> vertices = {});

    // The control points of a trace brought back, fitted; right after restore.
    void restoreControlPoints(std::vector<geometry::ControlPoint> points, std::optional<geometry::FitModel> model);

    // Every edit, its undo and its redo tell each listener what they
    // changed, once.
    void listen(std::function<void(Change)> listener) { notice_.listen(std::move(listener)); }

    void markExported() { undoStack_.setClean(); }
    // Elements are held that the last export did not write as they are.
    bool hasUnexportedElements() const { return trace_.elementCount > 0 && !undoStack_.isClean(); }

private:
    // A new history: the undo stack emptied and clean. The test set-ups
    // (TraceSetup) also write the trace through it.
    friend struct TraceSetup;
    Trace& startHistory();

    Trace trace_;
    ChangeNotice notice_;
    QUndoStack undoStack_;
};

}  // namespace trace
