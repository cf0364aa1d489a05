/*
 * Tests the zoom-limit probe of TracedView. probe() starts a probe that probeTick() moves one zoom
 * step per tick. It ends at the soft ceiling or when the next surface would be more than 32767
 * pixels wide. It then stores the limit, clears needCalc and reloads the dialog once. Other cases
 * cover an unreadable test image, a refused zoomIn outside the probe, and when windowResized sets
 * needCalc.
 */
#include <QtTest>

#include <algorithm>

#include "fakes/TracedView.h"

using namespace trace;

namespace {

const std::string probing = "status 拡大の最高倍率を計算中です";

// Counts exact matches only, so each test can require a message once or a status a given number of
// times.
int countOf(const Log& log, const std::string& entry)
{
    return static_cast<int>(std::count(log.begin(), log.end(), entry));
}

}  // namespace

class ZoomProbeTest : public QObject {
    Q_OBJECT
private slots:
    void probe_ends_data();
    void probe_ends();
    void probe_unreadableTestImage_startsNothing();
    void refusedStepOutsideTheProbe_keepsTheTrace_data();
    void refusedStepOutsideTheProbe_keepsTheTrace();
    void windowResized_setsNeedCalcOnlyWithoutImage_data();
    void windowResized_setsNeedCalcOnlyWithoutImage();
};

void ZoomProbeTest::probe_ends_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("statuses");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("limit");

    // One status fewer than ticks in each row. 700 x 12 = 8400 fits, so only the soft ceiling of
    // 12 ends this row. 3000 x 10 = 30000 fits in the next row.
    QTest::newRow("ceiling") << 700 << 12 << 11 << "box OK [設定完了] 最高倍率をソフト最高値の 12　にします。"
                             << "12";
    // 3000 x 11 pixels is more than a 16-bit size.
    QTest::newRow("surface too large at 11") << 3000 << 10 << 9 << "box OK [設定完了] 最高倍率を 10　にします。"
                                             << "10";
    // 6600 x 5 pixels: the probe ends at 4.
    QTest::newRow("surface too large at 5") << 6600 << 4 << 3 << "box OK [設定完了] 最高倍率を 4　にします。"
                                            << "4";
}

void ZoomProbeTest::probe_ends()
{
    QFETCH(int, width);
    QFETCH(int, ticks);
    QFETCH(int, statuses);
    QFETCH(QString, message);
    QFETCH(QString, limit);
    TracedView w(width, 500);
    w.trace.traceState = TraceState::NoImage;
    w.settings.needCalc = true;

    w.probe();
    // Each tick must find the probe still running. From tick 2 the zoom equals the tick number, so
    // the zoom rises by exactly one per tick.
    for (int tick = 1; tick <= ticks; ++tick) {
        QVERIFY(w.view.probing());
        if (tick > 1)
            QCOMPARE(int(w.view.transform().zoom), tick);
        w.probeTick();
    }
    w.probeTick();  // a tick after the end changes nothing

    QVERIFY(!w.view.probing());
    QVERIFY(!w.widgets.timer);
    // The closing message, the limit in Text1 and the dialog reload each appear once, and the
    // reload is the last entry.
    QCOMPARE(countOf(w.log, message.toStdString()), 1);
    QCOMPARE(countOf(w.log, probing), statuses);
    QCOMPARE(w.stored("Graph/Limit"), limit);
    QCOMPARE(w.stored("Set/needCalc"), QString("False"));
    QVERIFY(!w.settings.needCalc);
    QCOMPARE(int(w.settings.maxZoom), limit.toInt());
    QCOMPARE(countOf(w.log, "Text1 " + limit.toStdString()), 1);
    QCOMPARE(w.log.back(), "dialog load");
    QCOMPARE(countOf(w.log, "dialog load"), 1);
}

void ZoomProbeTest::probe_unreadableTestImage_startsNothing()
{
    TracedView w;
    w.trace.traceState = TraceState::NoImage;
    w.settings.needCalc = true;
    // With no readable test image, probe() starts no timer, leaves needCalc set and skips the
    // dialog reload.
    w.testImageReadable = false;
    w.probe();
    QVERIFY(!w.view.probing());
    QVERIFY(!w.widgets.timer);
    QVERIFY(w.settings.needCalc);
    QCOMPARE(countOf(w.log, "dialog load"), 0);
}

void ZoomProbeTest::refusedStepOutsideTheProbe_keepsTheTrace_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QString>("limit");

    // 2400 x 14 pixels is more than a 16-bit size; the step is not taken.
    QTest::newRow("surface too large at 14") << 2400 << 13 << "13";
    // 9000 x 4 = 36000 is too large, but 9000 x 3 = 27000 fits, so the zoom stays at 3.
    QTest::newRow("surface too large at 4") << 9000 << 3 << "3";
}

void ZoomProbeTest::refusedStepOutsideTheProbe_keepsTheTrace()
{
    QFETCH(int, width);
    QFETCH(int, zoom);
    QFETCH(QString, limit);
    TracedView w(width, 500);
    // 15 is above both starting zooms, so the refused step is what lowers Graph/Limit to the
    // current zoom.
    w.settings.writeLimit(15);
    w.zoomTo(zoom);

    w.view.zoomIn();

    QCOMPARE(int(w.view.transform().zoom), zoom);
    QCOMPARE(w.stored("Graph/Limit"), limit);
    QCOMPARE(countOf(w.log, "box OK [設定完了] 最高倍率を " + limit.toStdString() + "　にします。"), 1);
    QCOMPARE(countOf(w.log, "dialog load"), 0);
    // A refused step outside the probe keeps the Tracing state and does not reload the dialog.
    QCOMPARE(w.trace.traceState, TraceState::Tracing);
}

void ZoomProbeTest::windowResized_setsNeedCalcOnlyWithoutImage_data()
{
    QTest::addColumn<TraceState>("state");
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("needCalc");
    QTest::addColumn<QString>("stored");

    // Only NoImage with a changed width sets needCalc. The 11505 row shows that this 5-pixel
    // difference from 11500 also leaves needCalc clear.
    QTest::newRow("resized without image") << TraceState::NoImage << 12000.0 << true << "True";
    QTest::newRow("stored size without image") << TraceState::NoImage << 11500.0 << false << "False";
    QTest::newRow("stored size in whole pixels") << TraceState::NoImage << 11505.0 << false << "False";
    QTest::newRow("resized with an image") << TraceState::Tracing << 12000.0 << false << "False";
    QTest::newRow("resized while starting") << TraceState::Starting << 12000.0 << false << "False";
}

void ZoomProbeTest::windowResized_setsNeedCalcOnlyWithoutImage()
{
    QFETCH(TraceState, state);
    QFETCH(double, width);
    QFETCH(bool, needCalc);
    QFETCH(QString, stored);
    TracedView w;
    w.trace.traceState = state;
    // needCalc starts false, so a true result can only come from windowResized.
    w.settings.needCalc = false;
    w.view.windowResized(width, 8000);
    QCOMPARE(w.settings.needCalc, needCalc);
    QCOMPARE(w.stored("Set/needCalc"), stored);
}

QTEST_GUILESS_MAIN(ZoomProbeTest)
#include "tst_zoomProbe.moc"
