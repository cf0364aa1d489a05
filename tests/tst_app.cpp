#include <QtTest>

#include <QAction>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <cmath>

#include "Form2.h"
#include "Form5.h"
#include "drawingSurface.h"
#include "fakes/FileSizeLimit.h"
#include "fakes/AppFixture.h"
#include "fakes/Fixtures.h"
#include "fakes/ScriptedPorts.h"
#include "fakes/SessionFakes.h"
#include "frmRight.h"
#include "image/imageDrawing.h"
#include "image/probePicture.h"
#include "qtPorts.h"
#include "trace/recoveryFile.h"
#include "windowPlacement.h"

using trace::TraceState;

namespace {

const std::string guidanceBox = "box OK [イメージが指定されていません] トレースするイメージを読み込んでください";

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A drawing of 600 x 400 pixels: a frame, a diagonal, a circle and a half circle.
QString makeDrawing(const QString& path)
{
    QImage drawing(600, 400, QImage::Format_RGB32);
    drawing.fill(Qt::white);
    QPainter painter(&drawing);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawRect(50, 50, 500, 300);
    painter.drawLine(50, 350, 250, 150);
    painter.drawEllipse(QPointF(350, 200), 80, 80);
    painter.drawArc(QRectF(420, 120, 120, 120), 0, 180 * 16);
    painter.end();
    drawing.save(path, "PNG");
    return path;
}

trace::TraceElement element(trace::ElementKind kind, std::int16_t color)
{
    trace::TraceElement e;
    e.kind = kind;
    e.layer = trace::elementLayer;
    e.lineType = trace::elementLineType;
    e.color = color;
    e.groupNo = 1;
    return e;
}

// A recovery file of one element of each kind over the image "drawing.png".
void writeRecoveryFileOfEachKind(const QString& folder)
{
    trace::Trace t;
    t.scaleX = 0.25;
    t.scaleY = 0.25;
    t.imagePath = "drawing.png";
    auto point = element(trace::ElementKind::Point, 1);
    point.startX = 10;
    point.startY = 20;
    auto line = element(trace::ElementKind::Line, 2);
    line.endX = 100.5;
    line.endY = -0.25;
    auto arc = element(trace::ElementKind::Arc, 3);
    arc.arc = {10, 0, -90, 90, 10, 0, 0, 0, 0};
    auto circle = element(trace::ElementKind::Circle, 7);
    circle.arc.centerX = 50;
    circle.arc.centerY = 50;
    circle.arc.radius = 1.0 / 3;
    for (const auto& e : {point, line, arc, circle})
        t.elements[static_cast<std::size_t>(t.elementCount++)] = e;
    QVERIFY(trace::writeRecoveryFile(t, folder));
}

}  // namespace

class AppTest : public QObject {
    Q_OBJECT
private slots:
    void menu_hasEveryItemWithAccessKey_data();
    void menu_hasEveryItemWithAccessKey();
    void toolbar_hasSixteenKeyedButtonsWithTooltipsAndIcons();
    void start_withoutSettings_centresDefaultSizeInPointMode();
    void start_withStoredPlacement_usesItAndTheStoredMode();
    void start_positionOffEveryScreen_isBroughtBack();
    void start_withRecoveryFile_offersRecoveryFirst();
    void frameFromPlacement_keepsAVisibleFrameCentresOthers_data();
    void frameFromPlacement_keepsAVisibleFrameCentresOthers();
    void commands_sameFromToolbarAndMenu_data();
    void commands_sameFromToolbarAndMenu();
    void commandsNeedingAnImage_showGuidance_data();
    void commandsNeedingAnImage_showGuidance();
    void pressesAndKeys_reachTheTraceInTwips();
    void resizeBeforeAnyImage_setsNeedCalc();
    void settingsDialog_fieldsChecksTimersSaveAndCloseBox();
    void settingsDialog_snapAperture_ownFrameStoredOnSave();
    void about_showsNameAndVersion();
    void help_showsThePageAndClosesWithTheWindow();
    void help_closesWithEscape();
    void newTrace_asksOnlyWhenWorkWouldBeLost_data();
    void newTrace_asksOnlyWhenWorkWouldBeLost();
    void qtMessageBox_isWideEnoughForItsTitle();
    void crash_restoresWhatWasConfirmedLast_data();
    void crash_restoresWhatWasConfirmedLast();
    void export_restoredTrace_matchesFixture();
    void export_overExistingFile_noThenYes();
    void export_writeFailure_keepsOldFileAndSaysSo();
    void export_standardFormChosenInTheDialog();
    void close_cancelKeepsRecoveryFileOkRemovesIt();
    void close_withUnexportedElements_saysSo();
    void undoRedo_fromTheMenuAndTheKeys_namesTheEdit();
    void probe_runsOnTheTimerThenOpensTheDialog();
    void wholeRoad_imageCalibrationTraceZoomExport();
    void drop_oneImageFileOpensItOthersAreIgnored_data();
    void drop_oneImageFileOpensItOthersAreIgnored();
    void restore_loadsTheRecordedImageThroughTheRealLoader();
    void qtMessageBox_showsTitleTextButtonsAndAnswers();
    void qtNameFilter_fromProgramFilters();
};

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
    for (QAction* action : app.find<QToolBar>("tbToolBar")->actions()) {
        if (action->data().isNull())
            continue;
        shownKeys << action->data().toString();
        shownTips << action->toolTip();
        QVERIFY2(!action->icon().pixmap(18, 18).toImage().allGray() || !action->icon().isNull(),
                 qPrintable(action->data().toString()));
    }
    QCOMPARE(shownKeys, keys);
    QCOMPARE(shownTips, tips);

    const QStringList captions = {"点", "線", "開いたポリライン", "閉じたポリライン"};
    const QStringList keysOfOptions = {"P", "L", "O", "C"};
    for (int i = 0; i < 4; ++i) {
        auto* option = app.find<QRadioButton>(QString("Option1_%1").arg(i));
        QCOMPARE(option->text(), captions[i]);
        QCOMPARE(option->toolTip(), QString("\"%1\"　キー").arg(keysOfOptions[i]));
    }
}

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
    for (int i = 0; i < 4; ++i)
        QCOMPARE(app.find<QRadioButton>(QString("Option1_%1").arg(i))->isEnabled(), i == 0);
    QVERIFY(app.window->settings().needCalc);
    QCOMPARE(app.store.value("Set/needCalc").toString(), QString("True"));
    QCOMPARE(app.window->trace().traceState, TraceState::NoImage);
    QVERIFY(app.log.empty());
    QVERIFY(!app.find<QProgressBar>("ProgressBar1")->isVisible());
    QVERIFY(!app.find<QScrollBar>("HScroll1")->isEnabled());
    QVERIFY(!app.find<QScrollBar>("VScroll1")->isEnabled());
}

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
    QVERIFY(app.window->trace().lineModeFlag);
}

void AppTest::start_positionOffEveryScreen_isBroughtBack()
{
    App app;
    app.store.setValue("Position/z_xposition", "-300000");
    app.store.setValue("Position/z_yposition", "900000");
    app.open();
    QVERIFY(QGuiApplication::primaryScreen()->geometry().intersects(app.window->frameGeometry()));
}

void AppTest::start_withRecoveryFile_offersRecoveryFirst()
{
    App app;
    writeRecoveryFileOfEachKind(app.dir.path());
    app.images.readable = {"drawing.png"};
    app.open();
    QVERIFY(!app.log.empty());
    QCOMPARE(app.log.front(),
             std::string("box OK [ログファイルが見つかりました] 途中で終了したプロセスの復旧作業を行います"));
    QCOMPARE(app.images.loaded, std::vector<std::string>{"drawing.png"});
    QCOMPARE(app.window->trace().traceState, TraceState::Tracing);
    QCOMPARE(app.window->trace().elementCount, 4);
    QCOMPARE(app.window->statusText(), QString("復旧しました・・・トレースを続けてください"));
}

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
    const trace::WindowPlacement stored{left, 750, 9000, 7000};
    QCOMPARE(frameFromPlacement(stored, positionStored, primary, {primary, QRect(1000, 0, 1200, 900)}), expected);
}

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

void AppTest::commands_sameFromToolbarAndMenu()
{
    QFETCH(QString, key);
    QFETCH(QString, menuItem);
    QFETCH(QString, expected);

    App byToolbar;
    byToolbar.openTracing();
    if (QAction* button = byToolbar.toolButton(key))
        button->trigger();
    else
        byToolbar.window->runToolbarKey(key);
    QCOMPARE(byToolbar.summary(), expected);

    if (menuItem.isEmpty())
        return;
    App byMenu;
    byMenu.openTracing();
    byMenu.find<QAction>(menuItem)->trigger();
    QCOMPARE(byMenu.summary(), expected);
}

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
    QCOMPARE(app.log, Log{guidanceBox});
    QVERIFY(app.files.shown.empty());
    QCOMPARE(app.window->statusText(), QString());
}

void AppTest::pressesAndKeys_reachTheTraceInTwips()
{
    App app;
    app.openTracing();
    auto& trace = app.window->trace();
    QTest::mouseClick(&app.window->surface(), Qt::LeftButton, {}, QPoint(10, 20));
    QCOMPARE(trace.pickedCount, 3);
    QCOMPARE(trace.pickedPoints[2].startX, 150.0);
    QCOMPARE(trace.pickedPoints[2].startY, 300.0);

    QTest::keyClick(&app.window->surface(), Qt::Key_Backspace);
    QCOMPARE(trace.pickedCount, 2);
    QTest::keyClick(app.window.get(), Qt::Key_L);
    QCOMPARE(app.checkedMode(), 1);
    QCOMPARE(app.store.value("Write/Mode").toString(), QString("1"));
    QTest::keyClick(&app.window->surface(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(trace.pickedCount, 0);
    QVERIFY(trace.elementCount > 0);
}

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
    QTRY_VERIFY(app.window->settings().needCalc);
    QCOMPARE(app.store.value("Set/needCalc").toString(), QString("True"));
}

void AppTest::settingsDialog_fieldsChecksTimersSaveAndCloseBox()
{
    App app;
    app.open();
    app.find<QAction>("mnuEdit")->trigger();
    Form2* dialog = app.window->settingsDialog();
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->isModal());
    QCOMPARE(dialog->windowTitle(), QString("　設定"));
    auto field = [dialog](int n) { return dialog->findChild<QLineEdit*>(QString("Text%1").arg(n)); };
    auto option = [dialog](const char* group, int i) {
        return dialog->findChild<QRadioButton*>(QString("%1_%2").arg(group).arg(i));
    };
    const QStringList fresh = {"6", "20", "50", "1000", "30", "1200", "50"};
    for (int n = 1; n <= 7; ++n)
        QCOMPARE(field(n)->text(), fresh[n - 1]);
    QVERIFY(option("Option1", 0)->isChecked());
    QVERIFY(option("Option2", 0)->isChecked());
    QVERIFY(option("Option3", 1)->isChecked());
    QVERIFY(option("Option4", 0)->isChecked());

    // A press selects the whole field, so typing replaces it.
    QTest::mouseClick(field(2), Qt::LeftButton);
    QCOMPARE(field(2)->selectedText(), QString("20"));
    QTest::keyClicks(field(2), "120");
    QCOMPARE(field(2)->text(), QString("100"));

    QTest::mouseClick(field(5), Qt::LeftButton);
    QTest::keyClicks(field(5), "3");
    QCOMPARE(field(5)->text(), QString("3"));
    QTRY_COMPARE_WITH_TIMEOUT(field(5)->text(), QString("5"), 3000);

    field(6)->selectAll();
    QTest::keyClicks(field(6), "0800");
    QTRY_COMPARE_WITH_TIMEOUT(field(6)->text(), QString("800"), 3000);

    QTest::mouseClick(option("Option1", 2), Qt::LeftButton);
    dialog->findChild<QPushButton*>("Command1")->click();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(app.store.value("jouken/rad").toString(), QString("1"));
    QCOMPARE(app.store.value("jouken/c_Area").toString(), QString("5"));
    QCOMPARE(app.store.value("jouken/pixel").toString(), QString("800"));
    QCOMPARE(app.store.value("jouken/graph").toString(), QString("2"));
    QCOMPARE(app.window->settings().c_Area, 10);

    // Shown again as it was left, without reading the store.
    field(7)->setText("77");
    app.find<QAction>("mnuEdit")->trigger();
    QCOMPARE(field(7)->text(), QString("77"));

    // The close box keeps some values in memory only; the next opening reads the store.
    QTest::mouseClick(field(3), Qt::LeftButton);
    QTest::keyClicks(field(3), "40");
    dialog->close();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(app.window->settings().offset, 0.4);
    QCOMPARE(app.store.value("jouken/offset").toString(), QString("0.5"));
    app.find<QAction>("mnuEdit")->trigger();
    QCOMPARE(field(3)->text(), QString("50"));
    QCOMPARE(field(7)->text(), QString("50"));
}

void AppTest::settingsDialog_snapAperture_ownFrameStoredOnSave()
{
    App app;
    app.open();
    app.find<QAction>("mnuEdit")->trigger();
    Form2* dialog = app.window->settingsDialog();
    auto* field = dialog->findChild<QLineEdit*>("Text8");
    QVERIFY(field);
    auto* box = qobject_cast<QGroupBox*>(field->parentWidget());
    QVERIFY(box);
    QCOMPARE(box->title(), QString("ラスタスナップの範囲"));
    QCOMPARE(field->text(), QString("6"));

    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClicks(field, "45");
    QCOMPARE(field->text(), QString("45"));
    dialog->findChild<QPushButton*>("Command1")->click();
    QCOMPARE(app.store.value("jouken/snapAperture").toString(), QString("30"));
    QCOMPARE(app.window->settings().snapAperture, 30);
    QCOMPARE(field->text(), QString("30"));
}

void AppTest::about_showsNameAndVersion()
{
    App app;
    app.open();
    app.find<QAction>("mnuVersion")->trigger();
    auto* about = app.find<frmRight>("frmRight");
    QVERIFY(about && about->isVisible() && about->isModal());
    QCOMPARE(about->findChild<QLabel*>("programName")->text(), QString("クオーライン"));
    QVERIFY(QRegularExpression(R"(バージョン \d+\.\d+\.\d+)")
                .match(about->findChild<QLabel*>("programVersion")->text())
                .hasMatch());
    about->findChild<QPushButton*>()->click();
    QTRY_VERIFY(!app.find<frmRight>("frmRight"));
}

void AppTest::help_showsThePageAndClosesWithTheWindow()
{
    App app;
    QVERIFY(QFile::copy(QFINDTESTDATA("../src/app/help_q.html"), app.path("help_q.html")));
    app.open();
    app.find<QAction>("mnuHelp")->trigger();
    QPointer<QTextBrowser> help = app.window->findChild<QTextBrowser*>("helpWindow");
    QVERIFY(help && help->isVisible());
    QVERIFY(help->toPlainText().contains("DXF"));
    app.window->close();  // the scripted answer is OK
    QTRY_VERIFY(!help || !help->isVisible());
}

void AppTest::help_closesWithEscape()
{
    App app;
    app.open();
    app.find<QAction>("mnuHelp")->trigger();
    QPointer<QTextBrowser> help = app.window->findChild<QTextBrowser*>("helpWindow");
    QVERIFY(help && help->isVisible());
    help->activateWindow();
    QTest::keyClick(help, Qt::Key_Escape);
    QTRY_VERIFY(!help || !help->isVisible());
}

void AppTest::newTrace_asksOnlyWhenWorkWouldBeLost_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<bool>("picked");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("kept");
    const int yes = int(ports::Answer::Yes), no = int(ports::Answer::No);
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
    if (confirmed)
        app.window->session().mnuKaku();
    else if (!picked)
        app.window->document().startHistory().clearPickedPoints();
    const auto elements = app.window->trace().elementCount;
    const auto picks = app.window->trace().pickedCount;
    app.log.clear();
    app.messages.answers = {ports::Answer(answer)};
    app.find<QAction>("mnuTrace")->trigger();

    // The question stands in the box's title, "確認" in its text; confirmed
    // elements are not exported yet.
    const std::string unexported = confirmed ? "\r\nDXF に出力していない要素があります。" : "";
    const Log question = {"box Yes/No [\r\nトレースしたデータを破棄しますか？] 確認" + unexported};
    QCOMPARE(app.log.empty() ? Log{} : Log{app.log.front()}, asked ? question : Log{});
    QCOMPARE(app.window->trace().elementCount, kept ? elements : 0);
    QCOMPARE(app.window->trace().pickedCount, kept ? picks : 0);
    QCOMPARE(app.window->trace().traceState, kept ? TraceState::Tracing : TraceState::NoImage);
}

void AppTest::qtMessageBox_isWideEnoughForItsTitle()
{
    QWidget owner;
    QtMessageBox port(&owner);
    int width = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        width = box->width();
        box->button(QMessageBox::No)->click();
    });
    const QString title = "トレースしたデータを破棄しますか？";
    port.showMessage("\r\n確認", title.toStdString(), ports::Buttons::YesNo);
    QFont bold = QApplication::font();
    bold.setBold(true);
    QVERIFY2(width > QFontMetrics(bold).horizontalAdvance(title) + 100, qPrintable(QString::number(width)));
}

void AppTest::export_restoredTrace_matchesFixture()
{
    App app;
    writeRecoveryFileOfEachKind(app.dir.path());
    app.images.readable = {"drawing.png"};
    app.open();
    app.log.clear();
    const QString out = app.path("out.dxf");
    app.files.answers = {out.toStdString()};
    app.find<QAction>("mnuOutput")->trigger();

    QCOMPARE(app.files.shown.size(), std::size_t(1));
    QCOMPARE(app.files.shown[0].filter, std::string("DXFファイル (*.dxf)|*.dxf"));
    QCOMPARE(app.files.shown[0].startFolder, (app.dir.path() + "/").toStdString());
    QCOMPARE(app.files.shown[0].fileName, std::string("無題.dxf"));
    QCOMPARE(app.log, Log{"box OK [完了] 要素数は 4です"});
    QCOMPARE(app.store.value("Path/initsave").toString(), app.dir.path() + "/");
    QVERIFY(!app.find<QProgressBar>("ProgressBar1")->isVisible());

    compareWithFixture(readAll(out), QFINDTESTDATA("data/restored_trace.dxf"));
}

void AppTest::export_overExistingFile_noThenYes()
{
    App app;
    app.openTracing();
    app.window->session().mnuKaku();
    app.log.clear();
    QDir(app.dir.path()).mkdir("plans");
    const QString old = app.path("plans/old.dxf");
    QFile file(old);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("old");
    file.close();

    app.files.answers = {old.toStdString(), old.toStdString()};
    app.messages.answers = {ports::Answer::No, ports::Answer::Yes};
    app.find<QAction>("mnuOutput")->trigger();

    QCOMPARE(app.files.shown.size(), std::size_t(2));
    QCOMPARE(app.files.shown[1].startFolder, (app.dir.path() + "/plans/").toStdString());
    QCOMPARE(app.files.shown[1].fileName, std::string("無題.dxf"));
    const Log expected = {"box Yes/No [\r\n確認] 上書きしますか？", "box Yes/No [\r\n確認] 上書きしますか？",
                          "box OK [完了] 要素数は 2です"};
    QCOMPARE(app.log, expected);
    QVERIFY(readAll(old).startsWith("  0\r\nSECTION\r\n"));
}

void AppTest::export_writeFailure_keepsOldFileAndSaysSo()
{
    App app;
    app.openTracing();
    app.window->session().mnuKaku();
    app.log.clear();
    const QString old = app.path("old.dxf");
    QFile file(old);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("old");
    file.close();
    app.files.answers = {old.toStdString()};

    {
        FileSizeLimit fullDisk(100);
        app.find<QAction>("mnuOutput")->trigger();
    }

    QCOMPARE(app.log.size(), std::size_t(2));
    const QString shown = QString::fromStdString(app.log[1]);
    QVERIFY2(shown.startsWith("box OK [DXF出力エラー] DXFファイルを書き込めませんでした。\r\n" + old + "\r\n"),
             qPrintable(shown));
    QVERIFY(shown.endsWith("元のファイルはそのまま残っています。"));
    QCOMPARE(readAll(old), QByteArray("old"));
    QVERIFY(!app.find<QProgressBar>("ProgressBar1")->isVisible());
    QCOMPARE(QDir(app.dir.path()).entryList({"old.dxf*"}, QDir::Files), QStringList{"old.dxf"});
}

// The form is chosen in the settings dialog, kept in the store, and written
// by the next export with the same progress and messages.
void AppTest::export_standardFormChosenInTheDialog()
{
    App app;
    app.openTracing();
    app.window->session().mnuKaku();
    app.find<QAction>("mnuEdit")->trigger();
    Form2* dialog = app.window->settingsDialog();
    auto* frame = dialog->findChild<QRadioButton*>("OptionDxf_0")->parentWidget();
    QCOMPARE(qobject_cast<QGroupBox*>(frame)->title(), QString("DXF形式"));
    QCOMPARE(dialog->findChild<QRadioButton*>("OptionDxf_0")->text(), QString("従来形式"));
    QVERIFY(dialog->findChild<QRadioButton*>("OptionDxf_0")->isChecked());
    QTest::mouseClick(dialog->findChild<QRadioButton*>("OptionDxf_1"), Qt::LeftButton);
    QCOMPARE(dialog->findChild<QRadioButton*>("OptionDxf_1")->text(), QString("標準形式 (R12)"));
    dialog->findChild<QPushButton*>("Command1")->click();
    QCOMPARE(app.store.value("Dxf/Form").toString(), QString("1"));
    app.log.clear();

    const QString out = app.path("standard.dxf");
    app.files.answers = {out.toStdString()};
    app.find<QAction>("mnuOutput")->trigger();
    QCOMPARE(app.log, Log{"box OK [完了] 要素数は 2です"});
    QVERIFY(!app.find<QProgressBar>("ProgressBar1")->isVisible());
    const QByteArray file = readAll(out);
    QVERIFY(file.startsWith("  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1009\r\n"));
    QVERIFY(file.contains("\r\nPOINT\r\n  8\r\n1\r\n  6\r\nCONTINUOUS\r\n"));
    QVERIFY(file.endsWith("\r\nENDSEC\r\n  0\r\nEOF\r\n"));

    // Back to the exact form: the next export is the program's own file again.
    app.find<QAction>("mnuEdit")->trigger();
    QTest::mouseClick(dialog->findChild<QRadioButton*>("OptionDxf_0"), Qt::LeftButton);
    dialog->findChild<QPushButton*>("Command1")->click();
    app.messages.answers = {ports::Answer::Yes};
    app.files.answers = {out.toStdString()};
    app.find<QAction>("mnuOutput")->trigger();
    QVERIFY(readAll(out).startsWith("  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$EXTMIN\r\n"));
}

void AppTest::close_cancelKeepsRecoveryFileOkRemovesIt()
{
    App app;
    app.open();
    QFile recovery(trace::recoveryFilePath(app.dir.path()));
    QVERIFY(recovery.open(QIODevice::WriteOnly));
    recovery.close();
    app.window->move(150, 90);

    app.messages.answers = {ports::Answer::Cancel};
    QVERIFY(!app.window->close());
    QVERIFY(app.window->isVisible());
    QCOMPARE(app.log, Log{"box OK/Cancel [確認] 終了しますか？"});
    QVERIFY(recovery.exists());
    const QRect frame = app.window->frameGeometry();
    QCOMPARE(app.store.value("Position/z_xposition").toString(), QString::number(frame.x() * 15));
    QCOMPARE(app.store.value("Position/z_yposition").toString(), QString::number(frame.y() * 15));
    QCOMPARE(app.store.value("Form/z_width").toString(), QString::number(frame.width() * 15));
    QCOMPARE(app.store.value("Form/z_height").toString(), QString::number(frame.height() * 15));

    app.messages.answers = {ports::Answer::Ok};
    QVERIFY(app.window->close());
    QVERIFY(!recovery.exists());
}

void AppTest::close_withUnexportedElements_saysSo()
{
    App app;
    app.openTracing();
    app.window->session().mnuKaku();
    app.log.clear();
    app.messages.answers = {ports::Answer::Cancel};
    QVERIFY(!app.window->close());
    QCOMPARE(app.log, Log{"box OK/Cancel [確認] 終了しますか？\r\nDXF に出力していない要素があります。"});

    app.window->document().markExported();
    app.log.clear();
    app.messages.answers = {ports::Answer::Ok};
    QVERIFY(app.window->close());
    QCOMPARE(app.log, Log{"box OK/Cancel [確認] 終了しますか？"});
}

void AppTest::undoRedo_fromTheMenuAndTheKeys_namesTheEdit()
{
    App app;
    app.openTracing();
    auto* undo = app.find<QAction>("mnuUndo");
    auto* redo = app.find<QAction>("mnuRedo");
    QCOMPARE(undo->text(), QString("元に戻す: 点の指示"));
    QVERIFY(!redo->isEnabled());
    app.window->session().mnuKaku();
    QCOMPARE(undo->text(), QString("元に戻す: 確定"));

    undo->trigger();
    QCOMPARE(app.window->trace().elementCount, 0);
    QCOMPARE(app.window->trace().pickedCount, 2);
    QCOMPARE(redo->text(), QString("やり直し: 確定"));

    // Shortcuts reach only the active window.
    app.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(app.window.get()));
    DrawingSurface& surface = app.window->surface();
    surface.setFocus();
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
    QVERIFY(image::makeProbePicture().save(app.path("test.bmp"), "BMP"));
    app.open();
    QVERIFY(app.window->settings().needCalc);
    auto* timer = app.find<QTimer>("Timer2");
    app.find<QAction>("mnuImage")->trigger();
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 500);
    QVERIFY(app.files.shown.empty());

    QTRY_VERIFY_WITH_TIMEOUT(!timer->isActive(), 20000);
    const std::string found = "box OK [設定完了] 最高倍率をソフト最高値の 12　にします。";
    QCOMPARE(std::count(app.log.begin(), app.log.end(), found), 1);
    QCOMPARE(app.store.value("Graph/Limit").toString(), QString("12"));
    QCOMPARE(app.store.value("Set/needCalc").toString(), QString("False"));
    QCOMPARE(app.window->settingsDialog()->findChild<QLineEdit*>("Text1")->text(), QString("12"));
    // The probe ends in the open dialog (cancelled here): an empty trace.
    QCOMPARE(app.files.shown.size(), std::size_t(1));
    QCOMPARE(app.window->trace().traceState, TraceState::NoImage);
    QCOMPARE(app.window->trace().zoomFactor, std::int16_t(1));
}

// Image, calibration, the four modes, confirm and delete, an area zoom and a
// scroll, and the export, all through the real window.
void AppTest::wholeRoad_imageCalibrationTraceZoomExport()
{
    App app;
    app.store.setValue("Set/needCalc", "False");
    app.store.setValue("Graph/Limit", "6");
    app.open();
    Form5& window = *app.window;
    const std::string drawing = makeDrawing(app.path("drawing.png")).toStdString();
    app.files.answers = {drawing};
    app.find<QAction>("mnuImage")->trigger();
    QCOMPARE(window.trace().traceState, TraceState::CalibratingX);
    QCOMPARE(window.trace().imagePath, drawing);
    QVERIFY(window.minimumSize() == window.maximumSize());
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));

    // Clicks at pixels of the drawing, wherever the view shows them.
    auto click = [&](double x, double y, Qt::KeyboardModifiers modifiers = {}) {
        const image::ImageDrawing shown =
            image::imageDrawing(QSize(600, 400), window.view().fitRatio(), window.trace().zoomFactor);
        const QPointF onSurface = shown.transform.map(QPointF(x, y));
        QTest::mouseClick(&window.surface(), Qt::LeftButton, modifiers,
                          onSurface.toPoint() + window.surface().origin());
    };
    auto key = [&](Qt::Key k) { QTest::keyClick(&window.surface(), k); };

    // X over the frame's 500 pixels as 250 mm; no Y measurement.
    app.input.answers = {std::string("250")};
    click(50, 50);
    click(550, 50);
    QCOMPARE(window.trace().traceState, TraceState::Tracing);
    QVERIFY(window.trace().scaleX > 0);

    key(Qt::Key_L);  // the diagonal
    click(50, 350);
    click(250, 150);
    key(Qt::Key_Return);
    key(Qt::Key_A);  // the half circle, open
    for (int degrees = 0; degrees <= 180; degrees += 30)
        click(480 + 60 * std::cos(degrees * M_PI / 180), 180 - 60 * std::sin(degrees * M_PI / 180));
    key(Qt::Key_Return);
    key(Qt::Key_C);  // the circle, closed
    for (int degrees = 0; degrees < 360; degrees += 30)
        click(350 + 80 * std::cos(degrees * M_PI / 180), 200 - 80 * std::sin(degrees * M_PI / 180));
    key(Qt::Key_Return);
    key(Qt::Key_P);  // two corners as points, then deleted again
    click(550, 350);
    click(550, 50);
    key(Qt::Key_Return);
    const std::int16_t groupsBeforeDelete = window.trace().groupNo;
    key(Qt::Key_Delete);
    QCOMPARE(window.trace().groupNo, std::int16_t(groupsBeforeDelete - 1));

    // An area zoom around the frame's bottom-left corner, a scroll, then the
    // bottom edge as a line at that zoom.
    app.find<QAction>("mnuArea")->trigger();
    QVERIFY(window.view().areaZoom().armed());
    const image::ImageDrawing unzoomed = image::imageDrawing(QSize(600, 400), window.view().fitRatio(), 1);
    const QPoint from = unzoomed.transform.map(QPointF(20, 230)).toPoint() + window.surface().origin();
    const QPoint to = unzoomed.transform.map(QPointF(220, 380)).toPoint() + window.surface().origin();
    QTest::mousePress(&window.surface(), Qt::LeftButton, {}, from);
    QTest::mouseMove(&window.surface(), to);
    QTest::mouseRelease(&window.surface(), Qt::LeftButton, {}, to);
    QVERIFY(window.trace().zoomFactor > 1);
    const int zoom = window.trace().zoomFactor;
    auto* horizontal = app.find<QScrollBar>("HScroll1");
    QVERIFY(horizontal->isEnabled());
    horizontal->setValue(horizontal->value() + horizontal->singleStep());
    key(Qt::Key_L);
    click(60, 350);
    click(150, 350);
    key(Qt::Key_Return);
    QCOMPARE(window.trace().zoomFactor, std::int16_t(zoom));

    app.log.clear();
    const QString out = app.path("road.dxf");
    app.files.answers = {out.toStdString()};
    app.find<QAction>("mnuOutput")->trigger();
    QCOMPARE(app.log.back(), "box OK [完了] 要素数は " + std::to_string(window.trace().elementCount) + "です");

    compareWithFixture(readAll(out), QFINDTESTDATA("data/whole_road.dxf"));
}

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
    app.store.setValue("Set/needCalc", "False");
    app.open();
    QList<QUrl> urls;
    for (const QString& name : files) {
        makeDrawing(app.path(name));
        urls << QUrl::fromLocalFile(app.path(name));
    }
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = app.window->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(app.window.get(), &enter);
    QCOMPARE(enter.isAccepted(), opened);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(app.window.get(), &drop);

    QVERIFY(app.files.shown.empty());
    QCOMPARE(app.window->trace().traceState, opened ? TraceState::CalibratingX : TraceState::NoImage);
    QCOMPARE(QString::fromStdString(app.window->trace().imagePath), opened ? app.path("drawing.png") : QString());
}

void AppTest::restore_loadsTheRecordedImageThroughTheRealLoader()
{
    App app;
    trace::Trace t;
    t.scaleX = t.scaleY = 0.5;
    t.imagePath = makeDrawing(app.path("drawing.png")).toStdString();
    t.elements[0] = element(trace::ElementKind::Line, 1);
    t.elements[0].endX = 100;
    t.elementCount = 1;
    QVERIFY(trace::writeRecoveryFile(t, app.dir.path()));

    app.window = std::make_unique<Form5>(app.store, trace::ProgramFiles::allIn(app.dir.path()),
                                         WindowPorts{&app.messages, &app.input, &app.files, nullptr});
    app.window->show();
    app.window->start();
    QCOMPARE(app.window->trace().traceState, TraceState::Tracing);
    QCOMPARE(app.window->trace().elementCount, 1);
    QVERIFY(QFile::exists(app.path("paint.bmp")));
    // The drawing shows: its frame is dark where it lies on the view.
    const image::ImageDrawing shown = image::imageDrawing(QSize(600, 400), app.window->view().fitRatio(), 1);
    const QPoint frame = shown.transform.map(QPointF(300, 50)).toPoint();
    QVERIFY(qGray(app.window->surface().grabView().pixel(frame)) < 128);

    // The window is not locked after a restore: a new size keeps the zoom and
    // the picture's scale; the scroll bars reach the rest.
    app.find<QAction>("mnuBig")->trigger();
    QCOMPARE(app.window->trace().zoomFactor, std::int16_t(2));
    const QSize surface = app.window->surface().surfaceSize();
    const float fit = app.window->view().fitRatio();
    auto* viewport = app.find<QWidget>("Picture3");
    const QSize oldViewport = viewport->size();
    app.window->resize(app.window->width() + 40, app.window->height() + 30);
    QTRY_VERIFY(viewport->size() != oldViewport);
    QCOMPARE(app.window->trace().zoomFactor, std::int16_t(2));
    QCOMPARE(app.window->view().fitRatio(), fit);
    QCOMPARE(app.window->surface().surfaceSize(), surface);
    QCOMPARE(app.find<QScrollBar>("HScroll1")->maximum(), surface.width() - viewport->width());
    QCOMPARE(app.find<QScrollBar>("VScroll1")->maximum(), surface.height() - viewport->height());
}

void AppTest::crash_restoresWhatWasConfirmedLast_data()
{
    QTest::addColumn<QString>("moment");
    for (const char* moment : {"after a confirm", "after a delete", "mid-pick", "after a new picture",
                               "after a new trace", "after an image command cancelled"})
        QTest::newRow(moment) << moment;
}

// The program is killed at a moment of the work (the window goes without
// its closing procedure) and started again on the same folder: what comes
// back is what was confirmed last, never an older trace.
void AppTest::crash_restoresWhatWasConfirmedLast()
{
    QFETCH(QString, moment);
    App app;
    app.store.setValue("Set/needCalc", "False");
    auto start = [&] {
        app.window = std::make_unique<Form5>(app.store, trace::ProgramFiles::allIn(app.dir.path()),
                                             WindowPorts{&app.messages, &app.input, &app.files, nullptr});
        app.window->show();
        app.window->start();
    };
    start();
    auto click = [&](double x, double y) {
        Form5& w = *app.window;
        const image::ImageDrawing shown = image::imageDrawing(QSize(600, 400), w.view().fitRatio(), 1);
        QTest::mouseClick(&w.surface(), Qt::LeftButton, {},
                          shown.transform.map(QPointF(x, y)).toPoint() + w.surface().origin());
    };
    auto key = [&](Qt::Key k) { QTest::keyClick(&app.window->surface(), k); };
    auto confirmLine = [&](double y) {
        key(Qt::Key_L);
        click(50, y);
        click(550, y);
        key(Qt::Key_Return);
    };
    const std::string drawing = makeDrawing(app.path("drawing.png")).toStdString();
    app.files.answers = {drawing};
    app.find<QAction>("mnuImage")->trigger();
    app.input.answers = {std::string("250")};
    click(50, 50);
    click(550, 50);
    QCOMPARE(app.window->trace().traceState, TraceState::Tracing);

    confirmLine(100);
    std::vector<trace::TraceElement> confirmed;
    auto snapshot = [&] {
        const auto& t = app.window->trace();
        confirmed.assign(t.elements.begin(), t.elements.begin() + t.elementCount);
    };
    snapshot();
    if (moment == "after a delete") {
        confirmLine(200);
        key(Qt::Key_Delete);
        snapshot();
    } else if (moment == "mid-pick") {
        key(Qt::Key_L);
        click(50, 300);
        click(550, 300);
    } else if (moment == "after a new picture") {
        app.files.answers = {makeDrawing(app.path("second.png")).toStdString()};
        app.find<QAction>("mnuImage")->trigger();
        click(50, 50);
        confirmed.clear();
    } else if (moment == "after a new trace") {
        app.find<QAction>("mnuTrace")->trigger();
        confirmed.clear();
    } else if (moment == "after an image command cancelled") {
        app.messages.answers = {ports::Answer::No};
        app.find<QAction>("mnuImage")->trigger();
    }
    QCOMPARE(app.window->trace().elementCount, std::int32_t(confirmed.size()));

    app.window.reset();
    app.log.clear();
    start();
    const auto& t = app.window->trace();
    QCOMPARE(t.elementCount, std::int32_t(confirmed.size()));
    for (std::size_t i = 0; i < confirmed.size(); ++i) {
        QCOMPARE(t.elements[i].kind, confirmed[i].kind);
        QCOMPARE(t.elements[i].startX, confirmed[i].startX);
        QCOMPARE(t.elements[i].startY, confirmed[i].startY);
        QCOMPARE(t.elements[i].endX, confirmed[i].endX);
        QCOMPARE(t.elements[i].endY, confirmed[i].endY);
    }
    if (confirmed.empty()) {
        QCOMPARE(t.traceState, TraceState::NoImage);
        QVERIFY(app.log.empty());
    } else {
        QCOMPARE(t.traceState, TraceState::Tracing);
        QCOMPARE(t.imagePath, drawing);
    }
}

void AppTest::qtMessageBox_showsTitleTextButtonsAndAnswers()
{
    QWidget owner;
    QtMessageBox port(&owner);
    QString title, text;
    QStringList buttons;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        for (QAbstractButton* button : box->buttons())
            buttons << button->text();
        box->button(QMessageBox::No)->click();
    });
    const ports::Answer answer = port.showMessage("上書きしますか？\r\n二行目", "\r\n確認", ports::Buttons::YesNo);
    QCOMPARE(answer, ports::Answer::No);
    QCOMPARE(title, QString("確認"));
    QCOMPARE(text, QString("上書きしますか？\n二行目"));
    buttons.sort();
    QCOMPARE(buttons, (QStringList{"いいえ(&N)", "はい(&Y)"}));
}

void AppTest::qtNameFilter_fromProgramFilters()
{
    QCOMPARE(qtNameFilter("DXFファイル (*.dxf)|*.dxf"), QString("DXFファイル (*.dxf)"));
    QCOMPARE(qtNameFilter("ピクチャ (*.bmp;*.jpg;*.png;*.gif)|*.bmp;*.jpg;*.png;*.gif"),
             QString("ピクチャ (*.bmp *.jpg *.png *.gif)"));
}

QTEST_MAIN(AppTest)
#include "tst_app.moc"
