#pragma once

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

#include "conversion/polylineConverter.h"
#include "document/traceTypes.h"

namespace trace {

inline constexpr std::size_t elementCapacity = 20001;
inline constexpr std::size_t pickedCapacity = 501;
inline constexpr std::size_t vertexCapacity = 3001;

// What the workflow and the view change as the person works: the trace's
// state, the zoom (the view's to change) and the mode flags. Undo keeps none of it,
// except traceState where an edit sets it as part of what it replaces.
struct SessionState {
    TraceState traceState = TraceState::Starting;
    std::int16_t zoomFactor = 1;
    std::int16_t pictureHeight = 0;  // pixels of the zoomed picture as drawn
    // Pixels of the picture as drawn at zoom 1, the fit that relates the
    // scales to the picture; empty without a picture.
    QSize fittedPicture;
    bool lineModeFlag = false;
    std::int16_t closedPolyline = 0;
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
    std::int16_t groupNo = 0;
    std::string imagePath;
    QImage picture;  // as prepared from imagePath; null without an image

    // Lives as long as the program: it counts the lines and arcs made.
    conversion::PolylineConverter converter;

    // Clearing resets every row and the count.
    void clearElements();
    void clearPickedPoints();
    void clearVertices();

    // Appends a vertex; x and y are already multiplied by the scales, the
    // division by the zoom happens here.
    void readVertex(double x, double y, int scopeLev);
    // The vertex readVertex would append.
    TraceVertex vertexAt(double x, double y, int scopeLev) const;

    // Forgets the last marker and the last vertex; nothing is redrawn.
    void dropLastPick();

    // Converts the vertices of the current pick into elements of the current
    // group, as a line or polyline of `mode` (closedPolyline set by the
    // caller). On success the vertices are cleared; closedPolyline is 0
    // afterwards in any case.
    conversion::ConversionResult convertPolyline(TraceMode mode, const conversion::ConversionSettings& settings,
                                                 ports::MessagePort& messages);

    // Height of the zoomed picture in twips.
    double pictureHeightTwips() const;
};

}  // namespace trace
