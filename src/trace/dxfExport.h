#pragma once

#include <ostream>

#include "trace/trace.h"

namespace trace {

// The DXF file of the confirmed elements: header, one entity per element in
// store order, end.
void writeDxfFile(const Trace& trace, std::ostream& out);

}  // namespace trace
