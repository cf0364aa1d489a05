#pragma once

// The trace as a file of its own: 上書き保存 and 名前を付けて保存 write the
// trace file (savedTrace.h) of the work in the window; the image command
// opens one, told by its content.

#include <QString>
#include <functional>
#include <string>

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
    // work has changes that file does not hold, changed. With a program
    // folder, the recovery files there note the file the work belongs to.
    TraceFileCommand(trace::TraceDocument& document, const view::View& view, trace::Settings& settings,
                     const TraceFilePorts& ports, std::function<void()> shown = {}, QString programFolder = {});

    // 上書き保存: into the trace file the work belongs to, or as 名前を付けて
    // 保存 when it has none. False when nothing was written.
    bool save();
    // 名前を付けて保存: a file chosen in the dialog (asked before replacing one).
    bool saveAs();

    // The trace file the work belongs to: the one opened or saved last;
    // empty for none (a new trace, a picture loaded). A file the work comes
    // to belong to heads 最近使ったファイル.
    const QString& path() const { return path_; }
    // `unsaved` for work that came back from elsewhere (a restore).
    void belongTo(const QString& path, bool unsaved = false);
    // The work changed since it was opened from or saved to its file.
    bool unsaved() const { return unsaved_; }

    // A question asked before the work goes (closing, a new trace, another
    // picture or trace file), with the buttons it has always had; true to go
    // on. While the work has unsaved changes, 保存 stands before them: it
    // saves first (名前を付けて保存 when the work has no file yet), and a
    // save not made, a dialog cancelled included, cancels the whole action.
    bool agreedBeforeLeaving(std::string text, const std::string& title, ports::Buttons buttons);
    // The discard question of a new trace and of the image command: asked
    // when elements (and with pickCounts, a pick in progress) would go, or
    // changes to the trace file the work belongs to.
    bool discardAgreed(bool pickCounts);

    // The picture's size and SHA-256, taken once when the picture is loaded
    // (the hash given when known already): every save names them without
    // reading the picture again.
    void keepPictureHash(const QString& picture, QString sha256 = {});

    // The trace file's content for the work as it is now.
    SavedTrace current(const QString& traceFile) const;

private:
    bool write(const QString& path);

    const trace::TraceDocument& document_;
    const view::View& view_;
    trace::Settings& settings_;
    TraceFilePorts ports_;
    std::function<void()> shown_;
    QString programFolder_;
    QString hashedPicture_;  // absolute
    QString pictureHash_;
    qint64 pictureSize_ = 0;
    QString path_;
    bool unsaved_ = false;
};

}  // namespace workflows
