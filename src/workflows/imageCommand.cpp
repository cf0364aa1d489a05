#include "workflows/imageCommand.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <utility>

#include "text/paths.h"
#include "text/typedNumber.h"

namespace workflows {

using image::LoadFailure;
using image::PreparedImage;

namespace {

constexpr char readingStatus[] = "イメージを読み込んでいます・・・しばらくお待ちください";
constexpr char cancelledStatus[] = "イメージの読み込みを取り消しました";
constexpr char pageTitle[] = "ページの選択";
constexpr char replaceTitle[] = "イメージの差し替え";

}  // namespace

ImageCommand::~ImageCommand() = default;

ImageCommand::ImageCommand(trace::TraceDocument& document, trace::Settings& settings, trace::TraceSession& session,
                           view::View& view, const ImageCommandPorts& ports, workflows::ProgramFiles files)
    : document_(document), settings_(settings), session_(session), view_(view), ports_(ports), files_(std::move(files))
{ }

void ImageCommand::openImage() { open(std::nullopt); }

void ImageCommand::openImageFile(const std::string& path)
{
    open(QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString());
}

void ImageCommand::open(std::optional<std::string> givenFile)
{
    const trace::Trace& trace = document_.trace();
    const bool asked = trace.elementCount != 0;
    if (!discardAgreed(false))
        return;
    undoOnCancel_ = !asked && trace.traceState != trace::TraceState::NoImage && !view_.picture().isNull();
    view_.removePicture();
    givenFile_ = std::move(givenFile);
    if (settings_.needCalc) {
        view_.graphRet();
        probeMaxZoom();
        return;
    }
    dialogLoad();
}

bool ImageCommand::discardAgreed(bool pickCounts)
{
    return traceFiles_ ? traceFiles_->discardAgreed(pickCounts) : session_.discardAgreed(pickCounts);
}

void ImageCommand::replacePicture()
{
    const trace::Trace& trace = document_.trace();
    if (trace.traceState != trace::TraceState::Tracing || !(trace.scaleX > 0 && trace.scaleY > 0)) {
        ports_.messages.showMessage("スケールを計測したイメージがありません。\r\n"
                                    "イメージを読み込んでスケールを計測してから差し替えてください。",
                                    replaceTitle, ports::Buttons::Ok);
        return;
    }
    if (!discardAgreed(true))
        return;
    const auto chosen = ports_.files.openFile(imageFileFilter, settings_.imageFolder().toStdString());
    if (!chosen)
        return;
    // Drawing units per pixel of the prepared picture, along each axis.
    const QSize fitted = view_.transform().fittedPicture;
    const double perPixelX = trace.scaleX * fitted.width() / trace.picture.width();
    const double perPixelY = trace.scaleY * fitted.height() / trace.picture.height();

    const QString belongedTo = traceFiles_ ? traceFiles_->path() : QString();
    const bool unsaved = traceFiles_ && traceFiles_->unsaved();
    view_.removePicture();
    beginLoad();
    startNewTrace();
    const PreparedImage prepared = loadAndShow(QString::fromStdString(*chosen), true, true);
    if (!prepared.ok()) {
        if (prepared.failure != LoadFailure::Cancelled)
            ports_.messages.showMessage(prepared.message, image::loadFailureTitle, ports::Buttons::Ok);
        // The new trace is taken back: the picture and trace of before
        // return, in the file they belonged to.
        undoOnCancel_ = true;
        endCancelledLoad();
        if (traceFiles_)
            traceFiles_->belongTo(belongedTo, unsaved);
        return;
    }
    document_.openPicture(*chosen, prepared.image, prepared.scanGrey, prepared.scanFactor);
    keepPictureHash(*chosen);
    settings_.rememberFile(QFileInfo(QString::fromStdString(*chosen)).absoluteFilePath());
    ports_.window.lockWindowSize();
    const QSize now = view_.transform().fittedPicture;
    document_.restore(*chosen, perPixelX * prepared.image.width() / now.width(),
                      perPixelY * prepared.image.height() / now.height(), {}, document_.trace().groupNo);
    document_.setTraceState(trace::TraceState::Tracing);
    session_.munRedraw();
    session_.showScale();
    ports_.status.statusCaption("イメージを差し替えました。スケールはそのまま使えます：" +
                                QFileInfo(QString::fromStdString(*chosen)).fileName().toStdString());
}

void ImageCommand::startNewTrace()
{
    view_.startOver();
    session_.mnuTrace();
    if (traceFiles_)
        traceFiles_->belongTo({});
}

// The test picture is shown at zoom 1 while probing, so that a failed
// drawing of it already ends the probe.
void ImageCommand::probeMaxZoom()
{
    view_.beginProbe();
    if (testRead())
        view_.runProbe();
    else
        view_.stopProbe();
    finishProbe();
}

void ImageCommand::probeTick()
{
    view_.probeTick();
    finishProbe();
}

void ImageCommand::recalculateMaxZoom()
{
    view_.graphRet();
    settings_.needCalc = true;
    probeMaxZoom();
}

void ImageCommand::finishProbe()
{
    if (view_.takeProbeEnd())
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
    startNewTrace();
    loadChosen(*file);
}

void ImageCommand::beginLoad() { view_.graphRet(); }

QSize ImageCommand::fittedPicture() const { return view_.transform().fittedPicture; }

bool ImageCommand::loadImage(const std::string& path)
{
    beginLoad();
    if (!path.empty())
        return restore(path);

    startNewTrace();
    const auto chosen = ports_.files.openFile(pictureOrTraceFilter, settings_.imageFolder().toStdString());
    if (!chosen)
        return false;
    return loadChosen(*chosen);
}

bool ImageCommand::loadChosen(const std::string& chosen)
{
    if (isTraceFile(QString::fromStdString(chosen)))
        return openTrace(chosen);
    const PreparedImage prepared = loadAndShow(QString::fromStdString(chosen), true, true);
    if (prepared.failure == LoadFailure::Cancelled) {
        endCancelledLoad();
        return false;
    }
    undoOnCancel_ = false;
    if (!prepared.ok()) {
        endFailedLoad(prepared, true);
        return false;
    }
    // A new picture begins a new history, as opening a file does.
    document_.openPicture(chosen, prepared.image, prepared.scanGrey, prepared.scanFactor);
    keepPictureHash(chosen);
    settings_.rememberFile(QFileInfo(QString::fromStdString(chosen)).absoluteFilePath());
    ports_.window.lockWindowSize();
    session_.startCalibration();
    return true;
}

// The recovery flow asks for a missing or unreadable image itself; only
// the causes it cannot know are told here.
bool ImageCommand::restore(const std::string& path, const QString& sha256)
{
    const PreparedImage prepared = loadAndShow(QString::fromStdString(path), true, false);
    if (!prepared.ok()) {
        const bool tell = prepared.failure == LoadFailure::TooLarge || prepared.failure == LoadFailure::NotWritable;
        endFailedLoad(prepared, tell);
        return false;
    }
    document_.openPicture(path, prepared.image, prepared.scanGrey, prepared.scanFactor);
    keepPictureHash(path, sha256);
    document_.setTraceState(trace::TraceState::Tracing);
    return true;
}

void ImageCommand::keepPictureHash(const std::string& path, const QString& sha256)
{
    if (traceFiles_)
        traceFiles_->keepPictureHash(QString::fromStdString(path), sha256);
}

namespace {

// The picture of a trace file: where it lies as seen from the trace file's
// folder, else where it lay; empty when it is at neither place.
QString pictureOf(const QString& traceFile, const SavedPicture& picture)
{
    const QString beside = QFileInfo(traceFile).dir().absoluteFilePath(picture.relativePath);
    if (!picture.relativePath.isEmpty() && QFileInfo::exists(beside))
        return QFileInfo(beside).absoluteFilePath();
    return QFileInfo::exists(picture.absolutePath) ? picture.absolutePath : QString();
}

}  // namespace

// A trace file: its picture prepared anew, then its elements, pick, scales
// (turned into the fit the picture is shown in now) and mode, as one new
// history.
bool ImageCommand::openTrace(const std::string& path)
{
    const QString file = QString::fromStdString(path);
    QString whatIsWrong;
    const std::optional<SavedTrace> saved = openTraceFile(file, whatIsWrong);
    if (!saved) {
        ports_.messages.showMessage(whatIsWrong.toStdString(), "トレースファイルを開けません", ports::Buttons::Ok);
        return false;
    }
    QString picture = pictureOf(file, saved->picture);
    if (picture.isEmpty()) {
        // Moved with the trace file or away from it: the person shows where.
        ports_.messages.showMessage("トレースファイルのイメージが見つかりません。\r\n" +
                                        QDir::toNativeSeparators(saved->picture.absolutePath).toStdString() +
                                        "\r\n\r\nイメージの場所を指定してください。",
                                    "イメージが見つかりません", ports::Buttons::Ok);
        const auto located = ports_.files.openFile(imageFileFilter, QFileInfo(file).absolutePath().toStdString() + "/");
        if (!located)
            return false;
        picture = QString::fromStdString(*located);
    }
    const QString sha256 = pictureSha256(picture);
    if (!samePictureAgreed(picture, saved->picture, sha256))
        return false;
    if (!restore(picture.toStdString(), sha256))
        return false;
    // Scales and markers belong to the fit they were measured in. The picture
    // is drawn scaled along each axis by its own rounded side, so each axis
    // turns by its own ratio: a picture point keeps its drawing coordinates.
    const QSize now = view_.transform().fittedPicture;
    const QSize then = saved->fittedPicture;
    const bool refit = !then.isEmpty() && !now.isEmpty();
    const double kx = refit ? static_cast<double>(then.width()) / now.width() : 1;
    const double ky = refit ? static_cast<double>(then.height()) / now.height() : 1;
    std::vector<trace::TraceElement> markers = saved->pickedPoints;
    for (trace::TraceElement& m : markers) {
        m.startX /= kx;
        m.endX /= kx;
        m.startY /= ky;
        m.endY /= ky;
    }
    document_.restore(picture.toStdString(), saved->scaleX * kx, saved->scaleY * ky, saved->elements, saved->groupNo,
                      markers, saved->vertices);
    if (!saved->controlPoints.empty()) {
        std::vector<geometry::ControlPoint> points = saved->controlPoints;
        for (geometry::ControlPoint& p : points)
            p.picture = {p.picture.x / kx, p.picture.y / ky};
        document_.restoreControlPoints(std::move(points), saved->controlModel);
    }
    if (traceFiles_)
        traceFiles_->belongTo(file);
    selectMode(saved->traceMode);
    restoreView(*saved);
    if (!(saved->scaleX > 0 && saved->scaleY > 0)) {
        session_.startCalibration();
        return true;
    }
    session_.munRedraw();
    session_.showScale();
    ports_.status.statusCaption("トレースファイルを開きました：" + QFileInfo(file).fileName().toStdString());
    return true;
}

// A picture that is not the one the trace was made on (another size or
// content) is named in a question before tracing goes on over it.
bool ImageCommand::samePictureAgreed(const QString& picture, const SavedPicture& saved, const QString& sha256)
{
    if (QFileInfo(picture).size() == saved.byteSize && sha256 == saved.sha256)
        return true;
    return ports_.messages.showMessage("イメージが、トレースファイルを保存したときと違います。\r\n" +
                                           QDir::toNativeSeparators(picture).toStdString() +
                                           "\r\n\r\nこのイメージでトレースを続けますか？",
                                       "トレースファイルを開く", ports::Buttons::YesNo) == ports::Answer::Yes;
}

// The zoom as saved, reached by the zoom command's steps (so never beyond
// the maximum zoom of this machine), then the scroll, within the bars' range.
void ImageCommand::restoreView(const SavedTrace& saved)
{
    while (view_.transform().zoom < saved.zoom) {
        const int before = view_.transform().zoom;
        view_.zoomIn();
        if (view_.transform().zoom == before)
            break;
    }
    view_.setScrollValue(view::Bar::Horizontal, saved.horizontalScroll);
    view_.setScrollValue(view::Bar::Vertical, saved.verticalScroll);
}

void ImageCommand::selectMode(trace::TraceMode mode)
{
    switch (mode) {
    case trace::TraceMode::PointSequence: session_.mnuPoint(); break;
    case trace::TraceMode::Line: session_.mnuLine(); break;
    case trace::TraceMode::OpenPolyline: session_.mnuOpen(); break;
    case trace::TraceMode::ClosedPolyline: session_.mnuClose(); break;
    }
}

bool ImageCommand::testRead()
{
    const PreparedImage prepared = loadAndShow(files_.readFolder + "/test.bmp", false, false);
    if (!prepared.ok()) {
        endFailedLoad(prepared, true);
        return false;
    }
    return true;
}

PreparedImage ImageCommand::loadAndShow(const QString& path, bool storeFolder, bool cancellable)
{
    workImagePath_ = path;
    ports_.status.statusCaption(readingStatus);
    if (storeFolder)
        settings_.writeImageFolder(QString::fromStdString(text::folderOfPath(path.toStdString())));
    const std::optional<int> page = choosePage(path, cancellable);
    if (!page && cancellable)
        return {QImage(), QImage(), 0, LoadFailure::Cancelled, {}};
    PreparedImage prepared = prepareAside(path, page.value_or(0), cancellable);
    if (!prepared.ok())
        return prepared;
    workImagePath_ = image::paintFilePath(files_.writeFolder);
    ports_.status.statusCaption(image::processingStatus);
    view_.showPicture(prepared.image);
    return prepared;
}

// A TIFF or PDF file of several pages: which one, page 1 unless told.
// Cancel, or Escape while the pages are counted, gives no page.
std::optional<int> ImageCommand::choosePage(const QString& path, bool cancellable)
{
    int pages = 0;
    bool cancelled = false;
    runAside(
        [&](ports::StatusPort&, ports::ProgressPort&, image::ReadControl& control) {
            pages = image::pageCount(path, &control);
            cancelled = control.cancelled();
        },
        cancellable);
    if (cancelled)
        return std::nullopt;
    if (pages <= 1)
        return 0;
    const std::string count = " " + std::to_string(pages);
    const ports::InputBoxPlace place = ports::inputBoxPlace(ports_.window);
    while (true) {
        const auto typed = ports_.input.inputBox("このファイルには" + count +
                                                    " ページあります。\r\n読み込むページの番号を入れてください。",
                                                pageTitle, "1", place.left, place.top);
        if (!typed)
            return std::nullopt;
        const double number = text::leadingNumber(*typed);
        if (number >= 1 && number <= pages && number == std::floor(number))
            return static_cast<int>(number) - 1;
        ports_.messages.showMessage("ページの番号は 1 から" + count + " までの整数で入れてください。", pageTitle,
                                    ports::Buttons::Ok);
    }
}

// Work on the file runs beside the window, which repaints meanwhile and
// takes only Escape.
void ImageCommand::runAside(const image::BackgroundRun::Work& work, bool cancellable)
{
    loading_ = true;
    cancellable_ = cancellable;
    ports_.window.setBusy(true);
    background_.run(work, ports_.status, ports_.progress);
    ports_.window.setBusy(false);
    loading_ = false;
    cancellable_ = false;
}

PreparedImage ImageCommand::prepareAside(const QString& path, int page, bool cancellable)
{
    const image::PreparationSettings settings{settings_.pixel, settings_.harftone, settings_.autoturn};
    const QString folder = files_.writeFolder;
    PreparedImage prepared;
    runAside(
        [&](ports::StatusPort& status, ports::ProgressPort& progress, image::ReadControl& control) {
            prepared = image::prepareImage(path, settings, folder, &status, &progress, page, &control);
        },
        cancellable);
    return prepared;
}

void ImageCommand::cancelLoad()
{
    if (loading_ && cancellable_)
        background_.cancel();
}

// Without the discard question the new trace the command began is undone:
// the trace and picture of before come back. After it the trace stays empty
// (and the person may undo the new trace).
void ImageCommand::endCancelledLoad()
{
    if (undoOnCancel_) {
        session_.undo();
        image::writePaintFile(document_.trace().picture, files_.writeFolder);
        workImagePath_ = image::paintFilePath(files_.writeFolder);
    } else {
        view_.removePicture();
    }
    undoOnCancel_ = false;
    ports_.status.statusCaption(cancelledStatus);
}

// The view stays empty and the status no longer promises a picture.
void ImageCommand::endFailedLoad(const PreparedImage& prepared, bool tell)
{
    if (tell)
        ports_.messages.showMessage(prepared.message, image::loadFailureTitle, ports::Buttons::Ok);
    view_.removePicture();
    ports_.status.statusCaption("");
}

}  // namespace workflows
