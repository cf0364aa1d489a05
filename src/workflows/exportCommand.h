#pragma once

#include <QString>
#include <optional>
#include <string>

#include "ports/FileDialogPort.h"
#include "ports/MessagePort.h"
#include "ports/ProgressPort.h"
#include "ports/StatusPort.h"
#include "trace/settings.h"
#include "document/traceDocument.h"

namespace trace {
class TraceSession;
}

namespace workflows {

// The file of the export: the whole text of the form, then one safe save
// of it, so that a failure leaves an older file whole. False with the reason.
bool writeOutputFile(const trace::Trace& trace, trace::DxfForm form, const QString& path,
                     ports::ProgressPort& progress, std::string& error);

// The export of a trace file without a window (the command line): its
// elements in the form given, else the form the file names. False with what
// went wrong, in the words of the window.
bool exportTraceFile(const QString& traceFile, const QString& dxfPath, std::optional<trace::DxfForm> form,
                     QString& error);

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
void mnuOutput(trace::TraceSession& session, trace::TraceDocument& document, trace::Settings& settings,
               const ExportPorts& ports);

}  // namespace workflows
