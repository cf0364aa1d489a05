#include <QtTest>

#include <QAction>
#include <QScrollBar>

#include "Form5.h"
#include "drawingSurface.h"
#include "fakes/AppFiles.h"
#include "fakes/AppFixture.h"
#include "fakes/ScriptedPorts.h"
#include "fakes/SessionFakes.h"
#include "image/imageDrawing.h"
#include "trace/recoveryFile.h"

using trace::TraceState;

class AppRecoveryTest : public QObject {
    Q_OBJECT
private slots:
    void start_withRecoveryFile_offersRecoveryFirst();
    void crash_restoresWhatWasConfirmedLast_data();
    void crash_restoresWhatWasConfirmedLast();
    void restore_loadsTheRecordedImageThroughTheRealLoader();
};

void AppRecoveryTest::start_withRecoveryFile_offersRecoveryFirst()
{
    App app;
    writeRecoveryFileOfEachKind(app.dir.path());
    app.images.readable = {"drawing.png"};
    app.open();
    QVERIFY(!app.log.empty());
    QCOMPARE(app.log.front(),
             std::string("box OK [ログファイルが見つかりました] 途中で終了したプロセスの復旧作業を行います"));
    QCOMPARE(app.images.loaded, std::vector<std::string>{"drawing.png"});
    QCOMPARE(app.window->trace().traceState, TraceState::Tracing);
    QCOMPARE(app.window->trace().elementCount, 4);
    QCOMPARE(app.window->statusText(), QString("復旧しました・・・トレースを続けてください"));
}

void AppRecoveryTest::restore_loadsTheRecordedImageThroughTheRealLoader()
{
    App app;
    trace::Trace t;
    t.scaleX = t.scaleY = 0.5;
    t.imagePath = makeDrawing(app.path("drawing.png")).toStdString();
    t.elements[0] = element(trace::ElementKind::Line, 1);
    t.elements[0].endX = 100;
    t.elementCount = 1;
    QVERIFY(trace::writeRecoveryFile(t, app.dir.path()));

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
    QVERIFY(qGray(app.window->surface().grabView().pixel(frame)) < 128);

    // The window is not locked after a restore: a new size keeps the zoom and
    // the picture's scale; the scroll bars reach the rest.
    app.find<QAction>("mnuBig")->trigger();
    QCOMPARE(app.window->trace().zoomFactor, std::int16_t(2));
    const QSize surface = app.window->surface().surfaceSize();
    const float fit = app.window->view().fitRatio();
    auto* viewport = app.find<QWidget>("Picture3");
    const QSize oldViewport = viewport->size();
    app.window->resize(app.window->width() + 40, app.window->height() + 30);
    QTRY_VERIFY(viewport->size() != oldViewport);
    QCOMPARE(app.window->trace().zoomFactor, std::int16_t(2));
    QCOMPARE(app.window->view().fitRatio(), fit);
    QCOMPARE(app.window->surface().surfaceSize(), surface);
    QCOMPARE(app.find<QScrollBar>("HScroll1")->maximum(), surface.width() - viewport->width());
    QCOMPARE(app.find<QScrollBar>("VScroll1")->maximum(), surface.height() - viewport->height());
}

void AppRecoveryTest::crash_restoresWhatWasConfirmedLast_data()
{
    QTest::addColumn<QString>("moment");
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
    auto confirmLine = [&](double y) {
        key(Qt::Key_L);
        click(50, y);
        click(550, y);
        key(Qt::Key_Return);
    };
    const std::string drawing = makeDrawing(app.path("drawing.png")).toStdString();
    app.files.answers = {drawing};
    app.find<QAction>("mnuImage")->trigger();
    app.input.answers = {std::string("250")};
    click(50, 50);
    click(550, 50);
    QCOMPARE(app.window->trace().traceState, TraceState::Tracing);

    confirmLine(100);
    std::vector<trace::TraceElement> confirmed;
    auto snapshot = [&] {
        const auto& t = app.window->trace();
        confirmed.assign(t.elements.begin(), t.elements.begin() + t.elementCount);
    };
    snapshot();
    if (moment == "after a delete") {
        confirmLine(200);
        key(Qt::Key_Delete);
        snapshot();
    } else if (moment == "mid-pick") {
        key(Qt::Key_L);
        click(50, 300);
        click(550, 300);
    } else if (moment == "after a new picture") {
        app.files.answers = {makeDrawing(app.path("second.png")).toStdString()};
        app.find<QAction>("mnuImage")->trigger();
        click(50, 50);
        confirmed.clear();
    } else if (moment == "after a new trace") {
        app.find<QAction>("mnuTrace")->trigger();
        confirmed.clear();
    } else if (moment == "after an image command cancelled") {
        app.messages.answers = {ports::Answer::No};
        app.find<QAction>("mnuImage")->trigger();
    }
    QCOMPARE(app.window->trace().elementCount, std::int32_t(confirmed.size()));

    app.window.reset();
    app.log.clear();
    start();
    const auto& t = app.window->trace();
    QCOMPARE(t.elementCount, std::int32_t(confirmed.size()));
    for (std::size_t i = 0; i < confirmed.size(); ++i) {
        QCOMPARE(t.elements[i].kind, confirmed[i].kind);
        QCOMPARE(t.elements[i].startX, confirmed[i].startX);
        QCOMPARE(t.elements[i].startY, confirmed[i].startY);
        QCOMPARE(t.elements[i].endX, confirmed[i].endX);
        QCOMPARE(t.elements[i].endY, confirmed[i].endY);
    }
    if (confirmed.empty()) {
        QCOMPARE(t.traceState, TraceState::NoImage);
        QVERIFY(app.log.empty());
    } else {
        QCOMPARE(t.traceState, TraceState::Tracing);
        QCOMPARE(t.imagePath, drawing);
    }
}

QTEST_MAIN(AppRecoveryTest)
#include "tst_appRecovery.moc"
