#include "Form5.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QRubberBand>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>

#include "Form2.h"
#include "drawingSurface.h"
#include "frmRight.h"
#include "image/imageDrawing.h"
#include "qtPorts.h"
#include "toolIcons.h"
#include "trace/display.h"
#include "workflows/exportCommand.h"
#include "workflows/recovery.h"
#include "units.h"
#include "windowPlacement.h"

Form5::Form5(QSettings& store, workflows::ProgramFiles files, WindowPorts handed, QWidget* parent)
    : QMainWindow(parent), programFiles_(std::move(files)), settings_(store, programFiles_.dialogFolder)
{
    setObjectName("Form5");
    setWindowTitle(QStringLiteral("クオーライン"));
    helpFile_ = programFiles_.readFolder + "/help_q.html";

    ownMessages_ = handed.messages ? nullptr : std::make_unique<QtMessageBox>(this);
    ownInput_ = handed.input ? nullptr : std::make_unique<QtInputBox>(this);
    ownFiles_ = handed.files ? nullptr : std::make_unique<QtFileDialogs>(this);
    messages_ = handed.messages ? handed.messages : ownMessages_.get();
    input_ = handed.input ? handed.input : ownInput_.get();
    files_ = handed.files ? handed.files : ownFiles_.get();

    buildView();
    view_ = std::make_unique<view::View>(document_, settings_, view::ViewPorts{*status_, *messages_, *surface_, *this});
    session_ = std::make_unique<trace::TraceSession>(
        document_, view_->transform(), settings_,
        trace::SessionPorts{*messages_, *input_, *status_, *surface_, *this, *feedback_}, programFiles_.writeFolder);
    tools_ = std::make_unique<trace::ToolContext>(*session_, *view_, document_, settings_, *feedback_, *status_);
    imageCommand_ = std::make_unique<workflows::ImageCommand>(
        document_, settings_, *session_, *view_,
        workflows::ImageCommandPorts{*messages_, *status_, *files_, *progress_, *this, *input_}, programFiles_);
    images_ = handed.images ? handed.images : imageCommand_.get();
    vectorise_ = std::make_unique<workflows::VectoriseCommand>(
        document_, settings_, *session_, *view_, workflows::VectorisePorts{*messages_, *status_, *progress_, *this});
    // The title names the trace file the work belongs to, marked while the
    // work has changes it does not hold.
    traceFile_ = std::make_unique<workflows::TraceFileCommand>(
        document_, *view_, settings_, workflows::TraceFilePorts{*messages_, *status_, *files_}, [this] { showTitle(); },
        programFiles_.writeFolder);
    imageCommand_->recordTraceFilesIn(traceFile_.get());
    connectSurface();
    connectPointer();
    setAcceptDrops(true);
    buildMenu();
    buildToolBar();
    settingsDialog_ = new Form2(settings_, *messages_, this);
    connectView();

    progressBar_->hide();
    surface_->setCursor(Qt::CrossCursor);
    status_->statusCaption("");
    settings_.readAtStartUp();
    showRasterSnap();
    placeWindow();
    showStoredMode();
    for (Bar bar : {Bar::Horizontal, Bar::Vertical})
        showScrollBar(bar, {}, false);
}

Form5::~Form5() = default;

void Form5::start()
{
    // The window may know its frame only now, or only once the window
    // manager has framed it (see moveEvent).
    placeWindow();
    frameKnown_ = frameGeometry().size() != size();
    // A window manager that draws no frame never reports one: after a second
    // the window is taken as framed, so that resizes count from then on.
    if (!frameKnown_)
        QTimer::singleShot(1000, this, [this] { frameKnown_ = true; });
    // The viewport takes its size now, before a restored image is fitted to it.
    layout()->activate();
    workflows::recoverAtStartUp(document_, programFiles_.writeFolder, *images_,
                                workflows::RecoveryPorts{*messages_, *status_, *files_}, traceFile_.get());
    session_->munRedraw();
    session_->showScale();
}

void Form5::buildView()
{
    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    viewport_ = new QWidget(central);
    viewport_->setObjectName("Picture3");
    viewport_->setMinimumSize(1, 1);
    viewport_->installEventFilter(this);
    surface_ = new DrawingSurface(viewport_);
    rubberBand_ = new QRubberBand(QRubberBand::Rectangle, viewport_);
    hScroll_ = new QScrollBar(Qt::Horizontal, central);
    hScroll_->setObjectName("HScroll1");
    vScroll_ = new QScrollBar(Qt::Vertical, central);
    vScroll_->setObjectName("VScroll1");
    for (QScrollBar* bar : {hScroll_, vScroll_})
        bar->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(viewport_, 0, 0);
    grid->addWidget(vScroll_, 0, 1);
    grid->addWidget(hScroll_, 1, 0);
    setCentralWidget(central);

    auto* statusBar = new QStatusBar(this);
    statusBar->setObjectName("StatusBar1");
    statusBar->setSizeGripEnabled(false);
    statusLabel_ = new QLabel(statusBar);
    statusBar->addWidget(statusLabel_, 1);
    setStatusBar(statusBar);
    // An empty label is lower than one holding Japanese text: the bar keeps
    // the height of a full line, so the viewport never changes with the text.
    statusLabel_->setText(QStringLiteral("ただいまの倍率 ： 12倍です。Ag"));
    statusBar->setFixedHeight(statusBar->sizeHint().height());
    statusLabel_->clear();
    status_ = std::make_unique<StatusLabel>(statusLabel_);
    buildFeedback(statusBar);

    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName("ProgressBar1");
    progressBar_->setTextVisible(false);
    progress_ = std::make_unique<ProgressBarPort>(progressBar_);

    probeTimer_ = new QTimer(this);
    probeTimer_->setObjectName("Timer2");
    probeTimer_->setInterval(500);
}

void Form5::connectView()
{
    connect(hScroll_, &QScrollBar::valueChanged, this, [this](int v) { view_->setScrollValue(Bar::Horizontal, v); });
    connect(vScroll_, &QScrollBar::valueChanged, this, [this](int v) { view_->setScrollValue(Bar::Vertical, v); });
    connect(probeTimer_, &QTimer::timeout, this, [this] { imageCommand_->probeTick(); });
    connect(settingsDialog_, &Form2::recalculationAccepted, this, [this] { imageCommand_->recalculateMaxZoom(); });
}

void Form5::openImageFile(const QString& path) { imageCommand_->openImageFile(path.toStdString()); }

namespace {

// The one local picture or trace file a drag carries, or nothing.
QString droppedPicture(const QMimeData* data)
{
    if (!data->hasUrls() || data->urls().size() != 1 || !data->urls().front().isLocalFile())
        return {};
    const QString path = data->urls().front().toLocalFile();
    static const QStringList pictures = {"bmp", "jpg", "jpeg", "png", "gif", "tif", "tiff", "pdf", "quorline"};
    const QFileInfo file(path);
    return file.isFile() && pictures.contains(file.suffix().toLower()) ? path : QString();
}

}  // namespace

void Form5::dragEnterEvent(QDragEnterEvent* event)
{
    if (!droppedPicture(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void Form5::dropEvent(QDropEvent* event)
{
    const QString path = droppedPicture(event->mimeData());
    if (path.isEmpty() || imageCommand_->isLoading())
        return;
    event->acceptProposedAction();
    openImageFile(path);
}

QString Form5::statusText() const { return statusLabel_->text(); }

// The stored outer size and position, on a screen that shows it.
void Form5::placeWindow()
{
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens << screen->geometry();
    const QRect frame = frameFromPlacement(settings_.readWindowPlacement(), settings_.windowPositionStored(),
                                           QGuiApplication::primaryScreen()->geometry(), screens);
    const QSize decoration = frameGeometry().size() - geometry().size();
    if (sizeLocked_)
        setFixedSize(frame.size() - decoration);
    else
        resize(frame.size() - decoration);
    move(frame.topLeft());
}

// The stored size is the outer size: once the window manager has put its
// frame around the window, the window is placed again with it.
void Form5::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    if (!frameKnown_ && frameGeometry().size() != size()) {
        frameKnown_ = true;
        placeWindow();
    }
}

void Form5::storeWindowPlacement() { settings_.writeWindowPlacement(placementOfFrame(frameGeometry())); }

// The layouts give the viewport its new size after the window's: the view
// is laid out from there. The help window closes with Escape.
bool Form5::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewport_ && event->type() == QEvent::Resize)
        layoutView();
    if (watched == helpWindow_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        helpWindow_->close();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// After a change of the window's size: the progress bar over the middle of
// the viewport, then the view takes the viewport's new size. Before a picture
// is shown the surface is the viewport, unzoomed; once one is shown its place
// and scale on the screen stay, whatever the bars around the viewport do.
// Until the first point is measured on it nothing depends on its fit, so a
// new picture is fitted anew (the window manager may frame the window late).
void Form5::layoutView()
{
    progressBar_->setGeometry(200, height() / 2, width() - 400, 20);
    progressBar_->raise();
    for (QScrollBar* bar : {hScroll_, vScroll_})
        bar->setVisible(true);
    surface_->setGeometry(viewport_->rect());
    const trace::Trace& trace = document_.trace();
    const bool uncalibrated = trace.traceState == trace::TraceState::CalibratingX ||
                              (trace.traceState == trace::TraceState::PlacingControlPoints && trace.controlPoints.empty());
    const bool refit = view_->keepsPictureScale() && uncalibrated && trace.calibrationMarkers.empty() &&
                       trace.pickedCount == 0 && trace.elementCount == 0 && view_->transform().zoom == 1;
    if (refit)
        view_->releasePicture();
    view_->viewportResized(viewport_->width(), viewport_->height());
    if (refit)
        view_->showPicture(QImage(view_->picture()));
    else
        drawImageLayer(view_->picture(), view_->fitRatio(), view_->transform().zoom);
    if (frameKnown_) {
        const QSize outer = frameGeometry().size();
        view_->windowResized(pixelsToTwips(outer.width()), pixelsToTwips(outer.height()));
    }
}

void Form5::closeEvent(QCloseEvent* event)
{
    // A picture being prepared is cancelled with Escape first.
    if (imageCommand_->isLoading()) {
        event->ignore();
        return;
    }
    if (helpWindow_)
        helpWindow_->close();
    storeWindowPlacement();
    if (workflows::confirmExit(document_, programFiles_.writeFolder, *messages_, traceFile_.get()))
        event->accept();
    else
        event->ignore();
}

void Form5::mnuOutput()
{
    workflows::mnuOutput(*session_, document_, settings_,
                         workflows::ExportPorts{*messages_, *status_, *files_, *progress_});
}

// New trace from the menu and the toolbar: with elements or a pick in
// progress, only once the person agrees to discard them.
void Form5::newTrace()
{
    if (traceFile_->discardAgreed(true))
        imageCommand_->startNewTrace();
}

void Form5::showSettingsDialog() { settingsDialog_->showModal(); }

void Form5::saveTrace(bool asNew)
{
    if (asNew)
        traceFile_->saveAs();
    else
        traceFile_->save();
}

void Form5::showTitle()
{
    const QString& path = traceFile_ ? traceFile_->path() : QString();
    if (path.isEmpty()) {
        setWindowTitle(QStringLiteral("クオーライン"));
        return;
    }
    setWindowTitle(QStringLiteral("クオーライン - ") + QFileInfo(path).fileName() +
                   (traceFile_->unsaved() ? QStringLiteral(" *") : QString()));
}

void Form5::showHelp()
{
    if (!helpWindow_) {
        helpWindow_ = new QTextBrowser(this);
        helpWindow_->setWindowFlag(Qt::Window);
        helpWindow_->setObjectName("helpWindow");
        helpWindow_->setWindowTitle(QStringLiteral("クオーライン ヘルプ"));
        helpWindow_->setAttribute(Qt::WA_DeleteOnClose);
        helpWindow_->setOpenExternalLinks(false);
        helpWindow_->resize(720, 600);
        helpWindow_->installEventFilter(this);
        if (QFile::exists(helpFile_))
            helpWindow_->setSource(QUrl::fromLocalFile(helpFile_));
    }
    helpWindow_->show();
    helpWindow_->raise();
}

void Form5::showAbout()
{
    auto* about = new frmRight(this);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->setWindowModality(Qt::ApplicationModal);
    about->show();
}

