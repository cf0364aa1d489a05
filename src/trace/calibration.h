#pragma once

#include "ports/MessagePort.h"
#include "ports/StatusPort.h"
#include "trace/trace.h"

namespace trace {

// The start of the X measurement once an image is shown: CalibratingX, its
// status text and the box asking for the first point.
void enterCalibration(Trace& trace, ports::StatusPort& status, ports::MessagePort& messages);

}  // namespace trace
