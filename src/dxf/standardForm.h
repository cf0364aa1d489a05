#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace dxf {

// The smallest rectangle that holds everything drawn, as a reader draws it.
class Extents {
public:
    void addPoint(double x, double y);
    void addCircle(double centerX, double centerY, double radius);
    // Counter-clockwise from startAngle to endAngle (degrees), as a reader
    // turns an ARC entity; equal angles count as the whole circle, which
    // holds whatever a reader makes of them.
    void addArc(double centerX, double centerY, double radius, double startAngle, double endAngle);

    bool empty() const { return empty_; }
    // (0, 0) for both corners while nothing was added.
    double minX() const { return minX_; }
    double minY() const { return minY_; }
    double maxX() const { return maxX_; }
    double maxY() const { return maxY_; }

private:
    bool empty_ = true;
    double minX_ = 0;
    double minY_ = 0;
    double maxX_ = 0;
    double maxY_ = 0;
};

// A layer or line type name as the standard form writes it: the blanks of
// the fixed field trimmed, characters no table name may hold
// (< > / \ " : ; ? * | , = `) replaced by "_", `fallback` when nothing is left.
std::string standardName(std::string_view field, std::string_view fallback);

inline constexpr std::string_view continuousLineType = "CONTINUOUS";
inline constexpr std::string_view baseLayer = "0";

struct LayerEntry {
    std::string name;
    std::int16_t color = 7;
};

// The layers and line types the entities refer to, each once. Names match
// without regard to case, as readers look them up; the first spelling is
// kept. Layer "0" and the line type CONTINUOUS are always there.
class SymbolTables {
public:
    SymbolTables();

    // Names as standardName gives them. A layer takes the colour of its first
    // entity, or white when that is no layer colour (by block, by layer).
    void addEntity(std::string_view layer, std::string_view lineType, std::int16_t color);

    const std::vector<LayerEntry>& layers() const { return layers_; }
    const std::vector<std::string>& lineTypes() const { return lineTypes_; }

private:
    std::vector<LayerEntry> layers_;
    std::vector<std::string> lineTypes_;
    std::map<std::string, std::size_t> layerIndex_;
    std::map<std::string, std::size_t> lineTypeIndex_;
};

// The DXF R12 file around the entities: HEADER (version, insertion base,
// extents, limits, a sheet that holds the drawing at full scale), TABLES (LTYPE, LAYER), an empty BLOCKS section and the
// start of ENTITIES, ending with the group code of the first entity. The
// entities follow with NameField::Plain, then writeStandardEnd.
void writeStandardHeader(std::ostream& out, const Extents& extents, const SymbolTables& tables);
void writeStandardEnd(std::ostream& out);

}  // namespace dxf
