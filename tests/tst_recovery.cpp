/*
 * Tests for the recovery file and the files kept beside it: the fit file, the control points file
 * and the trace note. Helpers build traces whose values follow from a seed, write them with
 * writeRecoveryFile or recoveryFileBytes, and read them back with readRecoveryFile or a full
 * restore. A full restore runs through a FakeImageLoader and scripted message, status and
 * file-dialog ports, so each test decides which pictures load and which answers the user gives.
 * init and cleanup give each test, and each data row, its own temporary folder, so files written
 * by one never reach the next.
 */
#include <QtTest>

#include <QTemporaryDir>
#include <QtEndian>
#include <cstring>
#include <random>

#include "fakes/TraceSetup.h"
#include "fakes/FileSizeLimit.h"
#include "fakes/ScriptedMessagePort.h"
#include "fakes/ScriptedPorts.h"
#include "workflows/recovery.h"
#include "trace/controlPointsFile.h"
#include "trace/recoveryFile.h"

using namespace trace;
using namespace workflows;

namespace {

// Every coordinate comes from the seed, so no two records are alike. endY is a tiny double and the
// arc holds fractions such as 1/7 with no short decimal form, so only a byte-exact round trip
// keeps them.
TraceElement element(ElementKind kind, double seed)
{
    TraceElement e;
    // Group 3 differs from the group 1 that a restored element gets, so a test expecting 1 shows
    // the group is set on restore rather than read back.
    e.groupNo = 3;
    e.kind = kind;
    // The layout test expects the layer and line type as 20-byte blank-padded text ("1",
    // "CONTINUOUS").
    e.layer = elementLayer;
    e.lineType = elementLineType;
    e.color = 4;
    e.startX = seed;
    e.startY = seed / 3;
    e.midX = seed + 0.1;
    e.midY = -seed;
    e.endX = seed * 7;
    e.endY = 1e-300;
    e.arc = {seed + 1, seed + 2, -90.5, 270.25, 12.75, 1.0 / 7, 0.5, -0.25, 99.5};
    return e;
}

// The fit in which the fake loader shows a picture.
const QSize fakeFit = FakeImageLoader().fitted;

// A trace in Tracing, its scales measured on the picture as the fake loader
// fits it (written with `fakeFit`).
void fill(Trace& trace, int count, const std::string& imagePath)
{
    // The state matters: written in Tracing, the fit file ties the scales to the fit. Written
    // while calibrating, it ties them to none.
    trace.traceState = TraceState::Tracing;
    trace.scaleX = 0.025;
    trace.scaleY = 0.0251;
    trace.imagePath = imagePath;
    // Kinds cycle through 0 to 3 with i % 4, so three elements cover three kinds. For example i =
    // 2 gives kind 2 and seed 3.3.
    for (int i = 0; i < count; ++i)
        trace.elements[static_cast<std::size_t>(i)] = element(static_cast<ElementKind>(i % 4), i * 1.5 + 0.3);
    // The count is set apart from the array. Only the first elementCount entries are written,
    // which the shorter-write test relies on.
    trace.elementCount = count;
}

std::int16_t int16At(const QByteArray& bytes, int at)
{
    // Reads a little-endian 16-bit value at a byte offset. The caller keeps at + 2 within the
    // array.
    return qFromLittleEndian<std::int16_t>(bytes.constData() + at);
}
// As int16At, for an 8-byte double, so at + 8 must lie within the array.
double doubleAt(const QByteArray& bytes, int at) { return qFromLittleEndian<double>(bytes.constData() + at); }

// All but the record number, which only the file holds.
bool sameElement(const TraceElement& a, const TraceElement& b)
{
    // The six doubles from startX are compared as raw bytes, so a value that differs in any bit
    // fails. groupNo and recNo are left out because a restore sets the group to 1 and numbers the
    // records itself.
    return a.reserved == b.reserved && a.kind == b.kind && a.layer == b.layer &&
           a.lineType == b.lineType && a.color == b.color &&
           std::memcmp(&a.startX, &b.startX, 6 * sizeof(double)) == 0 &&
           std::memcmp(&a.arc, &b.arc, sizeof(ArcGeometry)) == 0;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array, so a missing file compares equal to an
    // empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // QVERIFY inside a void helper only returns from the helper. The calling test carries on, with
    // the failure already recorded.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Bundles the three scripted ports. ports is declared last, so the members it refers to are
// constructed before it.
struct Ports {
    ScriptedMessagePort messages;
    RecordingStatus status;
    ScriptedFileDialog files;
    RecoveryPorts ports{messages, status, files};
};

}  // namespace

class RecoveryTest : public QObject {
    Q_OBJECT
private slots:
    // QTest calls this before each test function and each of its data rows, so every run starts in
    // an empty folder.
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }
    // Deleting the QTemporaryDir removes the folder and all the files written into it.
    void cleanup() { dir_.reset(); }

    void threeElements_haveTheDocumentedBytes();
    void laterShorterWrite_keepsOldRecordsButRestoresOnlyTheCount();
    void writtenFile_restoresBitForBit();
    void failedWrite_keepsThePreviousFile();
    void paths_comeBackWhole_data();
    void paths_comeBackWhole();
    void emptyCount_restoresImageAndScales();
    void fitFile_isWrittenAndRemovedWithTheRecoveryFile();
    void restore_turnsTheScalesIntoThePicturesNewFit_data();
    void restore_turnsTheScalesIntoThePicturesNewFit();
    void restore_withoutTheFitOfItsScales_measuresAgain_data();
    void restore_withoutTheFitOfItsScales_measuresAgain();

    void controlPoints_comeBackInTheNewFitAndGoWithTheFile();
    void controlPointsFile_refusesWhatItDidNotWrite_data();
    void controlPointsFile_refusesWhatItDidNotWrite();

    void unreadableFile_isSetAsideAndTraceStartsEmpty_data();
    void unreadableFile_isSetAsideAndTraceStartsEmpty();
    void missingImage_canBeLocated();
    void missingImage_cancelled_setsTheFileAside();
    void refusedFileThatCannotBeRenamed_staysAndIsNotOfferedAgain_data();
    void refusedFileThatCannotBeRenamed_staysAndIsNotOfferedAgain();
    void startUp_withoutFile_isNoImage();
    void startUp_withFile_restoresAndSaysSo();
    void exit_okRemovesTheFileCancelKeepsIt();
    void traceNote_namesTheFileOrNothing_data();
    void traceNote_namesTheFileOrNothing();

    void mutatedFiles_areRestoredOrRefusedNeverCrash();

private:
    // Every recovery path in these tests is built from this folder.
    QString folder() const { return dir_->path(); }
    std::unique_ptr<QTemporaryDir> dir_;
};

// The calibration by control points is kept beside the recovery file; a
// restore into a window that fits the picture otherwise moves the points with
// the fit, so that every picture point keeps its drawing coordinates.
void RecoveryTest::controlPoints_comeBackInTheNewFitAndGoWithTheFile()
{
    Trace trace;
    fill(trace, 2, "/img/a.png");
    // Five points, the second flagged as a check point. The restore must keep that flag as well as
    // the count.
    trace.controlPoints = {{{10, 20}, {0, 280}}, {{790, 35}, {400, 280}, true}, {{800, 570}, {400, 0}},
                           {{5, 560}, {0, 0}}, {{400, 300}, {200, 140}}};
    trace.controlModel = geometry::FitModel::Affine;
    trace.controlFit = geometry::fitControlPoints(trace.controlPoints, trace.controlModel);
    // The points were measured in an 800×600 fit. The restore below fits the picture in 400×300,
    // so every picture coordinate halves.
    const QSize measuredIn(800, 600);
    QVERIFY(writeRecoveryFile(trace, measuredIn, folder()));
    QVERIFY(QFile::exists(controlPointsFilePath(folder())));

    TraceDocument restoredDocument;
    FakeImageLoader images;
    images.readable = {"/img/a.png"};
    images.fitted = QSize(400, 300);
    Ports ports;
    QCOMPARE(restoreRecoveryFile(restoredDocument, folder(), images, ports.ports), RestoreResult::Restored);
    const Trace& restored = restoredDocument.trace();
    QCOMPARE(restored.controlPoints.size(), trace.controlPoints.size());
    QVERIFY(restored.controlPoints[1].checkPoint);
    QCOMPARE(restored.controlModel, trace.controlModel);
    QVERIFY(restored.drawingMap() != nullptr);
    // Example: picture point (650, 420) in the old fit is (325, 210) in the new one, and both must
    // map to the same drawing point within 1e-9.
    for (const geometry::Point p : {geometry::Point{100, 100}, geometry::Point{650, 420}}) {
        const geometry::Point before = trace.drawingMap()->toDrawing(p);
        const geometry::Point after = restored.drawingMap()->toDrawing({p.x / 2, p.y / 2});
        QVERIFY(std::abs(before.x - after.x) < 1e-9 && std::abs(before.y - after.y) < 1e-9);
    }

    // Without control points the companion goes; with the recovery file, too.
    trace.controlPoints.clear();
    // With the points cleared and no fit, the next write removes the control points file rather
    // than leaving the old one behind.
    trace.controlFit.reset();
    QVERIFY(writeRecoveryFile(trace, measuredIn, folder()));
    QVERIFY(!QFile::exists(controlPointsFilePath(folder())));
    // One point is enough to write the companion again, so the removeRecoveryFile call below is
    // what removes it.
    trace.controlPoints = {{{10, 20}, {0, 280}}};
    QVERIFY(writeRecoveryFile(trace, measuredIn, folder()));
    removeRecoveryFile(folder());
    QVERIFY(!QFile::exists(controlPointsFilePath(folder())));
}

void RecoveryTest::controlPointsFile_refusesWhatItDidNotWrite_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // A valid signature line and model line. Each row below breaks exactly one rule after them, or
    // in them.
    const QByteArray head = "Quorlinetracker control points\r\nauto\r\n";
    QTest::newRow("another signature") << QByteArray("Quorlinetracker fit\r\nauto\r\n1 2 3 4 0\r\n");
    QTest::newRow("unknown model") << QByteArray("Quorlinetracker control points\r\nconformal\r\n1 2 3 4 0\r\n");
    QTest::newRow("four fields") << head + "1 2 3 4\r\n";
    QTest::newRow("not a number") << head + "1 2 x 4 0\r\n";
    QTest::newRow("not finite") << head + "1 2 inf 4 0\r\n";
    QTest::newRow("check flag of 2") << head + "1 2 3 4 2\r\n";
    // The last line lacks its CRLF, so even complete fields are refused.
    QTest::newRow("truncated line") << head + "1 2 3 4 0";
    QByteArray many = head;
    // The loop runs mostControlPoints + 1 times, one line more than allowed.
    for (std::size_t i = 0; i <= mostControlPoints; ++i)
        many += "1 2 3 4 0\r\n";
    QTest::newRow("too many points") << many;
}

void RecoveryTest::controlPointsFile_refusesWhatItDidNotWrite()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!readControlPoints(bytes));
}

void RecoveryTest::failedWrite_keepsThePreviousFile()
{
    Trace trace;
    fill(trace, 1, "C:\\a\\pic.bmp");
    QVERIFY(writeRecoveryFile(trace, fakeFit, folder()));
    const QByteArray previous = readFile(recoveryFilePath(folder()));
    fill(trace, 3, "C:\\a\\pic.bmp");
    {
        // The cap stays in force only inside this block. Three elements need 4 × 285 bytes, more
        // than the 3 × 285 allowed, so the write fails.
        FileSizeLimit fullDisk(3 * 285);
        QVERIFY(!writeRecoveryFile(trace, fakeFit, folder()));
    }
    // The file written with one element is still there byte for byte after the failed write.
    QCOMPARE(readFile(recoveryFilePath(folder())), previous);
}

void RecoveryTest::threeElements_haveTheDocumentedBytes()
{
    Trace trace;
    fill(trace, 3, "C:\\a\\pic.bmp");
    // The path is 12 characters, which the length field at offset 133 must hold.
    QCOMPARE(trace.imagePath.size(), std::size_t(12));
    QVERIFY(writeRecoveryFile(trace, fakeFit, folder()));
    const QByteArray bytes = readFile(recoveryFilePath(folder()));

    // One 285-byte header record plus one 285-byte record for each element: 3 elements give 1140
    // bytes.
    QCOMPARE(bytes.size(), 4 * 285);
    // Header layout: a 16-bit 0 at 0, scaleX at 2, scaleY at 10, a 15-byte signature at 18, the
    // path blank-padded to 100 bytes at 33, its length at 133, version text at 135, and the
    // element count at 143.
    QCOMPARE(int16At(bytes, 0), std::int16_t(0));
    QCOMPARE(doubleAt(bytes, 2), 0.025);
    QCOMPARE(doubleAt(bytes, 10), 0.0251);
    QCOMPARE(bytes.mid(18, 15), QByteArray("Quorlinetracker"));
    QCOMPARE(bytes.mid(33, 100), QByteArray("C:\\a\\pic.bmp") + QByteArray(88, ' '));
    QCOMPARE(int16At(bytes, 133), std::int16_t(12));
    QCOMPARE(bytes.mid(135, 8), QByteArray("ver 1.10"));
    QCOMPARE(int16At(bytes, 143), std::int16_t(3));
    // Element records fill the second to the fourth 285-byte slots, and each begins with its slot
    // number, 2 to 4.
    for (int record = 2; record <= 4; ++record) {
        const int at = (record - 1) * 285;
        const TraceElement& e = trace.elements[static_cast<std::size_t>(record - 2)];
        QCOMPARE(int16At(bytes, at), std::int16_t(record));
        QCOMPARE(int16At(bytes, at + 2), std::int16_t(3));
        QCOMPARE(int16At(bytes, at + 6), std::int16_t(static_cast<int>(e.kind)));
        // Text fields are left-aligned and blank-padded to 20 bytes.
        QCOMPARE(bytes.mid(at + 8, 20), QByteArray("1                   "));
        QCOMPARE(bytes.mid(at + 28, 20), QByteArray("CONTINUOUS          "));
        QCOMPARE(int16At(bytes, at + 48), std::int16_t(4));
        QCOMPARE(doubleAt(bytes, at + 50), e.startX);
        QCOMPARE(doubleAt(bytes, at + 90), e.endY);
        QCOMPARE(doubleAt(bytes, at + 98), e.arc.centerX);
        QCOMPARE(doubleAt(bytes, at + 162), e.arc.pathLength);
        // Writing does not number the elements in memory. Their recNo stays 0.
        QCOMPARE(e.recNo, std::int16_t(0));  // the record number is the file's only
    }
}

void RecoveryTest::laterShorterWrite_keepsOldRecordsButRestoresOnlyTheCount()
{
    Trace trace;
    fill(trace, 5, "/img/a.png");
    QVERIFY(writeRecoveryFile(trace, fakeFit, folder()));
    const QByteArray first = readFile(recoveryFilePath(folder()));
    trace.elementCount = 2;
    QVERIFY(writeRecoveryFile(trace, fakeFit, folder()));
    const QByteArray second = readFile(recoveryFilePath(folder()));
    // Five elements made the file 6 × 285 bytes long. Rewritten with a count of 2, it keeps that
    // length.
    QCOMPARE(second.size(), 6 * 285);
    // Records 4 to 6, past the new count, keep their bytes from the first write.
    QCOMPARE(second.mid(3 * 285), first.mid(3 * 285));
    QCOMPARE(int16At(second, 143), std::int16_t(2));
    // Reading follows the header count, so the stale records are ignored and 2 elements come back.
    const auto recovered = readRecoveryFile(second);
    QVERIFY(recovered.has_value());
    QCOMPARE(recovered->elements.size(), std::size_t(2));
}

void RecoveryTest::writtenFile_restoresBitForBit()
{
    Trace trace;
    fill(trace, 40, "/img/a.png");
    QVERIFY(writeRecoveryFile(trace, fakeFit, folder()));

    TraceDocument restoredDocument;
    // TraceSetup::of gives the document's own trace, which the restore fills in and this test then
    // inspects.
    Trace& restored = TraceSetup::of(restoredDocument);
    // The group is set to 0 before the restore, yet each element comes back with group 1 below.
    restored.groupNo = 0;
    FakeImageLoader images;
    images.readable = {"/img/a.png"};
    Ports ports;
    QCOMPARE(restoreRecoveryFile(restoredDocument, folder(), images, ports.ports), RestoreResult::Restored);
    QCOMPARE(images.loaded, std::vector<std::string>{"/img/a.png"});
    QCOMPARE(restored.elementCount, 40);
    QCOMPARE(restored.scaleX, 0.025);
    QCOMPARE(restored.scaleY, 0.0251);
    QCOMPARE(restored.imagePath, std::string("/img/a.png"));
    for (std::size_t i = 0; i < 40; ++i) {
        QVERIFY(sameElement(restored.elements[i], trace.elements[i]));
        // Records are numbered from 2 on restore, so element i gets recNo i + 2.
        QCOMPARE(restored.elements[i].recNo, std::int16_t(i + 2));
        QCOMPARE(restored.elements[i].groupNo, std::int16_t(1));
    }
    // A restore whose picture loads and whose fit file matches shows no message.
    QVERIFY(ports.messages.shown.empty());
}

void RecoveryTest::paths_comeBackWhole_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("japanese") << "/home/利用者/図面/工場の配置図.png";
    QTest::newRow("200 bytes") << "/data/" + QString(190, 'x') + ".bmp";
    // "/" plus 96 letters plus a blank is 98 bytes, so the 3-byte 図 that follows spans bytes 98 to
    // 100 and crosses the end of the 100-byte field.
    QString boundary = "/" + QString(96, 'a') + " ";  // a blank just before a character that does not fit
    QTest::newRow("blank at the cut") << boundary + "図面" + QString(20, 'b') + ".png";
    QTest::newRow("japanese over 100 bytes") << "/ドキュメント/" + QString(40, QChar(0x56F3)) + "/plan.bmp";
    QTest::newRow("trailing blanks") << "/data/" + QString(110, 'y') + "  ";
    QTest::newRow("a character across byte 100, then a blank") << QString(99, 'a') + "üx ";
    // The longest paths that fit, each with a character across byte 100.
    for (const auto& [bytes, character] : {std::pair{238, "𠀋"}, {239, "図"}, {240, "ü"}}) {
        const QString across = QString::fromUtf8(character);
        const int before = 101 - int(across.toUtf8().size());
        QTest::addRow("%d bytes", bytes) << QString(before, 'a') + across + QString(bytes - 101, 'b');
    }
}

void RecoveryTest::paths_comeBackWhole()
{
    QFETCH(QString, path);
    // 240 bytes is the largest path these rows use, and the longest row above reaches it.
    QVERIFY(path.toUtf8().size() <= 240);
    Trace trace;
    fill(trace, 1, path.toStdString());
    // An empty fit size: only the recovery bytes are built here, and no file is written.
    const QByteArray bytes = recoveryFileBytes(trace, {});
    // The length field counts code points, not UTF-8 bytes, so 図面 counts as 2.
    QCOMPARE(int(int16At(bytes, 133)), int(path.toUcs4().size()));
    // The 100-byte field must decode to some non-blank text, even when the cut falls inside a
    // multi-byte character.
    QVERIFY(QString::fromUtf8(bytes.mid(33, 100)).trimmed().size() > 0);
    const auto recovered = readRecoveryFile(bytes);
    QVERIFY(recovered.has_value());
    QCOMPARE(QString::fromStdString(recovered->imagePath), path);
}

void RecoveryTest::emptyCount_restoresImageAndScales()
{
    Trace trace;
    fill(trace, 0, "/img/b.jpg");
    QVERIFY(writeRecoveryFile(trace, fakeFit, folder()));
    TraceDocument restoredDocument;
    Trace& restored = TraceSetup::of(restoredDocument);
    FakeImageLoader images;
    images.readable = {"/img/b.jpg"};
    Ports ports;
    QCOMPARE(restoreRecoveryFile(restoredDocument, folder(), images, ports.ports), RestoreResult::Restored);
    // No elements, yet the restore still loads the picture and brings back the scales.
    QCOMPARE(restored.elementCount, 0);
    QCOMPARE(restored.scaleX, 0.025);
}

void RecoveryTest::fitFile_isWrittenAndRemovedWithTheRecoveryFile()
{
    Trace trace;
    fill(trace, 2, "/img/a.png");
    QVERIFY(writeRecoveryFile(trace, fakeFit, folder()));
    // The fit file holds its signature line, then both scales and the fit as width and height,
    // which shows fakeFit is 600×400.
    QCOMPARE(readFile(fitFilePath(folder())), QByteArray("Quorlinetracker fit\r\n0.025 0.0251 600 400\r\n"));
    QVERIFY(fitOfScales(readFile(fitFilePath(folder())), 0.025, 0.0251) == QSize(600, 400));

    // While the scales are measured they belong to no fit of this picture.
    trace.traceState = TraceState::CalibratingX;
    QVERIFY(writeRecoveryFile(trace, fakeFit, folder()));
    // Written while calibrating, the same scales look up to an empty size: no fit is known for
    // them.
    QVERIFY(fitOfScales(readFile(fitFilePath(folder())), 0.025, 0.0251) == QSize());

    ScriptedMessagePort messages;
    // confirmExit with no scripted answer still agrees here, and it removes both the recovery file
    // and the fit file.
    QVERIFY(confirmExit(TraceDocument(), folder(), messages));
    QVERIFY(!QFile::exists(recoveryFilePath(folder())));
    QVERIFY(!QFile::exists(fitFilePath(folder())));
}

void RecoveryTest::restore_turnsTheScalesIntoThePicturesNewFit_data()
{
    QTest::addColumn<QSize>("measuredIn");
    QTest::addColumn<QSize>("fittedNow");
    QTest::newRow("the same fit") << QSize(600, 400) << QSize(600, 400);
    QTest::newRow("a larger window") << QSize(698, 465) << QSize(1806, 1204);
    QTest::newRow("a smaller window") << QSize(1806, 1204) << QSize(698, 465);
    // 1500×1000 becomes 633×422: both are 3:2, yet neither side keeps its length.
    QTest::newRow("fitted by the other side") << QSize(1500, 1000) << QSize(633, 422);
}

// The scales are real-world units per twip of the picture as fitted: turned
// into the new fit's, one pixel of the picture measures what it measured.
void RecoveryTest::restore_turnsTheScalesIntoThePicturesNewFit()
{
    QFETCH(QSize, measuredIn);
    QFETCH(QSize, fittedNow);
    Trace trace;
    fill(trace, 2, "/img/a.png");
    QVERIFY(writeRecoveryFile(trace, measuredIn, folder()));

    TraceDocument restoredDocument;
    Trace& restored = TraceSetup::of(restoredDocument);
    FakeImageLoader images;
    images.readable = {"/img/a.png"};
    images.fitted = fittedNow;
    Ports ports;
    QCOMPARE(restoreRecoveryFile(restoredDocument, folder(), images, ports.ports), RestoreResult::Restored);
    QVERIFY(ports.messages.shown.empty());
    // Each scale times the fitted side stays constant. Example: measured 698 wide and now 1806
    // gives scaleX = 0.025 × 698 / 1806 ≈ 0.00966.
    QVERIFY(qFuzzyCompare(restored.scaleX * fittedNow.width(), 0.025 * measuredIn.width()));
    QVERIFY(qFuzzyCompare(restored.scaleY * fittedNow.height(), 0.0251 * measuredIn.height()));
    // When the fit is unchanged, the scales must keep their exact bits, not just agree fuzzily.
    if (measuredIn == fittedNow)
        QVERIFY(restored.scaleX == 0.025 && restored.scaleY == 0.0251);
    QVERIFY(sameElement(restored.elements[1], trace.elements[1]));

    // Written again, the file holds the new fit and the scales that go with it.
    restored.traceState = TraceState::Tracing;
    QVERIFY(writeRecoveryFile(restored, fittedNow, folder()));
    QVERIFY(fitOfScales(readFile(fitFilePath(folder())), restored.scaleX, restored.scaleY) == fittedNow);
}

void RecoveryTest::restore_withoutTheFitOfItsScales_measuresAgain_data()
{
    // "written while measuring" is a marker, not file content: that row keeps the fit file the
    // writer produced while calibrating.
    QTest::addColumn<QString>("fitFile");  // "written while measuring": as the program writes it then
    // Whether the extra message about measuring the scale again must appear.
    QTest::addColumn<bool>("told");
    QTest::newRow("no fit file, as an older program left it") << "" << true;
    QTest::newRow("a fit file of other scales") << "Quorlinetracker fit\r\n0.5 0.5 600 400\r\n" << true;
    QTest::newRow("a damaged fit file") << "Quorlinetracker fit\r\n0.025 x" << true;
    QTest::newRow("written while measuring") << "written while measuring" << false;
}

// Scales whose fit is not known would measure wrong in another window: the
// elements come back and the scale is measured again.
void RecoveryTest::restore_withoutTheFitOfItsScales_measuresAgain()
{
    QFETCH(QString, fitFile);
    QFETCH(bool, told);
    Trace trace;
    fill(trace, 2, "/img/a.png");
    // The marker row writes the trace while calibrating, so its fit file belongs to no fit.
    if (fitFile == "written while measuring")
        trace.traceState = TraceState::CalibratingX;
    QVERIFY(writeRecoveryFile(trace, fakeFit, folder()));
    // The other rows either delete the fit file or overwrite it with their own bytes after the
    // recovery file is written.
    if (fitFile.isEmpty())
        QFile::remove(fitFilePath(folder()));
    else if (fitFile != "written while measuring")
        writeFile(fitFilePath(folder()), fitFile.toUtf8());

    TraceDocument restoredDocument;
    Trace& restored = TraceSetup::of(restoredDocument);
    FakeImageLoader images;
    images.readable = {"/img/a.png"};
    Ports ports;
    // Unscaled: the elements come back, but the trace is put back into X calibration.
    QCOMPARE(recoverAtStartUp(restoredDocument, folder(), images, ports.ports), RestoreResult::Unscaled);
    QCOMPARE(restored.traceState, TraceState::CalibratingX);
    QCOMPARE(restored.elementCount, 2);
    std::vector<std::string> titles;
    for (const auto& shown : ports.messages.shown)
        titles.push_back(shown.title);
    // The expected message titles in order. When told, the extra title goes second, between the
    // found-file title and the X-measurement title.
    std::vector<std::string> expected{"ログファイルが見つかりました", "Ｘ方向の測定"};
    if (told)
        expected.insert(expected.begin() + 1, "スケールの再計測");
    QCOMPARE(titles, expected);
}

void RecoveryTest::unreadableFile_isSetAsideAndTraceStartsEmpty_data()
{
    Trace trace;
    fill(trace, 3, "/img/a.png");
    // A valid three-element file. Every row below changes one field of it.
    const QByteArray good = recoveryFileBytes(trace, {});
    auto with16 = [&](int at, std::int16_t value) {
        QByteArray bytes = good;
        qToLittleEndian(value, bytes.data() + at);
        return bytes;
    };
    QByteArray notFinite = good;
    // 285 + 98 is the first element's arc.centerX.
    qToLittleEndian(std::numeric_limits<double>::quiet_NaN(), notFinite.data() + 285 + 98);
    QByteArray infiniteScale = good;
    qToLittleEndian(std::numeric_limits<double>::infinity(), infiniteScale.data() + 2);

    auto withBytes = [&](int at, const QByteArray& patch) {
        QByteArray bytes = good;
        bytes.replace(at, patch.size(), patch);
        return bytes;
    };
    QByteArray nanScale = good;
    qToLittleEndian(std::numeric_limits<double>::quiet_NaN(), nanScale.data() + 10);

    QTest::addColumn<QByteArray>("bytes");
    // This cuts off the third element's record inside it.
    QTest::newRow("shorter than its header says") << good.left(3 * 285 + 100);
    QTest::newRow("no whole header") << good.left(100);
    QTest::newRow("negative count") << with16(143, -1);
    // A count larger than the element store cannot be read, even though it fits in 16 bits.
    QTest::newRow("count above the store") << with16(143, 20002);
    // Kinds run from 0 to 3.
    QTest::newRow("kind 4") << with16(285 + 6, 4);
    QTest::newRow("not a number") << notFinite;
    QTest::newRow("infinite scale") << infiniteScale;
    QTest::newRow("not a number as scale") << nanScale;
    // The path length at offset 133 is signed. Both a -1 and the most negative value are refused.
    QTest::newRow("negative path length") << with16(133, -1);
    QTest::newRow("most negative path length") << with16(133, -32768);
    // The text goes into the first element's layer field, which starts at 285 + 8.
    QTest::newRow("line break in a layer") << withBytes(285 + 9, "\r\n  0\r\nEOF");
    QTest::newRow("control character in a line type") << withBytes(2 * 285 + 28 + 3, "\x01");
    QTest::newRow("byte the writer never writes in a layer") << withBytes(285 + 8, "\xC3\xBC");
    QTest::newRow("invalid UTF-8 in the path") << withBytes(33 + 2, "\xFF");
    // "/img/a.png" is 10 bytes, so byte 9 is its last. A UTF-8 lead byte there leaves a character
    // cut off at the path's end.
    QTest::newRow("path ends inside a character") << withBytes(33 + 9, "\xE5");
    // The colour at +48 is checked in the first element, and -1 in the third.
    QTest::newRow("colour 300") << with16(285 + 48, 300);
    QTest::newRow("colour -1") << with16(3 * 285 + 48, -1);
}

void RecoveryTest::unreadableFile_isSetAsideAndTraceStartsEmpty()
{
    QFETCH(QByteArray, bytes);
    const QString path = recoveryFilePath(folder());
    // An older .bad file is there first, and the refused file takes its place.
    writeFile(path + ".bad", "older");
    writeFile(path, bytes);
    // The fit file is set aside too, as .bad, beside the recovery file.
    writeFile(fitFilePath(folder()), "its fit");

    TraceDocument traceDocument;
    Trace& trace = TraceSetup::of(traceDocument);
    // A trace already in progress is emptied by the refusal.
    fill(trace, 2, "/img/old.png");
    FakeImageLoader images;
    images.readable = {"/img/a.png"};
    Ports ports;
    QCOMPARE(recoverAtStartUp(traceDocument, folder(), images, ports.ports), RestoreResult::Refused);
    QCOMPARE(trace.traceState, TraceState::NoImage);
    QCOMPARE(trace.elementCount, 0);
    // The picture is never loaded once the file is refused.
    QVERIFY(images.loaded.empty());
    QVERIFY(!QFile::exists(path));
    QCOMPARE(readFile(path + ".bad"), bytes);
    QVERIFY(!QFile::exists(fitFilePath(folder())));
    QCOMPARE(readFile(fitFilePath(folder()) + ".bad"), QByteArray("its fit"));
    // Two messages: the first announces the found file, the second the refusal.
    QCOMPARE(ports.messages.shown.size(), std::size_t(2));
    QCOMPARE(ports.messages.shown[1].title, std::string("復旧できません"));
    QCOMPARE(ports.messages.shown[1].text,
             std::string("復旧ファイルを読み込めませんでした。\r\n"
                         "ファイルは Backimage.log.bad として残し、新しいトレースを始めます。"));
}

void RecoveryTest::missingImage_canBeLocated()
{
    Trace trace;
    fill(trace, 2, "/gone/drawing.png");
    QVERIFY(writeRecoveryFile(trace, fakeFit, folder()));
    TraceDocument restoredDocument;
    Trace& restored = TraceSetup::of(restoredDocument);
    FakeImageLoader images;
    images.readable = {"/found/drawing.png"};
    Ports ports;
    // The first answer is a file the loader cannot read. The restore ends up with the second, so
    // one pick that fails to load does not end it.
    ports.files.answers = {std::string("/found/unreadable.txt"), std::string("/found/drawing.png")};
    QCOMPARE(restoreRecoveryFile(restoredDocument, folder(), images, ports.ports), RestoreResult::Restored);
    QCOMPARE(restored.imagePath, std::string("/found/drawing.png"));
    QCOMPARE(restored.elementCount, 2);
    QCOMPARE(ports.messages.shown[0].title, std::string("イメージが見つかりません"));
    QVERIFY(ports.messages.shown[0].text.find("/gone/drawing.png") != std::string::npos);
    // The dialog opens in the folder of the missing path, trailing slash included.
    QCOMPARE(ports.files.shown[0].startFolder, std::string("/gone/"));
    QCOMPARE(ports.files.shown[0].filter, std::string("ピクチャ (*.bmp;*.jpg;*.png;*.gif;*.tif;*.tiff;*.pdf)|*.bmp;*.jpg;*.png;*.gif;*.tif;*.tiff;*.pdf"));
}

void RecoveryTest::missingImage_cancelled_setsTheFileAside()
{
    Trace trace;
    fill(trace, 2, "/gone/drawing.png");
    QVERIFY(writeRecoveryFile(trace, fakeFit, folder()));
    const QByteArray written = readFile(recoveryFilePath(folder()));
    TraceDocument restoredDocument;
    Trace& restored = TraceSetup::of(restoredDocument);
    FakeImageLoader images;
    Ports ports;
    // No picture is readable and no answer is scripted, so the image is never located and the
    // restore is refused.
    QCOMPARE(restoreRecoveryFile(restoredDocument, folder(), images, ports.ports), RestoreResult::Refused);
    QCOMPARE(restored.elementCount, 0);
    QCOMPARE(readFile(recoveryFilePath(folder()) + ".bad"), written);
    QCOMPARE(ports.messages.shown.back().text,
             std::string("復旧を取りやめました。\r\n記録は Backimage.log.bad として残しました。"));
}

void RecoveryTest::refusedFileThatCannotBeRenamed_staysAndIsNotOfferedAgain_data()
{
    // %1 is filled with the recovery path in native separators. Both rows share this text after
    // different opening lines.
    const QString stays =
        "の名前を Backimage.log.bad に変えられなかったため、次の場所にそのまま残っています。\r\n%1\r\n"
        "このあとの記録や終了で消えることがあるので、必要なら別の場所に保存してください。";
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("expected");
    QTest::newRow("unreadable file") << false
                                     << "復旧ファイルを読み込めませんでした。\r\nファイル" + stays +
                                            "\r\n新しいトレースを始めます。";
    QTest::newRow("image not located") << true << "復旧を取りやめました。\r\n記録" + stays;
}

void RecoveryTest::refusedFileThatCannotBeRenamed_staysAndIsNotOfferedAgain()
{
    QFETCH(bool, readable);
    QFETCH(QString, expected);
    Trace trace;
    fill(trace, 2, "/gone/drawing.png");
    QVERIFY(writeRecoveryFile(trace, fakeFit, folder()));
    const QString path = recoveryFilePath(folder());
    // 100 bytes is short of a whole header, so this row's file is unreadable.
    if (!readable)
        writeFile(path, readFile(path).left(100));
    const QByteArray kept = readFile(path);
    // A folder in the way: the file cannot take the name Backimage.log.bad.
    QVERIFY(QDir(folder()).mkpath("Backimage.log.bad/inside"));

    TraceDocument restoredDocument;
    Trace& restored = TraceSetup::of(restoredDocument);
    FakeImageLoader images;
    Ports ports;
    QCOMPARE(recoverAtStartUp(restoredDocument, folder(), images, ports.ports), RestoreResult::Refused);
    QCOMPARE(QString::fromStdString(ports.messages.shown.back().text), expected.arg(QDir::toNativeSeparators(path)));
    // The refused file stays in place, unchanged.
    QCOMPARE(readFile(path), kept);
    QCOMPARE(restored.traceState, TraceState::NoImage);

    Ports again;
    // The same file is not offered again at the next start-up: NoFile, and no message.
    QCOMPARE(recoverAtStartUp(restoredDocument, folder(), images, again.ports), RestoreResult::NoFile);
    QVERIFY(again.messages.shown.empty());

    // A file written since is another one.
    trace.elementCount = 1;
    QVERIFY(writeRecoveryFile(trace, fakeFit, folder()));
    Ports later;
    // Only the first message matters here, so the result is not checked.
    recoverAtStartUp(restoredDocument, folder(), images, later.ports);
    QCOMPARE(later.messages.shown[0].text, std::string("途中で終了したプロセスの復旧作業を行います"));
}

void RecoveryTest::startUp_withoutFile_isNoImage()
{
    TraceDocument traceDocument;
    Trace& trace = TraceSetup::of(traceDocument);
    FakeImageLoader images;
    Ports ports;
    QCOMPARE(recoverAtStartUp(traceDocument, folder(), images, ports.ports), RestoreResult::NoFile);
    QCOMPARE(trace.traceState, TraceState::NoImage);
    QVERIFY(ports.messages.shown.empty());
    // With no file, start-up shows nothing, neither a message nor status text.
    QVERIFY(ports.status.texts.empty());
}

void RecoveryTest::startUp_withFile_restoresAndSaysSo()
{
    Trace trace;
    fill(trace, 3, "/img/a.png");
    QVERIFY(writeRecoveryFile(trace, fakeFit, folder()));
    TraceDocument restoredDocument;
    Trace& restored = TraceSetup::of(restoredDocument);
    FakeImageLoader images;
    images.readable = {"/img/a.png"};
    Ports ports;
    QCOMPARE(recoverAtStartUp(restoredDocument, folder(), images, ports.ports), RestoreResult::Restored);
    QCOMPARE(restored.traceState, TraceState::Tracing);
    QCOMPARE(restored.elementCount, 3);
    // Exactly one message, then one status line once the restore succeeds.
    QCOMPARE(ports.messages.shown.size(), std::size_t(1));
    QCOMPARE(ports.messages.shown[0].text, std::string("途中で終了したプロセスの復旧作業を行います"));
    QCOMPARE(ports.messages.shown[0].title, std::string("ログファイルが見つかりました"));
    QCOMPARE(ports.status.texts, std::vector<std::string>{"復旧しました・・・トレースを続けてください"});
}

void RecoveryTest::exit_okRemovesTheFileCancelKeepsIt()
{
    Trace trace;
    // A default trace is enough, since only the file's removal on exit is checked.
    QVERIFY(writeRecoveryFile(trace, fakeFit, folder()));
    ScriptedMessagePort messages;
    // Answers are used in order: Cancel for the first confirmExit, Ok for the second.
    messages.answers = {ports::Answer::Cancel, ports::Answer::Ok};
    const TraceDocument document;
    QVERIFY(!confirmExit(document, folder(), messages));
    // Cancel keeps the recovery file.
    QVERIFY(QFile::exists(recoveryFilePath(folder())));
    QVERIFY(confirmExit(document, folder(), messages));
    QVERIFY(!QFile::exists(recoveryFilePath(folder())));
    QCOMPARE(messages.shown[0].text, std::string("終了しますか？"));
    QCOMPARE(messages.shown[0].title, std::string("確認"));
    QVERIFY(messages.shown[0].buttons == ports::Buttons::OkCancel);
}

void RecoveryTest::traceNote_namesTheFileOrNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("read");
    const QString path = "/home/作業 中/図面 1.quorline";
    // An empty row keeps the note exactly as writeTraceNote wrote it.
    QTest::newRow("as written") << QByteArray() << path;
    QTest::newRow("LF only") << ("Quorlinetracker trace file\n" + path.toUtf8() + "\n") << path;
    QTest::newRow("other signature") << ("Quorlinetracker fit\r\n" + path.toUtf8() + "\r\n") << QString();
    // Any line after the path makes the whole note unreadable.
    QTest::newRow("a line more") << ("Quorlinetracker trace file\r\n" + path.toUtf8() + "\r\nx\r\n") << QString();
    QTest::newRow("not UTF-8") << QByteArray("Quorlinetracker trace file\r\n/a\xff.quorline\r\n") << QString();
    QTest::newRow("cut short") << QByteArray("Quorlinetracker trace file\r\n/a.quor") << QString();
    // A path line of 70000 bytes is refused.
    QTest::newRow("huge") << ("Quorlinetracker trace file\r\n/" + QByteArray(70000, 'a') + "\r\n") << QString();
}

// The trace file the work belongs to, noted beside the recovery file: read
// back whole, or nothing; removed with the recovery file, and when the work
// belongs to no file.
void RecoveryTest::traceNote_namesTheFileOrNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, read);
    Trace trace;
    fill(trace, 2, "plan.png");
    QVERIFY(writeRecoveryFile(trace, fakeFit, folder()));
    const QByteArray recoveryBytes = readFile(recoveryFilePath(folder()));
    QVERIFY(writeTraceNote("/home/作業 中/図面 1.quorline", folder()));
    if (!bytes.isEmpty()) {
        QFile file(traceNotePath(folder()));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QCOMPARE(readTraceNote(folder()), read);
    // Writing and reading the note leaves the recovery file's bytes untouched.
    QCOMPARE(readFile(recoveryFilePath(folder())), recoveryBytes);

    // An empty name removes the note instead of writing an empty one.
    QVERIFY(writeTraceNote({}, folder()));
    QVERIFY(!QFile::exists(traceNotePath(folder())));
    QVERIFY(writeTraceNote("/a.quorline", folder()));
    // Removing the recovery file removes the note too.
    removeRecoveryFile(folder());
    QVERIFY(!QFile::exists(traceNotePath(folder())));
    QCOMPARE(readTraceNote(folder()), QString());
}

// Truncations, random bytes and huge counts: every file is either restored
// as a valid trace or refused.
void RecoveryTest::mutatedFiles_areRestoredOrRefusedNeverCrash()
{
    Trace trace;
    fill(trace, 12, "/img/ドキュメント/a.png");
    const QByteArray good = recoveryFileBytes(trace, {});
    // A fixed seed makes the 4000 rounds the same on every run.
    std::mt19937 random(20261213);
    int restored = 0, refused = 0;
    for (int round = 0; round < 4000; ++round) {
        QByteArray bytes = good;
        // Four kinds of damage in turn: a cut anywhere, 1 to 20 random bytes anywhere, a random
        // count at 143, and 8 bytes in the header record followed by a cut to at least 100 bytes.
        switch (round % 4) {
        // The bounds are inclusive, so both an empty file and an untouched one can come up.
        case 0: bytes.truncate(std::uniform_int_distribution<int>(0, static_cast<int>(good.size()))(random)); break;
        case 1:
            for (int i = std::uniform_int_distribution<int>(1, 20)(random); i > 0; --i)
                bytes[std::uniform_int_distribution<int>(0, static_cast<int>(bytes.size()) - 1)(random)] =
                    static_cast<char>(random());
            break;
        case 2: qToLittleEndian(static_cast<std::int16_t>(random()), bytes.data() + 143); break;
        default:
            for (int i = 0; i < 8; ++i)
                bytes[std::uniform_int_distribution<int>(0, 284)(random)] = static_cast<char>(random());
            bytes.truncate(std::uniform_int_distribution<int>(100, static_cast<int>(good.size()))(random));
        }
        const auto recovered = readRecoveryFile(bytes);
        if (!recovered) {
            ++refused;
            continue;
        }
        ++restored;
        // Whatever is accepted must keep these rules: a count within the store, finite scales,
        // kinds 0 to 3, finite coordinates, and group 1.
        QVERIFY(recovered->elements.size() <= elementCapacity);
        QVERIFY(std::isfinite(recovered->scaleX) && std::isfinite(recovered->scaleY));
        for (const TraceElement& e : recovered->elements) {
            QVERIFY(static_cast<int>(e.kind) >= 0 && static_cast<int>(e.kind) <= 3);
            QVERIFY(std::isfinite(e.startX) && std::isfinite(e.arc.pathLength));
            QCOMPARE(e.groupNo, std::int16_t(1));
        }
    }
    // Both outcomes must occur, so the loop has exercised both acceptance and refusal.
    QVERIFY(restored > 0 && refused > 0);
}

// The tests run without any application object, since nothing here draws.
QTEST_APPLESS_MAIN(RecoveryTest)
#include "tst_recovery.moc"
