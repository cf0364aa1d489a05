#include <QtTest>

#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <sstream>

#include "fakes/Fixtures.h"
#include "fakes/ScriptedPorts.h"
#include "fakes/SessionFakes.h"
#include "fakes/SessionWorld.h"
#include "trace/dxfExport.h"
#include "trace/recovery.h"
#include "trace/recoveryFile.h"
#include "trace/traceSession.h"

using namespace trace;
using ports::Answer;

namespace {

const std::string xStatus = "status イメージを実寸化するためＸ方向のスケールを計測します";
const std::string retakeStatus = "status 第１点目を取り直したいときは 'DEL' キーでやり直せます";
const std::string secondXBox = "box OK [Ｘ方向の測定] Ｘ方向の第２点目を指示ください";
const std::string secondXQuestion = "box Yes/No [確認\r\n] 第２点目は正確にポイントできましたか？";
const std::string xInput = "input [スケール設定] 指定された間隔の実寸を入力ください (0)";
const std::string yStatus = "status Ｙ方向の測定を行います　キャンセルするとＹ方向のスケールは"
                            "Ｘ方向と同じに設定されます・・・縦横に誤差がある時に設定";
const std::string yQuestion = "box Yes/No [Y方向の測定\r\n] Y方向に読み込み誤差があるときのみ実行します\r\n"
                              "　キャンセルしますか？\r\n\r\n　　（「いいえ」を選択するとY方向計測を実行します）";
const std::string yMeasureStatus = "status Ｙ方向のスケールを計測します";
const std::string pointQuestion = "box Yes/No [確認\r\n] 第１点目はこれでよいですか？";
const std::string startStatus = "status トレースを始めてください";

QStringList toList(const Log& log)
{
    QStringList list;
    for (const std::string& entry : log)
        list << QString::fromStdString(entry);
    return list;
}

}  // namespace

class SessionTest : public QObject {
    Q_OBJECT
private slots:
    void calibration_xWithCommonScale();
    void calibration_xAndY_withRetriesRefusalsAndInputs();
    void calibration_negativeYValue_isCheckedForTheGapFirst();
    void calibration_hugeLength_bringsTheBoxBack_data();
    void calibration_hugeLength_bringsTheBoxBack();
    void calibration_deleteRestartsTheXMeasurement();
    void calibration_zeroDistanceIsRefusedLikeNo();
    void calibration_zoomBetweenClicksKeepsTheDistance();
    void newTrace_emptiesTheTrace();

    void pickPoint_sameSpotTwice_isRefused();
    void snapPick_data();
    void snapPick();
    void snapPick_twiceToTheSamePoint_isADuplicate();
    void presses_writeTheRecoveryFileEveryLogTimingPlusOne();
    void presses_withLogTiming0_neverWrite();
    void fileWrittenDuringCalibration_restoresIntoTheXMeasurement_data();
    void fileWrittenDuringCalibration_restoresIntoTheXMeasurement();
    void noImagePress_guides();
    void backspace_forgetsThePointButLeavesItsCross();
    void modeKeys_data();
    void modeKeys();

    void confirm_withoutPoints_isRefused();
    void confirm_withTooFewPoints_keepsThePick();
    void delete_removesTheLastGroup();
    void delete_skipsEmptyGroups();
    void delete_whilePicking_removesOnlyTheLastPoint();
    void delete_singleElement_cancelKeepsIt();
    void capacity_502ndMarker_isRefused();
    void capacity_20002ndElement_isRefused();

    void display_zoom2Line();
    void display_arcFromMinus90To90_isTheRightHalf();
    void display_colour7_isBlack();
    void display_followsTheTraceState();

    void wholeTrace_matchesTheDxfFixture();
};

void SessionTest::calibration_xWithCommonScale()
{
    World w;
    w.session.startCalibration();
    w.input.answers = {std::string("25")};
    w.press(1000, 3000);
    w.press(2000, 3000);
    const Log expected{xStatus,
                       "box OK [Ｘ方向の測定] 第１点目を指示ください",
                       retakeStatus,
                       secondXBox,
                       xStatus,
                       secondXQuestion,
                       xInput,
                       yStatus,
                       yQuestion,
                       yMeasureStatus,
                       "box OK [スケール設定終了] Ｘ・Ｙスケールを共通にします",
                       startStatus};
    QCOMPARE(toList(w.log), toList(expected));
    QCOMPARE(w.trace.scaleX, 25.0 / 1000);
    QCOMPARE(w.trace.scaleY, w.trace.scaleX);
    QCOMPARE(w.trace.traceState, TraceState::Tracing);
    QCOMPARE(w.trace.pickedCount, 0);
    QCOMPARE(w.session.calibrationMarkerCount(), std::size_t(0));
    QCOMPARE(w.trace.vertexCount, std::int16_t(0));
    QCOMPARE(w.input.left, 11500.0 / 2 - 3000);
    QCOMPARE(w.input.top, 4000.0);

    // The first trace click is never compared with a calibration marker.
    w.press(2000, 3000);
    QCOMPARE(w.trace.pickedCount, 1);
}

void SessionTest::calibration_xAndY_withRetriesRefusalsAndInputs()
{
    World w;
    w.trace.traceState = TraceState::CalibratingX;
    w.messages.answers = {Answer::No, Answer::Yes, Answer::No, Answer::No, Answer::Yes, Answer::Yes};
    w.input.answers = {std::nullopt, std::string("abc"), std::string("12.5mm"), std::string("13.125"),
                       std::string("12.5")};
    w.press(1000, 3000);
    w.press(1800, 3000);
    QCOMPARE(w.session.calibrationMarkerCount(), std::size_t(1));
    w.press(2000, 3000);
    QCOMPARE(w.trace.traceState, TraceState::CalibratingY);
    QCOMPARE(w.session.calibrationMarkerCount(), std::size_t(2));
    w.press(1000, 1000);
    QCOMPARE(w.session.calibrationMarkerCount(), std::size_t(2));
    w.press(1000, 1000);
    QCOMPARE(w.session.calibrationMarkerCount(), std::size_t(0));
    w.press(1000, 1500);

    const Log expected{retakeStatus,
                       secondXBox,
                       xStatus,
                       secondXQuestion,
                       "box OK [Ｘ方向の測定] もう一度Ｘ方向の第２点目を指示ください",
                       secondXQuestion,
                       xInput,
                       xInput,
                       xInput,
                       yStatus,
                       yQuestion,
                       yMeasureStatus,
                       pointQuestion,
                       "box OK [Ｙ方向の測定] もう一度Ｙ方向の第１点目を指示ください",
                       pointQuestion,
                       "box OK [Ｙ方向の測定を行ってください] 第２点目を指示ください",
                       pointQuestion,
                       "input [スケール設定] 実寸を入力ください (0)",
                       "box OK [スケール設定不可] Ｘスケールとのギャップが大きすぎます",
                       "input [スケール設定] 実寸を入力ください (0)",
                       startStatus};
    QCOMPARE(toList(w.log), toList(expected));
    QCOMPARE(w.trace.scaleX, 12.5 / 1000);
    QCOMPARE(w.trace.scaleY, 12.5 / 500);  // twice the X scale is accepted, 2.1 times was not
    QCOMPARE(w.trace.traceState, TraceState::Tracing);
    QCOMPARE(w.session.calibrationMarkerCount(), std::size_t(0));
}

// The gap to the X scale is checked before a value counts as not positive:
// -30 is too far from it, -0.1 and 0 are not.
void SessionTest::calibration_negativeYValue_isCheckedForTheGapFirst()
{
    World w;
    w.trace.traceState = TraceState::CalibratingX;
    w.messages.answers = {Answer::Yes, Answer::No, Answer::Yes, Answer::Yes};
    w.input.answers = {std::string("12.5"), std::string("-30"), std::string("-0.1"), std::string("0"),
                       std::string("12.5")};
    w.press(1000, 3000);
    w.press(2000, 3000);
    w.press(1000, 1000);
    w.press(1000, 1500);
    const std::string yInput = "input [スケール設定] 実寸を入力ください (0)";
    const QStringList expected =
        toList({pointQuestion, yInput, "box OK [スケール設定不可] Ｘスケールとのギャップが大きすぎます", yInput, yInput,
                yInput, startStatus});
    QCOMPARE(toList(w.log).mid(w.log.size() - expected.size()), expected);
    QCOMPARE(w.trace.scaleY, 12.5 / 500);
    QCOMPARE(w.trace.traceState, TraceState::Tracing);
}

void SessionTest::calibration_hugeLength_bringsTheBoxBack_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<double>("scaleX");
    QTest::newRow("1e155") << "1e155" << 2 << 25.0 / 1000;
    QTest::newRow("just above 1e12") << "1000000000001" << 2 << 25.0 / 1000;
    QTest::newRow("1e12") << "1e12" << 1 << 1e12 / 1000;
}

void SessionTest::calibration_hugeLength_bringsTheBoxBack()
{
    QFETCH(QString, typed);
    QFETCH(int, boxes);
    QFETCH(double, scaleX);
    World w;
    w.trace.traceState = TraceState::CalibratingX;
    w.input.answers = {typed.toStdString(), std::string("25")};
    w.press(1000, 3000);
    w.press(2000, 3000);
    QCOMPARE(int(std::count(w.log.begin(), w.log.end(), xInput)), boxes);
    QCOMPARE(w.trace.scaleX, scaleX);
    QCOMPARE(w.trace.traceState, TraceState::Tracing);
}

void SessionTest::calibration_deleteRestartsTheXMeasurement()
{
    World w;
    w.trace.traceState = TraceState::CalibratingX;
    w.press(1000, 3000);
    w.log.clear();
    w.session.mnuDelete();
    QCOMPARE(toList(w.log), QStringList{"box OK [Ｘ方向の測定] もう一度Ｘ方向の第１点目を指示ください"});
    QCOMPARE(w.trace.pickedCount, 0);
    QVERIFY(!w.session.secondPointPending());
    w.press(1200, 3000);
    QCOMPARE(toList(w.log).mid(1), toList({retakeStatus, secondXBox, xStatus}));
}

void SessionTest::calibration_zeroDistanceIsRefusedLikeNo()
{
    World w;
    w.trace.traceState = TraceState::CalibratingX;
    w.press(1000, 3000);
    w.press(1000, 2000);
    QCOMPARE(QString::fromStdString(w.log.back()),
             QString("box OK [Ｘ方向の測定] もう一度Ｘ方向の第２点目を指示ください"));
    QCOMPARE(w.trace.scaleX, 0.0);
    QCOMPARE(w.session.calibrationMarkerCount(), std::size_t(1));
    QCOMPARE(w.trace.traceState, TraceState::CalibratingX);
}

void SessionTest::calibration_zoomBetweenClicksKeepsTheDistance()
{
    World w;
    w.trace.traceState = TraceState::CalibratingX;
    w.input.answers = {std::string("25")};
    w.press(1000, 3000);
    w.setZoom(2);
    w.press(4000, 6000);
    QCOMPARE(w.trace.scaleX, 25.0 / 1000);
}

void SessionTest::newTrace_emptiesTheTrace()
{
    World w;
    w.calibrate();
    w.press(300, 300);
    w.trace.elementCount = 5;
    w.trace.groupNo = 4;
    w.log.clear();
    w.session.mnuTrace();
    QCOMPARE(w.trace.elementCount, 0);
    QCOMPARE(w.trace.pickedCount, 0);
    QCOMPARE(w.trace.vertexCount, std::int16_t(0));
    QCOMPARE(w.trace.groupNo, std::int16_t(0));
    QCOMPARE(w.trace.traceState, TraceState::NoImage);
    QCOMPARE(w.trace.scaleX, 0.025);  // kept until the next measurement
    QCOMPARE(toList(w.log), toList({"status "}));
}

void SessionTest::pickPoint_sameSpotTwice_isRefused()
{
    World w;
    w.calibrate();
    w.press(300, 600);
    w.press(300, 600);
    QCOMPARE(w.trace.pickedCount, 1);
    QCOMPARE(w.trace.vertexCount, std::int16_t(1));
    QCOMPARE(QString::fromStdString(w.log.back()),
             QString("box OK [ポイントの重複] 同じ点をポイントされました\r\n\r\n　今回のポイントは無効です"));
    QCOMPARE(w.trace.vertices[0].x, 300 * 0.025);
    QCOMPARE(w.trace.vertices[0].y, (6000 - 600) * 0.025);
}

void SessionTest::snapPick_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<double>("clickX");  // real-world units
    QTest::addColumn<double>("clickY");
    QTest::addColumn<bool>("snaps");
    QTest::addColumn<double>("snappedX");
    QTest::addColumn<double>("snappedY");
    // A point element at (10, 10) (its end point is (0, 0)) and a line from (40, 40) to (60, 40).
    QTest::newRow("near the bottom-left corner: the point's end (0, 0)") << 1 << 0.5 << 0.5 << true << 0.0 << 0.0;
    QTest::newRow("near the line's end") << 1 << 58.0 << 42.0 << true << 60.0 << 40.0;
    QTest::newRow("12 units away at zoom 1") << 1 << 72.0 << 40.0 << true << 60.0 << 40.0;
    QTest::newRow("12 units away at zoom 3 is too far") << 3 << 72.0 << 40.0 << false << 0.0 << 0.0;
    QTest::newRow("9 units away at zoom 3") << 3 << 69.0 << 40.0 << true << 60.0 << 40.0;
}

void SessionTest::snapPick()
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
    w.trace.elementCount = 2;
    w.setZoom(zoom);
    const double h = w.trace.pictureHeightTwips();
    w.press(clickX / 0.025 * zoom, h - clickY / 0.025 * zoom, 1);
    if (!snaps) {
        QCOMPARE(toList(w.log), toList({"status ", "box OK [認識不可] クリックされた近くに\r\n　要素はありません"}));
        QCOMPARE(w.trace.vertexCount, std::int16_t(0));
        return;
    }
    QCOMPARE(w.trace.vertexCount, std::int16_t(1));
    QVERIFY(std::fabs(w.trace.vertices[0].x - snappedX) < 1e-9);
    QVERIFY(std::fabs(w.trace.vertices[0].y - snappedY) < 1e-9);
}

void SessionTest::snapPick_twiceToTheSamePoint_isADuplicate()
{
    World w;
    w.calibrate();
    w.press(300, 300, 1);
    QCOMPARE(QString::fromStdString(w.log.back()),
             QString("box OK [認識不可] クリックされた近くに\r\n　要素はありません"));
    w.trace.elements[0].kind = ElementKind::Line;
    w.trace.elements[0].startX = 10;
    w.trace.elements[0].startY = 20;
    w.trace.elementCount = 1;
    w.press(410, 5210, 2);
    w.press(390, 5190, 4);
    QCOMPARE(w.trace.pickedCount, 1);
    QVERIFY(QString::fromStdString(w.log.back()).contains("ポイントの重複"));
}

void SessionTest::presses_writeTheRecoveryFileEveryLogTimingPlusOne()
{
    World w;
    const QString path = recoveryFilePath(w.dir.path());
    auto pressRight = [&](int times) {
        for (int i = 0; i < times; ++i)
            w.session.mousePressed(MouseButton::Right, 0, 10, 10);
    };
    pressRight(50);
    QVERIFY(!QFile::exists(path));
    pressRight(1);
    QVERIFY(QFile::exists(path));
    QFile::remove(path);
    pressRight(50);
    QVERIFY(!QFile::exists(path));
    pressRight(1);
    QVERIFY(QFile::exists(path));
}

void SessionTest::presses_withLogTiming0_neverWrite()
{
    World w;
    w.settings.logTiming = 0;
    for (int i = 0; i < 200; ++i)
        w.session.mousePressed(MouseButton::Middle, 0, 10, 10);
    QVERIFY(!QFile::exists(recoveryFilePath(w.dir.path())));
    QCOMPARE(w.session.clicksSinceSave(), 0);
}

void SessionTest::fileWrittenDuringCalibration_restoresIntoTheXMeasurement_data()
{
    QTest::addColumn<int>("logTiming");
    QTest::newRow("written at the second X point") << 1;
    QTest::newRow("written at the first Y point") << 2;
}

// The file holds the image and the elements but not both scales: the start
// loads the image and measures again, as after loading an image.
void SessionTest::fileWrittenDuringCalibration_restoresIntoTheXMeasurement()
{
    QFETCH(int, logTiming);
    World w;
    w.settings.logTiming = logTiming;
    w.trace.imagePath = "/img/plan.png";
    w.trace.elements[0].kind = ElementKind::Line;
    w.trace.elements[0].endX = 7;
    w.trace.elementCount = 1;
    w.trace.traceState = TraceState::CalibratingX;
    w.messages.answers = {Answer::Yes, Answer::No};
    w.press(1000, 3000);
    w.press(2000, 3000);
    w.press(1000, 1000);
    QVERIFY(QFile::exists(recoveryFilePath(w.dir.path())));

    World next;
    FakeImageLoader images;
    images.readable = {"/img/plan.png"};
    ScriptedFileDialog files;
    const RestoreResult result =
        recoverAtStartUp(next.document, w.dir.path(), images, RecoveryPorts{next.messages, next.status, files});
    QCOMPARE(result, RestoreResult::Unscaled);
    QCOMPARE(toList(next.log),
             toList({"box OK [ログファイルが見つかりました] 途中で終了したプロセスの復旧作業を行います", xStatus,
                     "box OK [Ｘ方向の測定] 第１点目を指示ください"}));
    QCOMPARE(next.trace.traceState, TraceState::CalibratingX);
    QCOMPARE(next.trace.imagePath, std::string("/img/plan.png"));
    QCOMPARE(next.trace.elementCount, 1);
    QCOMPARE(next.trace.elements[0].endX, 7.0);

    next.input.answers = {std::string("25")};
    next.press(1000, 3000);
    next.press(2000, 3000);
    QCOMPARE(next.trace.scaleX, 25.0 / 1000);
    QCOMPARE(next.trace.traceState, TraceState::Tracing);
}

void SessionTest::noImagePress_guides()
{
    World w;
    w.press(100, 100);
    QCOMPARE(toList(w.log),
             toList({"status ファイルメニューから、イメージ読み込みコマンドで"
                     "イメージを読み込み、実寸をスケールするとトレースが可能になります ",
                     "box OK [イメージが指定されていません] トレースするイメージを読み込んでください", "status "}));
}

void SessionTest::backspace_forgetsThePointButLeavesItsCross()
{
    World w;
    w.calibrate();
    w.press(300, 600);
    const std::size_t drawn = w.canvas.drawn.size();
    QCOMPARE(drawn, std::size_t(3));
    w.session.keyPressed(8);
    QCOMPARE(w.trace.pickedCount, 0);
    QCOMPARE(w.trace.vertexCount, std::int16_t(0));
    QCOMPARE(w.canvas.drawn.size(), drawn);
}

void SessionTest::modeKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("lineModeFlag");
    QTest::newRow("A: open polyline") << 65 << 2 << false;
    QTest::newRow("C: closed polyline") << 67 << 3 << false;
    QTest::newRow("L: line") << 76 << 1 << true;
    QTest::newRow("P: point sequence") << 80 << 0 << true;  // P leaves the flag as it was
    QTest::newRow("O does nothing") << 79 << 0 << true;
}

void SessionTest::modeKeys()
{
    QFETCH(int, key);
    QFETCH(int, mode);
    QFETCH(bool, lineModeFlag);
    World w;
    w.trace.lineModeFlag = true;
    w.session.keyPressed(key);
    QCOMPARE(static_cast<int>(w.settings.traceMode), mode);
    QCOMPARE(w.trace.lineModeFlag, lineModeFlag);
    if (key == 79) {
        QVERIFY(w.log.empty());
        return;
    }
    QCOMPARE(w.window.mode, mode);
    QCOMPARE(w.store.value("Write/Mode").toString(), QString::number(mode));
    QCOMPARE(QString::fromStdString(w.log.back()),
             QString("status 点でトレースします・・・確定した時は描画ボタンかエンタキー押してください"));
}

void SessionTest::confirm_withoutPoints_isRefused()
{
    World w;
    w.session.mnuKaku();
    QCOMPARE(toList(w.log), toList({"box OK [点列要素がありません]  描画に必要な点列を指示してください。"}));
    QCOMPARE(w.trace.groupNo, std::int16_t(0));
}

void SessionTest::confirm_withTooFewPoints_keepsThePick()
{
    World w;
    w.calibrate();
    w.session.mnuOpen();
    w.press(300, 600);
    w.log.clear();
    w.session.keyPressed(13);
    QCOMPARE(toList(w.log), toList({"box OK [要素が足りません]  線は２点以上で指示してください。"}));
    QCOMPARE(w.trace.pickedCount, 1);
    QCOMPARE(w.trace.vertexCount, std::int16_t(1));
    QCOMPARE(w.trace.groupNo, std::int16_t(0));
    w.press(900, 600);
    w.session.keyPressed(108);
    QCOMPARE(w.trace.elementCount, 1);
    QCOMPARE(w.trace.elements[0].kind, ElementKind::Line);
    QCOMPARE(w.trace.groupNo, std::int16_t(1));
    QCOMPARE(w.trace.pickedCount, 0);
    QCOMPARE(w.trace.vertexCount, std::int16_t(0));
    QCOMPARE(w.trace.closedPolyline, std::int16_t(0));
}

void SessionTest::delete_removesTheLastGroup()
{
    World w;
    w.calibrate();
    for (int group = 0; group < 3; ++group) {
        w.press(100 + group * 200, 600);
        w.press(200 + group * 200, 600);
        w.session.mnuKaku();
    }
    QCOMPARE(w.trace.elementCount, 6);
    QCOMPARE(w.trace.groupNo, std::int16_t(3));
    QCOMPARE(w.trace.vertexCount, std::int16_t(0));
    w.log.clear();
    w.session.mnuDelete();
    QCOMPARE(toList(w.log), toList({"box OK/Cancel [\r\n確認] １要素削除します"}));
    QCOMPARE(w.trace.elementCount, 4);
    QCOMPARE(w.trace.groupNo, std::int16_t(2));

    // The next confirm overwrites the removed rows.
    w.press(1000, 1000);
    w.session.mnuKaku();
    QCOMPARE(w.trace.elementCount, 5);
    QCOMPARE(w.trace.elements[4].groupNo, std::int16_t(2));
    QCOMPARE(w.trace.elements[4].startX, 1000 * 0.025);
}

void SessionTest::delete_skipsEmptyGroups()
{
    World w;
    w.calibrate();
    w.press(100, 600);
    w.press(300, 600);
    w.session.mnuKaku();
    w.press(500, 600);
    w.session.mnuKaku();
    w.trace.groupNo = 3;  // a confirm in between made nothing
    w.session.mnuDelete();
    QCOMPARE(w.trace.elementCount, 2);
    QCOMPARE(w.trace.groupNo, std::int16_t(1));
}

void SessionTest::delete_whilePicking_removesOnlyTheLastPoint()
{
    World w;
    w.calibrate();
    w.press(100, 600);
    w.session.mnuKaku();
    w.press(300, 600);
    w.press(500, 600);
    w.log.clear();
    w.session.mnuDelete();
    QVERIFY(w.log.empty());
    QCOMPARE(w.trace.pickedCount, 1);
    QCOMPARE(w.trace.vertexCount, std::int16_t(1));
    QCOMPARE(w.trace.elementCount, 1);
}

void SessionTest::delete_singleElement_cancelKeepsIt()
{
    World w;
    w.calibrate();
    w.session.mnuDelete();
    QCOMPARE(QString::fromStdString(w.log.back()), QString("box OK [確認] 削除する要素がありません"));
    w.press(100, 600);
    w.session.mnuKaku();
    w.messages.answers = {Answer::Cancel};
    w.session.mnuDelete();
    QCOMPARE(w.trace.elementCount, 1);
    w.session.mnuDelete();
    QCOMPARE(w.trace.elementCount, 0);
    QCOMPARE(w.trace.groupNo, std::int16_t(0));
}

void SessionTest::capacity_502ndMarker_isRefused()
{
    World w;
    w.calibrate();
    for (int i = 0; i < 501; ++i)
        w.press(10 + i * 2, 600);
    QCOMPARE(w.trace.pickedCount, 501);
    w.log.clear();
    w.press(5000, 600);
    QCOMPARE(w.trace.pickedCount, 501);
    QCOMPARE(w.trace.vertexCount, std::int16_t(501));
    QCOMPARE(toList(w.log),
             toList({"status ", "box OK [ポイントできません] １回に指示できる点の数（501点）に達しました。\r\n"
                                "確定してから続けてください。"}));
}

void SessionTest::capacity_20002ndElement_isRefused()
{
    World w;
    w.calibrate();
    w.trace.elementCount = 20000;
    w.press(100, 600);
    w.press(300, 600);
    w.log.clear();
    w.session.mnuKaku();
    const std::string refusal = "box OK [確定できません] 要素の数が上限（20001要素）に達するため確定できません。\r\n"
                                "DXF出力してから新しいトレースを始めてください。";
    QCOMPARE(toList(w.log), toList({refusal}));
    QCOMPARE(w.trace.elementCount, 20000);
    QCOMPARE(w.trace.pickedCount, 2);

    w.session.mnuLine();
    w.trace.elementCount = 20001;
    w.log.clear();
    w.session.mnuKaku();
    QCOMPARE(toList(w.log), toList({refusal}));
    QCOMPARE(w.trace.vertexCount, std::int16_t(2));

    w.trace.elementCount = 19999;
    w.session.mnuKaku();
    QCOMPARE(w.trace.elementCount, 20000);
    w.press(100, 900);
    w.session.mnuPoint();
    w.session.mnuKaku();
    QCOMPARE(w.trace.elementCount, 20001);
}

void SessionTest::display_zoom2Line()
{
    World w;
    w.trace.traceState = TraceState::Tracing;
    w.trace.scaleX = w.trace.scaleY = 0.1;
    w.setZoom(2);
    TraceElement& line = w.trace.elements[0];
    line.kind = ElementKind::Line;
    line.color = 1;
    line.endX = 10;
    w.trace.elementCount = 1;
    w.session.munRedraw();
    QCOMPARE(w.canvas.drawn.size(), std::size_t(1));
    const double h = 800 * 15;
    QVERIFY((w.canvas.drawn[0].values == std::vector<double>{0, h, 200, h}));
    QVERIFY(w.canvas.drawn[0].color == (ports::Rgb{255, 0, 0}));
}

void SessionTest::display_arcFromMinus90To90_isTheRightHalf()
{
    World w;
    w.trace.traceState = TraceState::Tracing;
    w.trace.scaleX = w.trace.scaleY = 0.1;
    TraceElement& arc = w.trace.elements[0];
    arc.kind = ElementKind::Arc;
    arc.color = 3;
    arc.arc.centerX = 10;
    arc.arc.centerY = 20;
    arc.arc.radius = 5;
    arc.arc.startAngle = -90;
    arc.arc.endAngle = 90;
    w.trace.elementCount = 1;
    w.session.munRedraw();
    QCOMPARE(w.canvas.drawn.size(), std::size_t(1));
    const auto& drawn = w.canvas.drawn[0];
    QCOMPARE(drawn.kind, std::string("arc"));
    QVERIFY((drawn.values ==
             std::vector<double>{100, 6000 - 200, 50, 270.0 / 180 * 3.14159265358979, 90.0 / 180 * 3.14159265358979}));
    QVERIFY(std::fabs(drawn.values[3] - 3 * M_PI / 2) < 1e-12);
    QVERIFY(drawn.color == (ports::Rgb{0, 255, 0}));
}

void SessionTest::display_colour7_isBlack()
{
    World w;
    w.trace.traceState = TraceState::Tracing;
    w.trace.scaleX = w.trace.scaleY = 0.1;
    for (std::size_t i = 0; i < 4; ++i) {
        w.trace.elements[i].kind = static_cast<ElementKind>(i);
        w.trace.elements[i].color = 7;
        w.trace.elements[i].arc.radius = 1;
    }
    w.trace.elementCount = 4;
    w.session.munRedraw();
    QCOMPARE(w.canvas.drawn.size(), std::size_t(6));
    for (const auto& primitive : w.canvas.drawn)
        QVERIFY(primitive.color == (ports::Rgb{0, 0, 0}));
}

void SessionTest::display_followsTheTraceState()
{
    World w;
    w.trace.pickedPoints[0].startX = 100;
    w.trace.pickedPoints[0].startY = 200;
    w.trace.pickedPoints[0].color = 4;
    w.trace.pickedCount = 1;
    w.trace.elements[0].kind = ElementKind::Line;
    w.trace.elementCount = 1;

    w.trace.traceState = TraceState::CalibratingX;
    w.session.munRedraw();
    QCOMPARE(w.canvas.drawn.size(), std::size_t(3));  // the marker only
    QVERIFY(w.canvas.drawn[0].color == (ports::Rgb{0, 0, 255}));  // its dot: blue, not cyan
    QVERIFY(w.canvas.drawn[1].color == (ports::Rgb{0, 255, 255}));

    w.trace.traceState = TraceState::CalibratingY;
    w.session.munRedraw();
    QCOMPARE(w.canvas.drawn.size(), std::size_t(0));  // no scale yet
    w.trace.scaleX = w.trace.scaleY = 0.1;
    w.session.munRedraw();
    QCOMPARE(w.canvas.drawn.size(), std::size_t(4));  // marker and element
}

// A whole trace as a person makes it: the contract the main window keeps.
void SessionTest::wholeTrace_matchesTheDxfFixture()
{
    World w;
    w.session.mnuTrace();
    w.session.startCalibration();
    w.input.answers = {std::string("25")};
    w.press(1000, 3000);
    w.press(2000, 3000);
    QCOMPARE(w.trace.scaleX, 0.025);

    // A point sequence at zoom 1.
    w.session.keyPressed(80);
    w.press(1500, 1500);
    w.press(3000, 1500);
    w.session.keyPressed(13);

    // A line of two segments at zoom 1.
    w.session.keyPressed(76);
    w.press(400, 5000);
    w.press(1600, 5000);
    w.press(1600, 4000);
    w.session.keyPressed(13);

    // At zoom 3: an open polyline over a half circle and a closed one around a circle.
    w.setZoom(3);
    auto around = [&](double cx, double cy, double r, double degrees) {
        const double a = degrees * M_PI / 180;
        w.press(std::round((cx + r * std::cos(a)) * 3), std::round((cy - r * std::sin(a)) * 3));
    };
    w.session.keyPressed(65);
    for (double degrees : {0.0, 45.0, 90.0, 135.0, 180.0})
        around(3000, 3000, 600, degrees);
    w.session.keyPressed(13);
    w.session.keyPressed(67);
    for (int i = 0; i < 8; ++i)
        around(4500, 1500, 300, i * 45.0);
    w.session.keyPressed(13);
    QCOMPARE(w.trace.groupNo, std::int16_t(4));
    const std::int32_t beforeDelete = w.trace.elementCount;
    QVERIFY(w.trace.elements[static_cast<std::size_t>(beforeDelete - 1)].kind == ElementKind::Circle);

    // Back at zoom 1: the closed polyline goes again.
    w.setZoom(1);
    w.session.mnuDelete();
    QCOMPARE(w.trace.groupNo, std::int16_t(3));
    QVERIFY(w.trace.elementCount < beforeDelete);

    // A line snapped with Shift to the end of the first line, then a free point.
    w.session.keyPressed(76);
    w.press(1610, 4010, 1);
    w.press(2600, 4500);
    w.session.keyPressed(13);
    const TraceElement& snapped = w.trace.elements[static_cast<std::size_t>(w.trace.elementCount - 1)];
    QCOMPARE(snapped.startX, 1600 * 0.025);
    QCOMPARE(snapped.startY, (6000 - 4000) * 0.025);

    std::ostringstream dxf;
    writeDxfFile(w.trace, dxf);
    compareWithFixture(QByteArray::fromStdString(dxf.str()), QFINDTESTDATA("data/whole_trace.dxf"));
}

QTEST_APPLESS_MAIN(SessionTest)
#include "tst_session.moc"
