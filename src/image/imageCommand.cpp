/*
 * Opens a picture for tracing. open asks whether to discard the present trace and, when no
 * question was needed, snapshots the trace and picture as Before. The load then goes through
 * choosePage and prepareAside, which runs prepareImage in the background, and the result is shown
 * through the display. A chosen file then starts calibration, and a restored path resumes tracing.
 * A cancelled load brings the snapshot back; a failed one leaves an empty view and status.
 */
#include "image/imageCommand.h"

#include <QFileInfo>
#include <cmath>
#include <utility>

#include "dxf/numberText.h"
#include "dxf/paths.h"

namespace image {

namespace {

// Status captions for reading, processing and cancellation, and the title of the page dialog.
constexpr char readingStatus[] = "イメージを読み込んでいます・・・しばらくお待ちください";
constexpr char processingStatus[] = "イメージの加工中・・・しばらくお待ちください";
constexpr char cancelledStatus[] = "イメージの読み込みを取り消しました";
constexpr char pageTitle[] = "ページの選択";

}  // namespace

// A trace without elements as it stood, with its picture. Only picks in
// progress and the scalars can differ from a new trace.
struct ImageCommand::Before {
    // Copies the trace fields listed below; the picture is moved in.
    explicit Before(const trace::Trace& trace, QImage shown)
        : pickedPoints(trace.pickedPoints), pickedCount(trace.pickedCount), vertices(trace.vertices),
          vertexCount(trace.vertexCount), traceState(trace.traceState), scaleX(trace.scaleX), scaleY(trace.scaleY),
          groupNo(trace.groupNo), lineModeFlag(trace.lineModeFlag), closedPolyline(trace.closedPolyline),
          imagePath(trace.imagePath), image(std::move(shown))
    { }

    // Writes back every field except the picture, which the caller puts back into shown_ itself.
    void restore(trace::Trace& trace) const
    {
        trace.pickedPoints = pickedPoints;
        trace.pickedCount = pickedCount;
        trace.vertices = vertices;
        trace.vertexCount = vertexCount;
        trace.traceState = traceState;
        trace.scaleX = scaleX;
        trace.scaleY = scaleY;
        trace.groupNo = groupNo;
        trace.lineModeFlag = lineModeFlag;
        trace.closedPolyline = closedPolyline;
        trace.imagePath = imagePath;
    }

    std::vector<trace::TraceElement> pickedPoints;
    std::int32_t pickedCount;
    std::vector<trace::TraceVertex> vertices;
    std::int16_t vertexCount;
    trace::TraceState traceState;
    double scaleX;
    double scaleY;
    std::int16_t groupNo;
    bool lineModeFlag;
    std::int16_t closedPolyline;
    std::string imagePath;
    QImage image;
};

// Defined here, where Before is complete, so that the unique_ptr can destroy it.
ImageCommand::~ImageCommand() = default;

ImageCommand::ImageCommand(trace::Trace& trace, trace::Settings& settings, trace::TraceSession& session,
                           const ImageCommandPorts& ports, ImageDisplay& display, trace::ProgramFiles files)
    : trace_(trace), settings_(settings), session_(session), ports_(ports), display_(display), files_(std::move(files))
{ }

// No file given, so dialogLoad opens the file dialog.
void ImageCommand::openImage() { open(std::nullopt); }

void ImageCommand::openImageFile(const std::string& path)
{
    open(QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString());
}

void ImageCommand::open(std::optional<std::string> givenFile)
{
    // Elements on the trace mean discardAgreed will ask first.
    const bool asked = trace_.elementCount != 0;
    if (!session_.discardAgreed(false))
        return;
    before_.reset();
    // A snapshot is taken only when there was no question and a picture is shown.
    if (!asked && trace_.traceState != trace::TraceState::NoImage && !shown_.isNull())
        before_ = std::make_unique<Before>(trace_, shown_);
    ports_.view.removeImage();
    givenFile_ = std::move(givenFile);
    // The load does not start here; givenFile_ keeps the path for dialogLoad.
    if (settings_.needCalc) {
        display_.resetView();
        display_.startZoomProbe();
        return;
    }
    dialogLoad();
}

void ImageCommand::dialogLoad()
{
    // Taken out of givenFile_, so a later call cannot reuse the path.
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
    trace_.zoomFactor = 1;
}

// A non-empty path goes to restore without a dialog or calibration. An empty path opens the
// dialog, and its cancel returns false.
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
    // Set before loading, so the trace names the file even if the load fails.
    trace_.imagePath = chosen;
    const PreparedImage prepared = loadAndShow(QString::fromStdString(chosen), true, true);
    if (prepared.failure == LoadFailure::Cancelled) {
        endCancelledLoad();
        return false;
    }
    // Past a cancel, the snapshot is not needed whether the load worked or not.
    before_.reset();
    if (!prepared.ok()) {
        endFailedLoad(prepared, true);
        return false;
    }
    display_.lockWindowSize();
    session_.startCalibration();
    return true;
}

// The recovery flow asks for a missing or unreadable image itself; only
// the causes it cannot know are told here.
bool ImageCommand::restore(const std::string& path)
{
    const PreparedImage prepared = loadAndShow(QString::fromStdString(path), true, false);
    if (!prepared.ok()) {
        // Only too-large and not-writable failures get a message here.
        const bool tell = prepared.failure == LoadFailure::TooLarge || prepared.failure == LoadFailure::NotWritable;
        endFailedLoad(prepared, tell);
        return false;
    }
    // Goes straight to Tracing; restore skips calibration.
    trace_.traceState = trace::TraceState::Tracing;
    return true;
}

bool ImageCommand::testRead()
{
    // A fixed test.bmp in the read folder; the folder is not stored and the load cannot be
    // cancelled.
    const PreparedImage prepared = loadAndShow(files_.readFolder + "/test.bmp", false, false);
    if (!prepared.ok()) {
        endFailedLoad(prepared, true);
        return false;
    }
    return true;
}

PreparedImage ImageCommand::loadAndShow(const QString& path, bool storeFolder, bool cancellable)
{
    // Points at the source until the load succeeds, then at the paint file in the write folder.
    workImagePath_ = path;
    ports_.status.statusCaption(readingStatus);
    if (storeFolder)
        settings_.writeImageFolder(QString::fromStdString(dxf::folderOfPath(path.toStdString())));
    const std::optional<int> page = choosePage(path);
    // A cancelled page choice stops only cancellable loads; others fall back to the first page.
    if (!page && cancellable)
        return {QImage(), LoadFailure::Cancelled, {}};
    PreparedImage prepared = prepareAside(path, page.value_or(0), cancellable);
    if (!prepared.ok())
        return prepared;
    shown_ = prepared.image;
    workImagePath_ = paintFilePath(files_.writeFolder);
    ports_.status.statusCaption(processingStatus);
    trace_.zoomFactor = 1;
    display_.showImage(prepared.image);
    return prepared;
}

// A TIFF or PDF file of several pages: which one, page 1 unless told.
// Cancel gives no page.
std::optional<int> ImageCommand::choosePage(const QString& path)
{
    // The result is a 0-based page index, so a one-page file gives 0.
    const int pages = pageCount(path);
    if (pages <= 1)
        return 0;
    const std::string count = " " + std::to_string(pages);
    const double left = ports_.view.windowWidthTwips() / 2 - 3000;
    const double top = ports_.view.windowHeightTwips() / 2;
    while (true) {
        const auto text = ports_.input.inputBox("このファイルには" + count +
                                                    " ページあります。\r\n読み込むページの番号を入れてください。",
                                                pageTitle, "1", left, top);
        if (!text)
            return std::nullopt;
        const double number = dxf::leadingNumber(*text);
        // Example: "2" in a 3-page file gives index 1; "2.5" or "4" brings the message and the
        // question again.
        if (number >= 1 && number <= pages && number == std::floor(number))
            return static_cast<int>(number) - 1;
        ports_.messages.showMessage("ページの番号は 1 から" + count + " までの整数で入れてください。", pageTitle,
                                    ports::Buttons::Ok);
    }
}

// Reading and reducing run beside the window, which repaints meanwhile and
// takes only Escape.
PreparedImage ImageCommand::prepareAside(const QString& path, int page, bool cancellable)
{
    // Copied before the run, so the background work uses values fixed at its start.
    const PreparationSettings settings{settings_.pixel, settings_.harftone, settings_.autoturn};
    const QString folder = files_.writeFolder;
    // These flags let cancelLoad act only while a cancellable run is going.
    loading_ = true;
    cancellable_ = cancellable;
    display_.setBusy(true);
    PreparedImage prepared = background_.run(
        [&](ports::StatusPort& status, ports::ProgressPort& progress, ReadControl& control) {
            return prepareImage(path, settings, folder, &status, &progress, page, &control);
        },
        ports_.status, ports_.progress);
    display_.setBusy(false);
    loading_ = false;
    cancellable_ = false;
    return prepared;
}

void ImageCommand::cancelLoad()
{
    // Ignored during restore and test loads and when nothing is loading.
    if (loading_ && cancellable_)
        background_.cancel();
}

// Without the discard question the trace and picture of before come back;
// after it the trace stays empty.
void ImageCommand::endCancelledLoad()
{
    if (before_) {
        before_->restore(trace_);
        shown_ = before_->image;
        // The paint file is written again from the old picture, so workImagePath_ points at that
        // picture once more.
        writePaintFile(shown_, files_.writeFolder);
        workImagePath_ = paintFilePath(files_.writeFolder);
        display_.showImage(shown_);
        session_.munRedraw();
    } else {
        ports_.view.removeImage();
        shown_ = QImage();
    }
    // The snapshot is used once.
    before_.reset();
    ports_.status.statusCaption(cancelledStatus);
}

// The view stays empty and the status no longer promises a picture.
void ImageCommand::endFailedLoad(const PreparedImage& prepared, bool tell)
{
    // With tell false, the caller has already handled telling the user.
    if (tell)
        ports_.messages.showMessage(prepared.message, loadFailureTitle, ports::Buttons::Ok);
    ports_.view.removeImage();
    shown_ = QImage();
    ports_.status.statusCaption("");
}

}  // namespace image
