/*
 * Produces the standard DXF form (AC1009), with a real header and symbol tables. Extents grows a
 * bounding box from every point, circle and arc, and SymbolTables gathers the distinct layers and
 * line types in first-seen order, comparing them without case. Both must have seen every entity
 * before writeStandardHeader writes the header and tables from them. That header ends with the
 * ENTITIES section open and its first "  0" written; the entities follow, and writeStandardEnd
 * closes the file.
 */
#include "dxf/standardForm.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

#include "dxf/dxfWriter.h"
#include "dxf/lineBlock.h"

namespace dxf {

void Extents::addPoint(double x, double y)
{
    if (empty_) {
        minX_ = maxX_ = x;
        minY_ = maxY_ = y;
        empty_ = false;
        return;
    }
    minX_ = std::min(minX_, x);
    maxX_ = std::max(maxX_, x);
    minY_ = std::min(minY_, y);
    maxY_ = std::max(maxY_, y);
}

void Extents::addCircle(double centerX, double centerY, double radius)
{
    addPoint(centerX - radius, centerY - radius);
    addPoint(centerX + radius, centerY + radius);
}

namespace {

// Degrees in 0 <= a < 360.
double normalDegrees(double degrees)
{
    // fmod keeps the sign of its argument, so -90 stays -90 and is then moved to 270.
    const double a = std::fmod(degrees, 360.0);
    return a < 0 ? a + 360 : a;
}

// Readers turn degrees with the true pi, not the program's 15-digit one.
double radians(double degrees) { return degrees * std::numbers::pi / 180; }

}  // namespace

void Extents::addArc(double centerX, double centerY, double radius, double startAngle, double endAngle)
{
    const double start = normalDegrees(startAngle);
    double sweep = normalDegrees(endAngle) - start;
    // The sweep runs counterclockwise from start to end: start 350 and end 10 give -340, which is
    // raised to 20.
    if (sweep <= 0)
        sweep += 360;
    // Angles that meet after normalising, such as 0 and 360, give a sweep of 360, and the box is
    // then the full circle's.
    if (startAngle == endAngle || sweep >= 360) {
        addCircle(centerX, centerY, radius);
        return;
    }
    for (const double end : {start, start + sweep})
        addPoint(centerX + radius * std::cos(radians(end)), centerY + radius * std::sin(radians(end)));
    // Every axis direction the arc passes is one of its extremes.
    const double axisX[4] = {radius, 0, -radius, 0};
    const double axisY[4] = {0, radius, 0, -radius};
    // Each multiple of 90 after the start and before the end adds its axis point. With start 350
    // and sweep 20, the loop begins at quarter 4; since 360 < 370 it adds quarter 4 % 4 = 0, the
    // point at +radius on x. An axis the arc starts on is already added as an end point.
    for (int quarter = static_cast<int>(std::floor(start / 90)) + 1; quarter * 90.0 < start + sweep; ++quarter)
        addPoint(centerX + axisX[quarter % 4], centerY + axisY[quarter % 4]);
}

std::string standardName(std::string_view field, std::string_view fallback)
{
    // A field that is empty or all blanks takes the fallback. Otherwise blanks are cut at both
    // ends and those inside are kept, so "  A B  " becomes "A B".
    const auto first = field.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::string(fallback);
    std::string name(field.substr(first, field.find_last_not_of(' ') - first + 1));
    for (char& c : name) {
        // Each character of this set becomes an underscore, so "A/B" is written "A_B".
        if (std::string_view("<>/\\\":;?*|,=`").find(c) != std::string_view::npos)
            c = '_';
    }
    return name;
}

namespace {

std::string tableKey(std::string_view name)
{
    std::string key(name);
    for (char& c : key)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

// BYLAYER and BYBLOCK are not line types of their own: no table entry.
bool isLineTypeReference(const std::string& key) { return key == "BYLAYER" || key == "BYBLOCK"; }

// Colours outside 1 to 255 give the layer colour 7, the same colour as the base layer.
std::int16_t layerColor(std::int16_t color) { return color >= 1 && color <= 255 ? color : 7; }

}  // namespace

// The base layer and the continuous line type always sit first, at index 0. So neither table is
// ever empty, and the line type that every layer entry names is always defined.
SymbolTables::SymbolTables()
    : layers_{{std::string(baseLayer), 7}}, lineTypes_{std::string(continuousLineType)},
      layerIndex_{{tableKey(baseLayer), 0}}, lineTypeIndex_{{tableKey(continuousLineType), 0}}
{ }

void SymbolTables::addEntity(std::string_view layer, std::string_view lineType, std::int16_t color)
{
    // A trace nearly always repeats the last names: look them up only when they change.
    if (layer != layers_.back().name) {
        // try_emplace adds only an unseen upper-cased key. A name that differs only in case from a
        // known one therefore keeps the first spelling and the colour of the first entity that
        // used it.
        if (layerIndex_.try_emplace(tableKey(layer), layers_.size()).second)
            layers_.push_back({std::string(layer), layerColor(color)});
    }
    if (lineType != lineTypes_.back()) {
        const std::string key = tableKey(lineType);
        // BYLAYER and BYBLOCK, in any case, are skipped before they reach the index.
        if (!isLineTypeReference(key) && lineTypeIndex_.try_emplace(key, lineTypes_.size()).second)
            lineTypes_.push_back(std::string(lineType));
    }
}

namespace {

constexpr double sheetMargin = 10;

void writePoint(std::ostream& out, std::string_view variable, double x, double y)
{
    LineBlock block;
    block.line("  9").line(variable).group(" 10", x).group(" 20", y).writeTo(out);
}

void writeHeaderSection(std::ostream& out, const Extents& extents)
{
    writeLines(out, {"  0", "SECTION", "  2", "HEADER", "  9", "$ACADVER", "  1", "AC1009"});
    LineBlock base;
    base.line("  9").line("$INSBASE").group(" 10", 0).group(" 20", 0).group(" 30", 0).writeTo(out);
    for (const auto variable : {"$EXTMIN", "$EXTMAX"}) {
        const bool low = variable == std::string_view("$EXTMIN");
        LineBlock corner;
        corner.line("  9")
            .line(variable)
            .group(" 10", low ? extents.minX() : extents.maxX())
            .group(" 20", low ? extents.minY() : extents.maxY())
            .group(" 30", 0)
            .writeTo(out);
    }
    // The limits are the drawing's rectangle too, so a reader that shows the
    // sheet shows the drawing filling it.
    writePoint(out, "$LIMMIN", extents.minX(), extents.minY());
    writePoint(out, "$LIMMAX", extents.maxX(), extents.maxY());
    // A sheet of the drawing's size at full scale with a margin round it,
    // the drawing placed on it: a reader that prints the sheet as it is
    // prints the whole drawing.
    LineBlock paperBase;
    // Moves the drawing's lower-left corner to the margin. Extents from (100, 50) to (400, 250)
    // give a base of (-90, -40) and a sheet up to (320, 220).
    paperBase.line("  9")
        .line("$PINSBASE")
        .group(" 10", sheetMargin - extents.minX())
        .group(" 20", sheetMargin - extents.minY())
        .group(" 30", 0)
        .writeTo(out);
    writePoint(out, "$PLIMMIN", 0, 0);
    writePoint(out, "$PLIMMAX", extents.maxX() - extents.minX() + 2 * sheetMargin,
               extents.maxY() - extents.minY() + 2 * sheetMargin);
    writeLines(out, {"  0", "ENDSEC"});
}

void writeTableStart(std::ostream& out, std::string_view name, std::size_t count)
{
    LineBlock block;
    // Group 70 holds the entry count, right-aligned in six characters.
    block.line("  0").line("TABLE").line("  2").line(name).line(" 70").integer(static_cast<std::int32_t>(count));
    block.writeTo(out);
}

// Every line type the trace names is drawn solid: the program draws no other.
void writeLineType(std::ostream& out, std::string_view name)
{
    LineBlock block;
    block.line("  0").line("LTYPE").line("  2").name(name, NameField::Plain).line(" 70").integer(0);
    // Group 73 with no dash items and group 40 with a total length of 0 make the pattern solid.
    block.line("  3").line("Solid line").line(" 72").integer(65).line(" 73").integer(0).group(" 40", 0);
    block.writeTo(out);
}

void writeLayer(std::ostream& out, const LayerEntry& layer)
{
    LineBlock block;
    block.line("  0").line("LAYER").line("  2").name(layer.name, NameField::Plain).line(" 70").integer(0);
    block.line(" 62").integer(layer.color).line("  6").name(continuousLineType, NameField::Plain);
    block.writeTo(out);
}

void writeTablesSection(std::ostream& out, const SymbolTables& tables)
{
    writeLines(out, {"  0", "SECTION", "  2", "TABLES"});
    // The line type table comes before the layers, whose entries all name the continuous line
    // type.
    writeTableStart(out, "LTYPE", tables.lineTypes().size());
    for (const std::string& name : tables.lineTypes())
        writeLineType(out, name);
    writeLines(out, {"  0", "ENDTAB"});
    writeTableStart(out, "LAYER", tables.layers().size());
    for (const LayerEntry& layer : tables.layers())
        writeLayer(out, layer);
    writeLines(out, {"  0", "ENDTAB", "  0", "ENDSEC"});
}

}  // namespace

void writeStandardHeader(std::ostream& out, const Extents& extents, const SymbolTables& tables)
{
    writeHeaderSection(out, extents);
    writeTablesSection(out, tables);
    writeLines(out, {"  0", "SECTION", "  2", "BLOCKS", "  0", "ENDSEC", "  0", "SECTION", "  2", "ENTITIES", "  0"});
}

// The "  0" before ENDSEC is the one that the header or the last entity already wrote.
void writeStandardEnd(std::ostream& out) { writeLines(out, {"ENDSEC", "  0", "EOF"}); }

}  // namespace dxf
