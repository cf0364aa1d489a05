#pragma once

#include <QUndoCommand>
#include <optional>
#include <string>
#include <vector>

#include "document/changeNotice.h"
#include "document/trace.h"

namespace trace {

// The edits of a trace. Each keeps only what it replaced and what it puts
// in place, so that undo and redo copy rows back and never compute again;
// each announces what it changed once it is done or undone.

// What every edit holds: the trace it changes and where it tells so.
class TraceEdit : public QUndoCommand {
public:
    TraceEdit(const QString& text, Trace& trace, const ChangeNotice& notice, Change changes)
        : QUndoCommand(text), trace_(trace), notice_(notice), changes_(changes)
    { }
    void redo() final
    {
        apply();
        notice_.announce(changes_);
    }
    void undo() final
    {
        revert();
        notice_.announce(changes_);
    }

protected:
    virtual void apply() = 0;
    virtual void revert() = 0;
    Trace& trace_;

private:
    const ChangeNotice& notice_;
    Change changes_;
};

class AddPickEdit : public TraceEdit {
public:
    AddPickEdit(Trace& trace, const ChangeNotice& notice, const TraceElement& marker, const TraceVertex& vertex);

private:
    void apply() override;
    void revert() override;

    TraceElement marker_;
    TraceVertex vertex_;
};

class DropPickEdit : public TraceEdit {
public:
    DropPickEdit(Trace& trace, const ChangeNotice& notice);

private:
    void apply() override;
    void revert() override;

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

class ConfirmEdit : public TraceEdit {
public:
    // `made` are the rows the confirm appends at the element count.
    ConfirmEdit(Trace& trace, const ChangeNotice& notice, std::vector<TraceElement> made);

private:
    void apply() override;
    void revert() override;

    std::vector<TraceElement> made_;
    std::int32_t countBefore_;
    std::int16_t groupBefore_;
    PickRows pick_;
};

class DeleteGroupEdit : public TraceEdit {
public:
    // The element count and the group number the delete leaves.
    DeleteGroupEdit(Trace& trace, const ChangeNotice& notice, std::int32_t countAfter, std::int16_t groupAfter);

private:
    void apply() override;
    void revert() override;

    std::int32_t countAfter_;
    std::int16_t groupAfter_;
    std::int16_t groupBefore_;
    std::vector<TraceElement> removed_;
};

// How clicks become drawing coordinates: the scales and the control points
// with their fit, taken and put back whole.
struct CalibrationRows {
    double scaleX = 0;
    double scaleY = 0;
    std::vector<geometry::ControlPoint> controlPoints;
    std::optional<geometry::FitModel> controlModel;
    std::optional<geometry::FitResult> controlFit;
    static CalibrationRows of(const Trace& trace);
    // The control points and model, their fit, and the scales: the map's mean
    // scale while it fits, else `scales`'.
    static CalibrationRows fitted(std::vector<geometry::ControlPoint> points, std::optional<geometry::FitModel> model,
                                  const Trace& scales);
    void putBack(Trace& trace) const;
};

// The scales of a distance measurement; the control points go.
class ScaleEdit : public TraceEdit {
public:
    ScaleEdit(Trace& trace, const ChangeNotice& notice, double scaleX, double scaleY);

private:
    void apply() override;
    void revert() override;

    CalibrationRows after_;
    CalibrationRows before_;
};

// The control points (and the model) as they are now, fitted anew.
class ControlPointsEdit : public TraceEdit {
public:
    ControlPointsEdit(Trace& trace, const ChangeNotice& notice, std::vector<geometry::ControlPoint> points,
                      std::optional<geometry::FitModel> model);

private:
    void apply() override { after_.putBack(trace_); }
    void revert() override { before_.putBack(trace_); }

    CalibrationRows after_;
    CalibrationRows before_;
};

class NewTraceEdit : public TraceEdit {
public:
    NewTraceEdit(Trace& trace, const ChangeNotice& notice);

private:
    void apply() override;
    void revert() override;

    std::vector<TraceElement> elements_;
    PickRows pick_;
    std::int16_t groupBefore_;
    TraceState stateBefore_;
    QImage pictureBefore_;
    QImage scanGreyBefore_;
};

}  // namespace trace
