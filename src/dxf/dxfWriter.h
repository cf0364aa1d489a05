#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace dxf {

// Writers of the ASCII DXF file: every line ends in CR LF, the last one too.
// Layer and line type are written as fixed 20-character fields.
void writeDxfHeader(std::ostream& out);
void writeDxfPoint(std::ostream& out, std::string_view layer, std::string_view lineType, std::int16_t color, double x,
                   double y);
void writeDxfLine(std::ostream& out, std::string_view layer, std::string_view lineType, std::int16_t color, double x1,
                  double y1, double x2, double y2);
void writeDxfCircle(std::ostream& out, std::string_view layer, std::string_view lineType, std::int16_t color,
                    double centerX, double centerY, double radius);
void writeDxfArc(std::ostream& out, std::string_view layer, std::string_view lineType, std::int16_t color,
                 double centerX, double centerY, double radius, double startAngle, double endAngle);
void writeDxfEnd(std::ostream& out);

}  // namespace dxf
