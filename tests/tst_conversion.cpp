/*
 * Checks polyline conversion from end to end: a chain of picked vertices and a trace mode go
 * through convert, and each test checks the result code, the element kinds as a string of letters
 * (L, A and C for line, arc and circle), the element geometry and attributes, the entity-count
 * limits and the refusal when the store is full. Several tests reuse one PolylineConverter across
 * conversions because it keeps a running entity record count that later conversions are checked
 * against. ScriptedMessagePort collects the message boxes, so a test can require that none was
 * shown, or exactly one with a given text and title. Some tests set rad to 0 so that similar arcs
 * stay apart and each segment can be seen on its own.
 */
#include <QtTest>

#include <cmath>
#include <random>

#include "conversion/polylineConverter.h"
#include "conversion/stages.h"
#include "fakes/ConversionChains.h"
#include "fakes/ScriptedMessagePort.h"
#include "geometry/inkAngle.h"

using namespace conversion;
using trace::ElementKind;
using trace::TraceElement;
using trace::TraceMode;
using trace::TraceVertex;

// QTest data columns can only hold registered metatypes, so both enums are declared before the
// _data functions store them.
Q_DECLARE_METATYPE(TraceMode)
Q_DECLARE_METATYPE(ConversionResult)

namespace {

// The absolute tolerance is 1e-9, for values that come out of trigonometry and so cannot be
// compared exactly.
bool near(double a, double b) { return std::fabs(a - b) < 1e-9; }

}  // namespace

// Each private slot is a QtTest function; a slot ending in _data fills the table that its namesake
// reads row by row with QFETCH.
class ConversionTest : public QObject {
    Q_OBJECT
private slots:
    void chainBecomes_data();
    void chainBecomes();
    void convertedElements_carryGroupLayerLineTypeAndColor();
    void openThreePointArc_runsOverTheTopFromTheEndPoint();
    void closedThreePointChain_withoutCircle_givesALine();

    void closedChain_addsClosingSegmentUnlessItReturnsToItsStart_data();
    void closedChain_addsClosingSegmentUnlessItReturnsToItsStart();
    void openChain_endSegmentsTakeTheirOneShareWhole();
    void longestChain_givesOneRowPerSegmentWithoutMessage();
    void tooManySegments_isRefusedWithFlowError003();

    void entityCount_refusesThe5001stLineOrArc_data();
    void entityCount_refusesThe5001stLineOrArc();
    void entityCount_overflowedConversion_appendsNothingAndKeepsTheCount();
    void fullStore_refusesWithoutAppending();

    void randomChains_giveFiniteElementsOnTheChain_data();
    void randomChains_giveFiniteElementsOnTheChain();
};

void ConversionTest::chainBecomes_data()
{
    QTest::addColumn<Chain>("chain");
    QTest::addColumn<TraceMode>("mode");
    QTest::addColumn<ConversionResult>("result");
    QTest::addColumn<QString>("kinds");

    // Chains of one to four vertices are enough to reach every branch that these rows check: too
    // few points, a single line, an arc or circle through three points, and collinear runs.
    const Chain one{{1, 1}};
    const Chain two{{0, 0}, {10, 5}};
    const Chain three{{0, 0}, {10, 10}, {20, 0}};
    const Chain collinear{{0, 0}, {10, 0}, {20, 0}};
    const Chain four{{0, 0}, {10, 0}, {20, 0}, {30, 0}};
    const std::array modes{TraceMode::Line, TraceMode::OpenPolyline, TraceMode::ClosedPolyline};
    const std::array names{"line", "open", "closed"};
    // For every mode, one vertex gives TooFewPoints with no elements, and two vertices give a
    // single line.
    for (std::size_t i = 0; i < modes.size(); ++i) {
        QTest::addRow("1 vertex, %s", names[i]) << one << modes[i] << ConversionResult::TooFewPoints << "";
        QTest::addRow("2 vertices, %s", names[i]) << two << modes[i] << ConversionResult::Converted << "L";
    }
    // Three non-collinear points give two lines in line mode, one arc through all three in open
    // mode, and a full circle in closed mode.
    QTest::newRow("3 vertices, line") << three << TraceMode::Line << ConversionResult::Converted << "LL";
    QTest::newRow("3 vertices, open") << three << TraceMode::OpenPolyline << ConversionResult::Converted << "A";
    QTest::newRow("3 vertices, closed") << three << TraceMode::ClosedPolyline << ConversionResult::Converted << "C";
    // Three collinear points in open mode collapse to one line, but four collinear points give
    // three lines, one per segment.
    QTest::newRow("3 collinear, open") << collinear << TraceMode::OpenPolyline << ConversionResult::Converted << "L";
    QTest::newRow("4 vertices, line") << four << TraceMode::Line << ConversionResult::Converted << "LLL";
    QTest::newRow("4 collinear, open") << four << TraceMode::OpenPolyline << ConversionResult::Converted << "LLL";
    // Between two bends, a segment whose ends lie in line with their
    // neighbours but for a rounding keeps a bulge too small to be an arc the
    // line limit allows: it is its chord, not an arc of a huge radius.
    const Chain straightBetweenBends{{-5, 5}, {0, 0}, {10, 1e-9}, {20, -1e-9}, {30, 0}, {35, 5}};
    // Six vertices make five segments: the two bends at each end become arcs and only the middle
    // segment becomes a line, giving AALAA.
    QTest::newRow("near-straight between bends, open")
        << straightBetweenBends << TraceMode::OpenPolyline << ConversionResult::Converted << "AALAA";
}

void ConversionTest::chainBecomes()
{
    QFETCH(Chain, chain);
    QFETCH(TraceMode, mode);
    QFETCH(ConversionResult, result);
    QFETCH(QString, kinds);
    const Converted converted = convert(chain, mode);
    QCOMPARE(converted.result, result);
    QCOMPARE(kindsOf(converted.elements), kinds);
    // The endpoint check applies only to rows that expect a single line; for the other rows only
    // the result and the kinds are compared.
    if (kinds == "L") {
        // A single line spans the chain from its first to its last vertex.
        const TraceElement& line = converted.elements.front();
        QCOMPARE(line.startX, chain.front().x);
        QCOMPARE(line.endX, chain.back().x);
        QCOMPARE(line.endY, chain.back().y);
    }
}

void ConversionTest::convertedElements_carryGroupLayerLineTypeAndColor()
{
    PolylineConverter converter;
    ScriptedMessagePort messages;
    ConversionSettings settings;
    // With graph set to 4, every element is expected to carry colour 5. Layer and line type are
    // fixed-width 20-character fields padded with spaces, which is why the expected texts carry
    // trailing blanks.
    settings.graph = 4;
    // The fixed seed gives the same noisy chain on every run, so the test is repeatable.
    std::mt19937 random(7);
    const Converted converted = convert(converter, circleChain(0, 0, 30, 9, 0, 200, 0.2, random),
                                        TraceMode::OpenPolyline, messages, settings, 12);
    QVERIFY(!converted.elements.empty());
    for (const TraceElement& e : converted.elements) {
        QCOMPARE(e.groupNo, std::int16_t(12));
        QCOMPARE(trace::textOf(e.layer), std::string_view("1                   "));
        QCOMPARE(trace::textOf(e.lineType), std::string_view("CONTINUOUS          "));
        QCOMPARE(e.color, std::int16_t(5));
    }
}

void ConversionTest::openThreePointArc_runsOverTheTopFromTheEndPoint()
{
    // The circle through (0,0), (10,10) and (20,0) has centre (10,0) and radius 10, since all
    // three points lie 10 away from it.
    const Chain three{{0, 0}, {10, 10}, {20, 0}};
    const TraceElement arc = convert(three, TraceMode::OpenPolyline).elements.at(0);
    // The element runs from the first vertex (0,0) to the last (20,0), but its angles go from 0°
    // to 180°. The arc therefore starts at the end point (20,0) and turns counter-clockwise over
    // the top point (10,10), which is also its middle.
    QVERIFY(arc.startX == 0 && arc.startY == 0 && arc.endX == 20 && arc.endY == 0);
    QVERIFY(arc.arc.centerX == 10 && arc.arc.centerY == 0 && arc.arc.radius == 10);
    QVERIFY(arc.arc.startAngle == 0 && arc.arc.endAngle == 180);
    QVERIFY(near(arc.midX, 10) && near(arc.midY, 10));

    ConversionSettings flat;
    // With the line setting raised to 9, the same three points give their chord, a single line
    // from (0,0) to (20,0), instead of an arc.
    flat.line = 9;
    const TraceElement line = convert(three, TraceMode::OpenPolyline, flat).elements.at(0);
    QCOMPARE(line.kind, ElementKind::Line);
    QVERIFY(line.startX == 0 && line.endX == 20 && line.endY == 0);

    // In closed mode the same circle becomes a full circle, 0° to 360°, that starts and ends at
    // the first vertex.
    const TraceElement circle = convert(three, TraceMode::ClosedPolyline).elements.at(0);
    QVERIFY(circle.arc.centerX == 10 && circle.arc.centerY == 0 && circle.arc.radius == 10);
    QVERIFY(circle.startX == 0 && circle.startY == 0 && circle.endX == 0 && circle.endY == 0);
    QVERIFY(circle.arc.startAngle == 0 && circle.arc.endAngle == 360);
}

void ConversionTest::closedThreePointChain_withoutCircle_givesALine()
{
    // Collinear points have no circle through them, so closed mode falls back to one line from the
    // first vertex to the last, (0,0) to (20,0).
    const Converted collinear = convert({{0, 0}, {10, 0}, {20, 0}}, TraceMode::ClosedPolyline);
    QCOMPARE(kindsOf(collinear.elements), QString("L"));
    QVERIFY(collinear.elements[0].endX == 20);

    // When the last vertex repeats the first, the line ends at the middle vertex (10,5) and does
    // not go back to the start.
    const Converted back = convert({{0, 0}, {10, 5}, {0, 0}}, TraceMode::ClosedPolyline);
    QCOMPARE(kindsOf(back.elements), QString("L"));
    QVERIFY(back.elements[0].endX == 10 && back.elements[0].endY == 5);
}

void ConversionTest::closedChain_addsClosingSegmentUnlessItReturnsToItsStart_data()
{
    QTest::addColumn<Chain>("chain");
    QTest::addColumn<int>("segments");
    // Four distinct points give three segments plus a closing one back to the first point, 4 in
    // all.
    QTest::newRow("four points") << Chain{{0, 0}, {10, 1}, {12, 9}, {1, 11}} << 4;
    // A last point sharing the first point's x still gets its own closing segment.
    QTest::newRow("last below the first") << Chain{{0, 0}, {10, 1}, {12, 9}, {0, 11}} << 4;
    // Five points whose last repeats the first already end where they started, so no closing
    // segment is added and the count stays 4.
    QTest::newRow("last repeats the first") << Chain{{0, 0}, {10, 1}, {12, 9}, {1, 11}, {0, 0}} << 4;
}

void ConversionTest::closedChain_addsClosingSegmentUnlessItReturnsToItsStart()
{
    QFETCH(Chain, chain);
    QFETCH(int, segments);
    ConversionSettings unmerged;
    unmerged.rad = 0;  // no two radii match: every segment passes through
    const Converted converted = convert(chain, TraceMode::ClosedPolyline, unmerged);
    QCOMPARE(int(converted.elements.size()), segments);
    const TraceElement& last = converted.elements.back();
    // However the chain ends, the final element must land exactly on the first vertex.
    QVERIFY(last.endX == chain.front().x && last.endY == chain.front().y);
}

void ConversionTest::openChain_endSegmentsTakeTheirOneShareWhole()
{
    const Chain chain{{0, 0}, {10, 4}, {20, 5}, {30, 3}};
    ConversionSettings unmerged;
    unmerged.rad = 0;
    const Converted converted = convert(chain, TraceMode::OpenPolyline, unmerged);
    // Four vertices in open mode with merging off give three arcs, one per segment.
    QCOMPARE(kindsOf(converted.elements), QString("AAA"));

    ScriptedMessagePort messages;
    // b1 is the bulge of the circle through the first three vertices. The first segment takes only
    // its own share of it, its chord c0 ≈ 10.77 over c0 + c1 ≈ 10.77 + 10.05, about 0.517 of b1.
    const double b1 = geometry::cir_3point(0, 0, 10, 4, 20, 5, messages)->bulge;
    const double c0 = std::hypot(10, 4), c1 = std::hypot(10, 1);
    QVERIFY(near(converted.elements[0].arc.bulge, b1 * c0 / (c0 + c1)));
}

void ConversionTest::longestChain_givesOneRowPerSegmentWithoutMessage()
{
    Chain chain;
    // 3001 vertices zigzagging by 0.5 make 3000 segments. This is the largest chain accepted, and
    // it must give exactly one element per segment and no message.
    for (int i = 0; i < 3001; ++i)
        chain.push_back({i * 1.0, (i % 2) * 0.5});
    PolylineConverter converter;
    ScriptedMessagePort messages;
    ConversionSettings unmerged;
    unmerged.rad = 0;
    const Converted converted = convert(converter, chain, TraceMode::OpenPolyline, messages, unmerged);
    QCOMPARE(converted.result, ConversionResult::Converted);
    QCOMPARE(converted.elements.size(), std::size_t(3000));
    QVERIFY(messages.shown.empty());
    // The long zigzag must not produce infinite centres, radii or midpoints in any element.
    for (const TraceElement& e : converted.elements)
        QVERIFY(std::isfinite(e.arc.centerX) && std::isfinite(e.arc.radius) && std::isfinite(e.midY));
}

void ConversionTest::tooManySegments_isRefusedWithFlowError003()
{
    Chain chain;
    // 3002 vertices make 3001 segments, one more than the limit, so the whole conversion is
    // refused: no elements, and a single flow-error message.
    for (int i = 0; i < 3002; ++i)
        chain.push_back({i * 1.0, 0});
    PolylineConverter converter;
    ScriptedMessagePort messages;
    const Converted converted = convert(converter, chain, TraceMode::OpenPolyline, messages);
    QCOMPARE(converted.result, ConversionResult::FlowError);
    QVERIFY(converted.elements.empty());
    QCOMPARE(messages.shown.size(), std::size_t(1));
    QCOMPARE(messages.shown[0].text, std::string("出力要素の数が予定数を越えました。"));
    QCOMPARE(messages.shown[0].title, std::string("フローエラー(コード003)"));
}

void ConversionTest::entityCount_refusesThe5001stLineOrArc_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<int>("countBefore");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("title");
    // The 5000th entity is still recorded when 4999 came before it.
    QTest::newRow("the 5000th is recorded") << Rows{lineRow(0, 0, 1, 1)} << 4999 << true << "";
    // At 5000 a further line is refused with code 002 and an arc with code 001; each kind has its
    // own title but the same text.
    QTest::newRow("a 5001st line") << Rows{lineRow(0, 0, 1, 1)} << 5000 << false << "フローエラー(コード002)";
    QTest::newRow("a 5001st arc") << Rows{arcRow(0, 0, 1, 0, 9)} << 5000 << false << "フローエラー(コード001)";
    // A row turned into a circle is accepted even at 5000, so circles do not count toward the
    // limit.
    Rows circle{arcRow(0, 0, 1, 0, 360)};
    circle[0].kind = ElementKind::Circle;
    QTest::newRow("circles are not counted") << circle << 5000 << true << "";
}

void ConversionTest::entityCount_refusesThe5001stLineOrArc()
{
    QFETCH(Rows, rows);
    QFETCH(int, countBefore);
    QFETCH(bool, accepted);
    QFETCH(QString, title);
    ScriptedMessagePort messages;
    // recordEntities updates count through the reference, so a copy is passed and the original is
    // kept for comparison.
    int count = countBefore;
    QCOMPARE(conversion::recordEntities(rows, count, messages), accepted);
    if (accepted) {
        QVERIFY(messages.shown.empty());
        return;
    }
    // A refused batch must leave the count as it was: nothing is partly recorded.
    QCOMPARE(count, countBefore);
    QCOMPARE(messages.shown.size(), std::size_t(1));
    QCOMPARE(messages.shown[0].text, std::string("出力要素の数が予定数を越えました。"));
    QCOMPARE(QString::fromStdString(messages.shown[0].title), title);
}

void ConversionTest::entityCount_overflowedConversion_appendsNothingAndKeepsTheCount()
{
    PolylineConverter converter;
    ScriptedMessagePort messages;
    Chain zigzag;
    // 2501 zigzag vertices, 2 apart with height 2, give 2500 elements per conversion, so two
    // conversions bring the converter's count to exactly 5000.
    for (int i = 0; i < 2501; ++i)
        zigzag.push_back({i * 2.0, (i % 2) * 2.0});
    QCOMPARE(convert(converter, zigzag, TraceMode::OpenPolyline, messages).elements.size(), std::size_t(2500));
    QCOMPARE(convert(converter, zigzag, TraceMode::OpenPolyline, messages).elements.size(), std::size_t(2500));
    QCOMPARE(converter.entityRecordCount(), 5000);
    QVERIFY(messages.shown.empty());

    // Line mode and circles do not count; the next line is refused.
    QCOMPARE(convert(converter, zigzag, TraceMode::Line, messages).result, ConversionResult::Converted);
    QCOMPARE(convert(converter, {{0, 0}, {5, 5}, {10, 0}}, TraceMode::ClosedPolyline, messages).result,
             ConversionResult::Converted);
    // A two-point open polyline would add one line and is refused with code 002; the count stays
    // 5000.
    const Converted refused = convert(converter, {{0, 0}, {5, 5}}, TraceMode::OpenPolyline, messages);
    QCOMPARE(refused.result, ConversionResult::FlowError);
    QVERIFY(refused.elements.empty());
    QCOMPARE(converter.entityRecordCount(), 5000);
    QCOMPARE(messages.shown.back().title, std::string("フローエラー(コード002)"));
}

void ConversionTest::fullStore_refusesWithoutAppending()
{
    PolylineConverter converter;
    ScriptedMessagePort messages;
    const Chain chain{{0, 0}, {10, 0}, {20, 0}, {30, 0}};
    for (TraceMode mode : {TraceMode::Line, TraceMode::OpenPolyline}) {
        // The last two arguments are the group number 1 and 2. The test expects NoRoom in both
        // modes for this four-vertex chain, with no elements, no recorded entities and no message.
        const Converted converted = convert(converter, chain, mode, messages, {}, 1, 2);
        QCOMPARE(converted.result, ConversionResult::NoRoom);
        QVERIFY(converted.elements.empty());
    }
    QCOMPARE(converter.entityRecordCount(), 0);
    QVERIFY(messages.shown.empty());
}

void ConversionTest::randomChains_giveFiniteElementsOnTheChain_data()
{
    QTest::addColumn<int>("seed");
    // Each seed is its own data row, so a failure names the seed that reproduces it.
    for (int seed = 1; seed <= 8; ++seed)
        QTest::addRow("seed %d", seed) << seed;
}

// Chains of every awkward kind: noisy circles and arcs, repeated points,
// collinear runs, chains closing on themselves, random scribbles.
static Chain randomChain(std::mt19937& random)
{
    std::uniform_int_distribution<int> kind(0, 5);
    std::uniform_int_distribution<int> clicks(2, 40);
    std::uniform_real_distribution<double> coordinate(-500, 500);
    std::uniform_real_distribution<double> radius(0.5, 800);
    Chain chain;
    // Six kinds are drawn evenly: a noisy full circle, a slightly noisy partial arc, a random
    // scribble, points snapped to a coarse grid, a horizontal collinear run, and an exact circle
    // closed on its start.
    switch (kind(random)) {
    case 0:
        chain = circleChain(coordinate(random), coordinate(random), radius(random), clicks(random) + 2, 0, 360, 0.5,
                            random);
        break;
    case 1:
        chain = circleChain(coordinate(random), coordinate(random), radius(random), clicks(random) + 1,
                            coordinate(random) / 5, coordinate(random) / 2, 0.05, random);
        break;
    case 2:
        for (int i = clicks(random); i > 0; --i)
            chain.push_back({coordinate(random), coordinate(random)});
        break;
    case 3:
        for (int i = clicks(random); i > 0; --i)
            chain.push_back({std::round(coordinate(random) / 100) * 10, std::round(coordinate(random) / 100) * 10});
        break;
    case 4:
        for (int i = clicks(random); i > 0; --i)
            chain.push_back({i * 3.0, 7.0});
        break;
    default:
        chain = circleChain(0, 0, radius(random), clicks(random) + 2, 0, 360, 0, random);
        // Setting the last point equal to the first makes the chain close on itself exactly.
        chain.back() = chain.front();
    }
    // Repeat some points, sometimes three in a row.
    std::uniform_int_distribution<int> repeat(0, 9);
    Chain withRepeats;
    for (const TraceVertex& v : chain) {
        withRepeats.push_back(v);
        // The loop pushes a copy for each value of r from the drawn one down to 8. A draw of 8
        // adds one copy and a draw of 9 adds two, giving three in a row; each happens one time in
        // ten.
        for (int r = repeat(random); r >= 8; --r)
            withRepeats.push_back(v);
    }
    return withRepeats;
}

void ConversionTest::randomChains_giveFiniteElementsOnTheChain()
{
    QFETCH(int, seed);
    std::mt19937 random(static_cast<unsigned>(seed));
    PolylineConverter converter;
    ScriptedMessagePort messages;
    // The same converter handles every chain in both modes, so its entity count builds up across
    // rounds.
    for (int round = 0; round < 300; ++round) {
        const Chain chain = randomChain(random);
        for (TraceMode mode : {TraceMode::OpenPolyline, TraceMode::ClosedPolyline}) {
            const Converted converted = convert(converter, chain, mode, messages);
            QCOMPARE(converted.result, ConversionResult::Converted);
            // Endpoints are compared with exact equality: each element must start and end on a
            // vertex of the chain itself, not on a computed point.
            auto onChain = [&](double x, double y) {
                return std::any_of(chain.begin(), chain.end(),
                                   [&](const TraceVertex& v) { return v.x == x && v.y == y; });
            };
            for (const TraceElement& e : converted.elements) {
                for (double v : {e.startX, e.startY, e.midX, e.midY, e.endX, e.endY, e.arc.centerX, e.arc.centerY,
                                 e.arc.startAngle, e.arc.endAngle, e.arc.radius, e.arc.bulge, e.arc.pathLength})
                    QVERIFY(std::isfinite(v));
                QVERIFY(onChain(e.startX, e.startY));
                QVERIFY(onChain(e.endX, e.endY));
                // Arc angles must increase from start to end and stay within one turn either side
                // of zero.
                if (e.kind == ElementKind::Arc) {
                    QVERIFY(e.arc.startAngle >= -360 && e.arc.endAngle <= 360);
                    QVERIFY(e.arc.endAngle > e.arc.startAngle);
                }
            }
        }
        if (converter.entityRecordCount() > 4000)
            break;  // the program-wide limit would refuse further conversions
    }
}

// QTEST_APPLESS_MAIN runs the tests without creating any application object.
QTEST_APPLESS_MAIN(ConversionTest)
#include "tst_conversion.moc"
