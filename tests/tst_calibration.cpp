#include <QtTest>

#include <algorithm>

#include "fakes/CalibrationTexts.h"
#include "fakes/LogList.h"
#include "fakes/SessionWorld.h"
#include "trace/traceSession.h"

using namespace trace;
using ports::Answer;

class CalibrationTest : public QObject {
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
};

void CalibrationTest::calibration_xWithCommonScale()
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

void CalibrationTest::calibration_xAndY_withRetriesRefusalsAndInputs()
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
void CalibrationTest::calibration_negativeYValue_isCheckedForTheGapFirst()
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

void CalibrationTest::calibration_hugeLength_bringsTheBoxBack_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<double>("scaleX");
    QTest::newRow("1e155") << "1e155" << 2 << 25.0 / 1000;
    QTest::newRow("just above 1e12") << "1000000000001" << 2 << 25.0 / 1000;
    QTest::newRow("1e12") << "1e12" << 1 << 1e12 / 1000;
}

void CalibrationTest::calibration_hugeLength_bringsTheBoxBack()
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

void CalibrationTest::calibration_deleteRestartsTheXMeasurement()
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

void CalibrationTest::calibration_zeroDistanceIsRefusedLikeNo()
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

void CalibrationTest::calibration_zoomBetweenClicksKeepsTheDistance()
{
    World w;
    w.trace.traceState = TraceState::CalibratingX;
    w.input.answers = {std::string("25")};
    w.press(1000, 3000);
    w.setZoom(2);
    w.press(4000, 6000);
    QCOMPARE(w.trace.scaleX, 25.0 / 1000);
}

QTEST_APPLESS_MAIN(CalibrationTest)
#include "tst_calibration.moc"
