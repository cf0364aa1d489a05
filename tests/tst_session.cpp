/*
 * Drives the trace session through the World fake and checks what follows each menu call, key
 * press or mouse press: the trace counters, the logged message boxes and the primitives the canvas
 * records. World bundles the session with the trace data it edits, a message log, scripted answers
 * for boxes and input prompts, and a canvas. Tests may set trace fields directly to reach a state
 * quickly. Most tests call calibrate first, after which presses land in drawing units at a scale
 * of 0.025. The last test writes the stored elements as DXF and compares them with a fixture file.
 */
#include <QtTest>

#include <cmath>
#include <sstream>

#include "fakes/Fixtures.h"
#include "fakes/LogList.h"
#include "fakes/SessionWorld.h"
#include "dxf/traceFile.h"
#include "interaction/traceSession.h"

using namespace trace;
using ports::Answer;

// Each private slot is one Qt Test case, run in declaration order. Every case builds its own
// World, so no trace state carries from one case to the next.
class SessionTest : public QObject {
    Q_OBJECT
private slots:
    void newTrace_emptiesTheTrace();

    void confirm_withoutPoints_isRefused();
    void confirm_withTooFewPoints_keepsThePick();
    void confirm_afterARefusal_takesTheCurrentGroup();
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

// Seeds the counters with values a real trace would leave (one press, five elements, group 4) so
// mnuTrace has something to reset. The log is cleared first, so the single expected entry is the
// status line that mnuTrace posts.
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

// With no calibration and no picks, a confirm only shows the refusal box and does not advance the
// group number.
void SessionTest::confirm_withoutPoints_isRefused()
{
    World w;
    w.session.mnuKaku();
    QCOMPARE(toList(w.log), toList({"box OK [点列要素がありません]  描画に必要な点列を指示してください。"}));
    QCOMPARE(w.trace.groupNo, std::int16_t(0));
}

// One pick in an open polyline is too few. The confirm is refused but the pick is kept, so one
// more press is enough to complete the line.
void SessionTest::confirm_withTooFewPoints_keepsThePick()
{
    World w;
    w.calibrate();
    w.session.mnuOpen();
    w.press(300, 600);
    w.log.clear();
    // The key press acts as the confirm here: the log holds the too-few-points refusal, and no
    // element appears.
    w.session.keyPressed(13);
    QCOMPARE(toList(w.log), toList({"box OK [要素が足りません]  線は２点以上で指示してください。"}));
    QCOMPARE(w.trace.pickedCount, 1);
    QCOMPARE(w.trace.vertexCount, std::int16_t(1));
    QCOMPARE(w.trace.groupNo, std::int16_t(0));
    w.press(900, 600);
    // This key also confirms. With two vertices the pending pick becomes one Line element, the
    // group number moves from 0 to 1, and both pick counters return to 0.
    w.session.keyPressed(108);
    QCOMPARE(w.trace.elementCount, 1);
    QCOMPARE(w.trace.elements[0].kind, ElementKind::Line);
    QCOMPARE(w.trace.groupNo, std::int16_t(1));
    QCOMPARE(w.trace.pickedCount, 0);
    QCOMPARE(w.trace.vertexCount, std::int16_t(0));
}

// A closed polyline of one point is refused and keeps its pick; the open
// polyline confirmed after it converts both points into the current group.
void SessionTest::confirm_afterARefusal_takesTheCurrentGroup()
{
    World w;
    w.calibrate();
    // The group is set to 3 directly, so the checks below show that the new element takes the
    // current group rather than 0, and that the group then advances to 4.
    w.trace.groupNo = 3;
    w.session.mnuClose();
    w.press(100, 100);
    w.session.mnuKaku();
    QCOMPARE(w.trace.vertexCount, std::int16_t(1));
    QCOMPARE(w.trace.elementCount, 0);
    w.session.mnuOpen();
    w.press(500, 300);
    w.session.mnuKaku();
    QCOMPARE(w.trace.vertexCount, std::int16_t(0));
    QCOMPARE(w.trace.elementCount, 1);
    QCOMPARE(w.trace.elements[0].groupNo, std::int16_t(3));
    QCOMPARE(w.trace.groupNo, std::int16_t(4));
}

// Three confirms of two presses each. Every group yields two elements here, so there are 6
// elements in groups 0 to 2 and the group number is 3.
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
    // The delete asks through an OK/Cancel box. With no answer queued the removal goes ahead and
    // takes both elements of group 2, leaving 4 elements and a group number of 2.
    w.session.mnuDelete();
    QCOMPARE(toList(w.log), toList({"box OK/Cancel [\r\n確認] １要素削除します"}));
    QCOMPARE(w.trace.elementCount, 4);
    QCOMPARE(w.trace.groupNo, std::int16_t(2));

    // The next confirm overwrites the removed rows.
    w.press(1000, 1000);
    w.session.mnuKaku();
    QCOMPARE(w.trace.elementCount, 5);
    QCOMPARE(w.trace.elements[4].groupNo, std::int16_t(2));
    // startX is the 1000-pixel press times the 0.025 scale, 25, which shows that row 4 was filled
    // by the new confirm.
    QCOMPARE(w.trace.elements[4].startX, 1000 * 0.025);
}

// Group 0 holds two elements and group 1 holds one. Setting the group number to 3 leaves group 2
// empty, so the delete must walk down past it to group 1. That removes one element (3 becomes 2)
// and sets the group number to 1.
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

// After one confirmed element, two picks are pending. The delete drops only the last pick, posts
// nothing to the log, and leaves the confirmed element alone.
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
    // With no elements, the delete only reports that there is nothing to remove.
    w.session.mnuDelete();
    QCOMPARE(QString::fromStdString(w.log.back()), QString("box OK [確認] 削除する要素がありません"));
    w.press(100, 600);
    w.session.mnuKaku();
    // The queued Cancel answers the confirmation box, so the element stays. The next delete has no
    // Cancel queued and removes it, which returns the group number to 0.
    w.messages.answers = {Answer::Cancel};
    w.session.mnuDelete();
    QCOMPARE(w.trace.elementCount, 1);
    w.session.mnuDelete();
    QCOMPARE(w.trace.elementCount, 0);
    QCOMPARE(w.trace.groupNo, std::int16_t(0));
}

// 501 presses, two pixels apart, fill the pick limit exactly. The 502nd press, far to the right,
// is refused with a status update and a box naming the 501-point limit, and neither counter moves.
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

// The element limit is 20001. From 20000, confirming the two picks would give 20002 elements, so
// the confirm is refused as a whole and both picks are kept.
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

    // After mnuLine the same two vertices make a single element. At 20001 that is still refused,
    // and the vertices are kept for the next try.
    w.session.mnuLine();
    w.trace.elementCount = 20001;
    w.log.clear();
    w.session.mnuKaku();
    QCOMPARE(toList(w.log), toList({refusal}));
    QCOMPARE(w.trace.vertexCount, std::int16_t(2));

    // From 19999 the line confirm yields 20000. A single point confirmed after mnuPoint then
    // reaches exactly 20001, which is still accepted.
    w.trace.elementCount = 19999;
    w.session.mnuKaku();
    QCOMPARE(w.trace.elementCount, 20000);
    w.press(100, 900);
    w.session.mnuPoint();
    w.session.mnuKaku();
    QCOMPARE(w.trace.elementCount, 20001);
}

// A line from (0, 0) to (10, 0) at scale 0.1 and zoom 2. 10 / 0.1 gives 100 pixels, doubled to
// 200. Drawing y 0 maps to h = 12000, twice the 6000 that the arc test uses at zoom 1. Colour 1 is
// expected to draw red.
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

// Centre (10, 20) at scale 0.1 is pixel (100, 200), with y flipped to 6000 − 200, and radius 5
// becomes 50. The start angle of −90° is expected as 270° in radians, built from the literal
// 3.14159265358979, so the exact vector comparison needs the drawn values to match that bit for
// bit. The next check ties it to 3π/2 within 1e-12. Colour 3 draws green.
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

// One element of each kind 0 to 3, all in colour 7, together produce six primitives, so at least
// one kind draws more than one primitive. Every primitive must be black. A radius of 1 keeps the
// curved kinds from being zero-sized.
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

// One picked marker (colour 4) and one Line element; traceState alone decides which of them is
// drawn. While calibrating X only the marker appears. In CalibratingY nothing is drawn until both
// scales are set.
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
    // The scripted input answers the length prompt with 25. The two presses are 1000 pixels apart,
    // and the expected scale 0.025 equals 25 / 1000.
    w.input.answers = {std::string("25")};
    w.press(1000, 3000);
    w.press(2000, 3000);
    QCOMPARE(w.trace.scaleX, 0.025);

    // A point sequence at zoom 1.
    w.session.keyPressed(80);
    w.press(1500, 1500);
    w.press(3000, 1500);
    // As in the confirm tests, this key confirms the picks of the mode chosen just before. The
    // four blocks below give four groups in all.
    w.session.keyPressed(13);

    // A line of two segments at zoom 1.
    w.session.keyPressed(76);
    w.press(400, 5000);
    w.press(1600, 5000);
    w.press(1600, 4000);
    w.session.keyPressed(13);

    // At zoom 3: an open polyline over a half circle and a closed one around a circle.
    w.setZoom(3);
    // around presses the point at the given angle on a circle given in zoom-1 pixels. The sine
    // term is subtracted because pixel y grows downward, and both coordinates are multiplied by 3
    // and rounded to the zoom-3 pixel the press needs.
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
    // Four confirms leave the group number at 4. The eight points around the second centre come
    // back as a Circle, which is checked on the last element before the delete.
    QCOMPARE(w.trace.groupNo, std::int16_t(4));
    const std::int32_t beforeDelete = w.trace.elementCount;
    QVERIFY(w.trace.elements[static_cast<std::size_t>(beforeDelete - 1)].kind == ElementKind::Circle);

    // Back at zoom 1: the closed polyline goes again.
    w.setZoom(1);
    // At zoom 1 the delete removes the whole circle group, so the element count drops and the
    // group number returns to 3.
    w.session.mnuDelete();
    QCOMPARE(w.trace.groupNo, std::int16_t(3));
    QVERIFY(w.trace.elementCount < beforeDelete);

    // A line snapped with Shift to the end of the first line, then a free point.
    w.session.keyPressed(76);
    // The third argument marks the Shift press. Ten pixels off in each axis, it must land on the
    // first line's end (1600, 4000): startX is 1600 × 0.025 = 40 and startY is (6000 − 4000) ×
    // 0.025 = 50.
    w.press(1610, 4010, 1);
    w.press(2600, 4500);
    w.session.keyPressed(13);
    const TraceElement& snapped = w.trace.elements[static_cast<std::size_t>(w.trace.elementCount - 1)];
    QCOMPARE(snapped.startX, 1600 * 0.025);
    QCOMPARE(snapped.startY, (6000 - 4000) * 0.025);

    std::ostringstream dxf;
    // Only the stored elements go to the DXF writer. The output is compared with
    // data/whole_trace.dxf, which QFINDTESTDATA locates.
    dxf::writeDxfFile(w.trace.storedElements(), dxf);
    compareWithFixture(QByteArray::fromStdString(dxf.str()), QFINDTESTDATA("data/whole_trace.dxf"));
}

// QTEST_APPLESS_MAIN runs the cases without creating a QApplication. The moc include supplies the
// meta-object code for the Q_OBJECT class defined in this source file.
QTEST_APPLESS_MAIN(SessionTest)
#include "tst_session.moc"
