#pragma once

#include <functional>
#include <ostream>
#include <span>

#include "document/traceTypes.h"

namespace dxf {

// The confirmed elements of a trace, in store order.
using ElementRows = std::span<const trace::TraceElement>;

// The DXF file of the elements: header, one entity per element in store
// order, end. `beforeElement` hears the index of each element before it is
// written.
void writeDxfFile(ElementRows elements, std::ostream& out, const std::function<void(int)>& beforeElement = {});

// The same elements as a DXF R12 file that strict readers take: true
// extents, the layer and line type tables, names without padding, the same
// number text.
void writeStandardDxfFile(ElementRows elements, std::ostream& out,
                          const std::function<void(int)>& beforeElement = {});

}  // namespace dxf
