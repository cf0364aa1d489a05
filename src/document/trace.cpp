#include "document/trace.h"

#include <algorithm>


namespace trace {

void Trace::clearElements()
{
    std::fill(elements.begin(), elements.end(), TraceElement{});
    elementCount = 0;
}

void Trace::clearPickedPoints()
{
    std::fill(pickedPoints.begin(), pickedPoints.end(), TraceElement{});
    pickedCount = 0;
}

void Trace::clearVertices()
{
    std::fill(vertices.begin(), vertices.end(), TraceVertex{});
    vertexCount = 0;
}

double Trace::pictureHeightTwips() const { return pictureHeight * twipsPerPixel; }

TraceVertex Trace::vertexAt(double x, double y, int scopeLev) const
{
    return {x / scopeLev, (pictureHeightTwips() * scaleY - y) / scopeLev};
}

conversion::ConversionResult Trace::convertPolyline(TraceMode mode, const conversion::ConversionSettings& settings,
                                                    ports::MessagePort& messages)
{
    conversion::PolylinePick pick;
    pick.vertices = {vertices.data(), static_cast<std::size_t>(vertexCount)};
    pick.closedPolyline = closedPolyline == 1;
    pick.mode = mode;
    pick.lineModeFlag = lineModeFlag;
    pick.groupNo = groupNo;
    const auto result = converter.convertPolyline(pick, settings, elements, elementCount, messages);
    if (result == conversion::ConversionResult::Converted)
        clearVertices();
    closedPolyline = 0;
    return result;
}

void Trace::dropLastPick()
{
    if (pickedCount > 0)
        --pickedCount;
    if (vertexCount > 0)
        --vertexCount;
}

}  // namespace trace
