#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "conversion/polylineConverter.h"
#include "conversion/traceTypes.h"

namespace trace {

inline constexpr std::size_t elementCapacity = 20001;
inline constexpr std::size_t pickedCapacity = 501;
inline constexpr std::size_t vertexCapacity = 3001;

// The state of one trace: the stores with their counts and the trace's
// scalars. One object lives as long as the main window and is handed to
// whoever needs it. The stores are allocated once at their full capacity;
// rows at and above a count are ignored by every reader.
class Trace {
public:
    std::vector<TraceElement> elements = std::vector<TraceElement>(elementCapacity);
    std::int32_t elementCount = 0;
    std::vector<TraceElement> pickedPoints = std::vector<TraceElement>(pickedCapacity);
    std::int32_t pickedCount = 0;
    std::vector<TraceVertex> vertices = std::vector<TraceVertex>(vertexCapacity);
    std::int16_t vertexCount = 0;

    TraceState traceState = TraceState::Starting;
    double scaleX = 0;  // real-world units per twip of the unzoomed picture
    double scaleY = 0;
    std::int16_t zoomFactor = 1;
    std::int16_t pictureHeight = 0;  // pixels of the zoomed picture
    std::int16_t groupNo = 0;
    bool lineModeFlag = false;
    std::int16_t closedPolyline = 0;
    std::string imagePath;
    bool areaZoomArmed = false;
    std::int32_t dragStartX = 0;
    std::int32_t dragStartY = 0;

    // Lives as long as the program: it counts the lines and arcs made.
    conversion::PolylineConverter converter;

    // Clearing resets every row and the count.
    void clearElements();
    void clearPickedPoints();
    void clearVertices();

    // Appends a vertex; x and y are already multiplied by the scales, the
    // division by the zoom happens here.
    void readVertex(double x, double y, int scopeLev);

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
