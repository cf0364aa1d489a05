#pragma once

#include "ports/MessagePort.h"
#include "ports/StatusPort.h"

namespace trace {

// What a command that needs a picture says while none is loaded.
void showNoImageGuidance(ports::StatusPort& status, ports::MessagePort& messages);

}  // namespace trace
