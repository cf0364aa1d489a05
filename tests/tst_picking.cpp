/*
 * Drives a tracing session through its fakes and checks what presses, keys and menu commands leave
 * in the trace, the log and the recovery folder. Each test builds its own World, so no state
 * carries between tests. The picking tests call calibrate first so that presses become picks
 * rather than calibration steps. The recovery tests write a file from one World or by hand,
 * restore it into a second World, and check the restored state, the messages in order, and how
 * groups and undo behave afterwards.
 */
#include <QtTest>

#include <cmath>

#include "fakes/CalibrationTexts.h"
#include "fakes/LogList.h"
#include "fakes/ScriptedPorts.h"
#include "fakes/SessionWorld.h"
#include "workflows/recovery.h"
#include "trace/recoveryFile.h"
#include "interaction/traceSession.h"

using namespace trace;
using namespace workflows;
using ports::Answer;

// QtTest runs each private slot as a test; a slot ending in _data fills the rows for the slot of
// the same name without that suffix.
class PickingTest : public QObject {
    Q_OBJECT
private slots:
    void pickPoint_sameSpotTwice_isRefused();
    void snapPick_data();
    void snapPick();
    void snapPick_twiceToTheSamePoint_isADuplicate();
    void presses_writeTheRecoveryFileEveryLogTimingPlusOne();
    void presses_withLogTiming0_neverWrite();
    void fileWrittenDuringCalibration_restoresIntoTheXMeasurement_data();
    void fileWrittenDuringCalibration_restoresIntoTheXMeasurement();
    void restoredTrace_isOneGroupAndDeleteTakesTheLastConfirm();
    void noImagePress_guides();
    void backspace_forgetsThePointButLeavesItsCross();
    void modeKeys_data();
    void modeKeys();
};

void PickingTest::pickPoint_sameSpotTwice_isRefused()
{
    World w;
    w.calibrate();
    w.press(300, 600);
    // The second press at the same twips is refused, so one pick and one vertex remain and the
    // last log entry is the duplicate box.
    w.press(300, 600);
    QCOMPARE(w.trace.pickedCount, 1);
    QCOMPARE(w.trace.vertexCount, std::int16_t(1));
    QCOMPARE(QString::fromStdString(w.log.back()),
             QString("box OK [ポイントの重複] 同じ点をポイントされました\r\n\r\n　今回のポイントは無効です"));
    // The expected values follow the calibrated conversion the test relies on: 300 twips × 0.025
    // gives 7.5, and y is measured up from a height of 6000, so 600 gives (6000 − 600) × 0.025 =
    // 135.
    QCOMPARE(w.trace.vertices[0].x, 300 * 0.025);
    QCOMPARE(w.trace.vertices[0].y, (6000 - 600) * 0.025);
}

void PickingTest::snapPick_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<double>("clickX");  // real-world units
    QTest::addColumn<double>("clickY");
    QTest::addColumn<bool>("snaps");
    QTest::addColumn<double>("snappedX");
    QTest::addColumn<double>("snappedY");
    // A point element at (10, 10) (its end point is (0, 0)) and a line from (40, 40) to (60, 40).
    QTest::newRow("near the bottom-left corner: the point's end (0, 0)") << 1 << 0.5 << 0.5 << true << 0.0 << 0.0;
    // Per these rows, the snap radius narrows as zoom grows: a click 12 units from (60, 40) still
    // snaps at zoom 1 but not at zoom 3, where 9 units does.
    QTest::newRow("near the line's end") << 1 << 58.0 << 42.0 << true << 60.0 << 40.0;
    QTest::newRow("12 units away at zoom 1") << 1 << 72.0 << 40.0 << true << 60.0 << 40.0;
    QTest::newRow("12 units away at zoom 3 is too far") << 3 << 72.0 << 40.0 << false << 0.0 << 0.0;
    QTest::newRow("9 units away at zoom 3") << 3 << 69.0 << 40.0 << true << 60.0 << 40.0;
}

void PickingTest::snapPick()
{
    QFETCH(int, zoom);
    QFETCH(double, clickX);
    QFETCH(double, clickY);
    QFETCH(bool, snaps);
    QFETCH(double, snappedX);
    QFETCH(double, snappedY);
    World w;
    w.calibrate();
    w.trace.elements[0].kind = ElementKind::Point;
    w.trace.elements[0].startX = w.trace.elements[0].startY = 10;
    w.trace.elements[1].kind = ElementKind::Line;
    w.trace.elements[1].startX = 40;
    w.trace.elements[1].startY = 40;
    w.trace.elements[1].endX = 60;
    w.trace.elements[1].endY = 40;
    // Setting elementCount to 2 makes the two entries filled above the trace's elements.
    w.trace.elementCount = 2;
    w.setZoom(zoom);
    const double h = w.view.pictureHeightTwips();
    // Converts the real-world click back to twips by dividing by the 0.025 scale, multiplying by
    // zoom and flipping y against the picture height: at zoom 1, (58, 42) becomes (2320, h −
    // 1680).
    w.press(clickX / 0.025 * zoom, h - clickY / 0.025 * zoom, 1);
    if (!snaps) {
        // A miss logs an empty status and then the no-element box, and adds no vertex.
        QCOMPARE(toList(w.log), toList({"status ", "box OK [認識不可] クリックされた近くに\r\n　要素はありません"}));
        QCOMPARE(w.trace.vertexCount, std::int16_t(0));
        return;
    }
    QCOMPARE(w.trace.vertexCount, std::int16_t(1));
    // Compared within a tolerance because the snapped value comes back through floating-point
    // arithmetic.
    QVERIFY(std::fabs(w.trace.vertices[0].x - snappedX) < 1e-9);
    QVERIFY(std::fabs(w.trace.vertices[0].y - snappedY) < 1e-9);
}

void PickingTest::snapPick_twiceToTheSamePoint_isADuplicate()
{
    World w;
    w.calibrate();
    // With no elements yet, this snap press finds nothing.
    w.press(300, 300, 1);
    QCOMPARE(QString::fromStdString(w.log.back()),
             QString("box OK [認識不可] クリックされた近くに\r\n　要素はありません"));
    w.trace.elements[0].kind = ElementKind::Line;
    w.trace.elements[0].startX = 10;
    w.trace.elements[0].startY = 20;
    w.trace.elementCount = 1;
    // Under the conversion of the first test, these presses land at (10.25, 19.75) and (9.75,
    // 20.25). Both are near the line's start at (10, 20), so the second snap repeats the first
    // point and is refused.
    w.press(410, 5210, 2);
    w.press(390, 5190, 4);
    QCOMPARE(w.trace.pickedCount, 1);
    QVERIFY(QString::fromStdString(w.log.back()).contains("ポイントの重複"));
}

void PickingTest::presses_writeTheRecoveryFileEveryLogTimingPlusOne()
{
    World w;
    const QString path = recoveryFilePath(w.dir.path());
    // Right presses at (10, 10) only advance the session's click counter. This test never
    // calibrates.
    auto pressRight = [&](int times) {
        for (int i = 0; i < times; ++i)
            w.session.mousePressed(MouseButton::Right, 0, 10, 10);
    };
    // With the default log timing, 50 presses leave no file and the 51st writes it. The second
    // round repeats this, which shows the counter starts over after a write.
    pressRight(50);
    QVERIFY(!QFile::exists(path));
    pressRight(1);
    QVERIFY(QFile::exists(path));
    // Removing the file shows that the second write comes from the counter and not from a file
    // already being there.
    QFile::remove(path);
    pressRight(50);
    QVERIFY(!QFile::exists(path));
    pressRight(1);
    QVERIFY(QFile::exists(path));
}

void PickingTest::presses_withLogTiming0_neverWrite()
{
    World w;
    // A log timing of 0 turns writing off: 200 middle presses write nothing and leave the counter
    // at 0.
    w.settings.logTiming = 0;
    for (int i = 0; i < 200; ++i)
        w.session.mousePressed(MouseButton::Middle, 0, 10, 10);
    QVERIFY(!QFile::exists(recoveryFilePath(w.dir.path())));
    QCOMPARE(w.session.clicksSinceSave(), 0);
}

void PickingTest::fileWrittenDuringCalibration_restoresIntoTheXMeasurement_data()
{
    QTest::addColumn<int>("logTiming");
    // Log timing 1 writes on the second press, which is the second X point. Log timing 2 writes on
    // the third press, which is the first Y point.
    QTest::newRow("written at the second X point") << 1;
    QTest::newRow("written at the first Y point") << 2;
}

// The file holds the image and the elements but not both scales: the start
// loads the image and measures again, as after loading an image.
void PickingTest::fileWrittenDuringCalibration_restoresIntoTheXMeasurement()
{
    QFETCH(int, logTiming);
    World w;
    w.settings.logTiming = logTiming;
    w.trace.imagePath = "/img/plan.png";
    w.trace.elements[0].kind = ElementKind::Line;
    w.trace.elements[0].endX = 7;
    w.trace.elementCount = 1;
    // The World starts in X calibration with an image and one element, as it would right after an
    // image is loaded over a trace.
    w.trace.traceState = TraceState::CalibratingX;
    // These two scripted answers are taken in order by the boxes that the calibration presses
    // raise.
    w.messages.answers = {Answer::Yes, Answer::No};
    w.press(1000, 3000);
    w.press(2000, 3000);
    w.press(1000, 1000);
    QVERIFY(QFile::exists(recoveryFilePath(w.dir.path())));

    World next;
    FakeImageLoader images;
    images.readable = {"/img/plan.png"};
    ScriptedFileDialog files;
    // Restores into a fresh World from the first World's folder. Only the listed image is readable
    // to the loader.
    const RestoreResult result =
        recoverAtStartUp(next.document, w.dir.path(), images, RecoveryPorts{next.messages, next.status, files});
    // Unscaled means the image and elements came back but calibration restarts at X, as the log
    // and traceState below confirm.
    QCOMPARE(result, RestoreResult::Unscaled);
    QCOMPARE(toList(next.log),
             toList({"box OK [ログファイルが見つかりました] 途中で終了したプロセスの復旧作業を行います", xStatus,
                     "box OK [Ｘ方向の測定] 第１点目を指示ください"}));
    QCOMPARE(next.trace.traceState, TraceState::CalibratingX);
    QCOMPARE(next.trace.imagePath, std::string("/img/plan.png"));
    QCOMPARE(next.trace.elementCount, 1);
    QCOMPARE(next.trace.elements[0].endX, 7.0);

    // Entering 25 for two presses 1000 twips apart gives scaleX = 25 / 1000, and the trace moves
    // to Tracing.
    next.input.answers = {std::string("25")};
    next.press(1000, 3000);
    next.press(2000, 3000);
    QCOMPARE(next.trace.scaleX, 25.0 / 1000);
    QCOMPARE(next.trace.traceState, TraceState::Tracing);
}

// The elements of a restore are one group and the next confirm starts the
// one after it: a delete never takes more than the last confirm.
void PickingTest::restoredTrace_isOneGroupAndDeleteTakesTheLastConfirm()
{
    World crashed;
    Trace before;
    before.traceState = TraceState::Tracing;
    before.scaleX = before.scaleY = 0.025;
    before.imagePath = "/img/plan.png";
    // The two saved elements carry different groups, 0 and 1.
    for (std::size_t i = 0; i < 2; ++i) {
        before.elements[i].kind = ElementKind::Line;
        before.elements[i].groupNo = static_cast<std::int16_t>(i);
        before.elements[i].endX = 10.0 + static_cast<double>(i);
    }
    before.elementCount = 2;
    QVERIFY(writeRecoveryFile(before, FakeImageLoader().fitted, crashed.dir.path()));

    World w;
    FakeImageLoader images;
    images.readable = {"/img/plan.png"};
    ScriptedFileDialog files;
    QCOMPARE(recoverAtStartUp(w.document, crashed.dir.path(), images, RecoveryPorts{w.messages, w.status, files}),
             RestoreResult::Restored);
    auto groups = [&] {
        std::vector<int> numbers;
        for (std::int32_t i = 0; i < w.trace.elementCount; ++i)
            numbers.push_back(w.trace.elements[static_cast<std::size_t>(i)].groupNo);
        return numbers;
    };
    // After the restore, both elements share group 1 whatever groups they were saved with.
    QCOMPARE(groups(), (std::vector<int>{1, 1}));

    // Delete takes the whole restored group, both elements at once, and undo brings it back
    // unchanged.
    w.session.mnuDelete();
    QCOMPARE(w.trace.elementCount, 0);
    w.session.undo();
    QCOMPARE(groups(), (std::vector<int>{1, 1}));

    // Each confirmed line (mnuLine, two presses, then Enter, key 13) becomes the next group, first
    // 2 and then 3.
    auto confirmLine = [&](double y) {
        w.session.mnuLine();
        w.press(1000, y);
        w.press(2000, y);
        w.session.keyPressed(13);
    };
    confirmLine(1000);
    confirmLine(2000);
    QCOMPARE(groups(), (std::vector<int>{1, 1, 2, 3}));
    // Each delete takes only the newest group, and two undos restore them both.
    w.session.mnuDelete();
    QCOMPARE(groups(), (std::vector<int>{1, 1, 2}));
    w.session.mnuDelete();
    QCOMPARE(groups(), (std::vector<int>{1, 1}));
    w.session.undo();
    w.session.undo();
    QCOMPARE(groups(), (std::vector<int>{1, 1, 2, 3}));
}

void PickingTest::noImagePress_guides()
{
    World w;
    // Without an image a press only guides: a status hint, a box asking for an image, and then an
    // empty status.
    w.press(100, 100);
    QCOMPARE(toList(w.log),
             toList({"status ファイルメニューから、イメージ読み込みコマンドで"
                     "イメージを読み込み、実寸をスケールするとトレースが可能になります ",
                     "box OK [イメージが指定されていません] トレースするイメージを読み込んでください", "status "}));
}

void PickingTest::backspace_forgetsThePointButLeavesItsCross()
{
    World w;
    w.calibrate();
    w.press(300, 600);
    const std::size_t drawn = w.canvas.drawn.size();
    // One press after calibrate leaves three drawn items on the canvas.
    QCOMPARE(drawn, std::size_t(3));
    // Key 8, Backspace, drops the pick and its vertex but draws nothing new, so the canvas count
    // stays the same.
    w.session.keyPressed(8);
    QCOMPARE(w.trace.pickedCount, 0);
    QCOMPARE(w.trace.vertexCount, std::int16_t(0));
    QCOMPARE(w.canvas.drawn.size(), drawn);
}

void PickingTest::modeKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("lineModeFlag");
    // Keys are the ASCII codes of upper-case letters. mode is the integer value of TraceMode
    // expected afterwards, and the flag is the session's line-mode flag.
    QTest::newRow("A: open polyline") << 65 << 2 << false;
    QTest::newRow("C: closed polyline") << 67 << 3 << false;
    QTest::newRow("L: line") << 76 << 1 << true;
    QTest::newRow("P: point sequence") << 80 << 0 << true;  // P leaves the flag as it was
    // O (79) is not a mode key, so mode 1 and the flag stay as the stored Line mode set them.
    QTest::newRow("O does nothing") << 79 << 1 << true;
}

void PickingTest::modeKeys()
{
    QFETCH(int, key);
    QFETCH(int, mode);
    QFETCH(bool, lineModeFlag);
    World w;
    // Started in the stored line mode, which sets the flag.
    w.settings.traceMode = TraceMode::Line;
    w.session.takeStoredMode();
    w.session.keyPressed(key);
    QCOMPARE(static_cast<int>(w.settings.traceMode), mode);
    QCOMPARE(w.session.lineModeFlag(), lineModeFlag);
    // A key that is ignored logs nothing.
    if (key == 79) {
        QVERIFY(w.log.empty());
        return;
    }
    // A mode key reaches the window, the stored Write/Mode setting and the status line.
    QCOMPARE(w.window.mode, mode);
    QCOMPARE(w.store.value("Write/Mode").toString(), QString::number(mode));
    QCOMPARE(QString::fromStdString(w.log.back()),
             QString("status 点でトレースします・・・確定した時は描画ボタンかエンタキー押してください"));
}

// No QApplication is created; the session is driven only through its fakes.
QTEST_APPLESS_MAIN(PickingTest)
#include "tst_picking.moc"
