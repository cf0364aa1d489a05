/*
 * Implements the undo-stack edits of a trace as apply and revert pairs over the fixed-capacity
 * stores and counts of Trace. Whatever an edit will remove or replace is copied out in its
 * constructor, before the stack first runs redo. The rows an edit adds are held by value. Live
 * rows are marked by the counts, so several reverts only move a count back and leave rows above it
 * in place. CalibrationRows gathers the scales with the control points, model and fit, so
 * calibration edits swap them as one unit.
 */
#include "document/edits.h"

#include <cmath>

#include <QString>
#include <algorithm>

namespace trace {

namespace {

template <typename Row> void copyRows(const std::vector<Row>& rows, std::vector<Row>& store, std::size_t at)
{
    // Writes over the existing store from `at` without growing it. at + rows.size() must stay
    // within the store's allocated capacity.
    std::copy(rows.begin(), rows.end(), store.begin() + static_cast<std::ptrdiff_t>(at));
}

template <typename Row> std::vector<Row> rowsOf(const std::vector<Row>& store, std::size_t from, std::size_t to)
{
    // Copies the half-open range [from, to) out of the store.
    return {store.begin() + static_cast<std::ptrdiff_t>(from), store.begin() + static_cast<std::ptrdiff_t>(to)};
}

}  // namespace

AddPickEdit::AddPickEdit(Trace& trace, const ChangeNotice& notice, const TraceElement& marker,
                         const TraceVertex& vertex)
    : TraceEdit(QStringLiteral("点の指示"), trace, notice, Change::Pick), marker_(marker), vertex_(vertex)
{ }

void AddPickEdit::apply()
{
    // The new row goes at the current count, and the count then steps past it. Revert only steps
    // the counts back, and a later redo writes the same rows again.
    trace_.pickedPoints[static_cast<std::size_t>(trace_.pickedCount++)] = marker_;
    trace_.vertices[static_cast<std::size_t>(trace_.vertexCount++)] = vertex_;
}

void AddPickEdit::revert()
{
    --trace_.pickedCount;
    --trace_.vertexCount;
}

DropPickEdit::DropPickEdit(Trace& trace, const ChangeNotice& notice)
    : TraceEdit(QStringLiteral("点の削除"), trace, notice, Change::Pick)
{
    // Only the rows that exist are captured, matching dropLastPick, which lowers each count only
    // while it is positive. Revert can therefore put back exactly what apply removed.
    if (trace.pickedCount > 0)
        marker_ = trace.pickedPoints[static_cast<std::size_t>(trace.pickedCount - 1)];
    if (trace.vertexCount > 0)
        vertex_ = trace.vertices[static_cast<std::size_t>(trace.vertexCount - 1)];
}

void DropPickEdit::apply() { trace_.dropLastPick(); }

void DropPickEdit::revert()
{
    if (marker_)
        trace_.pickedPoints[static_cast<std::size_t>(trace_.pickedCount++)] = *marker_;
    if (vertex_)
        trace_.vertices[static_cast<std::size_t>(trace_.vertexCount++)] = *vertex_;
}

PickRows PickRows::of(const Trace& trace)
{
    return {rowsOf(trace.pickedPoints, 0, static_cast<std::size_t>(trace.pickedCount)),
            rowsOf(trace.vertices, 0, static_cast<std::size_t>(trace.vertexCount))};
}

void PickRows::putBack(Trace& trace) const
{
    // The counts come from the vector sizes, so the markers and the vertices are restored
    // independently.
    copyRows(markers, trace.pickedPoints, 0);
    trace.pickedCount = static_cast<std::int32_t>(markers.size());
    copyRows(vertices, trace.vertices, 0);
    trace.vertexCount = static_cast<std::int16_t>(vertices.size());
}

ConfirmEdit::ConfirmEdit(Trace& trace, const ChangeNotice& notice, std::vector<TraceElement> made)
    : TraceEdit(QStringLiteral("確定"), trace, notice, Change::Elements | Change::Pick), made_(std::move(made)),
      countBefore_(trace.elementCount),
      groupBefore_(trace.groupNo), pick_(PickRows::of(trace))
{ }

void ConfirmEdit::apply()
{
    // The rows are written at the count captured in the constructor, not the current one, so each
    // redo after an undo lands in the same place.
    copyRows(made_, trace_.elements, static_cast<std::size_t>(countBefore_));
    trace_.elementCount = countBefore_ + static_cast<std::int32_t>(made_.size());
    trace_.clearPickedPoints();
    trace_.clearVertices();
    // The group number advances even when made_ is empty, which leaves the gaps that
    // lastGroupRemoved skips.
    trace_.groupNo = static_cast<std::int16_t>(groupBefore_ + 1);
}

void ConfirmEdit::revert()
{
    // The appended rows stay above the restored count and are ignored. The cleared pick rows are
    // copied back from pick_.
    trace_.elementCount = countBefore_;
    trace_.groupNo = groupBefore_;
    pick_.putBack(trace_);
}

// removed_ holds the rows from countAfter up to the element count at construction, so revert can
// write them back.
DeleteGroupEdit::DeleteGroupEdit(Trace& trace, const ChangeNotice& notice, std::int32_t countAfter,
                                 std::int16_t groupAfter)
    : TraceEdit(QStringLiteral("削除"), trace, notice, Change::Elements), countAfter_(countAfter),
      groupAfter_(groupAfter),
      groupBefore_(trace.groupNo),
      removed_(rowsOf(trace.elements, static_cast<std::size_t>(countAfter),
                      static_cast<std::size_t>(trace.elementCount)))
{ }

void DeleteGroupEdit::apply()
{
    // Apply only lowers the count and the group number.
    trace_.elementCount = countAfter_;
    trace_.groupNo = groupAfter_;
}

void DeleteGroupEdit::revert()
{
    copyRows(removed_, trace_.elements, static_cast<std::size_t>(countAfter_));
    trace_.elementCount = countAfter_ + static_cast<std::int32_t>(removed_.size());
    trace_.groupNo = groupBefore_;
}

CalibrationRows CalibrationRows::of(const Trace& trace)
{
    return {trace.scaleX, trace.scaleY, trace.controlPoints, trace.controlModel, trace.controlFit};
}

namespace {

// Real-world units per twip the map gives around the middle of its points:
// the square root of its local area scale.
double meanScale(const geometry::ControlPointFit& fit, const std::vector<geometry::ControlPoint>& points)
{
    geometry::Point middle;
    for (const geometry::ControlPoint& p : points) {
        // The middle is the mean of the picture positions, summed as x / n per point. Callers skip
        // this when there are no points.
        middle.x += p.picture.x / static_cast<double>(points.size());
        middle.y += p.picture.y / static_cast<double>(points.size());
    }
    const geometry::Point o = fit.toDrawing(middle);
    const geometry::Point ex = fit.toDrawing({middle.x + 1, middle.y});
    const geometry::Point ey = fit.toDrawing({middle.x, middle.y + 1});
    // The map takes a one-pixel square at the middle to a parallelogram; this cross product is its
    // area. Its square root is the drawing length per pixel. For example, a map scaling both axes
    // by 2 gives area 4 and 2 units per pixel, and dividing by twipsPerPixel turns that into units
    // per twip.
    const double area = std::abs((ex.x - o.x) * (ey.y - o.y) - (ex.y - o.y) * (ey.x - o.x));
    return std::sqrt(area) / twipsPerPixel;
}

}  // namespace

CalibrationRows CalibrationRows::fitted(std::vector<geometry::ControlPoint> points,
                                        std::optional<geometry::FitModel> model, const Trace& scales)
{
    // The scales start as those of `scales` and stay so when there are no points or when the fit
    // is not a map.
    CalibrationRows rows{scales.scaleX, scales.scaleY, std::move(points), model, std::nullopt};
    if (rows.controlPoints.empty())
        return rows;
    rows.controlFit = geometry::fitControlPoints(rows.controlPoints, model);
    // controlFit was set just above. Only the ControlPointFit alternative of the result replaces
    // the scales.
    if (const auto* fit = std::get_if<geometry::ControlPointFit>(&*rows.controlFit))
        rows.scaleX = rows.scaleY = meanScale(*fit, rows.controlPoints);
    return rows;
}

void CalibrationRows::putBack(Trace& trace) const
{
    trace.scaleX = scaleX;
    trace.scaleY = scaleY;
    trace.controlPoints = controlPoints;
    trace.controlModel = controlModel;
    trace.controlFit = controlFit;
}

ScaleEdit::ScaleEdit(Trace& trace, const ChangeNotice& notice, double scaleX, double scaleY)
    : TraceEdit(QStringLiteral("スケール設定"), trace, notice, Change::Scales),
      after_{scaleX, scaleY, {}, std::nullopt, std::nullopt}, before_(CalibrationRows::of(trace))
{ }

void ScaleEdit::apply()
{
    after_.putBack(trace_);
    trace_.traceState = TraceState::Tracing;
}

// Undone, the measurement starts again from its first point.
void ScaleEdit::revert()
{
    before_.putBack(trace_);
    trace_.traceState = TraceState::CalibratingX;
}

ControlPointsEdit::ControlPointsEdit(Trace& trace, const ChangeNotice& notice, std::vector<geometry::ControlPoint> points,
                                     std::optional<geometry::FitModel> model)
    : TraceEdit(QStringLiteral("基準点"), trace, notice, Change::Scales),
      after_(CalibrationRows::fitted(std::move(points), model, trace)), before_(CalibrationRows::of(trace))
{ }

NewTraceEdit::NewTraceEdit(Trace& trace, const ChangeNotice& notice)
    : TraceEdit(QStringLiteral("新規トレース"), trace, notice, Change::Elements | Change::Pick | Change::Picture),
      elements_(rowsOf(trace.elements, 0, static_cast<std::size_t>(trace.elementCount))),
      pick_(PickRows::of(trace)), groupBefore_(trace.groupNo), stateBefore_(trace.traceState),
      pictureBefore_(trace.picture), scanGreyBefore_(trace.scanGrey)
{ }

void NewTraceEdit::apply()
{
    trace_.clearElements();
    trace_.clearPickedPoints();
    trace_.clearVertices();
    trace_.groupNo = 0;
    trace_.traceState = TraceState::NoImage;
    trace_.picture = QImage();
    trace_.scanGrey = QImage();
}

void NewTraceEdit::revert()
{
    // Apply zeroed every row, so only the rows that were live are written back, followed by their
    // counts.
    copyRows(elements_, trace_.elements, 0);
    trace_.elementCount = static_cast<std::int32_t>(elements_.size());
    pick_.putBack(trace_);
    trace_.groupNo = groupBefore_;
    trace_.traceState = stateBefore_;
    trace_.picture = pictureBefore_;
    trace_.scanGrey = scanGreyBefore_;
}

}  // namespace trace
