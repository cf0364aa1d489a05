/*
 * Drives ImageCommand through a World of scripted ports, where message boxes, status texts,
 * dialogs, display, view and timer calls each add an entry to one shared log. Each test then
 * compares that log with the trace, settings and view state. Opening an image goes in order: ask
 * to discard unexported elements, clear the view, take a dialog answer or a given path, read and
 * process the picture into paint.bmp, show it and begin X calibration. A needed zoom probe runs
 * before the load and is advanced by probeTick. loadImage serves recovery's restore, and trace
 * files come in through the same open dialog.
 */
#include <QtTest>

#include <QDir>

#include "fakes/DrawingFiles.h"
#include "fakes/ImageFakes.h"
#include "fakes/LogList.h"
#include "fakes/SessionFakes.h"
#include "workflows/imageCommand.h"
#include "image/probePicture.h"
#include "workflows/recovery.h"
#include "trace/recoveryFile.h"

using namespace image;
using workflows::ImageCommand;
using workflows::ImageCommandPorts;
using trace::TraceState;

namespace {

// The expected log entries start with the kind of call (status, box, open, display, view, timer),
// followed by what the call was given.
const std::string readingStatus = "status イメージを読み込んでいます・・・しばらくお待ちください";
const std::string processingEntry = "status イメージの加工中・・・しばらくお待ちください";
// The set-ups' elements were never exported.
const std::string discardQuestion =
    "box Yes/No [\r\nトレースしたデータを破棄しますか？] 確認\r\nDXF に出力していない要素があります。";
// The dialog entry holds the file filter in brackets, followed by the folder the dialog starts in.
const std::string openDialog = std::string("open [") + workflows::pictureOrTraceFilter + "] ";
const std::string failureTitle = "イメージを読み込めません";

// The image command with scripted ports, settings of its own and a program
// folder of its own, in an 800 x 600 viewport.
struct World : ViewWorld {
    LoggedFiles files{log};
    RecordingProgress progress;
    ImageCommand command{document, settings, session, view,
                         ImageCommandPorts{messages, status, files, progress, window, input},
                         workflows::ProgramFiles::allIn(dir.path())};

    World()
    {
        // needCalc false keeps a zoom probe from running before each load, so the tests see the
        // load alone. The log is cleared after the resize so the resize's entries do not count.
        settings.needCalc = false;
        view.viewportResized(800, 600);
        log.clear();
    }

    // A 2400 x 1600 drawing in a folder of its own.
    std::string picture(const QString& name = "plan.png")
    {
        // Saving under drawings/ puts the picture outside the program folder, so the stored image
        // folder can be told apart from it. The 2400 x 1600 picture prepares to 1200 x 800.
        return save(drawing({2400, 1600}, {100}, {100}), dir.filePath("drawings/" + name), "png").toStdString();
    }

    void addElement()
    {
        // A single line element is enough to make openImage ask the discard question.
        trace.elements[0].kind = trace::ElementKind::Line;
        trace.elementCount = 1;
    }
};

}  // namespace

class ImageCommandTest : public QObject {
    Q_OBJECT
private slots:
    void imageCommandRunsItsStepsInOrder();
    void imageCommandAsksNothingWithoutElements();
    void imageCommandKeepsTheTraceOnNo();
    void cancelledDialogLeavesAnEmptyTrace();
    void dialogStartsInTheFolderOfTheLastImage();
    void failedDialogLoadIsExplained();
    void recalculationReturnsToZoom1AndProbes();
    void givenFileTakesThePlaceOfTheDialog();
    void neededProbeRunsFirstThenTheLoad_data();
    void neededProbeRunsFirstThenTheLoad();
    void restoreLoadGoesOnTracing();
    void restoreLoadLeavesMissingFilesToTheRecovery();
    void recoveryRestoresThroughTheLoader();
    void probePictureLoadsWithoutTouchingTheTrace();
    void missingProbePictureIsExplained();
    void installedProgram_readsDeliveredFilesAndWritesPerUser();
    void traceFile_savedThenOpened_bringsTheWorkBack();
    void traceFile_damaged_isRefusedAndNamed();
};

void ImageCommandTest::imageCommandRunsItsStepsInOrder()
{
    World world;
    world.addElement();
    const std::string chosen = world.picture();
    world.files.answers = {chosen};

    world.command.openImage();

    // With no scripted answer, the discard question lets the command go on. The image is removed
    // twice and the status cleared. The dialog opens in the program folder, since no image folder
    // is stored yet. The chosen picture is then read, processed, shown and locked, and X
    // calibration begins.
    const Log expected{discardQuestion,
                       "view remove image",
                       "view remove image",
                       "status ",
                       openDialog + world.dir.path().toStdString() + "/",
                       readingStatus,
                       processingEntry,
                       "display show 1200x800",
                       "display lock",
                       "status イメージを実寸化するためＸ方向のスケールを計測します",
                       "box OK [Ｘ方向の測定] 第１点目を指示ください"};
    QCOMPARE(toList(world.log), toList(expected));
    // The elements were discarded and zoom reset to 1. The image folder now names drawings/, and
    // paint.bmp is written to the program folder at the prepared size.
    QCOMPARE(world.trace.traceState, TraceState::CalibratingX);
    QCOMPARE(world.trace.elementCount, 0);
    QCOMPARE(world.trace.imagePath, chosen);
    QCOMPARE(world.view.transform().zoom, 1);
    QCOMPARE(world.settings.imageFolder(), world.dir.filePath("drawings/"));
    QCOMPARE(world.command.workImagePath(), world.dir.filePath("paint.bmp"));
    QCOMPARE(QImage(world.dir.filePath("paint.bmp")).size(), QSize(1200, 800));
    QCOMPARE(world.widgets.shown.size(), QSize(1200, 800));
}

void ImageCommandTest::imageCommandAsksNothingWithoutElements()
{
    World world;
    world.files.answers = {world.picture()};
    world.command.openImage();
    // Without elements, no question comes first.
    QCOMPARE(QString::fromStdString(world.log.front()), QString("view remove image"));
    QCOMPARE(world.trace.traceState, TraceState::CalibratingX);
}

void ImageCommandTest::imageCommandKeepsTheTraceOnNo()
{
    World world;
    world.addElement();
    world.trace.traceState = TraceState::Tracing;
    // Answering No to the discard question stops everything: only the question is logged and the
    // trace stays as it was.
    world.messages.answers = {ports::Answer::No};
    world.command.openImage();
    QCOMPARE(toList(world.log), toList({discardQuestion}));
    QCOMPARE(world.trace.elementCount, 1);
    QCOMPARE(world.trace.traceState, TraceState::Tracing);
}

void ImageCommandTest::cancelledDialogLeavesAnEmptyTrace()
{
    World world;
    world.addElement();
    world.trace.traceState = TraceState::Tracing;
    // With no dialog answer the dialog counts as cancelled. The elements were already discarded at
    // the question, so the trace ends empty with no image rather than back in tracing.
    world.command.openImage();
    QCOMPARE(QString::fromStdString(world.log.back()), QString::fromStdString(openDialog) + world.dir.path() + "/");
    QCOMPARE(world.trace.elementCount, 0);
    QCOMPARE(world.trace.traceState, TraceState::NoImage);
    QVERIFY(world.widgets.shown.isNull());
}

void ImageCommandTest::dialogStartsInTheFolderOfTheLastImage()
{
    World world;
    // A stored image folder takes the program folder's place as the dialog's start.
    world.settings.writeImageFolder(world.dir.filePath("scans/"));
    world.command.openImage();
    QCOMPARE(QString::fromStdString(world.log.back()),
             QString::fromStdString(openDialog) + world.dir.filePath("scans/"));
}

void ImageCommandTest::failedDialogLoadIsExplained()
{
    World world;
    // The program folder cannot take "paint.bmp": a folder has its name.
    QVERIFY(QDir(world.dir.path()).mkdir("paint.bmp"));
    world.files.answers = {world.picture()};
    world.command.openImage();

    const std::string paintPath = native(world.dir.filePath("paint.bmp"));
    // The reading status is followed directly by the failure box naming the native path. The image
    // is then removed and the status cleared, so nothing is left shown.
    const Log tail{readingStatus,
                   "box OK [" + failureTitle + "] 加工したイメージを保存できません。\r\n" + paintPath +
                       "\r\n\r\nこのファイルのフォルダに書き込めるか確かめてください。",
                   "view remove image", "status "};
    QCOMPARE(toList(Log(world.log.end() - 4, world.log.end())), toList(tail));
    QCOMPARE(world.trace.traceState, TraceState::NoImage);
    QVERIFY(world.widgets.shown.isNull());
}

void ImageCommandTest::neededProbeRunsFirstThenTheLoad_data()
{
    QTest::addColumn<bool>("givenFile");
    QTest::newRow("dialog") << false;
    QTest::newRow("dropped file") << true;
}

void ImageCommandTest::neededProbeRunsFirstThenTheLoad()
{
    QFETCH(bool, givenFile);
    World world;
    // At zoom 3 a surface 12000 pixels wide is more than a 16-bit size: the
    // probe ends there.
    world.view.viewportResized(12000, 600);
    // The probe reads test.bmp from the program folder and shows it at 1200 x 840.
    save(makeProbePicture(), world.dir.filePath("test.bmp"), "bmp");
    world.settings.needCalc = true;
    const std::string chosen = world.picture();
    world.files.answers = {chosen};
    if (givenFile)
        world.command.openImageFile(chosen);
    else
        world.command.openImage();
    // The probe starts before any dialog: the image is removed, the probe picture read and shown,
    // and the timer started, with the trace left untouched.
    const Log probeStart{"view remove image", readingStatus, processingEntry, "display show 1200x840", "timer on"};
    QCOMPARE(toList(world.log), toList(probeStart));
    QCOMPARE(world.trace.traceState, TraceState::NoImage);

    // The probe ends in the load it was started for.
    world.command.probeTick();
    QCOMPARE(world.trace.traceState, TraceState::NoImage);
    world.command.probeTick();
    QVERIFY(!world.widgets.timer);
    QCOMPARE(world.settings.maxZoom, std::int16_t(2));
    QCOMPARE(std::count_if(world.log.begin(), world.log.end(),
                           [](const std::string& e) { return e.rfind("open [", 0) == 0; }),
             givenFile ? 0 : 1);
    QCOMPARE(world.trace.imagePath, chosen);
    QCOMPARE(world.trace.traceState, TraceState::CalibratingX);
}

void ImageCommandTest::recalculationReturnsToZoom1AndProbes()
{
    World world;
    save(makeProbePicture(), world.dir.filePath("test.bmp"), "bmp");
    world.trace.traceState = TraceState::Tracing;
    // Zooming in to 3 makes the return to zoom 1 visible.
    while (world.view.transform().zoom < 3)
        world.view.zoomIn();
    world.log.clear();

    world.command.recalculateMaxZoom();

    // Recalculation loads nothing. It shows the probe picture and starts its timer, sets needCalc,
    // drops to zoom 1, fits the widget to the 800-wide viewport and disables the horizontal scroll
    // bar.
    QCOMPARE(toList(world.log), toList({readingStatus, processingEntry, "display show 1200x840", "timer on"}));
    QVERIFY(world.view.probing());
    QVERIFY(world.settings.needCalc);
    QCOMPARE(int(world.view.transform().zoom), 1);
    QCOMPARE(world.widgets.width, 800);
    QVERIFY(!world.view.scrollBarEnabled(view::Bar::Horizontal));
}

void ImageCommandTest::givenFileTakesThePlaceOfTheDialog()
{
    World world;
    world.addElement();
    const std::string chosen = world.picture("dropped.png");
    // The relative path below resolves against this current folder, and the stored imagePath is
    // the absolute one.
    QDir::setCurrent(world.dir.path());

    world.command.openImageFile("drawings/dropped.png");

    // The steps are the same as in the dialog run, without the dialog entry.
    const Log expected{discardQuestion,
                       "view remove image",
                       "view remove image",
                       "status ",
                       readingStatus,
                       processingEntry,
                       "display show 1200x800",
                       "display lock",
                       "status イメージを実寸化するためＸ方向のスケールを計測します",
                       "box OK [Ｘ方向の測定] 第１点目を指示ください"};
    QCOMPARE(toList(world.log), toList(expected));
    QCOMPARE(world.trace.imagePath, chosen);
    QCOMPARE(world.settings.imageFolder(), world.dir.filePath("drawings/"));
    QCOMPARE(world.trace.traceState, TraceState::CalibratingX);
}

void ImageCommandTest::restoreLoadGoesOnTracing()
{
    World world;
    const std::string path = world.picture();
    // loadImage reads, processes and shows the picture without removing an image, asking anything
    // or starting calibration, and tracing resumes.
    QVERIFY(world.command.loadImage(path));
    const Log expected{readingStatus, processingEntry, "display show 1200x800"};
    QCOMPARE(toList(world.log), toList(expected));
    QCOMPARE(world.trace.traceState, TraceState::Tracing);
    QCOMPARE(world.settings.imageFolder(), world.dir.filePath("drawings/"));
}

void ImageCommandTest::restoreLoadLeavesMissingFilesToTheRecovery()
{
    World world;
    // A missing file and an unreadable one both return false with no message box, leaving them to
    // the recovery's own handling.
    QVERIFY(!world.command.loadImage(world.dir.filePath("gone.png").toStdString()));
    saveBytes(world.dir.filePath("note.png"), "not a picture");
    QVERIFY(!world.command.loadImage(world.dir.filePath("note.png").toStdString()));
    for (const std::string& entry : world.log)
        QVERIFY(entry.rfind("box", 0) != 0);

    // A cause the recovery cannot know is told.
    QByteArray wide;
    QBuffer buffer(&wide);
    buffer.open(QIODevice::WriteOnly);
    QImage(20001, 1, QImage::Format_RGB32).save(&buffer, "png");
    saveBytes(world.dir.filePath("wide.png"), wide);
    world.log.clear();
    QVERIFY(!world.command.loadImage(world.dir.filePath("wide.png").toStdString()));
    // Entry 0 is the reading status, and entry 1 must be the too-large box.
    QVERIFY(QString::fromStdString(world.log.at(1))
                .startsWith("box OK [" + QString::fromStdString(failureTitle) + "] イメージが大きすぎるため"));
    QCOMPARE(world.trace.traceState, TraceState::NoImage);
}

void ImageCommandTest::recoveryRestoresThroughTheLoader()
{
    World world;
    world.trace.imagePath = world.picture();
    world.trace.traceState = TraceState::Tracing;
    world.trace.scaleX = world.trace.scaleY = 0.025;
    world.addElement();
    // The trace is filled and written to the recovery file in the program folder, then emptied, so
    // whatever comes back must come from the file.
    QVERIFY(trace::writeRecoveryFile(world.trace, QSize(600, 400), world.dir.path()));
    world.trace.clearElements();
    world.trace.imagePath.clear();
    world.log.clear();

    workflows::recoverAtStartUp(world.document, world.dir.path(), world.command,
                            workflows::RecoveryPorts{world.messages, world.status, world.files});
    // Recovery loads the picture through the command's loader: tracing resumes with the element,
    // and the 1200 x 800 picture is shown.
    QCOMPARE(world.trace.traceState, TraceState::Tracing);
    QCOMPARE(world.trace.elementCount, 1);
    QCOMPARE(world.widgets.shown.size(), QSize(1200, 800));
    QCOMPARE(QString::fromStdString(world.log.back()), QString("status 復旧しました・・・トレースを続けてください"));

    // The recorded image is gone and the person gives up looking for it.
    QVERIFY(QFile::remove(QString::fromStdString(world.trace.imagePath)));
    // The shown image and the log are cleared so the second recovery's effects stand alone. No
    // dialog answer is scripted for it.
    world.widgets.shown = QImage();
    world.log.clear();
    workflows::recoverAtStartUp(world.document, world.dir.path(), world.command,
                            workflows::RecoveryPorts{world.messages, world.status, world.files});
    QCOMPARE(world.trace.traceState, TraceState::NoImage);
    QCOMPARE(world.trace.elementCount, 0);
    QVERIFY(world.widgets.shown.isNull());
    // The recovery file is kept under the .bad name.
    QVERIFY(QFile::exists(world.dir.filePath("Backimage.log.bad")));
}

void ImageCommandTest::probePictureLoadsWithoutTouchingTheTrace()
{
    World world;
    save(makeProbePicture(), world.dir.filePath("test.bmp"), "bmp");
    world.settings.writeImageFolder(world.dir.filePath("scans/"));

    // testRead reads and shows the probe picture but leaves the trace and the stored image folder
    // alone.
    QVERIFY(world.command.testRead());
    const Log expected{readingStatus, processingEntry, "display show 1200x840"};
    QCOMPARE(toList(world.log), toList(expected));
    QCOMPARE(world.trace.traceState, TraceState::NoImage);
    QCOMPARE(world.settings.imageFolder(), world.dir.filePath("scans/"));
}

void ImageCommandTest::missingProbePictureIsExplained()
{
    World world;
    QVERIFY(!world.command.testRead());
    // With test.bmp missing, the box names its native path, then the image is removed and the
    // status cleared.
    const Log expected{readingStatus,
                       "box OK [" + failureTitle + "] イメージファイルが見つかりません。\r\n" +
                           native(world.dir.filePath("test.bmp")),
                       "view remove image", "status "};
    QCOMPARE(toList(world.log), toList(expected));
}

// The probe picture comes from the delivered folder; "paint.bmp" goes to the
// per-user one and nothing is written where the delivered files lie.
void ImageCommandTest::installedProgram_readsDeliveredFilesAndWritesPerUser()
{
    World world;
    // writeFolder receives paint.bmp and readFolder holds the delivered probe picture. Both
    // folders are made up front.
    const workflows::ProgramFiles files{world.dir.filePath("user"), world.dir.filePath("share"),
                                    world.dir.filePath("home")};
    for (const QString& folder : {files.writeFolder, files.readFolder})
        QVERIFY(QDir().mkpath(folder));
    ImageCommand command{
        world.document, world.settings, world.session, world.view,
        ImageCommandPorts{world.messages, world.status, world.files, world.progress, world.window, world.input},
        files};
    save(makeProbePicture(), files.readFolder + "/test.bmp", "bmp");

    QVERIFY(command.testRead());
    QCOMPARE(world.widgets.shown.size(), QSize(1200, 840));
    world.files.answers = {world.picture()};
    command.openImage();
    QCOMPARE(world.trace.traceState, TraceState::CalibratingX);
    QCOMPARE(command.workImagePath(), files.writeFolder + "/paint.bmp");
    QCOMPARE(QImage(files.writeFolder + "/paint.bmp").size(), QSize(1200, 800));
    // Only the probe picture remains in readFolder, so nothing was written beside it.
    QCOMPARE(QDir(files.readFolder).entryList(QDir::Files), QStringList{"test.bmp"});
}

// A traced picture saved as a trace file, then a new trace, then the file
// opened through the image command: the same elements, pick, scales and mode,
// the file the work belongs to, nothing unsaved.
void ImageCommandTest::traceFile_savedThenOpened_bringsTheWorkBack()
{
    World world;
    workflows::TraceFileCommand files(world.document, world.view, world.settings,
                                      workflows::TraceFilePorts{world.messages, world.status, world.files});
    // Registering the trace file command lets openImage pass a chosen trace file on to it.
    world.command.recordTraceFilesIn(&files);
    world.files.answers = {world.picture()};
    world.command.openImage();
    // The test calibrates, makes one line element from two presses, then picks a closed polyline
    // with two more presses.
    world.calibrate();
    world.session.mnuLine();
    world.press(3000, 3000);
    world.press(6000, 4500);
    world.session.mnuKaku();
    world.session.mnuClose();
    world.press(1500, 1500);
    world.press(2400, 1800);
    QVERIFY(files.unsaved());
    // A copy of the whole trace is kept to compare with what the file brings back.
    const trace::Trace before = world.trace;

    const QString path = world.dir.filePath("work.quorline");
    // The scripted dialog answer is the path to save to.
    world.files.answers = {path.toStdString()};
    QVERIFY(files.saveAs());
    QCOMPARE(files.path(), path);
    QVERIFY(!files.unsaved());

    world.files.answers = {path.toStdString()};
    world.command.openImage();  // asks to discard the elements: yes
    const trace::Trace& after = world.trace;
    QCOMPARE(files.path(), path);
    QVERIFY(!files.unsaved());
    QCOMPARE(after.traceState, trace::TraceState::Tracing);
    // The scales, element ends, picked points, group and trace mode all come back. The file stays
    // the current one, with nothing unsaved.
    QCOMPARE(after.scaleX, before.scaleX);
    QCOMPARE(after.scaleY, before.scaleY);
    QCOMPARE(after.elementCount, 1);
    QCOMPARE(after.elements[0].startX, before.elements[0].startX);
    QCOMPARE(after.elements[0].endY, before.elements[0].endY);
    QCOMPARE(after.pickedCount, 2);
    QCOMPARE(after.vertices[1].x, before.vertices[1].x);
    QCOMPARE(after.pickedPoints[1].startY, before.pickedPoints[1].startY);
    QCOMPARE(after.groupNo, before.groupNo);
    QCOMPARE(world.settings.traceMode, trace::TraceMode::ClosedPolyline);

    // A new trace belongs to no file.
    world.command.startNewTrace();
    QVERIFY(files.path().isEmpty());

    // The picture changed since: named in a question; No opens nothing.
    saveBytes(QString::fromStdString(before.imagePath), "changed");
    world.log.clear();
    world.messages.answers = {ports::Answer::No};
    world.files.answers = {path.toStdString()};
    world.command.openImage();
    QVERIFY(std::any_of(world.log.begin(), world.log.end(), [](const std::string& entry) {
        return entry.starts_with("box Yes/No [トレースファイルを開く] イメージが、トレースファイルを保存したときと違います。");
    }));
    QCOMPARE(world.trace.elementCount, 0);
    QVERIFY(files.path().isEmpty());
}

void ImageCommandTest::traceFile_damaged_isRefusedAndNamed()
{
    World world;
    const QString path = world.dir.filePath("bad.quorline");
    // A short file naming version 9 is refused: a box names the file and no element is loaded.
    saveBytes(path, "{\"format\": \"quorline-trace\", \"version\": 9}");
    world.files.answers = {path.toStdString()};
    world.command.openImage();
    bool told = false;
    for (const std::string& entry : world.log)
        told = told || (entry.starts_with("box OK [トレースファイルを開けません]") &&
                        entry.find("bad.quorline") != std::string::npos);
    QVERIFY(told);
    QCOMPARE(world.trace.elementCount, 0);
}

// QTEST_MAIN generates main, which runs every private slot of ImageCommandTest.
QTEST_MAIN(ImageCommandTest)
#include "tst_imageCommand.moc"
