/*
 * Checks that a trace written to the recovery file comes back when the window starts again on the
 * same folder, using the App fixture's store and scripted ports. Several tests build the Form5
 * themselves and call show() then start(). Destroying it through app.window.reset() then stands
 * for a kill that skips the closing procedure and leaves the recovery file behind. After a restart
 * the tests compare the restored elements, the trace state, the status text and the first logged
 * box with what was confirmed before.
 */
#include <QtTest>

#include <QAction>
#include <QLineF>
#include <QScrollBar>
#include <cmath>

#include "Form5.h"
#include "drawingSurface.h"
#include "fakes/AppFiles.h"
#include "fakes/AppFixture.h"
#include "fakes/ScriptedPorts.h"
#include "fakes/SessionFakes.h"
#include "image/imageDrawing.h"
#include "trace/coordinates.h"
#include "trace/recoveryFile.h"

using trace::TraceState;

class AppRecoveryTest : public QObject {
    Q_OBJECT
private slots:
    void start_withRecoveryFile_offersRecoveryFirst();
    void crash_restoresWhatWasConfirmedLast_data();
    void crash_restoresWhatWasConfirmedLast();
    void restore_loadsTheRecordedImageThroughTheRealLoader();
    void restore_inAnotherWindowSize_measuresAsBefore_data();
    void restore_inAnotherWindowSize_measuresAsBefore();
};

void AppRecoveryTest::start_withRecoveryFile_offersRecoveryFirst()
{
    App app;
    writeRecoveryFileOfEachKind(app.dir.path());
    app.images.readable = {"drawing.png"};
    app.open();
    QVERIFY(!app.log.empty());
    // The recovery box is the first entry logged at start.
    QCOMPARE(app.log.front(),
             std::string("box OK [ログファイルが見つかりました] 途中で終了したプロセスの復旧作業を行います"));
    // Only the image named in the recovery file is loaded through the fixture's image list.
    QCOMPARE(app.images.loaded, std::vector<std::string>{"drawing.png"});
    QCOMPARE(app.window->trace().traceState, TraceState::Tracing);
    QCOMPARE(app.window->trace().elementCount, 4);
    QCOMPARE(app.window->statusText(), QString("復旧しました・・・トレースを続けてください"));
}

void AppRecoveryTest::restore_loadsTheRecordedImageThroughTheRealLoader()
{
    App app;
    // A one-element trace built by hand: a Line with endX 100, both scales 0.5, and a real drawing
    // file as its image.
    trace::Trace t;
    t.traceState = TraceState::Tracing;
    t.scaleX = t.scaleY = 0.5;
    t.imagePath = makeDrawing(app.path("drawing.png")).toStdString();
    t.elements[0] = element(trace::ElementKind::Line, 1);
    t.elements[0].endX = 100;
    t.elementCount = 1;
    // Written for a 600 by 400 view into the app folder, where start() looks for it.
    QVERIFY(trace::writeRecoveryFile(t, QSize(600, 400), app.dir.path()));

    // The fixture's image list is not among the ports passed here, and the fourth port is null.
    // start() then restores the trace, and paint.bmp is expected in the folder afterwards.
    app.window = std::make_unique<Form5>(app.store, workflows::ProgramFiles::allIn(app.dir.path()),
                                         WindowPorts{&app.messages, &app.input, &app.files, nullptr});
    app.window->show();
    app.window->start();
    QCOMPARE(app.window->trace().traceState, TraceState::Tracing);
    QCOMPARE(app.window->trace().elementCount, 1);
    QVERIFY(QFile::exists(app.path("paint.bmp")));
    // The drawing shows: its frame is dark where it lies on the view.
    const image::ImageDrawing shown = image::imageDrawing(QSize(600, 400), app.window->view().fitRatio(), 1);
    const QPoint frame = shown.transform.map(QPointF(300, 50)).toPoint();
    // Drawing pixel (300, 50), on the frame, is mapped onto the view at zoom 1 and must be dark in
    // the grabbed view, so the image was really drawn.
    QVERIFY(qGray(app.window->surface().grabView().pixel(frame)) < 128);

    // The window is not locked after a restore: a new size keeps the zoom and
    // the picture's scale; the scroll bars reach the rest.
    app.find<QAction>("mnuBig")->trigger();
    QCOMPARE(app.window->view().transform().zoom, 2);
    const QSize surface = app.window->surface().surfaceSize();
    const float fit = app.window->view().fitRatio();
    auto* viewport = app.find<QWidget>("Picture3");
    const QSize oldViewport = viewport->size();
    app.window->resize(app.window->width() + 40, app.window->height() + 30);
    // The viewport resizes through layout events, so the test waits for its size to change before
    // comparing.
    QTRY_VERIFY(viewport->size() != oldViewport);
    QCOMPARE(app.window->view().transform().zoom, 2);
    QCOMPARE(app.window->view().fitRatio(), fit);
    QCOMPARE(app.window->surface().surfaceSize(), surface);
    // Each scroll bar's maximum is the part of the surface that lies beyond the viewport in that
    // direction.
    QCOMPARE(app.find<QScrollBar>("HScroll1")->maximum(), surface.width() - viewport->width());
    QCOMPARE(app.find<QScrollBar>("VScroll1")->maximum(), surface.height() - viewport->height());
}

void AppRecoveryTest::crash_restoresWhatWasConfirmedLast_data()
{
    QTest::addColumn<QString>("moment");
    // Each row names a point in the work at which the window is killed.
    for (const char* moment : {"after a confirm", "after a delete", "mid-pick", "after a new picture",
                               "after a new trace", "after an image command cancelled"})
        QTest::newRow(moment) << moment;
}

// The program is killed at a moment of the work (the window goes without
// its closing procedure) and started again on the same folder: what comes
// back is what was confirmed last, never an older trace.
void AppRecoveryTest::crash_restoresWhatWasConfirmedLast()
{
    QFETCH(QString, moment);
    App app;
    app.store.setValue("Set/needCalc", "False");
    // Creates the window on the same store and folder each time; the second call, after reset(),
    // plays the restart.
    auto start = [&] {
        app.window = std::make_unique<Form5>(app.store, workflows::ProgramFiles::allIn(app.dir.path()),
                                             WindowPorts{&app.messages, &app.input, &app.files, nullptr});
        app.window->show();
        app.window->start();
    };
    start();
    auto click = [&](double x, double y) {
        Form5& w = *app.window;
        const image::ImageDrawing shown = image::imageDrawing(QSize(600, 400), w.view().fitRatio(), 1);
        QTest::mouseClick(&w.surface(), Qt::LeftButton, {},
                          shown.transform.map(QPointF(x, y)).toPoint() + w.surface().origin());
    };
    auto key = [&](Qt::Key k) { QTest::keyClick(&app.window->surface(), k); };
    // Picks a horizontal line across the drawing from x 50 to x 550 and confirms it with Return.
    auto confirmLine = [&](double y) {
        key(Qt::Key_L);
        click(50, y);
        click(550, y);
        key(Qt::Key_Return);
    };
    const std::string drawing = makeDrawing(app.path("drawing.png")).toStdString();
    app.files.answers = {drawing};
    app.find<QAction>("mnuImage")->trigger();
    // Calibration as elsewhere: 500 drawing pixels answered as 250.
    app.input.answers = {std::string("250")};
    click(50, 50);
    click(550, 50);
    QCOMPARE(app.window->trace().traceState, TraceState::Tracing);

    confirmLine(100);
    std::vector<trace::TraceElement> confirmed;
    // Copies the first elementCount elements as what the restart must bring back.
    auto snapshot = [&] {
        const auto& t = app.window->trace();
        confirmed.assign(t.elements.begin(), t.elements.begin() + t.elementCount);
    };
    snapshot();
    if (moment == "after a delete") {
        // The second line is confirmed and then deleted, so the expected trace is the first line
        // alone.
        confirmLine(200);
        key(Qt::Key_Delete);
        snapshot();
    } else if (moment == "mid-pick") {
        // Two points are picked but never confirmed, so the expectation stays the one line.
        key(Qt::Key_L);
        click(50, 300);
        click(550, 300);
    } else if (moment == "after a new picture") {
        app.files.answers = {makeDrawing(app.path("second.png")).toStdString()};
        app.find<QAction>("mnuImage")->trigger();
        // A second picture is loaded and one calibration click made. Nothing is confirmed on it,
        // so nothing is expected back.
        click(50, 50);
        confirmed.clear();
    } else if (moment == "after a new trace") {
        app.find<QAction>("mnuTrace")->trigger();
        confirmed.clear();
    } else if (moment == "after an image command cancelled") {
        // The image command is answered No, so the first trace stays and is expected back.
        app.messages.answers = {ports::Answer::No};
        app.find<QAction>("mnuImage")->trigger();
    }
    // Before the kill, the live trace already holds exactly the expected number of elements.
    QCOMPARE(app.window->trace().elementCount, std::int32_t(confirmed.size()));

    app.window.reset();
    app.log.clear();
    start();
    const auto& t = app.window->trace();
    QCOMPARE(t.elementCount, std::int32_t(confirmed.size()));
    // Each restored element must match in kind and in its start and end coordinates, in order.
    for (std::size_t i = 0; i < confirmed.size(); ++i) {
        QCOMPARE(t.elements[i].kind, confirmed[i].kind);
        QCOMPARE(t.elements[i].startX, confirmed[i].startX);
        QCOMPARE(t.elements[i].startY, confirmed[i].startY);
        QCOMPARE(t.elements[i].endX, confirmed[i].endX);
        QCOMPARE(t.elements[i].endY, confirmed[i].endY);
    }
    // With nothing confirmed there is no restore: the state is NoImage and no box is logged.
    // Otherwise tracing resumes on the first drawing.
    if (confirmed.empty()) {
        QCOMPARE(t.traceState, TraceState::NoImage);
        QVERIFY(app.log.empty());
    } else {
        QCOMPARE(t.traceState, TraceState::Tracing);
        QCOMPARE(t.imagePath, drawing);
    }
}

void AppRecoveryTest::restore_inAnotherWindowSize_measuresAsBefore_data()
{
    QTest::addColumn<QSize>("before");  // the window's outer size, pixels
    QTest::addColumn<QSize>("after");
    // In every row but the last, the two sizes differ; the last row keeps one size throughout.
    QTest::newRow("maximised, then the stored size") << QSize(1920, 1050) << QSize(765, 508);
    QTest::newRow("the stored size, then maximised") << QSize(765, 508) << QSize(1920, 1050);
    QTest::newRow("1366 x 768, then 1000 x 700") << QSize(1366, 768) << QSize(1000, 700);
    QTest::newRow("taller, then wider") << QSize(700, 900) << QSize(1300, 600);
    QTest::newRow("the same size") << QSize(1000, 700) << QSize(1000, 700);
}

// Traced in a window of one size, killed and started again in another: the
// restored bore is drawn where it was, the readout at its centre and a bore
// traced again measure what they measured before.
void AppRecoveryTest::restore_inAnotherWindowSize_measuresAsBefore()
{
    QFETCH(QSize, before);
    QFETCH(QSize, after);
    App app;
    app.store.setValue("Set/needCalc", "False");
    // The outer size is stored before each start, so the window opens at that size.
    auto start = [&](QSize size) {
        app.storeWindowSize(size);
        app.window = std::make_unique<Form5>(app.store, workflows::ProgramFiles::allIn(app.dir.path()),
                                             WindowPorts{&app.messages, &app.input, &app.files, nullptr});
        app.window->show();
        app.window->start();
    };
    const QPointF centre(350, 200);  // the drawing's circle, radius 80 pixels
    // Calls mnuClose, presses twelve points 30 degrees apart on the drawing's circle in twips,
    // calls mnuKaku, and returns the trace's last element.
    auto traceBore = [&] {
        app.window->session().mnuClose();
        for (int degrees = 0; degrees < 360; degrees += 30) {
            const double a = degrees * M_PI / 180;
            app.pressAt(app.twipsOf(centre + 80 * QPointF(std::cos(a), std::sin(a))));
        }
        app.window->session().mnuKaku();
        const trace::Trace& t = app.window->trace();
        return t.elements[static_cast<std::size_t>(t.elementCount - 1)];
    };
    // The vertex that the view's transform gives for a drawing point, used to compare measurements
    // across the restart.
    auto vertexAt = [&](QPointF picturePoint) {
        const trace::Trace& t = app.window->trace();
        const QPointF at = app.twipsOf(picturePoint);
        return app.window->view().transform().vertexAt(at.x(), at.y(), t);
    };

    start(before);
    app.files.answers = {makeDrawing(app.path("drawing.png")).toStdString()};
    app.find<QAction>("mnuImage")->trigger();
    app.input.answers = {std::string("250")};
    app.pressAt(app.twipsOf({50, 50}));
    app.pressAt(app.twipsOf({550, 50}));
    QCOMPARE(app.window->trace().traceState, TraceState::Tracing);
    const trace::TraceElement bore = traceBore();
    QCOMPARE(bore.kind, trace::ElementKind::Circle);
    const trace::TraceVertex centreBefore = vertexAt(centre);
    // The readout shows it, to its last decimal, before and after.
    auto readsCentre = [&] {
        // The readout is split on spaces into four tokens; the second and fourth are the two
        // numbers.
        const QStringList numbers = app.readoutAt(app.twipsOf(centre)).split(' ', Qt::SkipEmptyParts);
        auto shows = [](const QString& number, double value) {
            // A number counts as shown if it lies within half a unit of its last decimal. For
            // 12.34 that is two decimals, so within 0.005 of the value, plus 1e-9 for rounding.
            const qsizetype decimals = number.size() - number.indexOf('.') - 1;
            return std::abs(number.toDouble() - value) <= 0.5 * std::pow(10.0, -double(decimals)) + 1e-9;
        };
        return numbers.size() == 4 && shows(numbers[1], centreBefore.x) && shows(numbers[3], centreBefore.y);
    };
    QVERIFY(readsCentre());

    app.window.reset();  // killed: no closing, the recovery file stays
    app.log.clear();
    start(after);
    const trace::Trace& t = app.window->trace();
    QCOMPARE(t.traceState, TraceState::Tracing);
    QCOMPARE(t.elementCount, 1);
    QCOMPARE(app.window->statusText(), QString("復旧しました・・・トレースを続けてください"));

    // Drawn over the drawing's circle, at its size.
    const trace::ViewTransform& shownAt = app.window->view().transform();
    // The restored centre goes to surface twips, then to pixels by twipsPerPixel, then back
    // through the inverted zoom 1 drawing transform to drawing pixels. It must land within half a
    // pixel of (350, 200).
    const geometry::Point drawnCentre =
        shownAt.elementToSurface(t.elements[0].arc.centerX, t.elements[0].arc.centerY, t);
    const QPointF onPicture = image::imageDrawing(t.picture.size(), app.window->view().fitRatio(), 1)
                                  .transform.inverted()
                                  .map(QPointF(drawnCentre.x, drawnCentre.y) / trace::twipsPerPixel);
    QVERIFY2(QLineF(onPicture, centre).length() < 0.5,
             qPrintable(QString("%1 %2").arg(onPicture.x()).arg(onPicture.y())));
    // The surface radius divided by zoom and twipsPerPixel is in fitted pixels. Scaling it by the
    // picture width over the fitted width gives drawing pixels, expected to be 80 within half a
    // pixel.
    const double drawnRadius = shownAt.lengthToSurface(t.elements[0].arc.radius, t) / shownAt.zoom /
                               trace::twipsPerPixel * t.picture.width() / shownAt.fittedPicture.width();
    QVERIFY2(std::abs(drawnRadius - 80) < 0.5, qPrintable(QString::number(drawnRadius)));

    // The same drawing point measures the same after the restart, and a bore traced again gets the
    // same centre and radius.
    const trace::TraceVertex centreAfter = vertexAt(centre);
    QVERIFY(qFuzzyCompare(centreAfter.x, centreBefore.x) && qFuzzyCompare(centreAfter.y, centreBefore.y));
    QVERIFY(readsCentre());
    const trace::TraceElement again = traceBore();
    QCOMPARE(again.kind, trace::ElementKind::Circle);
    QVERIFY(qFuzzyCompare(again.arc.radius, bore.arc.radius));
    QVERIFY(qFuzzyCompare(again.arc.centerX, bore.arc.centerX) && qFuzzyCompare(again.arc.centerY, bore.arc.centerY));
}

QTEST_MAIN(AppRecoveryTest)
#include "tst_appRecovery.moc"
