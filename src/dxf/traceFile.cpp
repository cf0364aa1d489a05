/*
 * Writes trace elements as DXF entities in two forms. writeDxfFile puts the entities with padded
 * names between the writer's own header and end. writeStandardDxfFile first goes over every
 * element to gather the extents and the layer and line type tables. It then writes the header
 * built from them, the entities with plain names, and the end. Both forms share writeEntities,
 * which calls beforeElement with each element's index just before writing that element's entity.
 */
#include "dxf/traceFile.h"

#include <optional>
#include <string_view>

#include "dxf/dxfWriter.h"
#include "dxf/standardForm.h"

namespace dxf {

using trace::ElementKind;
using trace::FixedText;
using trace::TraceElement;

namespace {

// An element's layer and line type as the standard form names them, worked
// out again only when the fields differ from the last element's.
class StandardNames {
public:
    std::string_view layer(const FixedText& field) { return name(layer_, field, baseLayer); }
    std::string_view lineType(const FixedText& field) { return name(lineType_, field, continuousLineType); }

private:
    struct Last {
        std::optional<FixedText> field;
        std::string name;
    };
    // The returned view points into last.name, so it holds only until the next call with a
    // different field. layer_ and lineType_ are separate, so a layer view and a line type view
    // taken for one element both stay valid while that element is written.
    static std::string_view name(Last& last, const FixedText& field, std::string_view fallback)
    {
        // An empty optional never equals a field, so the first call always works out a name.
        if (last.field != field) {
            last.field = field;
            last.name = standardName(trace::textOf(field), fallback);
        }
        return last.name;
    }

    Last layer_;
    Last lineType_;
};

// One entity per element in store order, names written as `names` asks.
void writeEntities(ElementRows elements, std::ostream& out, const std::function<void(int)>& beforeElement,
                   NameField names)
{
    const bool plain = names == NameField::Plain;
    StandardNames standard;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (beforeElement)
            beforeElement(static_cast<int>(i));
        const TraceElement& e = elements[i];
        const std::string_view layer = plain ? standard.layer(e.layer) : trace::textOf(e.layer);
        const std::string_view lineType = plain ? standard.lineType(e.lineType) : trace::textOf(e.lineType);
        switch (e.kind) {
        case ElementKind::Point: writeDxfPoint(out, layer, lineType, e.color, e.startX, e.startY, names); break;
        case ElementKind::Line:
            writeDxfLine(out, layer, lineType, e.color, e.startX, e.startY, e.endX, e.endY, names);
            break;
        case ElementKind::Arc:
            writeDxfArc(out, layer, lineType, e.color, e.arc.centerX, e.arc.centerY, e.arc.radius,
                             e.arc.startAngle, e.arc.endAngle, names);
            break;
        case ElementKind::Circle:
            writeDxfCircle(out, layer, lineType, e.color, e.arc.centerX, e.arc.centerY, e.arc.radius, names);
            break;
        }
    }
}

void addExtent(Extents& extents, const TraceElement& e)
{
    switch (e.kind) {
    case ElementKind::Point: extents.addPoint(e.startX, e.startY); break;
    case ElementKind::Line:
        extents.addPoint(e.startX, e.startY);
        extents.addPoint(e.endX, e.endY);
        break;
    case ElementKind::Arc:
        extents.addArc(e.arc.centerX, e.arc.centerY, e.arc.radius, e.arc.startAngle, e.arc.endAngle);
        break;
    case ElementKind::Circle: extents.addCircle(e.arc.centerX, e.arc.centerY, e.arc.radius); break;
    }
}

}  // namespace

void writeDxfFile(ElementRows elements, std::ostream& out, const std::function<void(int)>& beforeElement)
{
    writeDxfHeader(out);
    writeEntities(elements, out, beforeElement, NameField::Padded);
    writeDxfEnd(out);
}

void writeStandardDxfFile(ElementRows elements, std::ostream& out, const std::function<void(int)>& beforeElement)
{
    Extents extents;
    SymbolTables tables;
    // This is a separate cache from the one inside writeEntities. Both go through standardName
    // with the same fallbacks, so the table entries spell each name exactly as the entities that
    // follow do.
    StandardNames standard;
    for (const TraceElement& e : elements) {
        addExtent(extents, e);
        tables.addEntity(standard.layer(e.layer), standard.lineType(e.lineType), e.color);
    }
    // The header can only be written after the loop, because the extents and tables need every
    // element.
    writeStandardHeader(out, extents, tables);
    writeEntities(elements, out, beforeElement, NameField::Plain);
    writeStandardEnd(out);
}

}  // namespace dxf
