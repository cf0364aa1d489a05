#pragma once

// DXF: number text, entity writers, the file forms and the file of a
// trace's elements; plain C++, written to any stream.

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace dxf {

// How an entity writes its layer and line type: the exact form as fixed
// 20-character fields, blank-padded; the standard form as the bare names.
enum class NameField { Padded, Plain };

// Writers of the ASCII DXF file: every line ends in CR LF, the last one too.
void writeDxfHeader(std::ostream& out);
void writeDxfPoint(std::ostream& out, std::string_view layer, std::string_view lineType, std::int16_t color, double x,
                   double y, NameField names = NameField::Padded);
void writeDxfLine(std::ostream& out, std::string_view layer, std::string_view lineType, std::int16_t color, double x1,
                  double y1, double x2, double y2, NameField names = NameField::Padded);
void writeDxfCircle(std::ostream& out, std::string_view layer, std::string_view lineType, std::int16_t color,
                    double centerX, double centerY, double radius, NameField names = NameField::Padded);
void writeDxfArc(std::ostream& out, std::string_view layer, std::string_view lineType, std::int16_t color,
                 double centerX, double centerY, double radius, double startAngle, double endAngle,
                 NameField names = NameField::Padded);
void writeDxfEnd(std::ostream& out);

// Each text as one line, ended by CR LF.
void writeLines(std::ostream& out, std::initializer_list<std::string_view> lines);

}  // namespace dxf
