#pragma once

// The trace as a file of its own: 上書き保存 and 名前を付けて保存 write the
// trace file (savedTrace.h) of the work in the window; the image command
// opens one, told by its content.

#include <QString>
#include <functional>

#include "ports/FileDialogPort.h"
#include "ports/MessagePort.h"
#include "ports/StatusPort.h"
#include "trace/settings.h"
#include "document/traceDocument.h"
#include "view/view.h"
#include "workflows/savedTrace.h"

namespace workflows {

inline constexpr char traceFileFilter[] = "トレースファイル (*.quorline)|*.quorline";
// The image command's dialog: the pictures as before, and trace files.
inline constexpr char pictureOrTraceFilter[] =
    "ピクチャ (*.bmp;*.jpg;*.png;*.gif;*.tif;*.tiff;*.pdf)|*.bmp;*.jpg;*.png;*.gif;*.tif;*.tiff;*.pdf|"
    "トレースファイル (*.quorline)|*.quorline";

// Whether the file starts as a trace file does (a JSON object, which no
// picture format is), whatever its name.
bool isTraceFile(const QString& path);

struct TraceFilePorts {
    ports::MessagePort& messages;
    ports::StatusPort& status;
    ports::FileDialogPort& files;
};

class TraceFileCommand {
public:
    // `shown` is told whenever the file the work belongs to, or whether the
    // work has changes that file does not hold, changed.
    TraceFileCommand(trace::TraceDocument& document, const view::View& view, trace::Settings& settings,
                     const TraceFilePorts& ports, std::function<void()> shown = {});

    // 上書き保存: into the trace file the work belongs to, or as 名前を付けて
    // 保存 when it has none. False when nothing was written.
    bool save();
    // 名前を付けて保存: a file chosen in the dialog (asked before replacing one).
    bool saveAs();

    // The trace file the work belongs to: the one opened or saved last;
    // empty for none (a new trace, a picture loaded).
    const QString& path() const { return path_; }
    void belongTo(const QString& path);
    // The work changed since it was opened from or saved to its file.
    bool unsaved() const { return unsaved_; }

    // The trace file's content for the work as it is now.
    SavedTrace current(const QString& traceFile) const;

private:
    bool write(const QString& path);

    const trace::TraceDocument& document_;
    const view::View& view_;
    trace::Settings& settings_;
    TraceFilePorts ports_;
    std::function<void()> shown_;
    QString path_;
    bool unsaved_ = false;
};

}  // namespace workflows
