#include "dxf/dxfWriter.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>

#include "dxf/numberText.h"

namespace dxf {

namespace {

constexpr std::size_t fieldWidth = 20;

// Collects the lines of one entity and hands them to the stream in one write.
// The largest entity has five numbers, so the buffer always suffices.
class Block {
public:
    Block() = default;
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    Block& line(std::string_view text)
    {
        end_ = std::copy(text.begin(), text.end(), end_);
        return endLine();
    }
    // A group code and its real value: the pair every entity is made of.
    Block& group(std::string_view code, double value) { return line(code).number(value); }
    Block& number(double value)
    {
        end_ = formatDxfNumber(value, end_);
        return endLine();
    }
    Block& field(std::string_view text)
    {
        const std::string_view kept = text.substr(0, fieldWidth);
        end_ = std::copy(kept.begin(), kept.end(), end_);
        end_ = std::fill_n(end_, fieldWidth - kept.size(), ' ');
        return endLine();
    }
    void writeTo(std::ostream& out) { out.write(bytes_, end_ - bytes_); }

private:
    Block& endLine()
    {
        *end_++ = '\r';
        *end_++ = '\n';
        return *this;
    }

    char bytes_[6 * maxDxfNumberLength + 400];
    char* end_ = bytes_;
};

// The common start of every entity: name, layer, line type, colour.
Block& entityStart(Block& block, std::string_view name, std::string_view layer, std::string_view lineType,
                   std::int16_t color)
{
    char colorLine[16] = "     ";
    const char* colorEnd = std::to_chars(colorLine + 5, colorLine + sizeof colorLine, color).ptr;
    return block.line(name).line("  8").field(layer).line("  6").field(lineType).line(" 62").line(
        std::string_view(colorLine, static_cast<std::size_t>(colorEnd - colorLine)));
}

void writeLines(std::ostream& out, std::initializer_list<std::string_view> lines)
{
    Block block;
    for (std::string_view text : lines)
        block.line(text);
    block.writeTo(out);
}

}  // namespace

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
                   double y)
{
    Block block;
    entityStart(block, "POINT", layer, lineType, color).group(" 10", x).group(" 20", y).line("  0").writeTo(out);
}

void writeDxfLine(std::ostream& out, std::string_view layer, std::string_view lineType, std::int16_t color, double x1,
                  double y1, double x2, double y2)
{
    Block block;
    entityStart(block, "LINE", layer, lineType, color)
        .group(" 10", x1)
        .group(" 20", y1)
        .group(" 11", x2)
        .group(" 21", y2)
        .line("  0")
        .writeTo(out);
}

void writeDxfCircle(std::ostream& out, std::string_view layer, std::string_view lineType, std::int16_t color,
                    double centerX, double centerY, double radius)
{
    Block block;
    entityStart(block, "CIRCLE", layer, lineType, color)
        .group(" 10", centerX)
        .group(" 20", centerY)
        .group(" 40", radius)
        .line("  0")
        .writeTo(out);
}

void writeDxfArc(std::ostream& out, std::string_view layer, std::string_view lineType, std::int16_t color,
                 double centerX, double centerY, double radius, double startAngle, double endAngle)
{
    Block block;
    entityStart(block, "ARC", layer, lineType, color)
        .group(" 10", centerX)
        .group(" 20", centerY)
        .group(" 40", radius)
        .group(" 50", startAngle)
        .group(" 51", endAngle)
        .line("  0")
        .writeTo(out);
}

void writeDxfEnd(std::ostream& out) { writeLines(out, {"ENDSEC", "0", "ENDSEC", "  0", "EOF"}); }

}  // namespace dxf
