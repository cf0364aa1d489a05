/*
 * Qt Test cases that drive the real main window through the `App` fixture. Each case builds a
 * fresh `App` with its own settings store, log, scripted message answers and file dialogs, then
 * calls `open()` (no image) or `openTracing()` (an image, ready to trace) before acting. The cases
 * check the menu and toolbar captions, the window placement taken from stored twips, and that
 * toolbar and menu commands give the same summary. They also cover the guidance shown without an
 * image, presses reaching the trace in twips, the questions asked on new trace and close, undo and
 * redo, the probe timer, and drag and drop. Stored sizes and positions are in twips, 15 to a
 * pixel.
 */
#include <QtTest>

#include <QAction>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>

#include "fakes/TraceSetup.h"
#include "Form2.h"
#include "Form5.h"
#include "drawingSurface.h"
#include "fakes/AppFiles.h"
#include "fakes/AppFixture.h"
#include "fakes/ScriptedPorts.h"
#include "fakes/SessionFakes.h"
#include "image/probePicture.h"
#include "trace/recoveryFile.h"
#include "windowPlacement.h"

using trace::TraceState;

namespace {

// The one log line every command that needs an image leaves when none is loaded: an OK box, its
// title in brackets, then its text.
const std::string guidanceBox = "box OK [イメージが指定されていません] トレースするイメージを読み込んでください";

}  // namespace

// Qt Test runs each private slot as a case; a slot ending in `_data` fills the rows for the slot
// of the same name without it.
class AppTest : public QObject {
    Q_OBJECT
private slots:
    void menu_hasEveryItemWithAccessKey_data();
    void menu_hasEveryItemWithAccessKey();
    void toolbar_hasSixteenKeyedButtonsWithTooltipsAndIcons();
    void start_withoutSettings_centresDefaultSizeInPointMode();
    void start_withStoredPlacement_usesItAndTheStoredMode();
    void start_positionOffEveryScreen_isBroughtBack();
    void frameFromPlacement_keepsAVisibleFrameCentresOthers_data();
    void frameFromPlacement_keepsAVisibleFrameCentresOthers();
    void commands_sameFromToolbarAndMenu_data();
    void commands_sameFromToolbarAndMenu();
    void commandsNeedingAnImage_showGuidance_data();
    void commandsNeedingAnImage_showGuidance();
    void pressesAndKeys_reachTheTraceInTwips();
    void resizeBeforeAnyImage_setsNeedCalc();
    void newTrace_asksOnlyWhenWorkWouldBeLost_data();
    void newTrace_asksOnlyWhenWorkWouldBeLost();
    void close_cancelKeepsRecoveryFileOkRemovesIt();
    void close_withUnexportedElements_saysSo();
    void undoRedo_fromTheMenuAndTheKeys_namesTheEdit();
    void probe_runsOnTheTimerThenOpensTheDialog();
    void drop_oneImageFileOpensItOthersAreIgnored_data();
    void drop_oneImageFileOpensItOthersAreIgnored();
};

// Rows of object name and expected caption; `&` marks the access key. Names such as `munRedraw`
// are the window's object names as they stand.
void AppTest::menu_hasEveryItemWithAccessKey_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    const QList<QPair<QString, QString>> items = {
        {"mnuFile", "ファイル(&F)"},
        {"mnuTrace", "新規トレース(&N)"},
        {"mnuImage", "イメージ読み込み(&I)"},
        {"mnuOutput", "DXF出力(&O)"},
        {"mnuQuit", "終了(&Q)"},
        {"mnuUndoRedo", "編集(&U)"},
        {"mnuUndo", "元に戻す"},
        {"mnuRedo", "やり直し"},
        {"mnuDisp", "画面(&D)"},
        {"munRedraw", "再描画(&D)"},
        {"mnuArea", "枠拡大(&A)"},
        {"mnuAverage", "元に戻す(&R)"},
        {"mnuBig", "拡大(&B)"},
        {"mnuSmall", "縮小(&S)"},
        {"mnuEdit", "設定(&E)"},
        {"mnuWrite1", "ポイントツール(&W)"},
        {"mnuPoint", "点列(&P)"},
        {"mnuLine", "直線(&L)"},
        {"mnuOpen", "開いたポリライン(&O)"},
        {"mnuClose", "閉じたポリライン(&C)"},
        {"mnuWrite2", "描画(&W)"},
        {"mnuKaku", "確定(&S)"},
        {"mnuDelete", "削除(&D)"},
        {"mnuSoft", "ヘルプ(&H)"},
        {"mnuHelp", "ヘルプ(&H)"},
        {"mnuVersion", "バージョン(&V)"},
    };
    for (const auto& [name, caption] : items)
        QTest::newRow(qPrintable(name)) << name << caption;
}

void AppTest::menu_hasEveryItemWithAccessKey()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    App app;
    app.open();
    // Top-level menus are `QMenu` children of the menu bar and carry a title; every other row must
    // be a `QAction` found by object name, and a missing one fails with its name as the message.
    if (auto* menu = app.window->menuBar()->findChild<QMenu*>(name)) {
        QCOMPARE(menu->title(), caption);
        return;
    }
    auto* action = app.find<QAction>(name);
    QVERIFY2(action, qPrintable(name));
    QCOMPARE(action->text(), caption);
}

void AppTest::toolbar_hasSixteenKeyedButtonsWithTooltipsAndIcons()
{
    App app;
    app.open();
    const QStringList keys = {"新規作成", "開く",   "上書き保存", "ﾌﾘｰ多角形", "PARTINFO", "元に戻す",
                              "MISC18",   "MISC19", "point",      "直線",      "円弧",     "楕円",
                              "icon211",  "削除",   "ﾌﾟﾛﾊﾟﾃｨ",    "ﾍﾙﾌﾟ"};
    const QStringList tips = {"新規作成", "イメージを開く", "保存", "再描画", "枠拡大", "元に戻す", "拡大", "縮小",
                              "点列",     "直線",           "円弧", "楕円",   "確定",   "削除",     "設定", "ﾍﾙﾌﾟ"};
    QStringList shownKeys, shownTips;
    // Only actions carrying a key in their data are compared, in toolbar order, so actions without
    // data do not shift the two lists.
    for (QAction* action : app.find<QToolBar>("tbToolBar")->actions()) {
        if (action->data().isNull())
            continue;
        shownKeys << action->data().toString();
        shownTips << action->toolTip();
        // Passes when the icon is not null or its 18 x 18 pixmap is not all grey.
        QVERIFY2(!action->icon().pixmap(18, 18).toImage().allGray() || !action->icon().isNull(),
                 qPrintable(action->data().toString()));
    }
    QCOMPARE(shownKeys, keys);
    QCOMPARE(shownTips, tips);

    const QStringList captions = {"点", "線", "開いたポリライン", "閉じたポリライン"};
    const QStringList keysOfOptions = {"P", "L", "O", "C"};
    // The four mode options are `Option1_0` to `Option1_3`; each tooltip quotes its key letter,
    // followed by an ideographic space and the word for key.
    for (int i = 0; i < 4; ++i) {
        auto* option = app.find<QRadioButton>(QString("Option1_%1").arg(i));
        QCOMPARE(option->text(), captions[i]);
        QCOMPARE(option->toolTip(), QString("\"%1\"　キー").arg(keysOfOptions[i]));
    }
}

// With an empty store the frame takes the default 767 x 533 and is centred with integer division:
// on a 1920 x 1080 screen it sits at (576, 273).
void AppTest::start_withoutSettings_centresDefaultSizeInPointMode()
{
    App app;
    app.open();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect frame = app.window->frameGeometry();
    QCOMPARE(frame.size(), QSize(767, 533));
    QCOMPARE(frame.topLeft(), screen.topLeft() + QPoint((screen.width() - 767) / 2, (screen.height() - 533) / 2));
    QCOMPARE(app.checkedMode(), 0);
    QVERIFY(app.toolButton("point")->isChecked());
    // Only the point option is enabled in point mode.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(app.find<QRadioButton>(QString("Option1_%1").arg(i))->isEnabled(), i == 0);
    QVERIFY(app.window->settings().needCalc);
    // `needCalc` starts true and is written back to the store as the text "True".
    QCOMPARE(app.store.value("Set/needCalc").toString(), QString("True"));
    QCOMPARE(app.window->trace().traceState, TraceState::NoImage);
    QVERIFY(app.log.empty());
    QVERIFY(!app.find<QProgressBar>("ProgressBar1")->isVisible());
    QVERIFY(!app.find<QScrollBar>("HScroll1")->isEnabled());
    QVERIFY(!app.find<QScrollBar>("VScroll1")->isEnabled());
}

// The stored twips become 1500/15 = 100 and 750/15 = 50 for the position and 9000/15 = 600 wide.
// The height is 6007.5/15 = 400.5, which rounds to the even 400.
void AppTest::start_withStoredPlacement_usesItAndTheStoredMode()
{
    App app;
    app.store.setValue("Position/z_xposition", "1500");
    app.store.setValue("Position/z_yposition", "750");
    app.store.setValue("Form/z_width", "9000");
    app.store.setValue("Form/z_height", "6007.5");  // 400.5 pixels: half to even
    app.store.setValue("Write/Mode", "1");
    app.open();
    QCOMPARE(app.window->frameGeometry(), QRect(100, 50, 600, 400));
    QCOMPARE(app.checkedMode(), 1);
    QVERIFY(app.toolButton("直線")->isChecked());
    QVERIFY(app.window->session().lineModeFlag());
}

// A position hundreds of thousands of twips off is moved back until the frame meets the primary
// screen.
void AppTest::start_positionOffEveryScreen_isBroughtBack()
{
    App app;
    app.store.setValue("Position/z_xposition", "-300000");
    app.store.setValue("Position/z_yposition", "900000");
    app.open();
    QVERIFY(QGuiApplication::primaryScreen()->geometry().intersects(app.window->frameGeometry()));
}

// The stored size, 9000 x 7000 twips, gives 600 x 466.67, rounded to 467. Centred on the 1000 x
// 800 primary, that is (1000-600)/2 = 200 and (800-467)/2 = 166. A left of 22500 twips gives 1500,
// inside the second screen. A left of -7500 gives -500, still partly on the primary. A left of
// 45000 gives 3000, on no screen, so the frame is centred. With nothing stored it is centred
// whatever the left.
void AppTest::frameFromPlacement_keepsAVisibleFrameCentresOthers_data()
{
    QTest::addColumn<bool>("positionStored");
    QTest::addColumn<double>("left");
    QTest::addColumn<QRect>("expected");
    // Two screens side by side; the primary one on the left, 1000 x 800.
    QTest::newRow("nothing stored") << false << 1500.0 << QRect(200, 166, 600, 467);
    QTest::newRow("on the primary screen") << true << 1500.0 << QRect(100, 50, 600, 467);
    QTest::newRow("on the second screen") << true << 22500.0 << QRect(1500, 50, 600, 467);
    QTest::newRow("partly on a screen") << true << -7500.0 << QRect(-500, 50, 600, 467);
    QTest::newRow("on no screen") << true << 45000.0 << QRect(200, 166, 600, 467);
}

void AppTest::frameFromPlacement_keepsAVisibleFrameCentresOthers()
{
    QFETCH(bool, positionStored);
    QFETCH(double, left);
    QFETCH(QRect, expected);
    const QRect primary(0, 0, 1000, 800);
    // The top of 750 twips is 50 pixels in every row that keeps the stored position.
    const trace::WindowPlacement stored{left, 750, 9000, 7000};
    QCOMPARE(frameFromPlacement(stored, positionStored, primary, {primary, QRect(1000, 0, 1200, 900)}), expected);
}

// `summary()` counts confirmed elements, picks, the mode, message boxes, file dialogs, settings
// dialogs and help. After `openTracing()` there are two picks, so rows that change nothing show
// `picks=2`. Confirm turns the two picks into two elements, and delete removes one pick.
void AppTest::commands_sameFromToolbarAndMenu_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("menuItem");
    QTest::addColumn<QString>("expected");
    const QString base = "elements=%1 picks=%2 mode=%3 boxes=%4 fileDialogs=%5 settings=%6 help=%7";
    // The pick in progress is lost only after the discard question.
    QTest::newRow("new trace") << "新規作成"
                               << "mnuTrace" << base.arg(0).arg(0).arg(0).arg(1).arg(0).arg(0).arg(0);
    QTest::newRow("export") << "上書き保存"
                            << "mnuOutput" << base.arg(0).arg(2).arg(0).arg(0).arg(1).arg(0).arg(0);
    QTest::newRow("redraw") << "ﾌﾘｰ多角形"
                            << "munRedraw" << base.arg(0).arg(2).arg(0).arg(0).arg(0).arg(0).arg(0);
    QTest::newRow("point") << "point"
                           << "mnuPoint" << base.arg(0).arg(2).arg(0).arg(0).arg(0).arg(0).arg(0);
    QTest::newRow("line") << "直線"
                          << "mnuLine" << base.arg(0).arg(2).arg(1).arg(0).arg(0).arg(0).arg(0);
    QTest::newRow("open polyline") << "円弧"
                                   << "mnuOpen" << base.arg(0).arg(2).arg(2).arg(0).arg(0).arg(0).arg(0);
    QTest::newRow("closed polyline") << "楕円"
                                     << "mnuClose" << base.arg(0).arg(2).arg(3).arg(0).arg(0).arg(0).arg(0);
    QTest::newRow("confirm") << "icon211"
                             << "mnuKaku" << base.arg(2).arg(0).arg(0).arg(0).arg(0).arg(0).arg(0);
    QTest::newRow("delete") << "削除"
                            << "mnuDelete" << base.arg(0).arg(1).arg(0).arg(0).arg(0).arg(0).arg(0);
    QTest::newRow("settings") << "ﾌﾟﾛﾊﾟﾃｨ"
                              << "mnuEdit" << base.arg(0).arg(2).arg(0).arg(0).arg(0).arg(1).arg(0);
    QTest::newRow("help") << "ﾍﾙﾌﾟ"
                          << "mnuHelp" << base.arg(0).arg(2).arg(0).arg(0).arg(0).arg(0).arg(1);
    QTest::newRow("unknown key") << "ﾌｧｲﾙ"
                                 << "" << base.arg(0).arg(2).arg(0).arg(0).arg(0).arg(0).arg(0);
}

// Two separate apps, so the toolbar run and the menu run share no state.
void AppTest::commands_sameFromToolbarAndMenu()
{
    QFETCH(QString, key);
    QFETCH(QString, menuItem);
    QFETCH(QString, expected);

    App byToolbar;
    byToolbar.openTracing();
    // A key with no toolbar button goes straight to `runToolbarKey`. This is how the unknown key
    // is tried; it must change nothing.
    if (QAction* button = byToolbar.toolButton(key))
        button->trigger();
    else
        byToolbar.window->runToolbarKey(key);
    QCOMPARE(byToolbar.summary(), expected);

    // Rows without a menu item are checked through the toolbar alone.
    if (menuItem.isEmpty())
        return;
    App byMenu;
    byMenu.openTracing();
    byMenu.find<QAction>(menuItem)->trigger();
    QCOMPARE(byMenu.summary(), expected);
}

// Zoom in, zoom out, area zoom, export, and a plain press on the surface, all tried with no image
// loaded.
void AppTest::commandsNeedingAnImage_showGuidance_data()
{
    QTest::addColumn<QString>("command");
    for (const char* name : {"mnuBig", "mnuSmall", "mnuArea", "mnuOutput", "press"})
        QTest::newRow(name) << name;
}

void AppTest::commandsNeedingAnImage_showGuidance()
{
    QFETCH(QString, command);
    App app;
    app.open();
    if (command == "press")
        QTest::mouseClick(&app.window->surface(), Qt::LeftButton, {}, QPoint(40, 40));
    else
        app.find<QAction>(command)->trigger();
    // Exactly the guidance box, no file dialog and an empty status line: the command goes no
    // further.
    QCOMPARE(app.log, Log{guidanceBox});
    QVERIFY(app.files.shown.empty());
    QCOMPARE(app.window->statusText(), QString());
}

void AppTest::pressesAndKeys_reachTheTraceInTwips()
{
    App app;
    app.openTracing();
    auto& trace = app.window->trace();
    // A click at pixel (10, 20) reaches the trace as (150, 300) twips. It becomes the third pick,
    // after the two left by `openTracing()`.
    QTest::mouseClick(&app.window->surface(), Qt::LeftButton, {}, QPoint(10, 20));
    QCOMPARE(trace.pickedCount, 3);
    QCOMPARE(trace.pickedPoints[2].startX, 150.0);
    QCOMPARE(trace.pickedPoints[2].startY, 300.0);

    // Backspace on the surface drops the last pick.
    QTest::keyClick(&app.window->surface(), Qt::Key_Backspace);
    QCOMPARE(trace.pickedCount, 2);
    // The L key goes to the window, not the surface, and switches to line mode. The mode is stored
    // at once as "1".
    QTest::keyClick(app.window.get(), Qt::Key_L);
    QCOMPARE(app.checkedMode(), 1);
    QCOMPARE(app.store.value("Write/Mode").toString(), QString("1"));
    // Keypad Enter confirms the picks into elements, emptying the picks.
    QTest::keyClick(&app.window->surface(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(trace.pickedCount, 0);
    QVERIFY(trace.elementCount > 0);
}

// 11505 x 7995 twips is 767 x 533 pixels, the default size, so opening alone does not change
// `needCalc` from its stored "False".
void AppTest::resizeBeforeAnyImage_setsNeedCalc()
{
    App app;
    app.store.setValue("Form/z_width", "11505");
    app.store.setValue("Form/z_height", "7995");
    app.store.setValue("Set/needCalc", "False");
    app.open();
    QVERIFY(!app.window->settings().needCalc);
    QCOMPARE(app.store.value("Set/needCalc").toString(), QString("False"));
    app.window->resize(700, 480);
    // The resize is handled through the event loop, so the check retries until `needCalc` turns
    // true. The store must then read "True".
    QTRY_VERIFY(app.window->settings().needCalc);
    QCOMPARE(app.store.value("Set/needCalc").toString(), QString("True"));
}

void AppTest::newTrace_asksOnlyWhenWorkWouldBeLost_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<bool>("picked");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("kept");
    // The answer is kept as an int in the data table and cast back to `ports::Answer` when
    // scripted.
    const int yes = int(ports::Answer::Yes), no = int(ports::Answer::No);
    // With neither elements nor picks nothing is asked and the trace goes back to `NoImage`.
    // Otherwise No keeps the work and Yes discards it.
    QTest::newRow("nothing to lose") << false << false << yes << false << false;
    QTest::newRow("a pick, No") << false << true << no << true << true;
    QTest::newRow("a pick, Yes") << false << true << yes << true << false;
    QTest::newRow("elements, No") << true << false << no << true << true;
    QTest::newRow("elements, Yes") << true << false << yes << true << false;
}

void AppTest::newTrace_asksOnlyWhenWorkWouldBeLost()
{
    QFETCH(bool, confirmed);
    QFETCH(bool, picked);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, kept);
    App app;
    app.openTracing();
    // `mnuKaku` confirms the picks into elements. Otherwise the picks are cleared straight on the
    // trace, not as an edit, so no picks and no elements remain.
    if (confirmed)
        app.window->session().mnuKaku();
    else if (!picked)
        trace::TraceSetup::of(app.window->document()).clearPickedPoints();
    const auto elements = app.window->trace().elementCount;
    const auto picks = app.window->trace().pickedCount;
    // The log is cleared so only what the new-trace command shows is compared.
    app.log.clear();
    app.messages.answers = {ports::Answer(answer)};
    app.find<QAction>("mnuTrace")->trigger();

    // The question stands in the box's title, "確認" in its text; confirmed
    // elements are not exported yet. The work was never saved: 保存 is offered.
    const std::string unexported = confirmed ? "\r\nDXF に出力していない要素があります。" : "";
    const Log question = {"box Save/Yes/No [\r\nトレースしたデータを破棄しますか？] 確認" + unexported +
                          "\r\n保存していない変更があります。"};
    // Only the first log line is compared; an empty log compares equal to no question.
    QCOMPARE(app.log.empty() ? Log{} : Log{app.log.front()}, asked ? question : Log{});
    QCOMPARE(app.window->trace().elementCount, kept ? elements : 0);
    QCOMPARE(app.window->trace().pickedCount, kept ? picks : 0);
    QCOMPARE(app.window->trace().traceState, kept ? TraceState::Tracing : TraceState::NoImage);
}

void AppTest::close_cancelKeepsRecoveryFileOkRemovesIt()
{
    App app;
    app.open();
    // An empty recovery file in the app folder stands for unsaved work, to see whether closing
    // keeps it.
    QFile recovery(trace::recoveryFilePath(app.dir.path()));
    QVERIFY(recovery.open(QIODevice::WriteOnly));
    recovery.close();
    app.window->move(150, 90);

    app.messages.answers = {ports::Answer::Cancel};
    // Cancel refuses the close and keeps the window and the recovery file. The frame is still
    // written to the store, in twips at 15 per pixel.
    QVERIFY(!app.window->close());
    QVERIFY(app.window->isVisible());
    QCOMPARE(app.log, Log{"box OK/Cancel [確認] 終了しますか？"});
    QVERIFY(recovery.exists());
    const QRect frame = app.window->frameGeometry();
    QCOMPARE(app.store.value("Position/z_xposition").toString(), QString::number(frame.x() * 15));
    QCOMPARE(app.store.value("Position/z_yposition").toString(), QString::number(frame.y() * 15));
    QCOMPARE(app.store.value("Form/z_width").toString(), QString::number(frame.width() * 15));
    QCOMPARE(app.store.value("Form/z_height").toString(), QString::number(frame.height() * 15));

    // OK closes the window and removes the recovery file.
    app.messages.answers = {ports::Answer::Ok};
    QVERIFY(app.window->close());
    QVERIFY(!recovery.exists());
}

void AppTest::close_withUnexportedElements_saysSo()
{
    App app;
    app.openTracing();
    // Confirmed elements add the Save button and a line about elements not yet exported to DXF.
    app.window->session().mnuKaku();
    app.log.clear();
    app.messages.answers = {ports::Answer::Cancel};
    QVERIFY(!app.window->close());
    const std::string unsaved = "\r\n保存していない変更があります。";
    QCOMPARE(app.log, Log{"box Save/OK/Cancel [確認] 終了しますか？\r\nDXF に出力していない要素があります。" + unsaved});

    // Once marked exported, only the unsaved-changes line stays in the close box.
    app.window->document().markExported();
    app.log.clear();
    app.messages.answers = {ports::Answer::Ok};
    QVERIFY(app.window->close());
    QCOMPARE(app.log, Log{"box Save/OK/Cancel [確認] 終了しますか？" + unsaved});
}

void AppTest::undoRedo_fromTheMenuAndTheKeys_namesTheEdit()
{
    App app;
    app.openTracing();
    auto* undo = app.find<QAction>("mnuUndo");
    auto* redo = app.find<QAction>("mnuRedo");
    // The undo caption names the last edit: the picks left by `openTracing()` first, then the
    // confirm.
    QCOMPARE(undo->text(), QString("元に戻す: 点の指示"));
    QVERIFY(!redo->isEnabled());
    app.window->session().mnuKaku();
    QCOMPARE(undo->text(), QString("元に戻す: 確定"));

    // Undoing the confirm brings back both picks and removes the elements.
    undo->trigger();
    QCOMPARE(app.window->trace().elementCount, 0);
    QCOMPARE(app.window->trace().pickedCount, 2);
    QCOMPARE(redo->text(), QString("やり直し: 確定"));

    // Shortcuts reach only the active window.
    app.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(app.window.get()));
    DrawingSurface& surface = app.window->surface();
    surface.setFocus();
    // Ctrl+Y redoes and Ctrl+Z undoes. Ctrl+Shift+Z redoes too, leaving the elements and no picks.
    QTest::keyClick(&surface, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(app.window->trace().elementCount > 0);
    QTest::keyClick(&surface, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(app.window->trace().elementCount, 0);
    QTest::keyClick(&surface, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(app.window->trace().elementCount > 0);
    QCOMPARE(app.window->trace().pickedCount, 0);
}

void AppTest::probe_runsOnTheTimerThenOpensTheDialog()
{
    App app;
    // The probe picture is written as `test.bmp` in the app folder before the window opens. With
    // `needCalc` true, loading an image first runs the probe.
    QVERIFY(image::makeProbePicture().save(app.path("test.bmp"), "BMP"));
    app.open();
    QVERIFY(app.window->settings().needCalc);
    auto* timer = app.find<QTimer>("Timer2");
    app.find<QAction>("mnuImage")->trigger();
    // The probe runs on `Timer2` every 500 ms, and no file dialog opens while it runs.
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 500);
    QVERIFY(app.files.shown.empty());

    // The probe may take many ticks, so the wait allows up to 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!timer->isActive(), 20000);
    const std::string found = "box OK [設定完了] 最高倍率をソフト最高値の 12　にします。";
    // The box reporting the highest zoom, 12, appears exactly once. The limit and the cleared
    // `needCalc` are stored, and the settings dialog's `Text1` shows the same 12.
    QCOMPARE(std::count(app.log.begin(), app.log.end(), found), 1);
    QCOMPARE(app.store.value("Graph/Limit").toString(), QString("12"));
    QCOMPARE(app.store.value("Set/needCalc").toString(), QString("False"));
    QCOMPARE(app.window->settingsDialog()->findChild<QLineEdit*>("Text1")->text(), QString("12"));
    // The probe ends in the open dialog (cancelled here): an empty trace.
    QCOMPARE(app.files.shown.size(), std::size_t(1));
    QCOMPARE(app.window->trace().traceState, TraceState::NoImage);
    QCOMPARE(app.window->view().transform().zoom, 1);
}

// Only a single picture file is accepted; two pictures, or one file that is not a picture, are
// ignored.
void AppTest::drop_oneImageFileOpensItOthersAreIgnored_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("opened");
    QTest::newRow("one picture") << QStringList{"drawing.png"} << true;
    QTest::newRow("two pictures") << QStringList{"drawing.png", "other.png"} << false;
    QTest::newRow("not a picture") << QStringList{"notes.txt"} << false;
}

void AppTest::drop_oneImageFileOpensItOthersAreIgnored()
{
    QFETCH(QStringList, files);
    QFETCH(bool, opened);
    App app;
    // With `needCalc` stored false, an accepted drop opens the image without a probe and goes
    // straight to calibration.
    app.store.setValue("Set/needCalc", "False");
    app.open();
    QList<QUrl> urls;
    // Each name is made as a file in the app folder before it is dropped, so the rows differ only
    // in their names and their count.
    for (const QString& name : files) {
        makeDrawing(app.path(name));
        urls << QUrl::fromLocalFile(app.path(name));
    }
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = app.window->rect().center();
    // The drag-enter event is accepted only for a drop the window will open.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(app.window.get(), &enter);
    QCOMPARE(enter.isAccepted(), opened);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(app.window.get(), &drop);

    // A drop never shows the file dialog. It either opens the dropped path, leaving the trace
    // calibrating X, or leaves the trace without an image.
    QVERIFY(app.files.shown.empty());
    QCOMPARE(app.window->trace().traceState, opened ? TraceState::CalibratingX : TraceState::NoImage);
    QCOMPARE(QString::fromStdString(app.window->trace().imagePath), opened ? app.path("drawing.png") : QString());
}

// Creates the application object and runs every case. The moc include is needed because `AppTest`
// is a `Q_OBJECT` declared in this .cpp file.
QTEST_MAIN(AppTest)
#include "tst_app.moc"
