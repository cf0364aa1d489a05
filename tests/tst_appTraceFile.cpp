// The trace file through the real window: nothing lost when the work goes,
// and the ways a trace file is opened from outside the program.

#include <QtTest>

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>

#include "Form5.h"
#include "drawingSurface.h"
#include "fakes/AppFiles.h"
#include "fakes/AppFixture.h"
#include "fakes/DrawingFiles.h"
#include "image/imageDrawing.h"
#include "workflows/savedTrace.h"

using trace::TraceState;

namespace {

// The real window over a 600 x 400 drawing, its X scale measured and a line
// confirmed, saved nowhere yet.
struct Traced : App {
    std::string drawing;

    void trace()
    {
        store.setValue("Set/needCalc", "False");
        open();
        drawing = makeDrawing(path("drawing.png")).toStdString();
        files.answers = {drawing};
        find<QAction>("mnuImage")->trigger();
        input.answers = {std::string("250")};
        click(50, 50);
        click(550, 50);
        QCOMPARE(window->trace().traceState, TraceState::Tracing);
        confirmLine(100);
        QCOMPARE(window->trace().elementCount, 1);
        log.clear();
        files.shown.clear();
    }

    // A click at a pixel of the drawing, wherever the view shows it.
    void click(double x, double y)
    {
        Form5& w = *window;
        const image::ImageDrawing shown =
            image::imageDrawing(QSize(600, 400), w.view().fitRatio(), w.view().transform().zoom);
        QTest::mouseClick(&w.surface(), Qt::LeftButton, {},
                          shown.transform.map(QPointF(x, y)).toPoint() + w.surface().origin());
    }

    void key(Qt::Key k) { QTest::keyClick(&window->surface(), k); }

    void confirmLine(double y)
    {
        key(Qt::Key_L);
        click(50, y);
        click(550, y);
        key(Qt::Key_Return);
    }

    // A trace file of no elements over the drawing.
    QString otherTraceFile()
    {
        workflows::SavedTrace saved;
        saved.picture.absolutePath = QString::fromStdString(drawing);
        saved.picture.relativePath = "drawing.png";
        saved.picture.byteSize = QFileInfo(saved.picture.absolutePath).size();
        saved.picture.sha256 = workflows::pictureSha256(saved.picture.absolutePath);
        const QString file = path("other.quorline");
        QString error;
        if (!workflows::saveTraceFile(file, saved, error))
            qWarning() << error;
        return file;
    }

    int elementsIn(const QString& file) const
    {
        QString whatIsWrong;
        const auto saved = workflows::openTraceFile(file, whatIsWrong);
        return saved ? static_cast<int>(saved->elements.size()) : -1;
    }
};

const std::string unsavedLine = "\r\n保存していない変更があります。";
const std::string discardQuestion = "box Save/Yes/No [\r\nトレースしたデータを破棄しますか？] 確認\r\n"
                                    "DXF に出力していない要素があります。" + unsavedLine;
const std::string closeQuestion =
    "box Save/OK/Cancel [確認] 終了しますか？\r\nDXF に出力していない要素があります。" + unsavedLine;

}  // namespace

class AppTraceFileTest : public QObject {
    Q_OBJECT
private slots:
    void unsavedWork_asksWithSave_data();
    void unsavedWork_asksWithSave();
    void savedWork_asksAsBefore();
    void crash_restoresIntoTheTraceFileUnsaved();
    void save_namesThePicturesHashFromItsLoad();
    void droppedTraceFile_opensIt();
    void movedPicture_isAskedForInTheTraceFilesFolder();
    void zoomAndScroll_comeBackWithTheFile();
    void recentFiles_openAndMarkMissingOnes();
    void replacePicture_keepsTheScalesPerPixel_data();
    void replacePicture_keepsTheScalesPerPixel();
};

void AppTraceFileTest::unsavedWork_asksWithSave_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("dialogCancelled");
    QTest::addColumn<bool>("goesOn");
    const int save = int(ports::Answer::Save), yes = int(ports::Answer::Yes), no = int(ports::Answer::No);
    const int ok = int(ports::Answer::Ok), cancel = int(ports::Answer::Cancel);
    // Escape, or closing the box, answers No to a Yes/No question and Cancel
    // to an OK/Cancel one (see the Qt form's test).
    for (const char* action : {"new trace", "picture", "trace file"}) {
        QTest::addRow("%s: 保存", action) << action << save << false << true;
        QTest::addRow("%s: 保存, dialog cancelled", action) << action << save << true << false;
        QTest::addRow("%s: Yes", action) << action << yes << false << true;
        QTest::addRow("%s: No / Escape", action) << action << no << false << false;
    }
    QTest::addRow("close: 保存") << "close" << save << false << true;
    QTest::addRow("close: 保存, dialog cancelled") << "close" << save << true << false;
    QTest::addRow("close: OK") << "close" << ok << false << true;
    QTest::addRow("close: Cancel / Escape") << "close" << cancel << false << false;
}

void AppTraceFileTest::unsavedWork_asksWithSave()
{
    QFETCH(QString, action);
    QFETCH(int, answer);
    QFETCH(bool, dialogCancelled);
    QFETCH(bool, goesOn);
    Traced app;
    app.trace();
    const QString other = app.otherTraceFile();
    const QString second = makeDrawing(app.path("second.png"));
    const QString saved = app.path("drawing.quorline");

    app.messages.answers = {ports::Answer(answer)};
    if (answer == int(ports::Answer::Save))
        app.files.answers.push_back(dialogCancelled ? std::nullopt : std::optional(saved.toStdString()));
    if (action == "picture")
        app.files.answers.push_back(second.toStdString());
    if (action == "trace file")
        app.files.answers.push_back(other.toStdString());
    bool closed = false;
    if (action == "close")
        closed = app.window->close();
    else if (action == "new trace")
        app.find<QAction>("mnuTrace")->trigger();
    else
        app.find<QAction>("mnuImage")->trigger();

    QCOMPARE(QString::fromStdString(app.log.at(0)),
             QString::fromStdString(action == "close" ? closeQuestion : discardQuestion));
    const bool savedNow = answer == int(ports::Answer::Save) && !dialogCancelled;
    QCOMPARE(app.elementsIn(saved), savedNow ? 1 : -1);
    if (savedNow)
        QCOMPARE(app.files.shown.at(0).fileName, std::string("drawing.quorline"));
    const Form5& w = *app.window;
    QCOMPARE(closed, goesOn && action == "close");
    QCOMPARE(w.trace().elementCount, goesOn && action != "close" ? 0 : 1);
    if (goesOn && action == "picture")
        QCOMPARE(QString::fromStdString(w.trace().imagePath), second);
    if (goesOn && action == "trace file")
        QCOMPARE(w.windowTitle(), QString("クオーライン - other.quorline"));
    if (!goesOn)
        QCOMPARE(QString::fromStdString(w.trace().imagePath), QString::fromStdString(app.drawing));
}

// Saved work asks the questions as they always were; a change after the
// save brings 保存 back, which saves into the file without a dialog.
void AppTraceFileTest::savedWork_asksAsBefore()
{
    Traced app;
    app.trace();
    const QString saved = app.path("work.quorline");
    app.files.answers = {saved.toStdString()};
    app.find<QAction>("mnuSaveTraceAs")->trigger();
    QCOMPARE(app.window->windowTitle(), QString("クオーライン - work.quorline"));
    app.messages.answers = {ports::Answer::No};
    app.find<QAction>("mnuTrace")->trigger();
    QCOMPARE(QString::fromStdString(app.log.at(0)),
             QString("box Yes/No [\r\nトレースしたデータを破棄しますか？] 確認\r\n"
                     "DXF に出力していない要素があります。"));

    app.confirmLine(200);
    QCOMPARE(app.window->windowTitle(), QString("クオーライン - work.quorline *"));
    app.log.clear();
    app.files.shown.clear();
    app.messages.answers = {ports::Answer::Save};
    app.find<QAction>("mnuTrace")->trigger();
    QCOMPARE(QString::fromStdString(app.log.at(0)), QString::fromStdString(discardQuestion));
    QVERIFY(app.files.shown.empty());
    QCOMPARE(app.elementsIn(saved), 2);
    QCOMPARE(app.window->trace().elementCount, 0);
    QCOMPARE(app.window->windowTitle(), QString("クオーライン"));
}

// Work saved to a trace file and changed, then the program killed: the
// restore at the next start comes back into that file, marked unsaved, and
// 上書き保存 writes it there. A new trace belongs to no file after a crash.
void AppTraceFileTest::crash_restoresIntoTheTraceFileUnsaved()
{
    Traced app;
    app.trace();
    const QString saved = app.path("work.quorline");
    app.files.answers = {saved.toStdString()};
    app.find<QAction>("mnuSaveTraceAs")->trigger();
    app.confirmLine(200);

    auto restart = [&] {
        app.window = std::make_unique<Form5>(app.store, workflows::ProgramFiles::allIn(app.dir.path()),
                                             WindowPorts{&app.messages, &app.input, &app.files, nullptr});
        app.window->show();
        app.window->start();
    };
    app.window.reset();
    restart();
    QCOMPARE(app.window->trace().elementCount, 2);
    QCOMPARE(app.window->windowTitle(), QString("クオーライン - work.quorline *"));
    QCOMPARE(app.elementsIn(saved), 1);
    app.find<QAction>("mnuSaveTrace")->trigger();
    QCOMPARE(app.elementsIn(saved), 2);
    QCOMPARE(app.window->windowTitle(), QString("クオーライン - work.quorline"));

    // A new picture belongs to no file: neither does its restore.
    app.files.answers = {makeDrawing(app.path("second.png")).toStdString()};
    app.find<QAction>("mnuImage")->trigger();
    app.input.answers = {std::string("250")};
    app.click(50, 50);
    app.click(550, 50);
    app.confirmLine(100);
    app.window.reset();
    restart();
    QCOMPARE(app.window->trace().elementCount, 1);
    QCOMPARE(app.window->windowTitle(), QString("クオーライン"));
    // Saved nowhere: closing offers 保存.
    app.log.clear();
    app.messages.answers = {ports::Answer::Cancel};
    QVERIFY(!app.window->close());
    QVERIFY(QString::fromStdString(app.log.at(0)).startsWith("box Save/OK/Cancel [確認] 終了しますか？"));
}

// The picture is hashed once when it is loaded: a save names the picture the
// trace was made on, even when its file changed since.
void AppTraceFileTest::save_namesThePicturesHashFromItsLoad()
{
    Traced app;
    app.trace();
    const QString picture = QString::fromStdString(app.drawing);
    const QString loaded = workflows::pictureSha256(picture);
    const qint64 size = QFileInfo(picture).size();
    saveBytes(picture, "another picture");
    const QString saved = app.path("work.quorline");
    app.files.answers = {saved.toStdString()};
    app.find<QAction>("mnuSaveTraceAs")->trigger();
    QString whatIsWrong;
    const auto file = workflows::openTraceFile(saved, whatIsWrong);
    QVERIFY2(file, qPrintable(whatIsWrong));
    QCOMPARE(file->picture.sha256, loaded);
    QCOMPARE(file->picture.byteSize, size);
}

void AppTraceFileTest::zoomAndScroll_comeBackWithTheFile()
{
    Traced app;
    app.trace();
    view::View& view = app.window->view();
    app.find<QAction>("mnuBig")->trigger();
    app.find<QAction>("mnuBig")->trigger();
    view.setScrollValue(view::Bar::Horizontal, 37);
    view.setScrollValue(view::Bar::Vertical, view.scrollBar(view::Bar::Vertical).maximum);
    const int bottom = view.scrollBar(view::Bar::Vertical).value;
    QVERIFY(bottom > 0);
    const QString saved = app.path("work.quorline");
    app.files.answers = {saved.toStdString()};
    app.find<QAction>("mnuSaveTraceAs")->trigger();
    app.find<QAction>("mnuTrace")->trigger();
    QCOMPARE(view.transform().zoom, 1);

    app.window->openImageFile(saved);
    QCOMPARE(view.transform().zoom, 3);
    QCOMPARE(view.scrollBar(view::Bar::Horizontal).value, 37);
    QCOMPARE(view.scrollBar(view::Bar::Vertical).value, bottom);
    // A click lands where the picture is drawn under it: 200 pixels below
    // the first line, at half a millimetre a pixel, to within a pixel.
    app.confirmLine(300);
    const trace::Trace& t = app.window->trace();
    QCOMPARE(t.elementCount, 2);
    QVERIFY2(qAbs(t.elements[0].startY - t.elements[1].startY - 100) < 0.5, qPrintable(QString::number(t.elements[1].startY)));
}

// The picture moved away from both places the file names: the person is told
// and shows where it is now, the dialog starting in the trace file's folder;
// a cancelled dialog leaves the work in the window as it was.
void AppTraceFileTest::movedPicture_isAskedForInTheTraceFilesFolder()
{
    Traced app;
    app.trace();
    const QString saved = app.path("work.quorline");
    app.files.answers = {saved.toStdString()};
    app.find<QAction>("mnuSaveTraceAs")->trigger();
    app.find<QAction>("mnuTrace")->trigger();
    QDir(app.dir.path()).mkdir("moved");
    const QString moved = app.path("moved/drawing.png");
    QVERIFY(QFile::rename(QString::fromStdString(app.drawing), moved));

    app.files.shown.clear();
    app.files.answers = {};
    app.window->openImageFile(saved);
    QCOMPARE(app.window->trace().elementCount, 0);
    QCOMPARE(app.files.shown.size(), std::size_t(1));
    QCOMPARE(app.files.shown[0].startFolder, (app.dir.path() + "/").toStdString());

    app.log.clear();
    app.files.answers = {moved.toStdString()};
    app.window->openImageFile(saved);
    QCOMPARE(app.window->trace().elementCount, 1);
    QCOMPARE(app.window->trace().imagePath, moved.toStdString());
    QVERIFY(std::any_of(app.log.begin(), app.log.end(),
                        [](const std::string& e) { return e.find("イメージの場所を指定してください") != std::string::npos; }));
}

void AppTraceFileTest::droppedTraceFile_opensIt()
{
    Traced app;
    app.trace();
    const QString saved = app.path("work.quorline");
    app.files.answers = {saved.toStdString()};
    app.find<QAction>("mnuSaveTraceAs")->trigger();
    app.find<QAction>("mnuTrace")->trigger();
    QCOMPARE(app.window->trace().elementCount, 0);

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(saved)});
    const QPoint at = app.window->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(app.window.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(app.window.get(), &drop);
    QCOMPARE(app.window->trace().elementCount, 1);
    QCOMPARE(app.window->trace().traceState, TraceState::Tracing);
    QCOMPARE(app.window->windowTitle(), QString("クオーライン - work.quorline"));
}

// 最近使ったファイル: the pictures and trace files opened or saved, the newest
// first; one chosen opens as through the image command; one gone is marked,
// and taken off the list when the person agrees.
void AppTraceFileTest::recentFiles_openAndMarkMissingOnes()
{
    Traced app;
    app.trace();
    const QString saved = app.path("work.quorline");
    app.files.answers = {saved.toStdString()};
    app.find<QAction>("mnuSaveTraceAs")->trigger();
    const QString second = makeDrawing(app.path("second.png"));
    app.files.answers = {second.toStdString()};
    app.find<QAction>("mnuImage")->trigger();
    QCOMPARE(app.window->settings().recentFiles(),
             (QStringList{second, saved, QString::fromStdString(app.drawing)}));

    QMenu* recent = app.find<QMenu>("mnuRecent");
    emit recent->aboutToShow();
    QCOMPARE(app.find<QAction>("mnuRecent2")->text(),
             QString("&2 work.quorline  (%1)").arg(QDir::toNativeSeparators(app.dir.path())));
    app.find<QAction>("mnuRecent2")->trigger();
    QCOMPARE(app.window->windowTitle(), QString("クオーライン - work.quorline"));
    QCOMPARE(app.window->trace().elementCount, 1);
    QCOMPARE(app.window->settings().recentFiles().front(), saved);

    QFile::remove(second);
    emit recent->aboutToShow();
    QVERIFY(app.find<QAction>("mnuRecent2")->text().endsWith("［見つかりません］"));
    QVERIFY(!app.find<QAction>("mnuRecent1")->text().endsWith("［見つかりません］"));
    app.log.clear();
    app.messages.answers = {ports::Answer::No, ports::Answer::Yes};
    app.find<QAction>("mnuRecent2")->trigger();
    QCOMPARE(app.window->settings().recentFiles().size(), 3);
    app.find<QAction>("mnuRecent2")->trigger();
    QCOMPARE(app.window->settings().recentFiles(), (QStringList{saved, QString::fromStdString(app.drawing)}));
    QVERIFY(QString::fromStdString(app.log.at(0)).startsWith("box Yes/No [最近使ったファイル] "));
    QCOMPARE(app.window->trace().elementCount, 1);

    app.find<QAction>("mnuRecentClear")->trigger();
    QVERIFY(app.window->settings().recentFiles().isEmpty());
}

void AppTraceFileTest::replacePicture_keepsTheScalesPerPixel_data()
{
    QTest::addColumn<QString>("next");  // the next sheet: a name, or "" for a cancelled dialog
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("replaced");
    const int yes = int(ports::Answer::Yes), no = int(ports::Answer::No);
    QTest::newRow("scanned alike") << "next.png" << QSize(600, 400) << yes << true;
    QTest::newRow("scanned larger") << "next.png" << QSize(1000, 700) << yes << true;
    QTest::newRow("not a picture") << "next.txt" << QSize() << yes << false;
    QTest::newRow("dialog cancelled") << "" << QSize() << yes << false;
    QTest::newRow("No to the question") << "next.png" << QSize(600, 400) << no << false;
}

// The next sheet of a series: its elements are asked about first, the
// picture takes the old one's place with the scales per picture pixel kept,
// and the trace on it belongs to no file. A sheet not loaded leaves the
// work as it was, in its file.
void AppTraceFileTest::replacePicture_keepsTheScalesPerPixel()
{
    QFETCH(QString, next);
    QFETCH(QSize, size);
    QFETCH(int, answer);
    QFETCH(bool, replaced);
    Traced app;
    app.trace();
    const QString saved = app.path("work.quorline");
    app.files.answers = {saved.toStdString()};
    app.find<QAction>("mnuSaveTraceAs")->trigger();
    const trace::Trace before = app.window->trace();
    const QSize fittedBefore = app.window->view().transform().fittedPicture;
    app.log.clear();

    QString path;
    if (!next.isEmpty()) {
        path = app.path(next);
        if (size.isValid())
            QImage(makeDrawing(app.path("drawing.png"))).scaled(size).save(path);
        else
            saveBytes(path, "no picture");
    }
    app.messages.answers = {ports::Answer(answer)};
    app.files.answers = {next.isEmpty() ? std::nullopt : std::optional(path.toStdString())};
    app.find<QAction>("mnuReplaceImage")->trigger();

    QCOMPARE(QString::fromStdString(app.log.at(0)),
             QString("box Yes/No [\r\nトレースしたデータを破棄しますか？] 確認\r\n"
                     "DXF に出力していない要素があります。"));
    const trace::Trace& after = app.window->trace();
    QCOMPARE(after.traceState, TraceState::Tracing);
    if (!replaced) {
        QCOMPARE(after.elementCount, 1);
        QCOMPARE(after.imagePath, before.imagePath);
        QCOMPARE(after.scaleX, before.scaleX);
        QCOMPARE(app.window->windowTitle(), QString("クオーライン - work.quorline"));
        return;
    }
    QCOMPARE(QString::fromStdString(after.imagePath), path);
    QCOMPARE(after.elementCount, 0);
    QCOMPARE(app.window->windowTitle(), QString("クオーライン"));
    const QSize fitted = app.window->view().transform().fittedPicture;
    auto perPixel = [](double scale, int fit, int picture) { return scale * fit / picture; };
    QVERIFY(qFuzzyCompare(perPixel(after.scaleX, fitted.width(), after.picture.width()),
                          perPixel(before.scaleX, fittedBefore.width(), before.picture.width())));
    QVERIFY(qFuzzyCompare(perPixel(after.scaleY, fitted.height(), after.picture.height()),
                          perPixel(before.scaleY, fittedBefore.height(), before.picture.height())));
    if (size == QSize(600, 400))
        QCOMPARE(after.scaleX, before.scaleX);
    // Clicks measure on the new sheet at once.
    app.confirmLine(300);
    QCOMPARE(after.elementCount, 1);
}

QTEST_MAIN(AppTraceFileTest)
#include "tst_appTraceFile.moc"
