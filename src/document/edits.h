#pragma once

#include <QUndoCommand>
#include <optional>
#include <string>
#include <vector>

#include "document/trace.h"

namespace trace {

// The edits of a trace. Each keeps only what it replaced and what it puts
// in place, so that undo and redo copy rows back and never compute again.

class AddPickEdit : public QUndoCommand {
public:
    AddPickEdit(Trace& trace, const TraceElement& marker, const TraceVertex& vertex);
    void redo() override;
    void undo() override;

private:
    Trace& trace_;
    TraceElement marker_;
    TraceVertex vertex_;
};

class DropPickEdit : public QUndoCommand {
public:
    explicit DropPickEdit(Trace& trace);
    void redo() override;
    void undo() override;

private:
    Trace& trace_;
    std::optional<TraceElement> marker_;
    std::optional<TraceVertex> vertex_;
};

// What a confirm or a new trace takes away from the pick.
struct PickRows {
    std::vector<TraceElement> markers;
    std::vector<TraceVertex> vertices;
    static PickRows of(const Trace& trace);
    void putBack(Trace& trace) const;
};

class ConfirmEdit : public QUndoCommand {
public:
    // `made` are the rows the confirm appends at the element count.
    ConfirmEdit(Trace& trace, std::vector<TraceElement> made);
    void redo() override;
    void undo() override;

private:
    Trace& trace_;
    std::vector<TraceElement> made_;
    std::int32_t countBefore_;
    std::int16_t groupBefore_;
    PickRows pick_;
};

class DeleteGroupEdit : public QUndoCommand {
public:
    // The element count and the group number the delete leaves.
    DeleteGroupEdit(Trace& trace, std::int32_t countAfter, std::int16_t groupAfter);
    void redo() override;
    void undo() override;

private:
    Trace& trace_;
    std::int32_t countAfter_;
    std::int16_t groupAfter_;
    std::int16_t groupBefore_;
    std::vector<TraceElement> removed_;
};

class ScaleEdit : public QUndoCommand {
public:
    ScaleEdit(Trace& trace, double scaleX, double scaleY);
    void redo() override;
    void undo() override;

private:
    Trace& trace_;
    double scaleX_, scaleY_;
    double scaleXBefore_, scaleYBefore_;
};

class NewTraceEdit : public QUndoCommand {
public:
    explicit NewTraceEdit(Trace& trace);
    void redo() override;
    void undo() override;

private:
    Trace& trace_;
    std::vector<TraceElement> elements_;
    PickRows pick_;
    std::int16_t groupBefore_;
    TraceState stateBefore_;
    QImage pictureBefore_;
};

}  // namespace trace
