/*
 * Tests single conversion stages on hand-built element rows instead of whole chains. These are
 * mergeArcRuns joining runs of arcs on similar circles, sampleRun and nearestInnerSample,
 * closeLoop joining the last element to the first in a closed chain, and groupShortElements
 * joining elements shorter than the lim setting. Each stage is given a StageContext built from
 * settings, a message port and a sample vector, and writes its output into a separate Rows
 * (closeLoop works in place on a copy). Default ConversionSettings are used except where a row
 * sets lim.
 */
#include <QtTest>

#include <cmath>
#include <random>

#include "conversion/polylineConverter.h"
#include "conversion/stages.h"
#include "fakes/ConversionChains.h"
#include "fakes/ScriptedMessagePort.h"

using namespace conversion;
using trace::ElementKind;
using trace::TraceElement;
using trace::TraceMode;

class ConversionStagesTest : public QObject {
    Q_OBJECT
private slots:
    void mergeArcRuns_data();
    void mergeArcRuns();
    void mergeArcRuns_closedChainOnOneCircle_becomesOneCircle();

    void nearestInnerSample_skipsTheEndsAndTakesTheEarlierOnATie();
    void closeLoop_data();
    void closeLoop();

    void groupShortElements_data();
    void groupShortElements();
};

void ConversionStagesTest::mergeArcRuns_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("kinds");
    // rowsPerElement says how many consecutive input rows each output element covers, so the test
    // can check the span of each element.
    QTest::addColumn<QList<int>>("rowsPerElement");

    QTest::newRow("lines are copied one by one")
        << Rows{lineRow(0, 0, 1, 0), lineRow(1, 0, 2, 1), lineRow(2, 1, 3, 0)} << "LLL" << QList<int>{1, 1, 1};
    // With the default settings, an arc of radius 115 whose centre is 30 away still joins one of
    // radius 100.
    QTest::newRow("radius 115 and centre 30 away merge")
        << Rows{arcRow(0, 0, 100, 0, 20), arcRow(30, 0, 115, 20, 40)} << "A" << QList<int>{2};
    QTest::newRow("radius 125 does not merge")
        << Rows{arcRow(0, 0, 100, 0, 20), arcRow(0, 0, 125, 20, 40)} << "AA" << QList<int>{1, 1};
    // 118 is close enough to 100 and 136 would be close enough to 118, but 136 is compared with
    // the run's first arc (100) and so starts a new element.
    QTest::newRow("a run is measured against its first arc")
        << Rows{arcRow(0, 0, 100, 0, 20), arcRow(0, 0, 118, 20, 40), arcRow(0, 0, 136, 40, 60)} << "AA"
        << QList<int>{2, 1};
    // Arcs of very large radius are nearly straight, so they merge even though their radii (1500
    // and 90000) are far apart, and the result is a line.
    QTest::newRow("nearly straight arcs merge whatever their radii")
        << Rows{arcRow(0, 0, 1500, 0, 1), arcRow(0, 0, 90000, 1, 1.01)} << "L" << QList<int>{2};
    QTest::newRow("an arc followed by a line")
        << Rows{arcRow(0, 0, 100, 0, 20), lineRow(94, 34, 120, 60)} << "AL" << QList<int>{1, 1};
    // The run 100 and 101 merges, and the final arc of radius 300 is left as its own element.
    QTest::newRow("a run ending before the last row")
        << Rows{arcRow(0, 0, 100, 0, 20), arcRow(0, 0, 101, 20, 40), arcRow(0, 0, 300, 40, 45)} << "AA"
        << QList<int>{2, 1};
}

void ConversionStagesTest::mergeArcRuns()
{
    QFETCH(Rows, rows);
    QFETCH(QString, kinds);
    QFETCH(QList<int>, rowsPerElement);
    ScriptedMessagePort messages;
    std::vector<RunSample> samples;
    const ConversionSettings settings;
    // The stage may use the sample vector as scratch space through the context, so it is created
    // alongside the settings and messages.
    const StageContext context{settings, messages, samples};
    Rows merged;
    conversion::mergeArcRuns(rows, context, merged);
    QCOMPARE(kindsOf(merged), kinds);
    // Each element spans its rows: from the first one's start to the last one's end.
    std::size_t row = 0;
    for (int i = 0; i < int(merged.size()); ++i) {
        // last is the index of the final input row this element covers; row then moves on to the
        // first row of the next element.
        const std::size_t last = row + static_cast<std::size_t>(rowsPerElement[i]) - 1;
        const TraceElement& element = merged[static_cast<std::size_t>(i)];
        QVERIFY(element.startX == rows[row].startX && element.startY == rows[row].startY);
        QVERIFY(element.endX == rows[last].endX && element.endY == rows[last].endY);
        row = last + 1;
    }
}

void ConversionStagesTest::mergeArcRuns_closedChainOnOneCircle_becomesOneCircle()
{
    std::mt19937 random(3);
    // Thirteen exact points on the circle with centre (5,5) and radius 50, with the last set equal
    // to the first, must come out as one circle matching that centre and radius within 1e-6 and
    // starting at the first vertex.
    Chain chain = circleChain(5, 5, 50, 13, 0, 360, 0, random);
    chain.back() = chain.front();
    const Converted converted = convert(chain, TraceMode::ClosedPolyline);
    QCOMPARE(kindsOf(converted.elements), QString("C"));
    const TraceElement& circle = converted.elements[0];
    QVERIFY(std::fabs(circle.arc.radius - 50) < 1e-6);
    QVERIFY(std::fabs(circle.arc.centerX - 5) < 1e-6 && std::fabs(circle.arc.centerY - 5) < 1e-6);
    QVERIFY(circle.startX == chain[0].x && circle.startY == chain[0].y);
}

void ConversionStagesTest::nearestInnerSample_skipsTheEndsAndTakesTheEarlierOnATie()
{
    // Two rows of length 4: samples at 0, 2, 4 | 4, 6, 8.
    const Rows rows{lineRow(0, 0, 4, 0), lineRow(4, 0, 8, 0)};
    std::vector<RunSample> samples;
    // The returned value is the run's total length, 4 + 4 = 8, and each row adds three samples:
    // start, middle and end.
    QCOMPARE(sampleRun(rows, samples), 8.0);
    QCOMPARE(samples.size(), std::size_t(6));
    // The middle, 4, is both the end of row 0 (sample 2) and the start of row 1 (sample 3).
    QCOMPARE(&nearestInnerSample(samples, 4), &samples[2]);
    // 3 lies between samples 1 and 2: the earlier wins.
    QCOMPARE(&nearestInnerSample(samples, 3), &samples[1]);
    // The run's own ends never count.
    QCOMPARE(&nearestInnerSample(samples, 0), &samples[1]);
    // 8 is the run's end, samples[5], so the nearest inner sample is samples[4] at 6.
    QCOMPARE(&nearestInnerSample(samples, 8), &samples[4]);
}

void ConversionStagesTest::closeLoop_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("count");

    // The first and last arcs lie on the circle with centre at the origin and radius 100, covering
    // 0°–90° and 270°–360°; the line between them is not on that circle.
    const Rows sameCircle{arcRow(0, 0, 100, 0, 90), lineRow(0, 100, -100, 0), arcRow(0, 0, 100, 270, 360)};
    // Closed: the last arc is joined with the first into one arc across 0°, leaving 2 elements.
    QTest::newRow("closed, last and first on one circle") << sameCircle << true << 2;
    QTest::newRow("open is never joined") << sameCircle << false << 3;
    // The last arc is moved to centre (25,0), so the two centres are too far apart to join and all
    // 3 elements stay.
    QTest::newRow("centres 25 apart are too far here")
        << Rows{arcRow(0, 0, 100, 0, 90), lineRow(0, 100, -75, 0), arcRow(25, 0, 100, 270, 360)} << true << 3;
    QTest::newRow("a single element") << Rows{arcRow(0, 0, 100, 0, 360)} << true << 1;
}

void ConversionStagesTest::closeLoop()
{
    QFETCH(Rows, rows);
    QFETCH(bool, closed);
    QFETCH(int, count);
    ScriptedMessagePort messages;
    std::vector<RunSample> samples;
    const ConversionSettings settings;
    const StageContext context{settings, messages, samples};
    // closeLoop edits the rows in place, so it works on a copy and rows keeps the original for
    // comparison.
    Rows merged = rows;
    conversion::closeLoop(closed, context, merged);
    QCOMPARE(int(merged.size()), count);
    // The joined element replaces the first one; its start comes from the former last element and
    // its end from the former first, with radius 100.
    if (count < int(rows.size())) {
        // The joined arc runs from the former last element's start to the first one's end.
        QCOMPARE(merged[0].kind, ElementKind::Arc);
        QVERIFY(merged[0].startX == rows.back().startX && merged[0].startY == rows.back().startY);
        QVERIFY(merged[0].endX == rows.front().endX && merged[0].endY == rows.front().endY);
        QVERIFY(std::fabs(merged[0].arc.radius - 100) < 1e-9);
    }
}

void ConversionStagesTest::groupShortElements_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<int>("lim");
    QTest::addColumn<QString>("kinds");

    QTest::newRow("lim 0 passes everything of positive length")
        << Rows{arcRow(0, 0, 10, 0, 30), lineRow(8, 5, 20, 5), arcRow(0, 0, 30, 10, 40)} << 0 << "ALA";
    // A zero-length line joins the arc that follows, and the joined element comes out as a line.
    QTest::newRow("lim 0 joins a zero-length element with the next")
        << Rows{lineRow(10, 0, 10, 0), arcRow(0, 0, 10, 0, 30)} << 0 << "L";
    // The three lines of length 4 add up to 12, which reaches lim 10, and become one line. The
    // line of length 20 is long enough to be copied as it is.
    QTest::newRow("lim 10 joins 4, 4, 4 and copies 20")
        << Rows{lineRow(0, 0, 4, 0), lineRow(4, 0, 8, 0), lineRow(8, 0, 12, 0), lineRow(12, 0, 32, 0)} << 10 << "LL";
    // The arc of radius 10 over 70° is about 12.2 long and is copied. The last line, about 3.04
    // long, is copied too because nothing follows it to join.
    QTest::newRow("lim 10 copies 12 and the last 3")
        << Rows{arcRow(0, 0, 10, 0, 70), lineRow(3.42, 9.4, 5, 12)} << 10 << "AL";
    // Two zero-length lines at the end have no later element to join, so each passes through
    // unchanged.
    QTest::newRow("a trailing zero-length group passes each element")
        << Rows{arcRow(0, 0, 10, 0, 30), lineRow(8.66, 5, 8.66, 5), lineRow(8.66, 5, 8.66, 5)} << 0 << "ALL";
}

void ConversionStagesTest::groupShortElements()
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
    // When nothing was joined, every output row must equal its input row in position and arc
    // values.
    if (grouped.size() == rows.size()) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            QVERIFY(grouped[i].startX == rows[i].startX && grouped[i].endY == rows[i].endY);
            QVERIFY(grouped[i].arc.radius == rows[i].arc.radius && grouped[i].arc.endAngle == rows[i].arc.endAngle);
        }
    }
}

QTEST_APPLESS_MAIN(ConversionStagesTest)
#include "tst_conversionStages.moc"
