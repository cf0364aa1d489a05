#pragma once

// The workflows: the commands below the window (image, export, start-up
// restore, the settings dialog's logic, where program files go), reached by
// tests without a window.

#include <QImage>
#include <QString>
#include <memory>
#include <optional>
#include <string>

#include "image/backgroundRun.h"
#include "image/preparation.h"
#include "ports/FileDialogPort.h"
#include "ports/InputBoxPort.h"
#include "ports/MessagePort.h"
#include "ports/ProgressPort.h"
#include "ports/StatusPort.h"
#include "ports/ViewPort.h"
#include "workflows/imageLoader.h"
#include "workflows/programFiles.h"
#include "workflows/traceFileCommand.h"
#include "trace/settings.h"
#include "document/traceDocument.h"
#include "interaction/traceSession.h"
#include "view/view.h"

namespace workflows {

struct ImageCommandPorts {
    ports::MessagePort& messages;
    ports::StatusPort& status;
    ports::FileDialogPort& files;
    ports::ProgressPort& progress;
    ports::ViewPort& window;
    ports::InputBoxPort& input;
};

// The image command and the loading behind it: the discard question, a new
// trace, the open dialog, the preparation, the image on the drawing surface
// and the start of the X measurement. Also the restore load without a
// dialog and the probe picture "test.bmp".
class ImageCommand : public workflows::ImageLoader {
public:
    ImageCommand(trace::TraceDocument& document, trace::Settings& settings, trace::TraceSession& session,
                 view::View& view, const ImageCommandPorts& ports, workflows::ProgramFiles files);
    ~ImageCommand() override;

    // The image command (menu and toolbar). When the maximum zoom must be
    // found again, the probe runs first and ends in dialogLoad.
    void openImage();
    // The image command with a file in place of the dialog's choice: a file
    // dropped on the window or named on the command line.
    void openImageFile(const std::string& path);
    // The load that ends the image command: the open dialog, or the file
    // the command was given.
    void dialogLoad();

    // An empty path runs the dialog load; any other loads that file without
    // a dialog and leaves the trace in Tracing (the restore). False when no
    // image was loaded.
    bool loadImage(const std::string& path) override;
    QSize fittedPicture() const override;

    // The next sheet of a series scanned alike: a picture chosen in the
    // dialog takes the place of the one shown, keeping its scales (per pixel
    // of the picture, along each axis) and starting a new trace on it that
    // belongs to no trace file; asked first as a new trace is. A picture
    // that is not loaded leaves the trace as it was.
    void replacePicture();

    // New trace: the trace's side and the view's.
    void startNewTrace();
    // Where a trace file opened through this command is recorded as the
    // file the work belongs to; a new trace or picture belongs to none.
    void recordTraceFilesIn(TraceFileCommand* files) { traceFiles_ = files; }

    // The maximum-zoom probe on the test picture; its end runs dialogLoad.
    void probeMaxZoom();
    void probeTick();
    // "最高倍率再計算" agreed: back to the unzoomed surface and probe again.
    void recalculateMaxZoom();

    // Loads the delivered "test.bmp" and shows it at zoom 1; the
    // trace and "initName" are left alone. False (after a message) when it
    // cannot be loaded.
    bool testRead();

    // The file the current image was prepared from: "paint.bmp" after a load.
    const QString& workImagePath() const { return workImagePath_; }

    // Escape while a picture chosen by the person is prepared: the trace
    // goes back to what it was before the command (or stays empty after the
    // discard question). Restores and the probe picture run to their end.
    void cancelLoad();
    bool isLoading() const { return loading_; }

private:
    std::optional<int> choosePage(const QString& path, bool cancellable);
    void runAside(const image::BackgroundRun::Work& work, bool cancellable);
    image::PreparedImage prepareAside(const QString& path, int page, bool cancellable);
    void endCancelledLoad();
    void open(std::optional<std::string> givenFile);
    bool discardAgreed(bool pickCounts);
    void beginLoad();
    bool loadChosen(const std::string& chosen);
    bool restore(const std::string& path, const QString& sha256 = {});
    bool openTrace(const std::string& path);
    bool samePictureAgreed(const QString& picture, const SavedPicture& saved, const QString& sha256);
    void keepPictureHash(const std::string& path, const QString& sha256 = {});
    void selectMode(trace::TraceMode mode);
    void restoreView(const SavedTrace& saved);
    image::PreparedImage loadAndShow(const QString& path, bool storeFolder, bool cancellable);
    void endFailedLoad(const image::PreparedImage& prepared, bool tell);
    void finishProbe();

    trace::TraceDocument& document_;
    trace::Settings& settings_;
    trace::TraceSession& session_;
    view::View& view_;
    TraceFileCommand* traceFiles_ = nullptr;
    ImageCommandPorts ports_;
    workflows::ProgramFiles files_;
    QString workImagePath_;
    std::optional<std::string> givenFile_;
    image::BackgroundRun background_;
    bool loading_ = false;
    bool cancellable_ = false;
    bool undoOnCancel_ = false;
};

}  // namespace workflows
