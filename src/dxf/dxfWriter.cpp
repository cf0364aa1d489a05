/*
 * Writes the fixed ASCII DXF form to any stream: writeDxfHeader, then one writer call per entity,
 * then writeDxfEnd. Each entity is gathered in a LineBlock that entityStart opens with its name,
 * layer, line type and colour, and is handed to the stream in one write. Every block ends with the
 * "  0" that introduces whatever follows, and the header ends the same way, so the calls must come
 * in that order and writeDxfEnd opens straight with ENDSEC.
 */
#include "dxf/dxfWriter.h"

#include <charconv>
#include <initializer_list>

#include "dxf/lineBlock.h"

namespace dxf {

namespace {

// The common start of every entity: name, layer, line type, colour. The
// colour has always been five blanks and its digits, whatever its length.
LineBlock& entityStart(LineBlock& block, std::string_view name, std::string_view layer, std::string_view lineType,
                       std::int16_t color, NameField names)
{
    // Five blanks, then the digits that to_chars puts after them: colour 3 gives "     3" and
    // colour 256 gives "     256". Sixteen bytes hold the blanks and any int16 with its sign.
    char colorLine[16] = "     ";
    const char* colorEnd = std::to_chars(colorLine + 5, colorLine + sizeof colorLine, color).ptr;
    return block.line(name)
        .line("  8")
        .name(layer, names)
        .line("  6")
        .name(lineType, names)
        .line(" 62")
        .line(std::string_view(colorLine, static_cast<std::size_t>(colorEnd - colorLine)));
}

}  // namespace

void writeLines(std::ostream& out, std::initializer_list<std::string_view> lines)
{
    for (std::string_view text : lines) {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.write("\r\n", 2);
    }
}

// The extents and limits are the same fixed rectangle whatever the trace holds. The closing "  0"
// leads into the first entity.
void writeDxfHeader(std::ostream& out)
{
    // clang-format off
    writeLines(out, {"  0", "SECTION", "  2", "HEADER",
                     "  9", "$EXTMIN", " 10", "0.00000000", " 20", "0.00000000",
                     "  9", "$EXTMAX", " 10", "1540.00000000", " 20", "1120.00000000",
                     "  9", "$LIMMIN", " 10", "0.00000000", " 20", "0.00000000",
                     "  9", "$LIMMAX", " 10", "1540.00000000", " 20", "1120.00000000",
                     "  0", "ENDSEC",
                     "  0", "SECTION", "  2", "ENDTAB", "  0", "ENDSEC",
                     "  0", "SECTION", "  2", "BLOCKS", "  0", "ENDSEC",
                     "  0", "SECTION", "  2", "ENTITIES", "  0"});
    // clang-format on
}

void writeDxfPoint(std::ostream& out, std::string_view layer, std::string_view lineType, std::int16_t color, double x,
                   double y, NameField names)
{
    LineBlock block;
    entityStart(block, "POINT", layer, lineType, color, names).group(" 10", x).group(" 20", y).line("  0").writeTo(out);
}

// Groups 10 and 20 are the start point, and 11 and 21 the end point.
void writeDxfLine(std::ostream& out, std::string_view layer, std::string_view lineType, std::int16_t color, double x1,
                  double y1, double x2, double y2, NameField names)
{
    LineBlock block;
    entityStart(block, "LINE", layer, lineType, color, names)
        .group(" 10", x1)
        .group(" 20", y1)
        .group(" 11", x2)
        .group(" 21", y2)
        .line("  0")
        .writeTo(out);
}

void writeDxfCircle(std::ostream& out, std::string_view layer, std::string_view lineType, std::int16_t color,
                    double centerX, double centerY, double radius, NameField names)
{
    LineBlock block;
    entityStart(block, "CIRCLE", layer, lineType, color, names)
        .group(" 10", centerX)
        .group(" 20", centerY)
        .group(" 40", radius)
        .line("  0")
        .writeTo(out);
}

// Groups 50 and 51 take the angles as given, without normalising them.
void writeDxfArc(std::ostream& out, std::string_view layer, std::string_view lineType, std::int16_t color,
                 double centerX, double centerY, double radius, double startAngle, double endAngle, NameField names)
{
    LineBlock block;
    entityStart(block, "ARC", layer, lineType, color, names)
        .group(" 10", centerX)
        .group(" 20", centerY)
        .group(" 40", radius)
        .group(" 50", startAngle)
        .group(" 51", endAngle)
        .line("  0")
        .writeTo(out);
}

// No "  0" comes before ENDSEC, because the last entity, or the header when there is none, already
// wrote it.
void writeDxfEnd(std::ostream& out) { writeLines(out, {"ENDSEC", "0", "ENDSEC", "  0", "EOF"}); }

}  // namespace dxf
