/*
 * Tests TraceDocument's undo, redo and change notifications. A scripted World bundles the session,
 * settings, input answers, canvas and log. Step strings drive picks, Backspace, confirms, deletes,
 * a new trace, a scale measurement and control points; the live rows are snapshotted after each
 * step, then everything is undone and redone with each snapshot and the recovery file compared at
 * every step. Other tests check that redoing a confirm shows no message box, how the export flag
 * follows edits and undo, and that every edit, undo and redo notifies listeners exactly once with
 * the right Change flags.
 */
#include <QtTest>

#include <QFile>
#include <cstring>

#include "fakes/TraceSetup.h"
#include "fakes/SessionWorld.h"
#include "trace/recoveryFile.h"

using namespace trace;

namespace {

// What the document holds, rows below the counts only: the rows above are
// ignored by every reader.
struct Snapshot {
    std::vector<TraceElement> elements;
    std::vector<TraceElement> markers;
    std::vector<TraceVertex> vertices;
    double scaleX = 0, scaleY = 0;
    std::int16_t groupNo = 0;
    std::string imagePath;
    qint64 picture = 0;
    std::size_t controlPoints = 0;
    bool mapped = false;
};

// Copies the first count rows of a store; count must not exceed the store's size.
template <typename Row> std::vector<Row> live(const std::vector<Row>& store, int count)
{
    return {store.begin(), store.begin() + count};
}

// Pictures are compared by cache key, control points only by count, and the drawing map only by
// whether it exists.
Snapshot snapshot(const Trace& t)
{
    return {live(t.elements, t.elementCount), live(t.pickedPoints, t.pickedCount), live(t.vertices, t.vertexCount),
            t.scaleX, t.scaleY, t.groupNo, t.imagePath, t.picture.cacheKey(), t.controlPoints.size(),
            t.drawingMap() != nullptr};
}

template <typename Row> bool sameRows(const std::vector<Row>& a, const std::vector<Row>& b)
{
    // The rows are compared byte for byte. Empty vectors are equal without calling memcmp, because
    // their data pointer may be null.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Row)) == 0);
}

bool operator==(const Snapshot& a, const Snapshot& b)
{
    return sameRows(a.elements, b.elements) && sameRows(a.markers, b.markers) && sameRows(a.vertices, b.vertices) &&
           a.scaleX == b.scaleX && a.scaleY == b.scaleY && a.groupNo == b.groupNo && a.imagePath == b.imagePath &&
           a.picture == b.picture && a.controlPoints == b.controlPoints && a.mapped == b.mapped;
}

// Clicks far enough apart for lines and an arc.
const double clicks[][2] = {{300, 600}, {900, 1200}, {1500, 600}, {2100, 1500}, {2700, 900}, {3300, 2100}};

}  // namespace

// run and checkRecoveryFile are shared helpers; each slot builds its own World or TraceDocument,
// so no state carries over between tests.
class DocumentTest : public QObject {
    Q_OBJECT
private slots:
    void editSequence_undoneAndRedone_matchesEveryStep_data();
    void editSequence_undoneAndRedone_matchesEveryStep();
    void redoOfConfirm_showsNoMessage();
    void exportedElements_areNotUnexportedUntilTheNextEdit();
    void edit_undoAndRedo_announceWhatChangedOnce_data();
    void edit_undoAndRedo_announceWhatChangedOnce();
    void refusedDrop_announcesNothing();

private:
    static void run(World& w, char step, int& click);
    static void checkRecoveryFile(World& w, const QString& when);
};

// One step of a sequence: p pick, b Backspace, P/L/O/C confirm as points,
// line, open or closed polyline, d delete, n new trace, s a scale
// measurement (as after a new picture), k a control point (the command
// before the first, Enter after the third, which an affine map fits).
void DocumentTest::run(World& w, char step, int& click)
{
    // The trace mode is a setting read at confirm time, so it is set just before the confirm
    // command.
    auto confirm = [&w](TraceMode mode) {
        w.settings.traceMode = mode;
        w.session.mnuKaku();
    };
    switch (step) {
    case 'p':
        // click cycles through the six fixed positions, so a long sequence reuses them in order.
        w.press(clicks[click % 6][0], clicks[click % 6][1]);
        ++click;
        break;
    case 'b': w.session.keyPressed(8); break;
    case 'P': confirm(TraceMode::PointSequence); break;
    case 'L': confirm(TraceMode::Line); break;
    case 'O': confirm(TraceMode::OpenPolyline); break;
    case 'C': confirm(TraceMode::ClosedPolyline); break;
    case 'd': w.session.mnuDelete(); break;
    case 'n': w.session.mnuTrace(); break;
    case 'k': {
        static const char* const typed[] = {"0, 0", "200, 0", "0, 150"};
        // The number of points already placed picks both the typed coordinates and the press
        // position: 0 → "0, 0" at (600,3000), 1 → "200, 0" at (3600,3000), 2 → "0, 150" at
        // (600,1000).
        const std::size_t placed = w.trace.controlPoints.size();
        // Control-point placement is started only when it is not already in progress, so the
        // second and third 'k' continue the same set.
        if (w.trace.traceState != TraceState::PlacingControlPoints)
            w.session.startControlPoints();
        // The answer is queued before the press because the press is what asks for the
        // coordinates.
        w.input.answers = {std::string(typed[placed % 3])};
        w.press(600 + 3000.0 * (placed % 3 == 1), 3000 - 2000.0 * (placed % 3 == 2));
        if (w.trace.controlPoints.size() == 3)
            w.session.keyPressed(13);
        break;
    }
    case 's':
        // Two presses 1000 apart on one horizontal line, with 50 as the answer, make a single X
        // measurement.
        w.document.setTraceState(TraceState::CalibratingX);
        w.input.answers = {std::string("50")};
        w.press(1000, 3000);
        w.press(2000, 3000);
        break;
    default: QFAIL("unknown step");
    }
}

// The file holds what the document would write fresh (records of a longer
// older file may follow); a trace without an image has none.
void DocumentTest::checkRecoveryFile(World& w, const QString& when)
{
    QFile file(recoveryFilePath(w.dir.path()));
    if (w.trace.traceState == TraceState::NoImage) {
        QVERIFY2(!file.exists(), qPrintable(when));
        return;
    }
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(when));
    // Only the leading bytes are compared, because an older, longer file may leave records after
    // the fresh ones.
    const QByteArray fresh = recoveryFileBytes(w.trace, {});
    QVERIFY2(file.readAll().left(fresh.size()) == fresh, qPrintable(when));
}

void DocumentTest::editSequence_undoneAndRedone_matchesEveryStep_data()
{
    QTest::addColumn<QString>("steps");
    QTest::newRow("picks and Backspace") << "ppbpb";
    QTest::newRow("line") << "pppL";
    QTest::newRow("open polyline") << "ppppppO";
    QTest::newRow("closed polyline") << "ppppC";
    QTest::newRow("points") << "pppP";
    QTest::newRow("confirms and deletes") << "ppLpppPddpppOd";
    QTest::newRow("delete while picking") << "ppLppd";
    QTest::newRow("Backspace then a new point") << "ppbpL";
    QTest::newRow("new trace and a measurement") << "ppLpppOnsppL";
    QTest::newRow("control points between confirms") << "ppLkkkppLpppC";
}

void DocumentTest::editSequence_undoneAndRedone_matchesEveryStep()
{
    QFETCH(QString, steps);
    World w;
    w.settings.logTiming = 1000;
    w.trace.imagePath = "/img/plan.png";
    w.calibrate();
    TraceSetup::of(w.document);

    // built[0] is the state before any step, so built[i] is the state after step i and undoing
    // step i must give built[i - 1] back.
    std::vector<Snapshot> built{snapshot(w.trace)};
    int click = 0;
    for (const QChar step : steps) {
        run(w, step.toLatin1(), click);
        built.push_back(snapshot(w.trace));
        checkRecoveryFile(w, "step " + QString(step));
    }
    // Every step, including a pick and a Backspace, must push exactly one undo command.
    QCOMPARE(w.document.undoStack().count(), int(built.size()) - 1);

    for (auto i = built.size() - 1; i > 0; --i) {
        w.session.undo();
        QVERIFY2(snapshot(w.trace) == built[i - 1], qPrintable(QString("undo to step %1").arg(i - 1)));
        checkRecoveryFile(w, QString("undo to step %1").arg(i - 1));
    }
    QVERIFY(!w.document.undoStack().canUndo());
    for (std::size_t i = 1; i < built.size(); ++i) {
        w.session.redo();
        QVERIFY2(snapshot(w.trace) == built[i], qPrintable(QString("redo to step %1").arg(i)));
        checkRecoveryFile(w, QString("redo to step %1").arg(i));
    }
    QVERIFY(!w.document.undoStack().canRedo());
}

void DocumentTest::redoOfConfirm_showsNoMessage()
{
    World w;
    w.calibrate();
    int click = 0;
    for (char step : std::string("ppppO"))
        run(w, step, click);
    QCOMPARE(w.document.undoStack().undoText(), QString("確定"));
    w.session.undo();
    // Undoing the confirm removes the elements and gives back the four picks it had used.
    QCOMPARE(w.trace.elementCount, 0);
    QCOMPARE(w.trace.pickedCount, 4);
    w.log.clear();
    w.session.redo();
    QVERIFY(w.trace.elementCount > 0);
    // Log entries beginning with "box" must not appear: a redo repeats the edit without the
    // messages the first confirm may show, but still redraws the canvas.
    QVERIFY(std::none_of(w.log.begin(), w.log.end(), [](const std::string& e) { return e.rfind("box", 0) == 0; }));
    QVERIFY(!w.canvas.drawn.empty());
}

void DocumentTest::exportedElements_areNotUnexportedUntilTheNextEdit()
{
    World w;
    w.calibrate();
    TraceSetup::of(w.document);
    QVERIFY(!w.document.hasUnexportedElements());
    int click = 0;
    for (char step : std::string("ppL"))
        run(w, step, click);
    QVERIFY(w.document.hasUnexportedElements());
    // markExported clears the flag; a later pick sets it again, and undoing that pick returns to
    // the exported state and clears it.
    w.document.markExported();
    QVERIFY(!w.document.hasUnexportedElements());
    run(w, 'p', click);
    QVERIFY(w.document.hasUnexportedElements());
    w.session.undo();
    QVERIFY(!w.document.hasUnexportedElements());
}

void DocumentTest::edit_undoAndRedo_announceWhatChangedOnce_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<unsigned>("changes");
    QTest::newRow("pick") << "pick" << unsigned(Change::Pick);
    QTest::newRow("drop") << "drop" << unsigned(Change::Pick);
    // A confirm turns picks into elements, so it reports both flags together in a single
    // notification.
    QTest::newRow("confirm") << "confirm" << unsigned(Change::Elements | Change::Pick);
    QTest::newRow("delete") << "delete" << unsigned(Change::Elements);
    QTest::newRow("scales") << "scales" << unsigned(Change::Scales);
    QTest::newRow("new trace") << "new trace" << unsigned(Change::Elements | Change::Pick | Change::Picture);
}

void DocumentTest::edit_undoAndRedo_announceWhatChangedOnce()
{
    QFETCH(QString, edit);
    QFETCH(unsigned, changes);
    // The setup leaves one confirmed group and one pending pick, so that drop, delete and confirm
    // all have something to act on.
    TraceDocument document;
    TraceElement element;
    element.kind = ElementKind::Line;
    document.addPick({}, {1, 2});
    document.confirm({element, element});
    document.addPick({}, {3, 4});
    std::vector<unsigned> heard;
    // The listener is added after the setup, so only the edit under test and its undo and redo are
    // heard.
    document.listen([&heard](Change c) { heard.push_back(static_cast<unsigned>(c)); });

    if (edit == "pick")
        document.addPick({}, {5, 6});
    else if (edit == "drop")
        QVERIFY(document.dropLastPick());
    else if (edit == "confirm")
        document.confirm({element});
    else if (edit == "delete")
        document.deleteLastGroup();
    else if (edit == "scales")
        document.setScales(0.5, 0.25);
    else
        document.newTrace();
    // Exactly one notification carrying the combined flags is expected, the same for the edit, its
    // undo and its redo.
    const std::vector<unsigned> once{changes};
    QCOMPARE(heard, once);
    heard.clear();
    document.undoStack().undo();
    QCOMPARE(heard, once);
    heard.clear();
    document.undoStack().redo();
    QCOMPARE(heard, once);
}

void DocumentTest::refusedDrop_announcesNothing()
{
    TraceDocument document;
    int heard = 0;
    document.listen([&heard](Change) { ++heard; });
    // An empty document has no pick to drop: the call returns false and announces nothing.
    QVERIFY(!document.dropLastPick());
    QCOMPARE(heard, 0);
}

// QTEST_GUILESS_MAIN runs the tests with a core application and no GUI.
QTEST_GUILESS_MAIN(DocumentTest)
#include "tst_document.moc"
