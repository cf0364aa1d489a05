/*
 * Runs the DXF export from mnuOutput against the App fixture's scripted ports. It checks what the
 * file dialog was given, the message boxes logged, the progress bar and the bytes written. Answers
 * for the file dialog and the message boxes are queued in app.files.answers and
 * app.messages.answers before the menu is triggered, and are used in order. Finished files are
 * compared with fixtures under data/ or checked by their DXF header and ending. The last test
 * traces through the real window, clicking drawing pixels mapped through the view's current fit
 * and zoom.
 */
#include <QtTest>

#include <QAction>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <cmath>

#include "Form2.h"
#include "Form5.h"
#include "drawingSurface.h"
#include "fakes/AppFiles.h"
#include "fakes/AppFixture.h"
#include "fakes/FileSizeLimit.h"
#include "fakes/Fixtures.h"
#include "fakes/ScriptedPorts.h"
#include "fakes/SessionFakes.h"
#include "image/imageDrawing.h"

using trace::TraceState;

namespace {

// An unreadable file gives an empty array, so a missing export fails the comparisons rather than
// stopping the test.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class AppExportTest : public QObject {
    Q_OBJECT
private slots:
    void export_restoredTrace_matchesFixture();
    void export_overExistingFile_noThenYes();
    void export_writeFailure_keepsOldFileAndSaysSo();
    void export_standardFormChosenInTheDialog();
    void wholeRoad_imageCalibrationTraceZoomExport();
};

void AppExportTest::export_restoredTrace_matchesFixture()
{
    App app;
    // Recovery files of each kind are written before open, so the window starts on a restored
    // trace of four elements; drawing.png is marked readable for the fixture's image list.
    writeRecoveryFileOfEachKind(app.dir.path());
    app.images.readable = {"drawing.png"};
    app.open();
    app.log.clear();
    const QString out = app.path("out.dxf");
    app.files.answers = {out.toStdString()};
    app.find<QAction>("mnuOutput")->trigger();

    QCOMPARE(app.files.shown.size(), std::size_t(1));
    // The dialog gets the program's own filter form, the app folder with a trailing slash as start
    // folder, and 無題.dxf as the name.
    QCOMPARE(app.files.shown[0].filter, std::string("DXFファイル (*.dxf)|*.dxf"));
    QCOMPARE(app.files.shown[0].startFolder, (app.dir.path() + "/").toStdString());
    QCOMPARE(app.files.shown[0].fileName, std::string("無題.dxf"));
    QCOMPARE(app.log, Log{"box OK [完了] 要素数は 4です"});
    // The folder used is remembered under Path/initsave.
    QCOMPARE(app.store.value("Path/initsave").toString(), app.dir.path() + "/");
    QVERIFY(!app.find<QProgressBar>("ProgressBar1")->isVisible());

    compareWithFixture(readAll(out), QFINDTESTDATA("data/restored_trace.dxf"));
}

void AppExportTest::export_overExistingFile_noThenYes()
{
    App app;
    app.openTracing();
    app.window->session().mnuKaku();
    app.log.clear();
    QDir(app.dir.path()).mkdir("plans");
    const QString old = app.path("plans/old.dxf");
    QFile file(old);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("old");
    file.close();

    // The path is answered twice, and the overwrite question first No, then Yes. The No brings the
    // file dialog back, opening in the refused file's plans folder, and the Yes writes over
    // old.dxf.
    app.files.answers = {old.toStdString(), old.toStdString()};
    app.messages.answers = {ports::Answer::No, ports::Answer::Yes};
    app.find<QAction>("mnuOutput")->trigger();

    QCOMPARE(app.files.shown.size(), std::size_t(2));
    QCOMPARE(app.files.shown[1].startFolder, (app.dir.path() + "/plans/").toStdString());
    QCOMPARE(app.files.shown[1].fileName, std::string("無題.dxf"));
    const Log expected = {"box Yes/No [\r\n確認] 上書きしますか？", "box Yes/No [\r\n確認] 上書きしますか？",
                          "box OK [完了] 要素数は 2です"};
    QCOMPARE(app.log, expected);
    // The three bytes "old" are replaced by a DXF that starts with a SECTION group.
    QVERIFY(readAll(old).startsWith("  0\r\nSECTION\r\n"));
}

void AppExportTest::export_writeFailure_keepsOldFileAndSaysSo()
{
    App app;
    app.openTracing();
    app.window->session().mnuKaku();
    app.log.clear();
    const QString old = app.path("old.dxf");
    QFile file(old);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("old");
    file.close();
    app.files.answers = {old.toStdString()};

    {
        // The limit lives only in this block, so just this export runs under it, and the write
        // fails.
        FileSizeLimit fullDisk(100);
        app.find<QAction>("mnuOutput")->trigger();
    }

    // The log holds two entries, and the second is the error box, which names the path and ends by
    // saying the old file remains.
    QCOMPARE(app.log.size(), std::size_t(2));
    const QString shown = QString::fromStdString(app.log[1]);
    QVERIFY2(shown.startsWith("box OK [DXF出力エラー] DXFファイルを書き込めませんでした。\r\n" + old + "\r\n"),
             qPrintable(shown));
    QVERIFY(shown.endsWith("元のファイルはそのまま残っています。"));
    QCOMPARE(readAll(old), QByteArray("old"));
    QVERIFY(!app.find<QProgressBar>("ProgressBar1")->isVisible());
    // No other file whose name starts with old.dxf is left in the folder after the failed write.
    QCOMPARE(QDir(app.dir.path()).entryList({"old.dxf*"}, QDir::Files), QStringList{"old.dxf"});
}

// The form is chosen in the settings dialog, kept in the store, and written
// by the next export with the same progress and messages.
void AppExportTest::export_standardFormChosenInTheDialog()
{
    App app;
    app.openTracing();
    app.window->session().mnuKaku();
    app.find<QAction>("mnuEdit")->trigger();
    Form2* dialog = app.window->settingsDialog();
    // The form is a pair of radio buttons in the group box titled DXF形式, and index 0 is checked on
    // a fresh store.
    auto* frame = dialog->findChild<QRadioButton*>("OptionDxf_0")->parentWidget();
    QCOMPARE(qobject_cast<QGroupBox*>(frame)->title(), QString("DXF形式"));
    QCOMPARE(dialog->findChild<QRadioButton*>("OptionDxf_0")->text(), QString("従来形式"));
    QVERIFY(dialog->findChild<QRadioButton*>("OptionDxf_0")->isChecked());
    QTest::mouseClick(dialog->findChild<QRadioButton*>("OptionDxf_1"), Qt::LeftButton);
    QCOMPARE(dialog->findChild<QRadioButton*>("OptionDxf_1")->text(), QString("標準形式 (R12)"));
    dialog->findChild<QPushButton*>("Command1")->click();
    QCOMPARE(app.store.value("Dxf/Form").toString(), QString("1"));
    app.log.clear();

    const QString out = app.path("standard.dxf");
    app.files.answers = {out.toStdString()};
    app.find<QAction>("mnuOutput")->trigger();
    QCOMPARE(app.log, Log{"box OK [完了] 要素数は 2です"});
    QVERIFY(!app.find<QProgressBar>("ProgressBar1")->isVisible());
    const QByteArray file = readAll(out);
    // Form 1 writes a header with $ACADVER AC1009 and points on layer 1 with linetype CONTINUOUS,
    // and ends with ENDSEC and EOF.
    QVERIFY(file.startsWith("  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1009\r\n"));
    QVERIFY(file.contains("\r\nPOINT\r\n  8\r\n1\r\n  6\r\nCONTINUOUS\r\n"));
    QVERIFY(file.endsWith("\r\nENDSEC\r\n  0\r\nEOF\r\n"));

    // Back to the exact form: the next export is the program's own file again.
    app.find<QAction>("mnuEdit")->trigger();
    QTest::mouseClick(dialog->findChild<QRadioButton*>("OptionDxf_0"), Qt::LeftButton);
    dialog->findChild<QPushButton*>("Command1")->click();
    // standard.dxf now exists, so the overwrite question is answered Yes before the second export.
    app.messages.answers = {ports::Answer::Yes};
    app.files.answers = {out.toStdString()};
    app.find<QAction>("mnuOutput")->trigger();
    // Form 0 starts its header with $EXTMIN instead of $ACADVER.
    QVERIFY(readAll(out).startsWith("  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$EXTMIN\r\n"));
}

// Image, calibration, the four modes, confirm and delete, an area zoom and a
// scroll, and the export, all through the real window.
void AppExportTest::wholeRoad_imageCalibrationTraceZoomExport()
{
    App app;
    // Stored before open so the window reads them at start.
    app.store.setValue("Set/needCalc", "False");
    app.store.setValue("Graph/Limit", "6");
    app.open();
    Form5& window = *app.window;
    const std::string drawing = makeDrawing(app.path("drawing.png")).toStdString();
    app.files.answers = {drawing};
    app.find<QAction>("mnuImage")->trigger();
    QCOMPARE(window.trace().traceState, TraceState::CalibratingX);
    QCOMPARE(window.trace().imagePath, drawing);
    // Once an image is loaded, the window's minimum and maximum sizes are equal and it has no
    // maximise button.
    QVERIFY(window.minimumSize() == window.maximumSize());
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));

    // Clicks at pixels of the drawing, wherever the view shows them.
    auto click = [&](double x, double y, Qt::KeyboardModifiers modifiers = {}) {
        const image::ImageDrawing shown =
            image::imageDrawing(QSize(600, 400), window.view().fitRatio(), window.view().transform().zoom);
        const QPointF onSurface = shown.transform.map(QPointF(x, y));
        QTest::mouseClick(&window.surface(), Qt::LeftButton, modifiers,
                          onSurface.toPoint() + window.surface().origin());
    };
    auto key = [&](Qt::Key k) { QTest::keyClick(&window.surface(), k); };

    // X over the frame's 500 pixels as 250 mm; no Y measurement.
    app.input.answers = {std::string("250")};
    // The two clicks are 500 drawing pixels apart, answered as 250 by the input port, which leaves
    // the trace in Tracing with a positive scaleX.
    click(50, 50);
    click(550, 50);
    QCOMPARE(window.trace().traceState, TraceState::Tracing);
    QVERIFY(window.trace().scaleX > 0);

    key(Qt::Key_L);  // the diagonal
    click(50, 350);
    click(250, 150);
    key(Qt::Key_Return);
    key(Qt::Key_A);  // the half circle, open
    for (int degrees = 0; degrees <= 180; degrees += 30)
        click(480 + 60 * std::cos(degrees * M_PI / 180), 180 - 60 * std::sin(degrees * M_PI / 180));
    key(Qt::Key_Return);
    key(Qt::Key_C);  // the circle, closed
    for (int degrees = 0; degrees < 360; degrees += 30)
        click(350 + 80 * std::cos(degrees * M_PI / 180), 200 - 80 * std::sin(degrees * M_PI / 180));
    key(Qt::Key_Return);
    key(Qt::Key_P);  // two corners as points, then deleted again
    click(550, 350);
    click(550, 50);
    key(Qt::Key_Return);
    const std::int16_t groupsBeforeDelete = window.trace().groupNo;
    // Delete removes the last confirmed group, the two points, so groupNo falls by one.
    key(Qt::Key_Delete);
    QCOMPARE(window.trace().groupNo, std::int16_t(groupsBeforeDelete - 1));

    // An area zoom around the frame's bottom-left corner, a scroll, then the
    // bottom edge as a line at that zoom.
    app.find<QAction>("mnuArea")->trigger();
    QVERIFY(window.view().areaZoom().armed());
    // The drag corners are mapped at zoom 1, since the view is not yet zoomed while the rectangle
    // is drawn.
    const image::ImageDrawing unzoomed = image::imageDrawing(QSize(600, 400), window.view().fitRatio(), 1);
    const QPoint from = unzoomed.transform.map(QPointF(20, 230)).toPoint() + window.surface().origin();
    const QPoint to = unzoomed.transform.map(QPointF(220, 380)).toPoint() + window.surface().origin();
    QTest::mousePress(&window.surface(), Qt::LeftButton, {}, from);
    QTest::mouseMove(&window.surface(), to);
    QTest::mouseRelease(&window.surface(), Qt::LeftButton, {}, to);
    QVERIFY(window.view().transform().zoom > 1);
    const int zoom = window.view().transform().zoom;
    auto* horizontal = app.find<QScrollBar>("HScroll1");
    QVERIFY(horizontal->isEnabled());
    // Scrolled one step right, so the line below is placed while the view is both zoomed and
    // scrolled.
    horizontal->setValue(horizontal->value() + horizontal->singleStep());
    key(Qt::Key_L);
    click(60, 350);
    click(150, 350);
    key(Qt::Key_Return);
    // Picking and confirming the line must leave the zoom unchanged.
    QCOMPARE(window.view().transform().zoom, zoom);

    app.log.clear();
    const QString out = app.path("road.dxf");
    app.files.answers = {out.toStdString()};
    app.find<QAction>("mnuOutput")->trigger();
    // The count in the finished box equals the trace's elementCount.
    QCOMPARE(app.log.back(), "box OK [完了] 要素数は " + std::to_string(window.trace().elementCount) + "です");

    compareWithFixture(readAll(out), QFINDTESTDATA("data/whole_road.dxf"));
}

QTEST_MAIN(AppExportTest)
#include "tst_appExport.moc"
