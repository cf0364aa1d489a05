#include "trace/dxfExport.h"

#include "dxf/dxfWriter.h"

namespace trace {

void writeDxfFile(const Trace& trace, std::ostream& out)
{
    dxf::writeDxfHeader(out);
    for (std::int32_t i = 0; i < trace.elementCount; ++i) {
        const TraceElement& e = trace.elements[static_cast<std::size_t>(i)];
        const auto layer = textOf(e.layer);
        const auto lineType = textOf(e.lineType);
        switch (e.kind) {
        case ElementKind::Point: dxf::writeDxfPoint(out, layer, lineType, e.color, e.startX, e.startY); break;
        case ElementKind::Line:
            dxf::writeDxfLine(out, layer, lineType, e.color, e.startX, e.startY, e.endX, e.endY);
            break;
        case ElementKind::Arc:
            dxf::writeDxfArc(out, layer, lineType, e.color, e.arc.centerX, e.arc.centerY, e.arc.radius,
                             e.arc.startAngle, e.arc.endAngle);
            break;
        case ElementKind::Circle:
            dxf::writeDxfCircle(out, layer, lineType, e.color, e.arc.centerX, e.arc.centerY, e.arc.radius);
            break;
        }
    }
    dxf::writeDxfEnd(out);
}

}  // namespace trace
