// What follows the pointer over the picture: the preview of the next
// segment, the end point a snapping click would take, and the readout of the
// pointer in the drawing's units. None of it touches the trace or the overlay.

#include <algorithm>

#include "trace/colors.h"
#include "trace/coordinates.h"
#include "interaction/readout.h"
#include "interaction/traceSession.h"

namespace trace {

void TraceSession::pointerMoved(double x, double y, int shiftMask, bool picking, PointerMarks marks)
{
    pointer_ = Pointer{x, y, shiftMask, picking};
    ports::PointerFeedback feedback = feedbackAt(*pointer_, true);
    feedback.rasterMark = marks.raster;
    feedback.followed = std::move(marks.followed);
    feedback.followedColor = colorToRgb(static_cast<std::int16_t>(settings_.pnt + 1));
    ports_.feedback.showPointerFeedback(feedback);
}

void TraceSession::pointerLeft()
{
    pointer_.reset();
    ports_.feedback.showPointerFeedback({});
}

void TraceSession::settleFeedback()
{
    ports_.feedback.showPointerFeedback(pointer_ ? feedbackAt(*pointer_, false) : ports::PointerFeedback{});
}

void TraceSession::showScale()
{
    if (!hasReadout()) {
        ports_.feedback.showScale("");
        return;
    }
    const PixelSize screen{trace_.scaleX * twipsPerPixel, trace_.scaleY * twipsPerPixel};
    // A pixel of the picture spans fittedPicture / picture pixels of the
    // unzoomed screen.
    std::optional<PixelSize> picture;
    std::optional<ScanPixels> scan;
    const QSize fit = transform_.fittedPicture;
    if (!fit.isEmpty() && !trace_.picture.isNull()) {
        picture = PixelSize{screen.x * fit.width() / trace_.picture.width(),
                            screen.y * fit.height() / trace_.picture.height()};
        if (!trace_.scanGrey.isNull())
            scan = ScanPixels{{picture->x * trace_.picture.width() / trace_.scanGrey.width(),
                               picture->y * trace_.picture.height() / trace_.scanGrey.height()},
                              trace_.scanFactor};
    }
    ports_.feedback.showScale(scaleText(screen, picture, scan));
}

// Positions in the drawing's units exist once tracing has its scales.
bool TraceSession::hasReadout() const
{
    const bool placing = trace_.traceState == TraceState::PlacingControlPoints && trace_.drawingMap() != nullptr;
    return (trace_.traceState == TraceState::Tracing || placing) && trace_.scaleX > 0 && trace_.scaleY > 0;
}

int TraceSession::readoutDecimals() const
{
    return trace::readoutDecimals(std::min(trace_.scaleX, trace_.scaleY) * twipsPerPixel);
}

// The preview starts at the last point of the pick, or at the first point of
// a scale measurement waiting for its second; twips of the zoomed picture.
std::optional<geometry::Point> TraceSession::previewStart() const
{
    const bool measuring =
        trace_.traceState == TraceState::CalibratingX || trace_.traceState == TraceState::CalibratingY;
    if (measuring && secondPointPending_)
        return transform_.surfaceFromMarker(calibStart_.x, calibStart_.y);
    if (trace_.traceState == TraceState::Tracing && trace_.pickedCount > 0) {
        const TraceElement& last = trace_.pickedPoints[static_cast<std::size_t>(trace_.pickedCount - 1)];
        return transform_.surfaceFromMarker(last.startX, last.startY);
    }
    return std::nullopt;
}

// The segment ends where a click would go: on the snap target while a
// snapping click would find one, else at the pointer. Without
// `followsPointer` only the readout of the position is kept.
ports::PointerFeedback TraceSession::feedbackAt(const Pointer& pointer, bool followsPointer) const
{
    ports::PointerFeedback feedback;
    const int decimals = readoutDecimals();
    auto vertexOf = [&](geometry::Point p) { return transform_.vertexAt(p.x, p.y, trace_); };
    if (hasReadout())
        feedback.readout = positionText(vertexOf({pointer.x, pointer.y}), decimals);
    if (!followsPointer || !pointer.picking)
        return feedback;

    geometry::Point end{pointer.x, pointer.y};
    if (trace_.traceState == TraceState::Tracing && pointer.shiftMask != 0 && trace_.scaleX != 0) {
        if (const std::optional<geometry::Point> target = snapTarget(pointer.x, pointer.y)) {
            end = *target;
            feedback.snapMarker = ports::SurfaceTwips{end.x, end.y};
        } else {
            feedback.nothingToSnap = true;
        }
    }
    if (const std::optional<geometry::Point> start = previewStart()) {
        const int color = trace_.traceState == TraceState::Tracing
                              ? trace_.pickedPoints[static_cast<std::size_t>(trace_.pickedCount - 1)].color
                              : settings_.pnt + 1;
        feedback.preview = ports::PreviewLine{{start->x, start->y}, {end.x, end.y}, colorToRgb(color)};
    }
    if (hasReadout() && trace_.pickedCount > 0 && trace_.vertexCount > 0) {
        const TraceVertex& last = trace_.vertices[static_cast<std::size_t>(trace_.vertexCount - 1)];
        feedback.readout += "　" + segmentText(last, vertexOf(end), decimals);
    }
    return feedback;
}

}  // namespace trace
