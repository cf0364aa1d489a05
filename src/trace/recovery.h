#pragma once

#include <QString>

#include "ports/FileDialogPort.h"
#include "ports/MessagePort.h"
#include "ports/StatusPort.h"
#include "trace/imageLoader.h"
#include "trace/trace.h"

namespace trace {

// What the start-up and the restore talk to.
struct RecoveryPorts {
    ports::MessagePort& messages;
    ports::StatusPort& status;
    ports::FileDialogPort& files;
};

enum class RestoreResult {
    Restored,  // image, scales and elements are back
    Refused,  // the file could not be used; kept as "Backimage.log.bad", the trace is empty
    Empty,  // the file holds no image and no element: removed, nothing to restore
};

// Restores the trace from the recovery file in the program folder. When the
// image named there is gone, the person is asked to locate it. The caller
// redraws the picture afterwards.
RestoreResult restoreRecoveryFile(Trace& trace, const QString& programFolder, ImageLoader& images,
                                  const RecoveryPorts& ports);

// The start of the program, after the settings were read: NoImage, or the
// restored trace in Tracing when a recovery file was left behind.
void recoverAtStartUp(Trace& trace, const QString& programFolder, ImageLoader& images, const RecoveryPorts& ports);

// The closing question; OK removes the recovery file and returns true.
bool confirmExit(const QString& programFolder, ports::MessagePort& messages);

}  // namespace trace
