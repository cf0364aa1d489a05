#pragma once

#include <functional>
#include <ostream>

#include "ports/FileDialogPort.h"
#include "ports/MessagePort.h"
#include "ports/ProgressPort.h"
#include "ports/StatusPort.h"
#include "trace/settings.h"
#include "document/traceDocument.h"

namespace trace {

class TraceSession;

// The DXF file of the confirmed elements: header, one entity per element in
// store order, end. `beforeElement` hears the index of each element before
// it is written.
void writeDxfFile(const Trace& trace, std::ostream& out, const std::function<void(int)>& beforeElement = {});

// The same elements as a DXF R12 file that strict readers take: true
// extents, the layer and line type tables, names without padding, the same
// number text.
void writeStandardDxfFile(const Trace& trace, std::ostream& out, const std::function<void(int)>& beforeElement = {});

// The file of the export: the whole text of the form, then one safe save
// of it, so that a failure leaves an older file whole. False with the reason.
bool writeOutputFile(const Trace& trace, DxfForm form, const QString& path, ports::ProgressPort& progress,
                     std::string& error);

struct ExportPorts {
    ports::MessagePort& messages;
    ports::StatusPort& status;
    ports::FileDialogPort& files;
    ports::ProgressPort& progress;
};

// The export command: asks for the file (and whether to overwrite it),
// writes every element in the form the settings choose, reports the count
// and redraws. The file is replaced only once the new one is complete, so a
// failed export leaves the old one whole and says so. A written file marks
// the document exported.
void mnuOutput(TraceSession& session, TraceDocument& document, Settings& settings, const ExportPorts& ports);

}  // namespace trace
