#pragma once

#include "document/traceDocument.h"

namespace trace {

// Test and benchmark set-ups: a fresh history and the trace written
// directly, as a restore would leave it. Nothing in the program takes it.
struct TraceSetup {
    static Trace& of(TraceDocument& document) { return document.startHistory(); }
};

}  // namespace trace
