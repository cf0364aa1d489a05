#include "Form5.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "Form2.h"
#include "drawingSurface.h"
#include "frmRight.h"
#include "qtPorts.h"
#include "toolIcons.h"
#include "trace/display.h"
#include "trace/dxfExport.h"
#include "trace/recovery.h"
#include "units.h"

namespace {

struct ToolButton {
    const char* key;
    const char* tooltip;
    const char* icon;
};

// The toolbar in its order; the command of a button is found by its key.
constexpr ToolButton toolButtons[] = {
    {"新規作成", "新規作成", "New"},
    {"開く", "イメージを開く", "Open"},
    {"上書き保存", "保存", "Save"},
    {"ﾌﾘｰ多角形", "再描画", "Freeform"},
    {"PARTINFO", "枠拡大", "PARTINFO"},
    {"元に戻す", "元に戻す", "Undo"},
    {"MISC18", "拡大", "MISC18"},
    {"MISC19", "縮小", "MISC19"},
    {"point", "点列", "point"},
    {"直線", "直線", "Line"},
    {"円弧", "円弧", "Arc"},
    {"楕円", "楕円", "Ellipse"},
    {"icon211", "確定", "icon211"},
    {"削除", "削除", "Delete"},
    {"ﾌﾟﾛﾊﾟﾃｨ", "設定", "Properties"},
    {"ﾍﾙﾌﾟ", "ﾍﾙﾌﾟ", "Help"},
};

// The toolbar keys of the four trace modes, in mode order.
const char* const modeKeys[] = {"point", "直線", "円弧", "楕円"};

struct ModeOption {
    const char* caption;
    QColor color;
    const char* key;
};

const ModeOption modeOptions[] = {
    {"点", QColor(255, 0, 0), "P"},
    {"線", QColor(255, 0, 255), "L"},
    {"開いたポリライン", QColor(0, 192, 0), "O"},
    {"閉じたポリライン", QColor(128, 128, 255), "C"},
};

// Until an image can be loaded into the window, no recorded image loads.
class UnavailableImageLoader : public trace::ImageLoader {
public:
    bool loadImage(const std::string&) override { return false; }
};

trace::MouseButton traceButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return trace::MouseButton::Left;
    case Qt::RightButton: return trace::MouseButton::Right;
    default: return trace::MouseButton::Middle;
    }
}

}  // namespace

Form5::Form5(QSettings& store, QString programFolder, WindowPorts handed, QWidget* parent)
    : QMainWindow(parent), programFolder_(std::move(programFolder)), settings_(store, programFolder_)
{
    setObjectName("Form5");
    setWindowTitle(QStringLiteral("クオーライン"));
    helpFile_ = programFolder_ + "/help_q.html";

    ownMessages_ = handed.messages ? nullptr : std::make_unique<QtMessageBox>(this);
    ownInput_ = handed.input ? nullptr : std::make_unique<QtInputBox>(this);
    ownFiles_ = handed.files ? nullptr : std::make_unique<QtFileDialogs>(this);
    ownImages_ = handed.images ? nullptr : std::make_unique<UnavailableImageLoader>();
    messages_ = handed.messages ? handed.messages : ownMessages_.get();
    input_ = handed.input ? handed.input : ownInput_.get();
    files_ = handed.files ? handed.files : ownFiles_.get();
    images_ = handed.images ? handed.images : ownImages_.get();

    buildView();
    session_ = std::make_unique<trace::TraceSession>(
        trace_, settings_, trace::SessionPorts{*messages_, *input_, *status_, *surface_, *this}, programFolder_);
    buildMenu();
    buildToolBar();
    settingsDialog_ = new Form2(settings_, *messages_, this);

    progressBar_->hide();
    trace_.zoomFactor = 1;
    surface_->setCursor(Qt::CrossCursor);
    trace_.areaZoomArmed = false;
    trace_.dragStartX = 0;
    trace_.dragStartY = 0;
    status_->statusCaption("");
    trace_.groupNo = 0;
    settings_.readAtStartUp();
    placeWindow();
    showStoredMode();
    hScroll_->setMaximum(0);
    vScroll_->setMaximum(0);
    hScroll_->setEnabled(false);
    vScroll_->setEnabled(false);
}

Form5::~Form5() = default;

void Form5::start()
{
    // The window may know its frame only now, or only once the window
    // manager has framed it (see moveEvent).
    placeWindow();
    frameKnown_ = frameGeometry().size() != size();
    trace::recoverAtStartUp(trace_, programFolder_, *images_, trace::RecoveryPorts{*messages_, *status_, *files_});
    session_->munRedraw();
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
    status_ = std::make_unique<StatusLabel>(statusLabel_);

    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName("ProgressBar1");
    progressBar_->setTextVisible(false);
    progress_ = std::make_unique<ProgressBarPort>(progressBar_);

    probeTimer_ = new QTimer(this);
    probeTimer_->setObjectName("Timer2");
    probeTimer_->setInterval(500);

    connect(surface_, &DrawingSurface::pressed, this, [this](Qt::MouseButton button, int mask, double x, double y) {
        session_->mousePressed(traceButton(button), mask, x, y);
    });
    connect(surface_, &DrawingSurface::released, this, [this](double x, double y) { session_->mouseReleased(x, y); });
    connect(surface_, &DrawingSurface::keyPressed, this,
            [this](int code, int mask) { session_->keyPressed(code, mask); });
}

QAction* Form5::addCommand(QMenu* menu, const QString& caption, const QString& name, const QString& key)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, [this, key] { runToolbarKey(key); });
    return action;
}

void Form5::buildMenu()
{
    commands_ = {
        {"新規作成", [this] { session_->mnuTrace(); }},
        {"上書き保存", [this] { mnuOutput(); }},
        {"ﾌﾘｰ多角形", [this] { session_->munRedraw(); }},
        {"PARTINFO", [this] { viewCommand(); }},
        {"MISC18", [this] { viewCommand(); }},
        {"MISC19", [this] { viewCommand(); }},
        {"point", [this] { session_->mnuPoint(); }},
        {"直線", [this] { session_->mnuLine(); }},
        {"円弧", [this] { session_->mnuOpen(); }},
        {"楕円", [this] { session_->mnuClose(); }},
        {"icon211", [this] { session_->mnuKaku(); }},
        {"削除", [this] { session_->mnuDelete(); }},
        {"ﾌﾟﾛﾊﾟﾃｨ", [this] { showSettingsDialog(); }},
        {"ﾍﾙﾌﾟ", [this] { showHelp(); }},
    };

    QMenu* file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    file->setObjectName("mnuFile");
    addCommand(file, QStringLiteral("新規トレース(&N)"), "mnuTrace", "新規作成");
    addCommand(file, QStringLiteral("イメージ読み込み(&I)"), "mnuImage", "開く")->setEnabled(false);
    addCommand(file, QStringLiteral("DXF出力(&O)"), "mnuOutput", "上書き保存");
    QAction* quit = file->addAction(QStringLiteral("終了(&Q)"));
    quit->setObjectName("mnuQuit");
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu* view = menuBar()->addMenu(QStringLiteral("画面(&D)"));
    view->setObjectName("mnuDisp");
    addCommand(view, QStringLiteral("再描画(&D)"), "munRedraw", "ﾌﾘｰ多角形");
    addCommand(view, QStringLiteral("枠拡大(&A)"), "mnuArea", "PARTINFO");
    addCommand(view, QStringLiteral("元に戻す(&R)"), "mnuAverage", "元に戻す")->setEnabled(false);
    addCommand(view, QStringLiteral("拡大(&B)"), "mnuBig", "MISC18");
    addCommand(view, QStringLiteral("縮小(&S)"), "mnuSmall", "MISC19");

    // The settings menu is a command of its own, without items.
    QAction* settings = menuBar()->addAction(QStringLiteral("設定(&E)"));
    settings->setObjectName("mnuEdit");
    connect(settings, &QAction::triggered, this, [this] { runToolbarKey("ﾌﾟﾛﾊﾟﾃｨ"); });

    QMenu* modes = menuBar()->addMenu(QStringLiteral("ポイントツール(&W)"));
    modes->setObjectName("mnuWrite1");
    addCommand(modes, QStringLiteral("点列(&P)"), "mnuPoint", "point");
    addCommand(modes, QStringLiteral("直線(&L)"), "mnuLine", "直線");
    addCommand(modes, QStringLiteral("開いたポリライン(&O)"), "mnuOpen", "円弧");
    addCommand(modes, QStringLiteral("閉じたポリライン(&C)"), "mnuClose", "楕円");

    QMenu* draw = menuBar()->addMenu(QStringLiteral("描画(&W)"));
    draw->setObjectName("mnuWrite2");
    addCommand(draw, QStringLiteral("確定(&S)"), "mnuKaku", "icon211");
    addCommand(draw, QStringLiteral("削除(&D)"), "mnuDelete", "削除");

    QMenu* help = menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
    help->setObjectName("mnuSoft");
    addCommand(help, QStringLiteral("ヘルプ(&H)"), "mnuHelp", "ﾍﾙﾌﾟ");
    QAction* version = help->addAction(QStringLiteral("バージョン(&V)"));
    version->setObjectName("mnuVersion");
    connect(version, &QAction::triggered, this, &Form5::showAbout);
}

void Form5::buildToolBar()
{
    QToolBar* toolBar = addToolBar(QStringLiteral("ツールバー"));
    toolBar->setObjectName("tbToolBar");
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->toggleViewAction()->setEnabled(false);
    toolBar->setIconSize(QSize(18, 18));
    modeButtons_ = new QActionGroup(this);
    for (const ToolButton& button : toolButtons) {
        const QString key = QString::fromUtf8(button.key);
        QAction* action = toolBar->addAction(toolbarIcon(button.icon, *style()), key);
        action->setObjectName(QStringLiteral("tb_") + button.icon);
        action->setData(key);
        action->setToolTip(QString::fromUtf8(button.tooltip));
        connect(action, &QAction::triggered, this, [this, key] { runToolbarKey(key); });
        toolButtons_[key] = action;
        if (key == "開く" || key == "元に戻す")
            action->setEnabled(false);
    }
    for (const char* key : modeKeys) {
        QAction* action = toolButtons_[QString::fromUtf8(key)];
        action->setCheckable(true);
        modeButtons_->addAction(action);
    }
    toolBar->addSeparator();
    buildModePanel(toolBar);
}

// The four indicators of the trace mode; only the current one is enabled.
void Form5::buildModePanel(QToolBar* toolBar)
{
    auto* panel = new QWidget(toolBar);
    panel->setObjectName("Picture4");
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(2, 0, 0, 0);
    row->setSpacing(0);
    QFont font = panel->font();
    font.setPointSizeF(font.pointSizeF() * 0.9);
    panel->setFont(font);
    for (int i = 0; i < 4; ++i) {
        auto* option = new QRadioButton(QString::fromUtf8(modeOptions[i].caption), panel);
        option->setObjectName(QString("Option1_%1").arg(i));
        option->setAutoExclusive(false);
        option->setFocusPolicy(Qt::NoFocus);
        option->setToolTip(QString("\"%1\"　キー").arg(modeOptions[i].key));
        QPalette palette = option->palette();
        // The captions keep their colour when disabled: the dot shows the mode.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setColor(group, QPalette::WindowText, modeOptions[i].color);
        option->setPalette(palette);
        // An indicator only: a click must not change it.
        option->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(option);
        modeOptions_[i] = option;
    }
    toolBar->addWidget(panel);
}

void Form5::showStoredMode()
{
    const int mode = static_cast<int>(settings_.traceMode);
    if (mode == 1)
        trace_.lineModeFlag = true;
    showTraceMode(mode);
}

void Form5::runToolbarKey(const QString& key)
{
    auto command = commands_.find(key);
    if (command == commands_.end())
        return;
    auto button = toolButtons_.find(key);
    if (button != toolButtons_.end() && !button->second->isEnabled())
        return;
    command->second();
}

QString Form5::statusText() const { return statusLabel_->text(); }

// The stored outer size and position; centred on the screen the first time,
// and brought back onto the screen when no screen shows any of it.
void Form5::placeWindow()
{
    const trace::WindowPlacement stored = settings_.readWindowPlacement();
    QRect frame(twipsToPixels(stored.left), twipsToPixels(stored.top), twipsToPixels(stored.width),
                twipsToPixels(stored.height));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    bool visible = false;
    for (const QScreen* s : QGuiApplication::screens())
        visible = visible || s->geometry().intersects(frame);
    if (!settings_.windowPositionStored() || !visible)
        frame.moveTopLeft(screen.topLeft() +
                          QPoint((screen.width() - frame.width()) / 2, (screen.height() - frame.height()) / 2));
    const QSize decoration = frameGeometry().size() - geometry().size();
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

void Form5::storeWindowPlacement()
{
    const QRect frame = frameGeometry();
    settings_.writeWindowPlacement({pixelsToTwips(frame.x()), pixelsToTwips(frame.y()), pixelsToTwips(frame.width()),
                                    pixelsToTwips(frame.height())});
}

// The layouts give the viewport its new size after the window's: the view
// is laid out from there.
bool Form5::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewport_ && event->type() == QEvent::Resize)
        layoutView();
    return QMainWindow::eventFilter(watched, event);
}

// The view after a change of the window's size: the surface fills the
// viewport, nothing to scroll, the overlay drawn again; a new size before any
// image means the maximum zoom must be found again.
void Form5::layoutView()
{
    const QSize inner = viewport_->size();
    surface_->setGeometry(viewport_->rect());
    surface_->setPlacement(QPoint(0, 0), inner);
    trace_.pictureHeight = static_cast<std::int16_t>(std::min(inner.height(), 32767));
    progressBar_->setGeometry(200, height() / 2, width() - 400, 20);
    progressBar_->raise();
    for (QScrollBar* bar : {hScroll_, vScroll_}) {
        bar->setMaximum(0);
        bar->setVisible(true);
        bar->setEnabled(false);
    }
    surface_->clear();
    trace::redrawAll(trace_, *surface_);

    const trace::WindowPlacement stored = settings_.readWindowPlacement();
    const QSize outer = frameGeometry().size();
    const bool resized = outer.width() != twipsToPixels(stored.width) || outer.height() != twipsToPixels(stored.height);
    if (resized && trace_.traceState == trace::TraceState::NoImage)
        settings_.needCalc = true;
    settings_.writeNeedCalc(settings_.needCalc);
}

void Form5::keyPressEvent(QKeyEvent* event)
{
    session_->keyPressed(keyCodeOf(*event), shiftMaskOf(event->modifiers()));
}

void Form5::closeEvent(QCloseEvent* event)
{
    if (helpWindow_)
        helpWindow_->close();
    storeWindowPlacement();
    if (trace::confirmExit(programFolder_, *messages_))
        event->accept();
    else
        event->ignore();
}

void Form5::mnuOutput()
{
    trace::mnuOutput(*session_, trace_, settings_, trace::ExportPorts{*messages_, *status_, *files_, *progress_});
}

void Form5::viewCommand()
{
    if (trace_.traceState == trace::TraceState::NoImage)
        session_->showNoImageGuidance();
}

void Form5::showSettingsDialog() { settingsDialog_->showModal(); }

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

ports::ViewPort::ScrollBar Form5::scrollBar(Bar bar) const
{
    const QScrollBar* s = bar == Bar::Horizontal ? hScroll_ : vScroll_;
    return {s->value(), s->maximum(), s->singleStep(), s->pageStep()};
}

void Form5::setScrollValue(Bar bar, int value) { (bar == Bar::Horizontal ? hScroll_ : vScroll_)->setValue(value); }

void Form5::focusMainWindow() { setFocus(); }

double Form5::windowWidthTwips() const { return pixelsToTwips(frameGeometry().width()); }

double Form5::windowHeightTwips() const { return pixelsToTwips(frameGeometry().height()); }

void Form5::removeImage() { surface_->removeImage(); }

void Form5::setCrossPointer(bool cross) { surface_->setCursor(cross ? Qt::CrossCursor : Qt::ArrowCursor); }

void Form5::showTraceMode(int mode)
{
    for (int i = 0; i < 4; ++i) {
        modeOptions_[i]->setEnabled(i == mode);
        modeOptions_[i]->setChecked(i == mode);
    }
    if (mode >= 0 && mode < 4)
        toolButtons_[QString::fromUtf8(modeKeys[mode])]->setChecked(true);
}

void Form5::endRubberBand() { }

void Form5::areaZoomRightClick() { }

void Form5::areaZoomRelease(double, double) { }
