/*
 * Resets and shrinks the fixed-capacity stores of a Trace. Clearing zeroes every row and the
 * count, while dropLastPick only lowers the counts and leaves the rows in place.
 */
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

void Trace::dropLastPick()
{
    if (pickedCount > 0)
        --pickedCount;
    if (vertexCount > 0)
        --vertexCount;
}

}  // namespace trace
