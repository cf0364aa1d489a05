/*
 * Builds trace::Trace fixtures for the DXF tests, from an empty trace through one element of each
 * kind to a trace filled to trace::elementCapacity. The point, line, arc and circle helpers each
 * start from element(), which fixes the layer and line type, and fill only the coordinates their
 * kind uses. traceOf then copies a list into the trace's fixed array. Each fixture comes back as a
 * fresh unique_ptr, so a test may change its copy freely.
 */
#pragma once

// Traces that every DXF form is checked on: from nothing to a full store.

#include <memory>
#include <vector>

#include "trace/trace.h"

namespace dxftraces {

using trace::ElementKind;
using trace::TraceElement;

// Layer and line type come from the trace constants, so only kind and colour differ between the
// elements built here.
inline TraceElement element(ElementKind kind, std::int16_t color)
{
    TraceElement e;
    e.kind = kind;
    e.layer = trace::elementLayer;
    e.lineType = trace::elementLineType;
    e.color = color;
    return e;
}

inline TraceElement point(double x, double y, std::int16_t color)
{
    TraceElement e = element(ElementKind::Point, color);
    e.startX = x;
    e.startY = y;
    return e;
}

inline TraceElement line(double x1, double y1, double x2, double y2, std::int16_t color)
{
    TraceElement e = element(ElementKind::Line, color);
    e.startX = x1;
    e.startY = y1;
    e.endX = x2;
    e.endY = y2;
    return e;
}

inline TraceElement arc(double cx, double cy, double r, double startAngle, double endAngle, std::int16_t color)
{
    TraceElement e = element(ElementKind::Arc, color);
    e.arc.centerX = cx;
    e.arc.centerY = cy;
    e.arc.radius = r;
    e.arc.startAngle = startAngle;
    e.arc.endAngle = endAngle;
    return e;
}

inline TraceElement circle(double cx, double cy, double r, std::int16_t color)
{
    // A circle is stored in the arc fields with a full 0 to 360 degree sweep.
    TraceElement e = element(ElementKind::Circle, color);
    e.arc.centerX = cx;
    e.arc.centerY = cy;
    e.arc.radius = r;
    e.arc.startAngle = 0;
    e.arc.endAngle = 360;
    return e;
}

inline std::unique_ptr<trace::Trace> traceOf(const std::vector<TraceElement>& elements)
{
    auto t = std::make_unique<trace::Trace>();
    // Precondition: the list holds no more than trace::elementCapacity elements, since each one is
    // written into the fixed array at index elementCount, which then counts it.
    for (const TraceElement& e : elements)
        t->elements[static_cast<std::size_t>(t->elementCount++)] = e;
    return t;
}

inline std::unique_ptr<trace::Trace> emptyTrace() { return traceOf({}); }

inline std::unique_ptr<trace::Trace> pointsOnly()
{
    // The coordinates include negatives, a value that needs an exponent and one with many digits.
    return traceOf({point(10, 20, 1), point(-3.25, 1848.5, 2), point(1.5e-5, 123.456789012, 3), point(0.5, -0.25, 7)});
}

inline std::unique_ptr<trace::Trace> oneOfEachKind()
{
    return traceOf(
        {point(10, 20, 1), line(0, 0, 100.5, -0.25, 2), arc(10, 0, 10, -90, 90, 3), circle(50, 50, 1.0 / 3, 7)});
}

// Both arcs run counter-clockwise through 0 degrees, one written with a
// start above the end, one with a negative start.
inline std::unique_ptr<trace::Trace> arcsAcrossZero()
{
    return traceOf({arc(100, 50, 30, 300, 60, 5), arc(-20, -40, 12.5, -45, 45, 4)});
}

// The full store: the four kinds in turn, spread over a large sheet.
inline std::unique_ptr<trace::Trace> fullStore()
{
    std::vector<TraceElement> elements;
    for (int i = 0; i < static_cast<int>(trace::elementCapacity); ++i) {
        // Worked example, i = 5: kind line (5 % 4 = 1), colour 6, start x ≈ 8.8183, y = 1116.345,
        // end 3.3333333 to the right and one third lower.
        const double x = 12.345678 * i / 7.0;
        const double y = 1120.0 - 0.731 * i;
        // Colours cycle through 1 to 7 while kinds cycle with period 4, so neighbouring elements
        // differ in both.
        const auto color = static_cast<std::int16_t>(1 + i % 7);
        switch (i % 4) {
        case 0: elements.push_back(point(x, y, color)); break;
        case 1: elements.push_back(line(x, y, x + 3.3333333, y - 1.0 / 3, color)); break;
        case 2: elements.push_back(arc(x, y, 17.25 + i % 13, -47.123456789, 133.7, color)); break;
        default: elements.push_back(circle(x, y, 2.0 / 3 + i % 5, color)); break;
        }
    }
    return traceOf(elements);
}

}  // namespace dxftraces
