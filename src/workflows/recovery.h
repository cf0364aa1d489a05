#pragma once

#include <QString>

#include "ports/FileDialogPort.h"
#include "ports/MessagePort.h"
#include "ports/StatusPort.h"
#include "workflows/imageLoader.h"
#include "workflows/traceFileCommand.h"
#include "document/traceDocument.h"

namespace workflows {

using trace::TraceDocument;

// What the start-up and the restore talk to.
struct RecoveryPorts {
    ports::MessagePort& messages;
    ports::StatusPort& status;
    ports::FileDialogPort& files;
};

enum class RestoreResult {
    NoFile,  // start-up only: no recovery file to offer; NoImage
    Restored,  // image, scales and elements are back; Tracing
    Unscaled,  // image and elements are back, the file was written before the
               // scale measurement ended; CalibratingX
    Refused,  // the file could not be used; set aside as "Backimage.log.bad"
              // where possible, the trace is empty; NoImage
    Empty,  // the file holds no image and no element: removed, nothing to restore
};

// Restores the trace from the recovery file in the program folder. When the
// image named there is gone, the person is asked to locate it. The caller
// redraws the picture afterwards.
RestoreResult restoreRecoveryFile(TraceDocument& document, const QString& programFolder, ImageLoader& images,
                                  const RecoveryPorts& ports);

// The start of the program, after the settings were read. Without a
// recovery file the trace is in NoImage. With one, the person is told, the
// file is restored and the start ends as the result says:
// - Restored: Tracing, status "復旧しました・・・トレースを続けてください";
// - Unscaled: the X measurement has started as after an image load
//   (CalibratingX, its status and the box asking for the first point), with
//   the file's elements kept;
// - Refused, Empty: NoImage with an empty trace.
// The caller clears the picture and redraws it afterwards, whatever the
// result; nothing else is needed. A file refused but left in place (it could
// not be renamed) is not offered again in the same run. Restored work that
// belonged to a trace file belongs to it again; restored work is unsaved.
RestoreResult recoverAtStartUp(TraceDocument& document, const QString& programFolder, ImageLoader& images,
                               const RecoveryPorts& ports, TraceFileCommand* traceFile = nullptr);

// The closing question, which says so when elements are not exported yet;
// OK removes the recovery file and returns true. Asked through the trace
// file command when there is one, which offers to save unsaved changes.
bool confirmExit(const TraceDocument& document, const QString& programFolder, ports::MessagePort& messages,
                 TraceFileCommand* traceFile = nullptr);

}  // namespace workflows
