#pragma once

// What the trace file's writer and reader share: its name and version, the
// fields of its rows in their order. Only savedTrace.cpp and
// savedTraceWrite.cpp include it.

#include <QtGlobal>
#include <array>
#include <cstddef>

#include "view/viewState.h"

namespace workflows::traceFormat {

inline constexpr char formatName[] = "quorline-trace";
inline constexpr int formatVersion = 1;
inline constexpr char fieldSeparator = ',';
inline constexpr int largestLength = view::largestSurfaceLength;
inline constexpr qint64 largestExactInteger = qint64(1) << 53;

// The fields of an element's row and of a vertex's, in their order.
inline constexpr std::array<const char*, 22> elementFields{
    "recNo",    "groupNo", "reserved",    "kind",       "layer", "lineType",  "color",   "startX",
    "startY",   "midX",    "midY",        "endX",       "endY",  "centerX",   "centerY", "startAngle",
    "endAngle", "radius",  "chordLength", "chordAngle", "bulge", "pathLength"};
inline constexpr std::array<const char*, 2> vertexFields{"x", "y"};
inline constexpr std::array<const char*, 5> controlPointFields{"pictureX", "pictureY", "drawingX", "drawingY", "checkPoint"};
inline constexpr char byPointCount[] = "auto";
// No calibration needs more; a longer list is refused.
inline constexpr qsizetype mostControlPoints = 1000;
inline constexpr std::size_t firstReal = 7;

// The fifteen reals of an element in their row order.
template <typename Element> auto realFields(Element& e)
{
    return std::array{&e.startX,     &e.startY,          &e.midX,           &e.midY,           &e.endX,
                      &e.endY,       &e.arc.centerX,     &e.arc.centerY,    &e.arc.startAngle, &e.arc.endAngle,
                      &e.arc.radius, &e.arc.chordLength, &e.arc.chordAngle, &e.arc.bulge,      &e.arc.pathLength};
}

}  // namespace workflows::traceFormat
