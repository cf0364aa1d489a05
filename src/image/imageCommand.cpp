#include "image/imageCommand.h"

#include <QFileInfo>
#include <utility>

#include "dxf/paths.h"

namespace image {

namespace {

constexpr char readingStatus[] = "イメージを読み込んでいます・・・しばらくお待ちください";
constexpr char processingStatus[] = "イメージの加工中・・・しばらくお待ちください";

}  // namespace

ImageCommand::ImageCommand(trace::TraceDocument& document, trace::Settings& settings, trace::TraceSession& session,
                           const ImageCommandPorts& ports, ImageDisplay& display, trace::ProgramFiles files)
    : document_(document), settings_(settings), session_(session), ports_(ports), display_(display),
      files_(std::move(files))
{ }

void ImageCommand::openImage() { open(std::nullopt); }

void ImageCommand::openImageFile(const std::string& path)
{
    open(QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString());
}

void ImageCommand::open(std::optional<std::string> givenFile)
{
    if (!session_.discardAgreed(false))
        return;
    ports_.view.removeImage();
    givenFile_ = std::move(givenFile);
    if (settings_.needCalc) {
        display_.resetView();
        display_.startZoomProbe();
        return;
    }
    dialogLoad();
}

void ImageCommand::dialogLoad()
{
    const std::optional<std::string> file = std::exchange(givenFile_, std::nullopt);
    if (!file) {
        loadImage("");
        return;
    }
    beginLoad();
    session_.mnuTrace();
    loadChosen(*file);
}

void ImageCommand::beginLoad()
{
    display_.resetView();
    document_.state().zoomFactor = 1;
}

bool ImageCommand::loadImage(const std::string& path)
{
    beginLoad();
    if (!path.empty())
        return restore(path);

    session_.mnuTrace();
    const auto chosen = ports_.files.openFile(trace::imageFileFilter, settings_.imageFolder().toStdString());
    if (!chosen)
        return false;
    return loadChosen(*chosen);
}

bool ImageCommand::loadChosen(const std::string& chosen)
{
    const PreparedImage prepared = loadAndShow(QString::fromStdString(chosen), true);
    if (!prepared.ok()) {
        endFailedLoad(prepared, true);
        return false;
    }
    // A new picture begins a new history, as opening a file does.
    trace::Trace& trace = document_.startHistory();
    trace.imagePath = chosen;
    trace.picture = prepared.image;
    display_.lockWindowSize();
    session_.startCalibration();
    return true;
}

// The recovery flow asks for a missing or unreadable image itself; only
// the causes it cannot know are told here.
bool ImageCommand::restore(const std::string& path)
{
    const PreparedImage prepared = loadAndShow(QString::fromStdString(path), true);
    if (!prepared.ok()) {
        const bool tell = prepared.failure == LoadFailure::TooLarge || prepared.failure == LoadFailure::NotWritable;
        endFailedLoad(prepared, tell);
        return false;
    }
    document_.startHistory().picture = prepared.image;
    document_.state().traceState = trace::TraceState::Tracing;
    return true;
}

bool ImageCommand::testRead()
{
    const PreparedImage prepared = loadAndShow(files_.readFolder + "/test.bmp", false);
    if (!prepared.ok()) {
        endFailedLoad(prepared, true);
        return false;
    }
    return true;
}

PreparedImage ImageCommand::loadAndShow(const QString& path, bool storeFolder)
{
    workImagePath_ = path;
    ports_.status.statusCaption(readingStatus);
    if (storeFolder)
        settings_.writeImageFolder(QString::fromStdString(dxf::folderOfPath(path.toStdString())));
    PreparedImage prepared = prepareImage(path, {settings_.pixel, settings_.harftone, settings_.autoturn},
                                          files_.writeFolder, &ports_.status, &ports_.progress);
    if (!prepared.ok())
        return prepared;
    workImagePath_ = paintFilePath(files_.writeFolder);
    ports_.status.statusCaption(processingStatus);
    document_.state().zoomFactor = 1;
    display_.showImage(prepared.image);
    return prepared;
}

// The view stays empty and the status no longer promises a picture.
void ImageCommand::endFailedLoad(const PreparedImage& prepared, bool tell)
{
    if (tell)
        ports_.messages.showMessage(prepared.message, loadFailureTitle, ports::Buttons::Ok);
    ports_.view.removeImage();
    ports_.status.statusCaption("");
}

}  // namespace image
