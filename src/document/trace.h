#pragma once

#include <QImage>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document/traceTypes.h"
#include "geometry/controlPointFit.h"

namespace trace {

inline constexpr std::size_t elementCapacity = 20001;
inline constexpr std::size_t pickedCapacity = 501;
inline constexpr std::size_t vertexCapacity = 3001;

// What the workflow changes as the person works: the trace's state. Undo
// keeps none of it, except traceState where an edit sets it as part of what
// it replaces.
struct SessionState {
    TraceState traceState = TraceState::Starting;
    // The crosses of a scale measurement in progress: drawn like the pick's
    // markers, but no part of the trace; they end with the measurement.
    std::vector<TraceElement> calibrationMarkers;
};

// The data of one trace: the stores with their counts, the scales, the
// group number, the image path and the prepared picture. The stores are
// allocated once at their full capacity; rows at and above a count are
// ignored by every reader. Only the document and its edits change it.
class Trace : public SessionState {
public:
    std::vector<TraceElement> elements = std::vector<TraceElement>(elementCapacity);
    std::int32_t elementCount = 0;
    std::vector<TraceElement> pickedPoints = std::vector<TraceElement>(pickedCapacity);
    std::int32_t pickedCount = 0;
    std::vector<TraceVertex> vertices = std::vector<TraceVertex>(vertexCapacity);
    std::int16_t vertexCount = 0;

    double scaleX = 0;  // real-world units per twip of the unzoomed picture
    double scaleY = 0;
    // The calibration by control points: the places clicked on the picture
    // (pixels of the unzoomed picture, y down) with the drawing coordinates
    // typed for each, the model the person chose (none: the one the number of
    // points calls for), and what fitting them gave (none without points).
    // While the fit holds a map, every click goes to the drawing through it
    // and the scales hold its mean scale.
    std::vector<geometry::ControlPoint> controlPoints;
    std::optional<geometry::FitModel> controlModel;
    std::optional<geometry::FitResult> controlFit;
    std::int16_t groupNo = 0;
    std::string imagePath;
    QImage picture;  // as prepared from imagePath; null without an image
    // The scan's own pixels in grey, which the snap and the follower read;
    // null where the prepared picture is as fine. It covers the picture's
    // area exactly, at its own size.
    QImage scanGrey;
    int scanFactor = 1;  // the scan's sides over the grey copy's

    // The map fitted to the control points; null while there is none.
    const geometry::ControlPointFit* drawingMap() const
    {
        return controlFit ? std::get_if<geometry::ControlPointFit>(&*controlFit) : nullptr;
    }

    // The confirmed elements, in store order.
    std::span<const TraceElement> storedElements() const
    {
        return {elements.data(), static_cast<std::size_t>(elementCount)};
    }

    // Clearing resets every row and the count.
    void clearElements();
    void clearPickedPoints();
    void clearVertices();

    // Forgets the last marker and the last vertex; nothing is redrawn.
    void dropLastPick();
};

}  // namespace trace
