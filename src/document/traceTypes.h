#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace trace {

// The trace works in twips, 15 to a logical pixel.
inline constexpr double twipsPerPixel = 15;

enum class ElementKind : std::int16_t { Point = 0, Line = 1, Arc = 2, Circle = 3 };
enum class TraceMode : std::int16_t { PointSequence = 0, Line = 1, OpenPolyline = 2, ClosedPolyline = 3 };
enum class TraceState : std::int16_t { Starting = -1, NoImage = 0, Tracing = 1, CalibratingX = 2, CalibratingY = 3,
                                        PlacingControlPoints = 4 };

// A text field of fixed width, blank-padded on the right (layer and line type).
using FixedText = std::array<char, 20>;

constexpr FixedText fixedText(std::string_view text)
{
    FixedText field{};
    field.fill(' ');
    for (std::size_t i = 0; i < text.size() && i < field.size(); ++i)
        field[i] = text[i];
    return field;
}

constexpr std::string_view textOf(const FixedText& field) { return {field.data(), field.size()}; }

inline constexpr FixedText blankText = fixedText("");
inline constexpr FixedText elementLayer = fixedText("1");
inline constexpr FixedText elementLineType = fixedText("CONTINUOUS");

// Angles in degrees. chordLength, chordAngle, bulge and pathLength belong to
// the polyline conversion; the rest of the program only stores them.
struct ArcGeometry {
    double centerX = 0;
    double centerY = 0;
    double startAngle = 0;
    double endAngle = 0;
    double radius = 0;
    double chordLength = 0;
    double chordAngle = 0;
    double bulge = 0;
    double pathLength = 0;
};

// One point, line, arc or circle; also a marker of the current pick and a row
// of the conversion's work lists. The field order is the recovery file's.
struct TraceElement {
    std::int16_t recNo = 0;
    std::int16_t groupNo = 0;
    std::int16_t reserved = 0;
    ElementKind kind = ElementKind::Point;
    FixedText layer = blankText;
    FixedText lineType = blankText;
    std::int16_t color = 0;
    double startX = 0;
    double startY = 0;
    double midX = 0;
    double midY = 0;
    double endX = 0;
    double endY = 0;
    ArcGeometry arc;
};

// One calibrated vertex of the current pick: real-world units, y up.
struct TraceVertex {
    double x = 0;
    double y = 0;
};

}  // namespace trace
