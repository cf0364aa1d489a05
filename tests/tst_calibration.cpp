/*
 * Runs the calibration step of a trace session in a fake World and checks its results. Each test
 * presses points at twip coordinates and queues the answers that message boxes and input boxes
 * will give. It then compares the logged boxes and statuses, the X and Y scales, the trace state
 * and the calibration markers. Calibration measures two X points and takes their real length. It
 * then either uses that scale for Y or measures two Y points and takes a second length. The cases
 * cover retakes, refused or out-of-range lengths, the allowed gap between the two scales,
 * deletion, zero distance and zoom.
 */
#include <QtTest>

#include <algorithm>
#include <cmath>

#include "text/typedNumber.h"
#include "fakes/CalibrationTexts.h"
#include "fakes/LogList.h"
#include "fakes/SessionWorld.h"
#include "trace/recoveryFile.h"
#include "interaction/traceSession.h"

using namespace trace;
using ports::Answer;

class CalibrationTest : public QObject {
    Q_OBJECT
private slots:
    void calibration_xWithCommonScale();
    void calibration_xAndY_withRetriesRefusalsAndInputs();
    void calibration_negativeYValue_isCheckedForTheGapFirst();
    void calibration_lengthOutOfRange_bringsTheBoxBack_data();
    void calibration_lengthOutOfRange_bringsTheBoxBack();
    void calibration_yScaleFarBelowTheXScale_isRefused_data();
    void calibration_yScaleFarBelowTheXScale_isRefused();
    void calibration_extremeLengths_giveElementsTheRecoveryFileHolds_data();
    void calibration_extremeLengths_giveElementsTheRecoveryFileHolds();
    void calibration_deleteRestartsTheXMeasurement();
    void calibration_zeroDistanceIsRefusedLikeNo();
    void calibration_zoomBetweenClicksKeepsTheDistance();
};

void CalibrationTest::calibration_xWithCommonScale()
{
    World w;
    // Starting through the session gives the opening X status and first-point box that the tests
    // which set traceState to CalibratingX directly never log.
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
    // The X scale is the typed length over the twip distance between the two clicks: 25 / (2000 -
    // 1000) = 0.025.
    QCOMPARE(w.trace.scaleX, 25.0 / 1000);
    QCOMPARE(w.trace.scaleY, w.trace.scaleX);
    QCOMPARE(w.trace.traceState, TraceState::Tracing);
    QCOMPARE(w.trace.pickedCount, 0);
    // Once the scale is set, no calibration marker remains and no trace vertex has been made.
    QCOMPARE(w.session.calibrationMarkerCount(), std::size_t(0));
    QCOMPARE(w.trace.vertexCount, std::int16_t(0));
    QCOMPARE(w.input.left, 11500.0 / 2 - 3000);
    QCOMPARE(w.input.top, 4000.0);

    // The first trace click is never compared with a calibration marker.
    w.press(2000, 3000);
    // This press, at the same place as the last X point, is picked as an ordinary trace point.
    QCOMPARE(w.trace.pickedCount, 1);
}

void CalibrationTest::calibration_xAndY_withRetriesRefusalsAndInputs()
{
    World w;
    // Starting in CalibratingX skips the start status, so the log opens with the first click's
    // messages.
    w.trace.traceState = TraceState::CalibratingX;
    // In order: reject the second X point at 1800, accept the one at 2000, refuse a common scale,
    // reject the first Y point once, then accept it and the second Y point.
    w.messages.answers = {Answer::No, Answer::Yes, Answer::No, Answer::No, Answer::Yes, Answer::Yes};
    // The X box takes three answers: a cancel and "abc" bring it back, and "12.5mm" is read as
    // 12.5. The Y box then takes 13.125 (refused) and 12.5.
    w.input.answers = {std::nullopt, std::string("abc"), std::string("12.5mm"), std::string("13.125"),
                       std::string("12.5")};
    w.press(1000, 3000);
    w.press(1800, 3000);
    // The rejected second point leaves only the first marker, so the X distance is still measured
    // from 1000 to 2000.
    QCOMPARE(w.session.calibrationMarkerCount(), std::size_t(1));
    w.press(2000, 3000);
    QCOMPARE(w.trace.traceState, TraceState::CalibratingY);
    QCOMPARE(w.session.calibrationMarkerCount(), std::size_t(2));
    w.press(1000, 1000);
    // Answering No to the first Y point keeps the marker count at 2.
    QCOMPARE(w.session.calibrationMarkerCount(), std::size_t(2));
    w.press(1000, 1000);
    QCOMPARE(w.session.calibrationMarkerCount(), std::size_t(0));
    // The Y distance is 500 twips. 13.125 / 500 = 0.02625 is 2.1 times the X scale of 0.0125 and
    // draws the gap message; 12.5 / 500 = 0.025 is accepted.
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
    // Accept the second X point, refuse a common scale, then accept both Y points.
    w.messages.answers = {Answer::Yes, Answer::No, Answer::Yes, Answer::Yes};
    // Of the four Y lengths, only -30 brings the gap message; -0.1 and 0 just bring the box back,
    // and the final 12.5 is taken.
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
    // Only the tail of the log is compared, from the Y point question on; the X part is covered by
    // the other tests.
    QCOMPARE(toList(w.log).mid(w.log.size() - expected.size()), expected);
    QCOMPARE(w.trace.scaleY, 12.5 / 500);
    QCOMPARE(w.trace.traceState, TraceState::Tracing);
}

void CalibrationTest::calibration_lengthOutOfRange_bringsTheBoxBack_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<double>("scaleX");
    // Typed lengths are accepted only from 1e-12 to 1e12, both ends included. Outside that range
    // the box shows again, so it appears twice and the queued 25 gives 0.025.
    QTest::newRow("1e155") << "1e155" << 2 << 25.0 / 1000;
    QTest::newRow("just above 1e12") << "1000000000001" << 2 << 25.0 / 1000;
    // The upper bound itself is taken: 1e12 over 1000 twips gives an X scale of 1e9.
    QTest::newRow("1e12") << "1e12" << 1 << 1e12 / 1000;
    QTest::newRow("1e-200") << "1e-200" << 2 << 25.0 / 1000;
    QTest::newRow("subnormal 1e-320") << "1e-320" << 2 << 25.0 / 1000;
    QTest::newRow("the least double") << "4.9e-324" << 2 << 25.0 / 1000;
    // A value too small for any double is refused the same way as the other tiny ones.
    QTest::newRow("below any double") << "1e-400" << 2 << 25.0 / 1000;
    QTest::newRow("just below 1e-12") << "9.99e-13" << 2 << 25.0 / 1000;
    QTest::newRow("1e-12") << "1e-12" << 1 << 1e-12 / 1000;
}

void CalibrationTest::calibration_lengthOutOfRange_bringsTheBoxBack()
{
    QFETCH(QString, typed);
    QFETCH(int, boxes);
    QFETCH(double, scaleX);
    World w;
    w.trace.traceState = TraceState::CalibratingX;
    // The 25 is used only when the first value is refused; otherwise it is left unread.
    w.input.answers = {typed.toStdString(), std::string("25")};
    w.press(1000, 3000);
    w.press(2000, 3000);
    // Counting the X input entries in the log tells how often the box appeared.
    QCOMPARE(int(std::count(w.log.begin(), w.log.end(), xInput)), boxes);
    QCOMPARE(w.trace.scaleX, scaleX);
    QCOMPARE(w.trace.traceState, TraceState::Tracing);
}

void CalibrationTest::calibration_yScaleFarBelowTheXScale_isRefused_data()
{
    // X: 12.5 over 1000 twips. Y: over 500 twips, so that a typed 6.25 is
    // the X scale; 3.0488 is the X scale divided by 2.05, 12.8125 times it.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    // Even lengths far below the accepted range draw exactly one gap message when typed for Y.
    QTest::newRow("1e-200") << "1e-200" << true;
    QTest::newRow("subnormal 1e-320") << "1e-320" << true;
    QTest::newRow("1e-12") << "1e-12" << true;
    // 3.04 / 500 = 0.00608 lies below 0.0125 / 2.05 ≈ 0.0060976, so it is refused; 3.05 gives
    // 0.0061, which lies above and is kept.
    QTest::newRow("just below the X scale / 2.05") << "3.04" << true;
    QTest::newRow("just above the X scale / 2.05") << "3.05" << false;
    // 12.8 / 500 = 0.0256 stays under 2.05 × 0.0125 = 0.025625; 12.85 gives 0.0257 and is refused.
    QTest::newRow("just below 2.05 times the X scale") << "12.8" << false;
    QTest::newRow("just above 2.05 times the X scale") << "12.85" << true;
}

// A Y scale far below the X scale is refused like one far above it, with the
// same message; the box then takes the next value.
void CalibrationTest::calibration_yScaleFarBelowTheXScale_isRefused()
{
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    World w;
    w.trace.traceState = TraceState::CalibratingX;
    // Accept the second X point, refuse a common scale, accept both Y points. The Y box then takes
    // the typed value and, only after a refusal, 6.25.
    w.messages.answers = {Answer::Yes, Answer::No, Answer::Yes, Answer::Yes};
    w.input.answers = {std::string("12.5"), typed.toStdString(), std::string("6.25")};
    w.press(1000, 3000);
    w.press(2000, 3000);
    w.press(1000, 1000);
    w.press(1000, 1500);
    const std::string gap = "box OK [スケール設定不可] Ｘスケールとのギャップが大きすぎます";
    QCOMPARE(int(std::count(w.log.begin(), w.log.end(), gap)), refused ? 1 : 0);
    // A kept value is expected as the box reads it, by its leading number over the 500 twip Y
    // distance.
    QCOMPARE(w.trace.scaleY, refused ? 6.25 / 500 : text::leadingNumber(typed.toStdString()) / 500);
    QCOMPARE(w.trace.traceState, TraceState::Tracing);
}

void CalibrationTest::calibration_extremeLengths_giveElementsTheRecoveryFileHolds_data()
{
    QTest::addColumn<QString>("xLength");
    QTest::addColumn<QString>("yLength");  // empty: the X scale for both
    QTest::newRow("smallest, common") << "1e-12"
                                      << "";
    QTest::newRow("smallest X and Y") << "1e-12"
                                      << "1e-12";
    QTest::newRow("largest, common") << "1e12"
                                     << "";
    // The X scale is 1e12 / 1000 = 1e9 and the Y scale is 1e12 / 500 = 2e9, exactly the ratio the
    // first test accepts.
    QTest::newRow("largest X, Y twice its scale") << "1e12"
                                                  << "1e12";
    // The X scale is 1000 / 1000 = 1. The Y scale is 243.91 / 500 = 0.48782, and 1 / 0.48782 ≈
    // 2.04994 is just inside 2.05.
    QTest::newRow("Y at the X scale / 2.05") << "1000"
                                             << "243.91";
}

// Whatever the lengths the boxes take, a closed polyline becomes a circle the
// recovery file writes and reads back.
void CalibrationTest::calibration_extremeLengths_giveElementsTheRecoveryFileHolds()
{
    QFETCH(QString, xLength);
    QFETCH(QString, yLength);
    World w;
    w.trace.traceState = TraceState::CalibratingX;
    const bool common = yLength.isEmpty();
    // The second answer decides the common scale: Yes keeps one scale, and then no Y points or Y
    // length are asked.
    w.messages.answers = {Answer::Yes, common ? Answer::Yes : Answer::No, Answer::Yes, Answer::Yes};
    w.input.answers = {xLength.toStdString()};
    if (!common)
        w.input.answers.push_back(yLength.toStdString());
    w.press(1000, 3000);
    w.press(2000, 3000);
    if (!common) {
        w.press(1000, 1000);
        w.press(1000, 1500);
    }
    QCOMPARE(w.trace.traceState, TraceState::Tracing);
    // Every queued length was used, so none of the extreme values was refused.
    QVERIFY(w.input.answers.empty());

    w.session.keyPressed(67);  // closed polyline
    // The three points all lie 1000 twips from (2000, 2000), so they fix one circle whatever the
    // scales are.
    w.press(1000, 2000);
    w.press(3000, 2000);
    w.press(2000, 1000);
    // After key 13 the three clicks stand as a single element, which must be a circle with a
    // finite positive radius.
    w.session.keyPressed(13);
    QCOMPARE(w.trace.elementCount, 1);
    const TraceElement& circle = w.trace.elements[0];
    QCOMPARE(circle.kind, ElementKind::Circle);
    QVERIFY(std::isfinite(circle.arc.radius) && circle.arc.radius > 0);
    // The trace is written to recovery-file bytes and read back, and the radius must come back
    // unchanged.
    const auto read = readRecoveryFile(recoveryFileBytes(w.trace, {}));
    QVERIFY(read.has_value());
    QCOMPARE(read->elements.size(), std::size_t(1));
    QCOMPARE(read->elements[0].arc.radius, circle.arc.radius);
}

void CalibrationTest::calibration_deleteRestartsTheXMeasurement()
{
    World w;
    w.trace.traceState = TraceState::CalibratingX;
    w.press(1000, 3000);
    // Clearing the log leaves only what the delete itself adds.
    w.log.clear();
    w.session.mnuDelete();
    QCOMPARE(toList(w.log), QStringList{"box OK [Ｘ方向の測定] もう一度Ｘ方向の第１点目を指示ください"});
    QCOMPARE(w.trace.pickedCount, 0);
    // After the delete, the second-point step is no longer pending and no point is picked, so the
    // next click counts as a first point again.
    QVERIFY(!w.session.secondPointPending());
    w.press(1200, 3000);
    // mid(1) skips the delete's message; the click then logs the same three entries as a first X
    // click.
    QCOMPARE(toList(w.log).mid(1), toList({retakeStatus, secondXBox, xStatus}));
}

void CalibrationTest::calibration_zeroDistanceIsRefusedLikeNo()
{
    World w;
    w.trace.traceState = TraceState::CalibratingX;
    w.press(1000, 3000);
    // The two points share x and differ only in y, so the X distance is zero and the point is
    // turned away like a No answer.
    w.press(1000, 2000);
    QCOMPARE(QString::fromStdString(w.log.back()),
             QString("box OK [Ｘ方向の測定] もう一度Ｘ方向の第２点目を指示ください"));
    // No length was asked for, so the X scale keeps its starting value 0 and the first marker
    // stays.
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
    // At zoom 2 this press stands for the same point as (2000, 3000) at zoom 1, so the distance
    // stays 1000 twips and 25 still gives 0.025.
    w.press(4000, 6000);
    QCOMPARE(w.trace.scaleX, 25.0 / 1000);
}

QTEST_APPLESS_MAIN(CalibrationTest)
#include "tst_calibration.moc"
