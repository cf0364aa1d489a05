// The window's menus, toolbar and mode panel: the commands a person reaches
// by menu, key or button, each run through its toolbar key.

#include <QAction>
#include <QActionGroup>
#include <QMenuBar>
#include <QRadioButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include "Form5.h"
#include "toolIcons.h"
#include "workflows/vectoriseCommand.h"

namespace {

// One toolbar button. `key` is the action's text, its data and the lookup key into `commands_`.
// `tooltip` is shown on hover. `icon` is passed to `toolbarIcon` and ends the object name "tb_…".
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

// One indicator of the mode panel. Its caption is drawn in `color` in every palette group, and
// `key` is the letter named in its tooltip.
struct ModeOption {
    const char* caption;
    QColor color;
    const char* key;
};

// Same order as `modeKeys`: entry i is the indicator that `showTraceMode(i)` enables.
const ModeOption modeOptions[] = {
    {"点", QColor(255, 0, 0), "P"},
    {"線", QColor(255, 0, 255), "L"},
    {"開いたポリライン", QColor(0, 192, 0), "O"},
    {"閉じたポリライン", QColor(128, 128, 255), "C"},
};

}  // namespace

// The item does not call its command itself. It runs the toolbar key, so a menu item and its
// toolbar button share the one lambda in `commands_`. A key with no entry there makes the item do
// nothing.
QAction* Form5::addCommand(QMenu* menu, const QString& caption, const QString& name, const QString& key)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, [this, key] { runToolbarKey(key); });
    return action;
}

void Form5::buildMenu()
{
    // Filled before any menu item or button exists. Each key must match a `toolButtons` key
    // exactly, half-width katakana included. The keys are only lookup strings: "円弧" runs the
    // session's `mnuOpen` and "楕円" its `mnuClose`, as the open and closed polyline items below use
    // them.
    commands_ = {
        {"新規作成", [this] { newTrace(); }},
        {"開く", [this] { imageCommand_->openImage(); }},
        {"上書き保存", [this] { mnuOutput(); }},
        {"ﾌﾘｰ多角形", [this] { session_->munRedraw(); }},
        {"PARTINFO", [this] { view_->areaZoom().mnuArea(); }},
        {"元に戻す", [this] { view_->mnuAverage(); }},
        {"MISC18", [this] { view_->mnuBig(); }},
        {"MISC19", [this] { view_->mnuSmall(); }},
        {"point", [this] { session_->mnuPoint(); }},
        {"直線", [this] { session_->mnuLine(); }},
        {"円弧", [this] { session_->mnuOpen(); }},
        {"楕円", [this] { session_->mnuClose(); }},
        {"icon211", [this] { session_->mnuKaku(); }},
        {"削除", [this] { session_->mnuDelete(); }},
        {"ﾌﾟﾛﾊﾟﾃｨ", [this] { showSettingsDialog(); }},
        {"ﾍﾙﾌﾟ", [this] { showHelp(); }},
    };

    // Menus appear on the bar in the order they are added here.
    QMenu* file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    file->setObjectName("mnuFile");
    addCommand(file, QStringLiteral("新規トレース(&N)"), "mnuTrace", "新規作成");
    // A picture, or a trace file, told by its content.
    addCommand(file, QStringLiteral("イメージ読み込み(&I)"), "mnuImage", "開く")->setShortcut(QKeySequence::Open);
    // Sits between loading an image and DXF output.
    addReplacePicture(file);
    addCommand(file, QStringLiteral("DXF出力(&O)"), "mnuOutput", "上書き保存");
    file->addSeparator();
    // The save items are not toolbar keys. They call `saveTrace` directly, with `true` only for
    // the save-as item.
    QAction* save = file->addAction(QStringLiteral("上書き保存(&S)"));
    save->setObjectName("mnuSaveTrace");
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(save, &QAction::triggered, this, [this] { saveTrace(false); });
    QAction* saveAs = file->addAction(QStringLiteral("名前を付けて保存(&A)..."));
    saveAs->setObjectName("mnuSaveTraceAs");
    saveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    connect(saveAs, &QAction::triggered, this, [this] { saveTrace(true); });
    // The recent-files submenu comes after the two save items and before the quit separator.
    buildTraceFileMenu(file);
    file->addSeparator();
    QAction* quit = file->addAction(QStringLiteral("終了(&Q)"));
    quit->setObjectName("mnuQuit");
    connect(quit, &QAction::triggered, this, &QWidget::close);

    // Placed here so the edit menu falls between the file and display menus.
    buildEditMenu();

    QMenu* view = menuBar()->addMenu(QStringLiteral("画面(&D)"));
    view->setObjectName("mnuDisp");
    addCommand(view, QStringLiteral("再描画(&D)"), "munRedraw", "ﾌﾘｰ多角形");
    addCommand(view, QStringLiteral("枠拡大(&A)"), "mnuArea", "PARTINFO");
    addCommand(view, QStringLiteral("元に戻す(&R)"), "mnuAverage", "元に戻す");
    addCommand(view, QStringLiteral("拡大(&B)"), "mnuBig", "MISC18");
    addCommand(view, QStringLiteral("縮小(&S)"), "mnuSmall", "MISC19");

    // The settings menu is a command of its own, without items.
    QAction* settings = menuBar()->addAction(QStringLiteral("設定(&E)"));
    // Runs the same key as the toolbar's properties button, so both open the settings the same
    // way.
    settings->setObjectName("mnuEdit");
    connect(settings, &QAction::triggered, this, [this] { runToolbarKey("ﾌﾟﾛﾊﾟﾃｨ"); });

    QMenu* modes = menuBar()->addMenu(QStringLiteral("ポイントツール(&W)"));
    modes->setObjectName("mnuWrite1");
    addCommand(modes, QStringLiteral("点列(&P)"), "mnuPoint", "point");
    addCommand(modes, QStringLiteral("直線(&L)"), "mnuLine", "直線");
    addCommand(modes, QStringLiteral("開いたポリライン(&O)"), "mnuOpen", "円弧");
    addCommand(modes, QStringLiteral("閉じたポリライン(&C)"), "mnuClose", "楕円");
    // Creates `followAction_`, which `buildToolBar` dereferences, so `buildMenu` must run before
    // `buildToolBar`.
    buildRasterSnap(modes);
    // Calibration also receives the display menu, so it can add items there as well.
    buildCalibration(modes, view);

    QMenu* draw = menuBar()->addMenu(QStringLiteral("描画(&W)"));
    draw->setObjectName("mnuWrite2");
    addCommand(draw, QStringLiteral("確定(&S)"), "mnuKaku", "icon211");
    addCommand(draw, QStringLiteral("削除(&D)"), "mnuDelete", "削除");
    draw->addSeparator();
    QAction* region = draw->addAction(QStringLiteral("領域をベクトル化(&V)"));
    region->setObjectName("mnuVectoriseRegion");
    // The vectorise items bypass `commands_` and call `vectorise_` directly.
    connect(region, &QAction::triggered, this, [this] { vectorise_->chooseRegion(); });
    QAction* whole = draw->addAction(QStringLiteral("全体をベクトル化(&A)"));
    whole->setObjectName("mnuVectoriseWhole");
    connect(whole, &QAction::triggered, this, [this] { vectorise_->wholePicture(); });

    QMenu* help = menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
    help->setObjectName("mnuSoft");
    addCommand(help, QStringLiteral("ヘルプ(&H)"), "mnuHelp", "ﾍﾙﾌﾟ");
    QAction* version = help->addAction(QStringLiteral("バージョン(&V)"));
    version->setObjectName("mnuVersion");
    // The version item calls `showAbout`, not a toolbar key.
    connect(version, &QAction::triggered, this, &Form5::showAbout);
}

void Form5::buildToolBar()
{
    QToolBar* toolBar = addToolBar(QStringLiteral("ツールバー"));
    toolBar->setObjectName("tbToolBar");
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    // With its view action disabled, the toolbar cannot be hidden from the context menu.
    toolBar->toggleViewAction()->setEnabled(false);
    toolBar->setIconSize(QSize(18, 18));
    // A `QActionGroup` is exclusive by default, so checking one mode button unchecks the other
    // three.
    modeButtons_ = new QActionGroup(this);
    for (const ToolButton& button : toolButtons) {
        const QString key = QString::fromUtf8(button.key);
        QAction* action = toolBar->addAction(toolbarIcon(button.icon, *style()), key);
        action->setObjectName(QStringLiteral("tb_") + button.icon);
        action->setData(key);
        action->setToolTip(QString::fromUtf8(button.tooltip));
        connect(action, &QAction::triggered, this, [this, key] { runToolbarKey(key); });
        // The map by key is what `showTraceMode` and the mode loop below look up.
        toolButtons_[key] = action;
    }
    // Each `modeKeys` entry must be a `toolButtons` key, because the looked-up action is used
    // without a check.
    for (const char* key : modeKeys) {
        QAction* action = toolButtons_[QString::fromUtf8(key)];
        action->setCheckable(true);
        modeButtons_->addAction(action);
    }
    toolBar->addSeparator();
    buildModePanel(toolBar);
    // After the mode panel: in a narrow window it is the one that moves into
    // the toolbar's overflow menu, while the key and the menu still reach it.
    toolBar->addSeparator();
    // The same action as the point tool menu's follow item, so button and menu item share one
    // checked state.
    followAction_->setIcon(toolbarIcon("Follow", *style()));
    followAction_->setToolTip(QStringLiteral("線をたどる（F キー）"));
    toolBar->addAction(followAction_);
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
    // Ninety percent of the panel's font, e.g. 10 pt becomes 9 pt.
    font.setPointSizeF(font.pointSizeF() * 0.9);
    panel->setFont(font);
    for (int i = 0; i < 4; ++i) {
        auto* option = new QRadioButton(QString::fromUtf8(modeOptions[i].caption), panel);
        option->setObjectName(QString("Option1_%1").arg(i));
        // Not auto-exclusive: `showTraceMode` sets every indicator's checked state itself,
        // including all off.
        option->setAutoExclusive(false);
        // Without focus, a key press stays with the window and its shortcuts.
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
    // The panel is shown from `settings_.traceMode` only after the session has taken the stored
    // mode.
    session_->takeStoredMode();
    showTraceMode(static_cast<int>(settings_.traceMode));
}

void Form5::runToolbarKey(const QString& key)
{
    // An unknown key is ignored.
    if (auto command = commands_.find(key); command != commands_.end())
        command->second();
}

void Form5::showTraceMode(int mode)
{
    // For a mode of 0 to 3, only that indicator is enabled and checked, and its toolbar button is
    // checked through the exclusive group. For any other value, e.g. -1, all four indicators go
    // off and the toolbar buttons stay as they were.
    for (int i = 0; i < 4; ++i) {
        modeOptions_[i]->setEnabled(i == mode);
        modeOptions_[i]->setChecked(i == mode);
    }
    if (mode >= 0 && mode < 4)
        toolButtons_[QString::fromUtf8(modeKeys[mode])]->setChecked(true);
}
