#include <QtTest>

#include <cmath>
#include <random>

#include "conversion/polylineConverter.h"
#include "conversion/stages.h"
#include "fakes/ScriptedMessagePort.h"
#include "geometry/inkAngle.h"

using namespace conversion;
using trace::ElementKind;
using trace::TraceElement;
using trace::TraceMode;
using trace::TraceVertex;

using Chain = std::vector<TraceVertex>;
Q_DECLARE_METATYPE(Chain)
Q_DECLARE_METATYPE(TraceMode)
Q_DECLARE_METATYPE(ConversionResult)

namespace {

struct Converted {
    ConversionResult result;
    std::vector<TraceElement> elements;
};

Converted convert(PolylineConverter& converter, const Chain& chain, TraceMode mode, ScriptedMessagePort& messages,
                  ConversionSettings settings = {}, std::int16_t groupNo = 4, std::size_t capacity = 20001)
{
    std::vector<TraceElement> store(capacity);
    std::int32_t count = 0;
    PolylinePick pick;
    pick.vertices = chain;
    pick.mode = mode;
    pick.closedPolyline = mode == TraceMode::ClosedPolyline;
    pick.lineModeFlag = mode == TraceMode::Line;
    pick.groupNo = groupNo;
    const ConversionResult result = converter.convertPolyline(pick, settings, store, count, messages);
    store.resize(static_cast<std::size_t>(count));
    return {result, store};
}

Converted convert(const Chain& chain, TraceMode mode, ConversionSettings settings = {})
{
    PolylineConverter converter;
    ScriptedMessagePort messages;
    return convert(converter, chain, mode, messages, settings);
}

// Kinds as letters: P point, L line, A arc, C circle.
QString kindsOf(const std::vector<TraceElement>& elements)
{
    QString kinds;
    for (const TraceElement& e : elements)
        kinds += QString("PLAC").at(static_cast<int>(e.kind));
    return kinds;
}

Chain circleChain(double cx, double cy, double r, int clicks, double fromDegrees, double toDegrees, double noise,
                  std::mt19937& random)
{
    std::uniform_real_distribution<double> jitter(-noise, noise);
    Chain chain;
    for (int i = 0; i < clicks; ++i) {
        const double a = (fromDegrees + (toDegrees - fromDegrees) * i / (clicks - 1)) * M_PI / 180;
        chain.push_back({cx + r * std::cos(a) + jitter(random), cy + r * std::sin(a) + jitter(random)});
    }
    return chain;
}

// An arc row as arc fitting makes it, on the given circle.
TraceElement arcRow(double cx, double cy, double r, double fromDegrees, double toDegrees)
{
    TraceElement row;
    row.kind = ElementKind::Arc;
    row.layer = trace::elementLayer;
    row.lineType = trace::elementLineType;
    row.color = 1;
    auto at = [&](double degrees) {
        return geometry::Point{cx + r * std::cos(degrees * M_PI / 180), cy + r * std::sin(degrees * M_PI / 180)};
    };
    const auto s = at(fromDegrees), m = at((fromDegrees + toDegrees) / 2), e = at(toDegrees);
    row.startX = s.x;
    row.startY = s.y;
    row.midX = m.x;
    row.midY = m.y;
    row.endX = e.x;
    row.endY = e.y;
    row.arc.centerX = cx;
    row.arc.centerY = cy;
    row.arc.radius = r;
    row.arc.startAngle = fromDegrees;
    row.arc.endAngle = toDegrees;
    row.arc.bulge = std::tan((toDegrees - fromDegrees) * M_PI / 180 / 4);
    row.arc.pathLength = r * (toDegrees - fromDegrees) * M_PI / 180;
    return row;
}

TraceElement lineRow(double x1, double y1, double x2, double y2)
{
    TraceElement row;
    row.kind = ElementKind::Line;
    row.startX = x1;
    row.startY = y1;
    row.endX = x2;
    row.endY = y2;
    row.midX = (x1 + x2) / 2;
    row.midY = (y1 + y2) / 2;
    row.arc.pathLength = std::hypot(x2 - x1, y2 - y1);
    return row;
}

bool near(double a, double b) { return std::fabs(a - b) < 1e-9; }

}  // namespace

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

    void mergeArcRuns_data();
    void mergeArcRuns();
    void mergeArcRuns_closedChainOnOneCircle_becomesOneCircle();

    void nearestInnerSample_skipsTheEndsAndTakesTheEarlierOnATie();
    void closeLoop_data();
    void closeLoop();

    void groupShortElements_data();
    void groupShortElements();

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

    const Chain one{{1, 1}};
    const Chain two{{0, 0}, {10, 5}};
    const Chain three{{0, 0}, {10, 10}, {20, 0}};
    const Chain collinear{{0, 0}, {10, 0}, {20, 0}};
    const Chain four{{0, 0}, {10, 0}, {20, 0}, {30, 0}};
    const std::array modes{TraceMode::Line, TraceMode::OpenPolyline, TraceMode::ClosedPolyline};
    const std::array names{"line", "open", "closed"};
    for (std::size_t i = 0; i < modes.size(); ++i) {
        QTest::addRow("1 vertex, %s", names[i]) << one << modes[i] << ConversionResult::TooFewPoints << "";
        QTest::addRow("2 vertices, %s", names[i]) << two << modes[i] << ConversionResult::Converted << "L";
    }
    QTest::newRow("3 vertices, line") << three << TraceMode::Line << ConversionResult::Converted << "LL";
    QTest::newRow("3 vertices, open") << three << TraceMode::OpenPolyline << ConversionResult::Converted << "A";
    QTest::newRow("3 vertices, closed") << three << TraceMode::ClosedPolyline << ConversionResult::Converted << "C";
    QTest::newRow("3 collinear, open") << collinear << TraceMode::OpenPolyline << ConversionResult::Converted << "L";
    QTest::newRow("4 vertices, line") << four << TraceMode::Line << ConversionResult::Converted << "LLL";
    QTest::newRow("4 collinear, open") << four << TraceMode::OpenPolyline << ConversionResult::Converted << "LLL";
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
    settings.graph = 4;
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
    const Chain three{{0, 0}, {10, 10}, {20, 0}};
    const TraceElement arc = convert(three, TraceMode::OpenPolyline).elements.at(0);
    QVERIFY(arc.startX == 0 && arc.startY == 0 && arc.endX == 20 && arc.endY == 0);
    QVERIFY(arc.arc.centerX == 10 && arc.arc.centerY == 0 && arc.arc.radius == 10);
    QVERIFY(arc.arc.startAngle == 0 && arc.arc.endAngle == 180);
    QVERIFY(near(arc.midX, 10) && near(arc.midY, 10));

    ConversionSettings flat;
    flat.line = 9;
    const TraceElement line = convert(three, TraceMode::OpenPolyline, flat).elements.at(0);
    QCOMPARE(line.kind, ElementKind::Line);
    QVERIFY(line.startX == 0 && line.endX == 20 && line.endY == 0);

    const TraceElement circle = convert(three, TraceMode::ClosedPolyline).elements.at(0);
    QVERIFY(circle.arc.centerX == 10 && circle.arc.centerY == 0 && circle.arc.radius == 10);
    QVERIFY(circle.startX == 0 && circle.startY == 0 && circle.endX == 0 && circle.endY == 0);
    QVERIFY(circle.arc.startAngle == 0 && circle.arc.endAngle == 360);
}

void ConversionTest::closedThreePointChain_withoutCircle_givesALine()
{
    const Converted collinear = convert({{0, 0}, {10, 0}, {20, 0}}, TraceMode::ClosedPolyline);
    QCOMPARE(kindsOf(collinear.elements), QString("L"));
    QVERIFY(collinear.elements[0].endX == 20);

    const Converted back = convert({{0, 0}, {10, 5}, {0, 0}}, TraceMode::ClosedPolyline);
    QCOMPARE(kindsOf(back.elements), QString("L"));
    QVERIFY(back.elements[0].endX == 10 && back.elements[0].endY == 5);
}

void ConversionTest::closedChain_addsClosingSegmentUnlessItReturnsToItsStart_data()
{
    QTest::addColumn<Chain>("chain");
    QTest::addColumn<int>("segments");
    QTest::newRow("four points") << Chain{{0, 0}, {10, 1}, {12, 9}, {1, 11}} << 4;
    QTest::newRow("last below the first") << Chain{{0, 0}, {10, 1}, {12, 9}, {0, 11}} << 4;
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
    QVERIFY(last.endX == chain.front().x && last.endY == chain.front().y);
}

void ConversionTest::openChain_endSegmentsTakeTheirOneShareWhole()
{
    const Chain chain{{0, 0}, {10, 4}, {20, 5}, {30, 3}};
    ConversionSettings unmerged;
    unmerged.rad = 0;
    const Converted converted = convert(chain, TraceMode::OpenPolyline, unmerged);
    QCOMPARE(kindsOf(converted.elements), QString("AAA"));

    ScriptedMessagePort messages;
    const double b1 = geometry::cir_3point(0, 0, 10, 4, 20, 5, messages)->bulge;
    const double c0 = std::hypot(10, 4), c1 = std::hypot(10, 1);
    QVERIFY(near(converted.elements[0].arc.bulge, b1 * c0 / (c0 + c1)));
}

void ConversionTest::longestChain_givesOneRowPerSegmentWithoutMessage()
{
    Chain chain;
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
    for (const TraceElement& e : converted.elements)
        QVERIFY(std::isfinite(e.arc.centerX) && std::isfinite(e.arc.radius) && std::isfinite(e.midY));
}

void ConversionTest::tooManySegments_isRefusedWithFlowError003()
{
    Chain chain;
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

using Rows = std::vector<TraceElement>;
Q_DECLARE_METATYPE(Rows)

void ConversionTest::mergeArcRuns_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("kinds");
    QTest::addColumn<QList<int>>("rowsPerElement");

    QTest::newRow("lines are copied one by one")
        << Rows{lineRow(0, 0, 1, 0), lineRow(1, 0, 2, 1), lineRow(2, 1, 3, 0)} << "LLL" << QList<int>{1, 1, 1};
    QTest::newRow("radius 115 and centre 30 away merge")
        << Rows{arcRow(0, 0, 100, 0, 20), arcRow(30, 0, 115, 20, 40)} << "A" << QList<int>{2};
    QTest::newRow("radius 125 does not merge")
        << Rows{arcRow(0, 0, 100, 0, 20), arcRow(0, 0, 125, 20, 40)} << "AA" << QList<int>{1, 1};
    QTest::newRow("a run is measured against its first arc")
        << Rows{arcRow(0, 0, 100, 0, 20), arcRow(0, 0, 118, 20, 40), arcRow(0, 0, 136, 40, 60)} << "AA"
        << QList<int>{2, 1};
    QTest::newRow("nearly straight arcs merge whatever their radii")
        << Rows{arcRow(0, 0, 1500, 0, 1), arcRow(0, 0, 90000, 1, 1.01)} << "L" << QList<int>{2};
    QTest::newRow("an arc followed by a line")
        << Rows{arcRow(0, 0, 100, 0, 20), lineRow(94, 34, 120, 60)} << "AL" << QList<int>{1, 1};
    QTest::newRow("a run ending before the last row")
        << Rows{arcRow(0, 0, 100, 0, 20), arcRow(0, 0, 101, 20, 40), arcRow(0, 0, 300, 40, 45)} << "AA"
        << QList<int>{2, 1};
}

void ConversionTest::mergeArcRuns()
{
    QFETCH(Rows, rows);
    QFETCH(QString, kinds);
    QFETCH(QList<int>, rowsPerElement);
    ScriptedMessagePort messages;
    std::vector<RunSample> samples;
    const ConversionSettings settings;
    const StageContext context{settings, messages, samples};
    Rows merged;
    conversion::mergeArcRuns(rows, context, merged);
    QCOMPARE(kindsOf(merged), kinds);
    // Each element spans its rows: from the first one's start to the last one's end.
    std::size_t row = 0;
    for (int i = 0; i < int(merged.size()); ++i) {
        const std::size_t last = row + static_cast<std::size_t>(rowsPerElement[i]) - 1;
        const TraceElement& element = merged[static_cast<std::size_t>(i)];
        QVERIFY(element.startX == rows[row].startX && element.startY == rows[row].startY);
        QVERIFY(element.endX == rows[last].endX && element.endY == rows[last].endY);
        row = last + 1;
    }
}

void ConversionTest::mergeArcRuns_closedChainOnOneCircle_becomesOneCircle()
{
    std::mt19937 random(3);
    Chain chain = circleChain(5, 5, 50, 13, 0, 360, 0, random);
    chain.back() = chain.front();
    const Converted converted = convert(chain, TraceMode::ClosedPolyline);
    QCOMPARE(kindsOf(converted.elements), QString("C"));
    const TraceElement& circle = converted.elements[0];
    QVERIFY(std::fabs(circle.arc.radius - 50) < 1e-6);
    QVERIFY(std::fabs(circle.arc.centerX - 5) < 1e-6 && std::fabs(circle.arc.centerY - 5) < 1e-6);
    QVERIFY(circle.startX == chain[0].x && circle.startY == chain[0].y);
}

void ConversionTest::nearestInnerSample_skipsTheEndsAndTakesTheEarlierOnATie()
{
    // Two rows of length 4: samples at 0, 2, 4 | 4, 6, 8.
    const Rows rows{lineRow(0, 0, 4, 0), lineRow(4, 0, 8, 0)};
    std::vector<RunSample> samples;
    QCOMPARE(sampleRun(rows, samples), 8.0);
    QCOMPARE(samples.size(), std::size_t(6));
    // The middle, 4, is both the end of row 0 (sample 2) and the start of row 1 (sample 3).
    QCOMPARE(&nearestInnerSample(samples, 4), &samples[2]);
    // 3 lies between samples 1 and 2: the earlier wins.
    QCOMPARE(&nearestInnerSample(samples, 3), &samples[1]);
    // The run's own ends never count.
    QCOMPARE(&nearestInnerSample(samples, 0), &samples[1]);
    QCOMPARE(&nearestInnerSample(samples, 8), &samples[4]);
}

void ConversionTest::closeLoop_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("count");

    const Rows sameCircle{arcRow(0, 0, 100, 0, 90), lineRow(0, 100, -100, 0), arcRow(0, 0, 100, 270, 360)};
    QTest::newRow("closed, last and first on one circle") << sameCircle << true << 2;
    QTest::newRow("open is never joined") << sameCircle << false << 3;
    QTest::newRow("centres 25 apart are too far here")
        << Rows{arcRow(0, 0, 100, 0, 90), lineRow(0, 100, -75, 0), arcRow(25, 0, 100, 270, 360)} << true << 3;
    QTest::newRow("a single element") << Rows{arcRow(0, 0, 100, 0, 360)} << true << 1;
}

void ConversionTest::closeLoop()
{
    QFETCH(Rows, rows);
    QFETCH(bool, closed);
    QFETCH(int, count);
    ScriptedMessagePort messages;
    std::vector<RunSample> samples;
    const ConversionSettings settings;
    const StageContext context{settings, messages, samples};
    Rows merged = rows;
    conversion::closeLoop(closed, context, merged);
    QCOMPARE(int(merged.size()), count);
    if (count < int(rows.size())) {
        // The joined arc runs from the former last element's start to the first one's end.
        QCOMPARE(merged[0].kind, ElementKind::Arc);
        QVERIFY(merged[0].startX == rows.back().startX && merged[0].startY == rows.back().startY);
        QVERIFY(merged[0].endX == rows.front().endX && merged[0].endY == rows.front().endY);
        QVERIFY(std::fabs(merged[0].arc.radius - 100) < 1e-9);
    }
}

void ConversionTest::groupShortElements_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<int>("lim");
    QTest::addColumn<QString>("kinds");

    QTest::newRow("lim 0 passes everything of positive length")
        << Rows{arcRow(0, 0, 10, 0, 30), lineRow(8, 5, 20, 5), arcRow(0, 0, 30, 10, 40)} << 0 << "ALA";
    QTest::newRow("lim 0 joins a zero-length element with the next")
        << Rows{lineRow(10, 0, 10, 0), arcRow(0, 0, 10, 0, 30)} << 0 << "L";
    QTest::newRow("lim 10 joins 4, 4, 4 and copies 20")
        << Rows{lineRow(0, 0, 4, 0), lineRow(4, 0, 8, 0), lineRow(8, 0, 12, 0), lineRow(12, 0, 32, 0)} << 10 << "LL";
    QTest::newRow("lim 10 copies 12 and the last 3")
        << Rows{arcRow(0, 0, 10, 0, 70), lineRow(3.42, 9.4, 5, 12)} << 10 << "AL";
    QTest::newRow("a trailing zero-length group passes each element")
        << Rows{arcRow(0, 0, 10, 0, 30), lineRow(8.66, 5, 8.66, 5), lineRow(8.66, 5, 8.66, 5)} << 0 << "ALL";
}

void ConversionTest::groupShortElements()
{
    QFETCH(Rows, rows);
    QFETCH(int, lim);
    QFETCH(QString, kinds);
    ScriptedMessagePort messages;
    std::vector<RunSample> samples;
    ConversionSettings settings;
    settings.lim = static_cast<std::int16_t>(lim);
    const StageContext context{settings, messages, samples};
    Rows grouped;
    conversion::groupShortElements(rows, context, grouped);
    QCOMPARE(kindsOf(grouped), kinds);
    if (grouped.size() == rows.size()) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            QVERIFY(grouped[i].startX == rows[i].startX && grouped[i].endY == rows[i].endY);
            QVERIFY(grouped[i].arc.radius == rows[i].arc.radius && grouped[i].arc.endAngle == rows[i].arc.endAngle);
        }
    }
}

void ConversionTest::entityCount_refusesThe5001stLineOrArc_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<int>("countBefore");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("title");
    QTest::newRow("the 5000th is recorded") << Rows{lineRow(0, 0, 1, 1)} << 4999 << true << "";
    QTest::newRow("a 5001st line") << Rows{lineRow(0, 0, 1, 1)} << 5000 << false << "フローエラー(コード002)";
    QTest::newRow("a 5001st arc") << Rows{arcRow(0, 0, 1, 0, 9)} << 5000 << false << "フローエラー(コード001)";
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
    int count = countBefore;
    QCOMPARE(conversion::recordEntities(rows, count, messages), accepted);
    if (accepted) {
        QVERIFY(messages.shown.empty());
        return;
    }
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
        chain.back() = chain.front();
    }
    // Repeat some points, sometimes three in a row.
    std::uniform_int_distribution<int> repeat(0, 9);
    Chain withRepeats;
    for (const TraceVertex& v : chain) {
        withRepeats.push_back(v);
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
    for (int round = 0; round < 300; ++round) {
        const Chain chain = randomChain(random);
        for (TraceMode mode : {TraceMode::OpenPolyline, TraceMode::ClosedPolyline}) {
            const Converted converted = convert(converter, chain, mode, messages);
            QCOMPARE(converted.result, ConversionResult::Converted);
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

QTEST_APPLESS_MAIN(ConversionTest)
#include "tst_conversion.moc"
