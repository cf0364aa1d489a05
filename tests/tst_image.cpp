#include <QtTest>

#include <QDir>
#include <QImageWriter>
#include <QTemporaryDir>
#include <cmath>

#include "fakes/ImageFakes.h"
#include "fakes/ScriptedPorts.h"
#include "fakes/SessionFakes.h"
#include "imageCommand.h"
#include "image/imageDrawing.h"
#include "image/pictureReading.h"
#include "image/preparation.h"
#include "image/probePicture.h"
#include "image/turnPicture.h"
#include "trace/recovery.h"
#include "trace/recoveryFile.h"

using namespace image;
using trace::TraceState;

namespace {

const std::string readingStatus = "status イメージを読み込んでいます・・・しばらくお待ちください";
const std::string processingEntry = "status イメージの加工中・・・しばらくお待ちください";
// The set-ups' elements were never exported.
const std::string discardQuestion =
    "box Yes/No [\r\nトレースしたデータを破棄しますか？] 確認\r\nDXF に出力していない要素があります。";
const std::string openDialog = "open [ピクチャ (*.bmp;*.jpg;*.png;*.gif;*.tif;*.tiff;*.pdf)|*.bmp;*.jpg;*.png;*.gif;*.tif;*.tiff;*.pdf] ";
const std::string failureTitle = "イメージを読み込めません";

// White paper with black one-pixel lines at the given columns and rows.
QImage drawing(QSize size, const QList<int>& columns = {}, const QList<int>& rows = {})
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (const int x : columns)
        for (int y = 0; y < size.height(); ++y)
            picture.setPixel(x, y, qRgb(0, 0, 0));
    for (const int y : rows)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, qRgb(0, 0, 0));
    return picture;
}

QString save(const QImage& picture, const QString& path, const char* format)
{
    QDir().mkpath(QFileInfo(path).path());
    QImageWriter writer(path, format);
    if (!writer.write(picture))
        qWarning() << "cannot write" << path << writer.errorString();
    return path;
}

void saveBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A GIF of a black-and-white picture, written without compression: 8-bit
// codes with a clear code before the code table would grow to 9 bits.
QByteArray plainGif(const QImage& picture)
{
    QByteArray gif("GIF89a");
    const auto add16 = [&gif](int value) {
        gif.append(char(value & 0xff));
        gif.append(char(value >> 8));
    };
    add16(picture.width());
    add16(picture.height());
    gif.append("\xE6\x00\x00", 3);  // a global table of 128 colours
    for (int i = 0; i < 128; ++i)
        gif.append(QByteArray(3, i == 0 ? '\x00' : '\xff'));
    gif.append('\x2C');
    add16(0);
    add16(0);
    add16(picture.width());
    add16(picture.height());
    gif.append('\x00');
    gif.append('\x07');  // minimum code size: codes are 8 bits, clear 128, end 129

    QByteArray codes;
    int sinceClear = 100;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            if (sinceClear++ == 100) {
                codes.append(char(128));
                sinceClear = 1;
            }
            codes.append(qGray(picture.pixel(x, y)) < 128 ? '\x00' : '\x01');
        }
    codes.append(char(129));
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        gif.append(char(block.size()));
        gif.append(block);
    }
    gif.append('\x00');
    gif.append('\x3B');
    return gif;
}

QStringList toList(const Log& log)
{
    QStringList list;
    for (const std::string& entry : log)
        list << QString::fromStdString(entry);
    return list;
}

std::string native(const QString& path) { return QDir::toNativeSeparators(path).toStdString(); }

// The image command with scripted ports, settings of its own and a program
// folder of its own, in an 800 x 600 viewport.
struct World : ViewWorld {
    LoggedFiles files{log};
    RecordingProgress progress;
    ImageCommand command{document, settings, session, view,
                         ImageCommandPorts{messages, status, files, progress, window, input},
                         trace::ProgramFiles::allIn(dir.path())};

    World()
    {
        settings.needCalc = false;
        view.viewportResized(800, 600);
        log.clear();
    }

    // A 2400 x 1600 drawing in a folder of its own.
    std::string picture(const QString& name = "plan.png")
    {
        return save(drawing({2400, 1600}, {100}, {100}), dir.filePath("drawings/" + name), "png").toStdString();
    }

    void addElement()
    {
        trace.elements[0].kind = trace::ElementKind::Line;
        trace.elementCount = 1;
    }
};

}  // namespace

class TestImage : public QObject {
    Q_OBJECT

private slots:
    void reductionKeepsLongSideWithinPixel_data();
    void reductionKeepsLongSideWithinPixel();
    void onlyStrictlyTallerPicturesTurn_data();
    void onlyStrictlyTallerPicturesTurn();
    void quarterTurnIsClockwise();
    void fourQuarterTurnsGiveTheStart();
    void quarterTurnReportsProgressPerRow();
    void paintFileHoldsThePreparedPicture_data();
    void paintFileHoldsThePreparedPicture();
    void smoothingAveragesAndPlainSamplingPicks();
    void jpegScaleKeepsTwiceTheTarget_data();
    void jpegScaleKeepsTwiceTheTarget();
    void thinLinesStayVisible_data();
    void thinLinesStayVisible();
    void badInputIsExplained_data();
    void badInputIsExplained();
    void fitRatioAndDrawingSize_data();
    void fitRatioAndDrawingSize();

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
};

void TestImage::reductionKeepsLongSideWithinPixel_data()
{
    QTest::addColumn<QSize>("original");
    QTest::addColumn<int>("pixel");
    QTest::addColumn<float>("ratio");
    QTest::addColumn<QSize>("reduced");

    QTest::newRow("1205: no reduction") << QSize(1205, 900) << 1200 << 1.00f << QSize(1205, 900);
    QTest::newRow("1207: 1.01") << QSize(1207, 900) << 1200 << 1.01f << QSize(1195, 891);
    QTest::newRow("1800: 1.5") << QSize(1000, 1800) << 1200 << 1.5f << QSize(667, 1200);
    QTest::newRow("2400: 2") << QSize(2400, 1601) << 1200 << 2.0f << QSize(1200, 800);
    QTest::newRow("small kept") << QSize(640, 480) << 1200 << 1.0f << QSize(640, 480);
    QTest::newRow("other pixel") << QSize(3000, 2000) << 800 << 3.75f << QSize(800, 533);
    QTest::newRow("thin strip keeps a row") << QSize(10000, 1) << 1200 << 8.33f << QSize(1200, 1);
}

void TestImage::reductionKeepsLongSideWithinPixel()
{
    QFETCH(QSize, original);
    QFETCH(int, pixel);
    QFETCH(float, ratio);
    QFETCH(QSize, reduced);
    QCOMPARE(reductionRatio(std::max(original.width(), original.height()), pixel), ratio);
    QCOMPARE(reducedSize(original, pixel), reduced);
}

void TestImage::onlyStrictlyTallerPicturesTurn_data()
{
    QTest::addColumn<QSize>("reduced");
    QTest::addColumn<int>("autoturn");
    QTest::addColumn<bool>("turned");

    QTest::newRow("portrait, autoturn 0") << QSize(800, 1200) << 0 << true;
    QTest::newRow("portrait by one pixel") << QSize(799, 800) << 0 << true;
    QTest::newRow("square") << QSize(800, 800) << 0 << false;
    QTest::newRow("landscape") << QSize(1200, 800) << 0 << false;
    QTest::newRow("portrait, autoturn 1") << QSize(800, 1200) << 1 << false;
}

void TestImage::onlyStrictlyTallerPicturesTurn()
{
    QFETCH(QSize, reduced);
    QFETCH(int, autoturn);
    QFETCH(bool, turned);
    QCOMPARE(needsTurn(reduced, autoturn), turned);
}

void TestImage::quarterTurnIsClockwise()
{
    // 2 wide, 3 tall, every pixel its own colour.
    QImage source(2, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            source.setPixel(x, y, qRgb(10 * x, 10 * y, 7));

    const QImage turned = turnPicture(source, nullptr);
    QCOMPARE(turned.size(), QSize(3, 2));
    QCOMPARE(turned.pixel(2, 0), source.pixel(0, 0));  // top-left ends at the top-right
    QCOMPARE(turned.pixel(0, 0), source.pixel(0, 2));  // bottom-left ends at the top-left
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            QCOMPARE(turned.pixel(2 - y, x), source.pixel(x, y));
}

void TestImage::fourQuarterTurnsGiveTheStart()
{
    QImage source(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            source.setPixel(x, y, qRgb(40 * x, 60 * y, 3 * x * y));
    QImage turned = source;
    for (int i = 0; i < 4; ++i)
        turned = turnPicture(turned, nullptr);
    QCOMPARE(turned, source);
    // Any picture is turned at 32 bits.
    QCOMPARE(turnPicture(source.convertToFormat(QImage::Format_RGB888), nullptr).format(), QImage::Format_RGB32);
}

void TestImage::quarterTurnReportsProgressPerRow()
{
    RecordingProgress progress;
    turnPicture(QImage(4, 3, QImage::Format_RGB32), &progress);
    const std::vector<std::string> expected{"maximum 2", "show",      "value 0", "value 1",
                                            "value 2",   "maximum 2", "hide",    "value 0"};
    QCOMPARE(progress.calls, expected);
}

void TestImage::paintFileHoldsThePreparedPicture_data()
{
    QTest::addColumn<QSize>("original");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("autoturn");
    QTest::addColumn<QSize>("prepared");
    QTest::addColumn<bool>("turnStatus");

    QTest::newRow("png reduced") << QSize(2400, 1600) << "png" << 1 << QSize(1200, 800) << false;
    QTest::newRow("jpeg reduced") << QSize(3000, 1500) << "jpg" << 1 << QSize(1200, 600) << false;
    QTest::newRow("bmp kept") << QSize(300, 200) << "bmp" << 1 << QSize(300, 200) << false;
    QTest::newRow("gif reduced") << QSize(1300, 1100) << "gif" << 0 << QSize(1204, 1019) << false;
    QTest::newRow("portrait kept") << QSize(1600, 2400) << "png" << 1 << QSize(800, 1200) << false;
    QTest::newRow("portrait turned") << QSize(1600, 2400) << "png" << 0 << QSize(1200, 800) << true;
}

void TestImage::paintFileHoldsThePreparedPicture()
{
    QFETCH(QSize, original);
    QFETCH(QString, format);
    QFETCH(int, autoturn);
    QFETCH(QSize, prepared);
    QFETCH(bool, turnStatus);

    QTemporaryDir dir;
    const QImage picture = drawing(original, {7}, {5});
    QString source = dir.filePath("source." + format);
    if (format == "gif")
        saveBytes(source, plainGif(picture));
    else
        save(picture, source, qPrintable(format));
    RecordingStatus status;
    RecordingProgress progress;
    const PreparedImage result = prepareImage(source, {1200, 0, autoturn}, dir.path(), &status, &progress);

    QVERIFY(result.ok());
    QCOMPARE(result.image.size(), prepared);
    const QImage written(dir.filePath("paint.bmp"), "bmp");
    QCOMPARE(written.size(), prepared);
    QCOMPARE(written.convertToFormat(QImage::Format_RGB32), result.image);
    const std::vector<std::string> turning{"イメージの回転中を行います・・・しばらくお待ちください",
                                           "イメージの加工中・・・しばらくお待ちください"};
    QCOMPARE(status.texts, turnStatus ? turning : std::vector<std::string>{});
    QCOMPARE(progress.calls.empty(), !turnStatus);
}

void TestImage::smoothingAveragesAndPlainSamplingPicks()
{
    // Columns alternate black and white; halving averages them to grey, plain
    // sampling keeps one of the two.
    QImage stripes(8, 4, QImage::Format_RGB32);
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 4; ++y)
            stripes.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    QTemporaryDir dir;
    const QString source = save(stripes, dir.filePath("stripes.bmp"), "bmp");

    const PreparedImage smooth = prepareImage(source, {4, 0, 1}, dir.path(), nullptr, nullptr);
    const PreparedImage plain = prepareImage(source, {4, 1, 1}, dir.path(), nullptr, nullptr);
    QCOMPARE(smooth.image.size(), QSize(4, 2));
    QCOMPARE(plain.image.size(), QSize(4, 2));
    for (int x = 0; x < 4; ++x) {
        QCOMPARE(smooth.image.pixel(x, 1), qRgb(128, 128, 128));
        const QRgb picked = plain.image.pixel(x, 1);
        QVERIFY(picked == qRgb(0, 0, 0) || picked == qRgb(255, 255, 255));
    }
}

void TestImage::jpegScaleKeepsTwiceTheTarget_data()
{
    QTest::addColumn<QSize>("original");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<int>("denominator");

    QTest::newRow("A0 scan") << QSize(10000, 7000) << QSize(1200, 840) << 4;
    QTest::newRow("eighth") << QSize(20000, 14000) << QSize(1200, 840) << 8;
    QTest::newRow("half") << QSize(4800, 3000) << QSize(1200, 750) << 2;
    QTest::newRow("whole") << QSize(2400, 1600) << QSize(1200, 800) << 1;
    QTest::newRow("short side decides") << QSize(9600, 1000) << QSize(1200, 200) << 2;
}

void TestImage::jpegScaleKeepsTwiceTheTarget()
{
    QFETCH(QSize, original);
    QFETCH(QSize, target);
    QFETCH(int, denominator);
    QCOMPARE(jpegScaleDenominator(original, target), denominator);
}

void TestImage::thinLinesStayVisible_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("factor");

    for (const char* format : {"png", "jpg"})
        for (const double factor : {2.0, 3.5, 8.0, 8.33})
            QTest::addRow("%s reduced %g times", format, factor) << QString(format) << factor;
}

// Every one-pixel black line on white paper must stay darker than grey 243
// (twelve levels below the paper) along its whole length after the
// reduction. An average over the area keeps at least a sixteenth of the line
// at 8.33 times, where a line falls across two result pixels: grey 239.
void TestImage::thinLinesStayVisible()
{
    QFETCH(QString, format);
    QFETCH(double, factor);
    constexpr int darkerThan = 243;

    const QSize original(static_cast<int>(1200 * factor), static_cast<int>(150 * factor));
    QList<int> columns, rows;
    for (int x = 13; x < original.width() - 13; x += 97)
        columns << x;
    for (int y = 11; y < original.height() - 11; y += 41)
        rows << y;
    QTemporaryDir dir;
    const QString source = save(drawing(original, columns, rows), dir.filePath("lines." + format), qPrintable(format));

    const PreparedImage prepared = prepareImage(source, {1200, 0, 1}, dir.path(), nullptr, nullptr);
    QVERIFY(prepared.ok());
    const QImage& result = prepared.image;
    QCOMPARE(result.width(), 1200);
    const double r = static_cast<double>(original.width()) / result.width();

    // The darkest grey across a line, next to where the line lands.
    const auto darkest = [&](int at, int along, bool vertical) {
        int best = 255;
        const int length = vertical ? result.width() : result.height();
        for (int i = static_cast<int>(std::floor(at / r)) - 1; i <= static_cast<int>(std::floor((at + 1) / r)) + 1;
             ++i) {
            if (i < 0 || i >= length)
                continue;
            best = std::min(best, qGray(vertical ? result.pixel(i, along) : result.pixel(along, i)));
        }
        return best;
    };
    int worst = 0;
    for (const int x : columns)
        for (int y = 0; y < result.height(); ++y)
            worst = std::max(worst, darkest(x, y, true));
    for (const int y : rows)
        for (int x = 0; x < result.width(); ++x)
            worst = std::max(worst, darkest(y, x, false));
    QVERIFY(worst < darkerThan);
}

void TestImage::badInputIsExplained_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("cause");

    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage noise(300, 300, QImage::Format_RGB32);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; ++x)
                noise.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 251, (x * y) % 253, (x + 3 * y) % 255));
        noise.save(&buffer, "png");
    }
    QByteArray wide;
    {
        QBuffer buffer(&wide);
        buffer.open(QIODevice::WriteOnly);
        QImage(20001, 1, QImage::Format_RGB32).save(&buffer, "png");
    }
    QByteArray tall;
    {
        QBuffer buffer(&tall);
        buffer.open(QIODevice::WriteOnly);
        QImage(1, 20001, QImage::Format_Grayscale8).save(&buffer, "bmp");
    }
    const QString unreadable = "\r\n\r\n形式が違うか、ファイルが壊れているか、メモリが足りません。";
    const QString tooLarge = "\r\n\r\n大きさは %1 × %2 ピクセルです。縦横とも 20000 ピクセルまで読み込めます。";
    const QString otherFormat = "\r\n\r\n読み込めるのは BMP、JPEG、PNG、GIF、TIFF、PDF のファイルです。";
    const QString damage = "\r\n\r\n途中で切れているか、中のデータに誤りがあります。";
    const QString notPicture = "このファイルはイメージとして読み込めません。";
    const QString unknownFormat = "このファイルの形式は読み込めません。";
    const QString broken = "このファイルは壊れているため読み込めません。";
    const QString large = "イメージが大きすぎるため読み込めません。";
    const int unreadableKind = int(LoadFailure::Unreadable);

    QTest::newRow("missing") << "gone.png" << QByteArray() << int(LoadFailure::NotFound)
                             << "イメージファイルが見つかりません。" << QString();
    QTest::newRow("text named png") << "note.png" << QByteArray("not a picture") << unreadableKind << unknownFormat
                                    << otherFormat;
    QTest::newRow("garbage named jpg") << "scan.jpg" << QByteArray(4000, '\x5a') << unreadableKind << unknownFormat
                                       << otherFormat;
    QTest::newRow("cut png") << "cut.png" << png.left(png.size() / 2) << unreadableKind << broken << damage;
    QByteArray damaged = png;
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x10);
    QTest::newRow("damaged png") << "damaged.png" << damaged << unreadableKind << broken << damage;
    QTest::newRow("empty file") << "empty.bmp" << QByteArray("") << unreadableKind << notPicture << unreadable;
    QTest::newRow("too wide png") << "wide.png" << wide << int(LoadFailure::TooLarge) << large
                                  << tooLarge.arg(20001).arg(1);
    QTest::newRow("too tall bmp") << "tall.bmp" << tall << int(LoadFailure::TooLarge) << large
                                  << tooLarge.arg(1).arg(20001);
}

void TestImage::badInputIsExplained()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(int, failure);
    QFETCH(QString, firstLine);
    QFETCH(QString, cause);

    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (failure != int(LoadFailure::NotFound))
        saveBytes(path, bytes);
    const PreparedImage prepared = prepareImage(path, {}, dir.path(), nullptr, nullptr);

    QCOMPARE(int(prepared.failure), failure);
    QVERIFY(prepared.image.isNull());
    QCOMPARE(QString::fromStdString(prepared.message), firstLine + "\r\n" + QString::fromStdString(native(path)) + cause);
    QVERIFY(!QFile::exists(dir.filePath("paint.bmp")));
}

void TestImage::fitRatioAndDrawingSize_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSize>("surface");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<float>("fitRatio");
    QTest::addColumn<QSize>("drawn");

    QTest::newRow("wider than the viewport") << QSize(1200, 800) << QSize(700, 500) << 1 << 1.71f << QSize(702, 468);
    QTest::newRow("taller than the viewport") << QSize(800, 1200) << QSize(700, 500) << 1 << 2.4f << QSize(333, 500);
    QTest::newRow("zoom 3") << QSize(1200, 800) << QSize(700, 500) << 3 << 1.71f << QSize(2105, 1404);
    QTest::newRow("zoom 12") << QSize(1200, 800) << QSize(700, 500) << 12 << 1.71f << QSize(8421, 5614);
    QTest::newRow("smaller image is enlarged") << QSize(350, 200) << QSize(700, 500) << 1 << 0.5f << QSize(700, 400);
    QTest::newRow("tiny image") << QSize(2, 2) << QSize(700, 500) << 1 << 0.01f << QSize(200, 200);
}

void TestImage::fitRatioAndDrawingSize()
{
    QFETCH(QSize, image);
    QFETCH(QSize, surface);
    QFETCH(int, zoom);
    QFETCH(float, fitRatio);
    QFETCH(QSize, drawn);

    const float ratio = computeFitRatio(image, surface);
    QCOMPARE(ratio, fitRatio);
    const ImageDrawing drawing = imageDrawing(image, ratio, zoom);
    QCOMPARE(drawing.size, drawn);
    QCOMPARE(drawing.transform.mapRect(QRectF(QPointF(0, 0), QSizeF(image))), QRectF(QPointF(0, 0), QSizeF(drawn)));
}

void TestImage::imageCommandRunsItsStepsInOrder()
{
    World world;
    world.addElement();
    const std::string chosen = world.picture();
    world.files.answers = {chosen};

    world.command.openImage();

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
    QCOMPARE(world.trace.traceState, TraceState::CalibratingX);
    QCOMPARE(world.trace.elementCount, 0);
    QCOMPARE(world.trace.imagePath, chosen);
    QCOMPARE(world.trace.zoomFactor, std::int16_t(1));
    QCOMPARE(world.settings.imageFolder(), world.dir.filePath("drawings/"));
    QCOMPARE(world.command.workImagePath(), world.dir.filePath("paint.bmp"));
    QCOMPARE(QImage(world.dir.filePath("paint.bmp")).size(), QSize(1200, 800));
    QCOMPARE(world.widgets.shown.size(), QSize(1200, 800));
}

void TestImage::imageCommandAsksNothingWithoutElements()
{
    World world;
    world.files.answers = {world.picture()};
    world.command.openImage();
    QCOMPARE(QString::fromStdString(world.log.front()), QString("view remove image"));
    QCOMPARE(world.trace.traceState, TraceState::CalibratingX);
}

void TestImage::imageCommandKeepsTheTraceOnNo()
{
    World world;
    world.addElement();
    world.trace.traceState = TraceState::Tracing;
    world.messages.answers = {ports::Answer::No};
    world.command.openImage();
    QCOMPARE(toList(world.log), toList({discardQuestion}));
    QCOMPARE(world.trace.elementCount, 1);
    QCOMPARE(world.trace.traceState, TraceState::Tracing);
}

void TestImage::cancelledDialogLeavesAnEmptyTrace()
{
    World world;
    world.addElement();
    world.trace.traceState = TraceState::Tracing;
    world.command.openImage();
    QCOMPARE(QString::fromStdString(world.log.back()), QString::fromStdString(openDialog) + world.dir.path() + "/");
    QCOMPARE(world.trace.elementCount, 0);
    QCOMPARE(world.trace.traceState, TraceState::NoImage);
    QVERIFY(world.widgets.shown.isNull());
}

void TestImage::dialogStartsInTheFolderOfTheLastImage()
{
    World world;
    world.settings.writeImageFolder(world.dir.filePath("scans/"));
    world.command.openImage();
    QCOMPARE(QString::fromStdString(world.log.back()),
             QString::fromStdString(openDialog) + world.dir.filePath("scans/"));
}

void TestImage::failedDialogLoadIsExplained()
{
    World world;
    // The program folder cannot take "paint.bmp": a folder has its name.
    QVERIFY(QDir(world.dir.path()).mkdir("paint.bmp"));
    world.files.answers = {world.picture()};
    world.command.openImage();

    const std::string paintPath = native(world.dir.filePath("paint.bmp"));
    const Log tail{readingStatus,
                   "box OK [" + failureTitle + "] 加工したイメージを保存できません。\r\n" + paintPath +
                       "\r\n\r\nこのファイルのフォルダに書き込めるか確かめてください。",
                   "view remove image", "status "};
    QCOMPARE(toList(Log(world.log.end() - 4, world.log.end())), toList(tail));
    QCOMPARE(world.trace.traceState, TraceState::NoImage);
    QVERIFY(world.widgets.shown.isNull());
}

void TestImage::neededProbeRunsFirstThenTheLoad_data()
{
    QTest::addColumn<bool>("givenFile");
    QTest::newRow("dialog") << false;
    QTest::newRow("dropped file") << true;
}

void TestImage::neededProbeRunsFirstThenTheLoad()
{
    QFETCH(bool, givenFile);
    World world;
    save(makeProbePicture(), world.dir.filePath("test.bmp"), "bmp");
    world.settings.needCalc = true;
    const std::string chosen = world.picture();
    world.files.answers = {chosen};
    if (givenFile)
        world.command.openImageFile(chosen);
    else
        world.command.openImage();
    const Log probeStart{"view remove image", readingStatus, processingEntry, "display show 1200x840", "timer on"};
    QCOMPARE(toList(world.log), toList(probeStart));
    QCOMPARE(world.trace.traceState, TraceState::NoImage);

    // The third step cannot be drawn: the probe ends in the load it was
    // started for.
    world.widgets.failAtZoom = 3;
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

void TestImage::recalculationReturnsToZoom1AndProbes()
{
    World world;
    save(makeProbePicture(), world.dir.filePath("test.bmp"), "bmp");
    world.trace.traceState = TraceState::Tracing;
    while (world.trace.zoomFactor < 3)
        world.view.zoomIn();
    world.log.clear();

    world.command.recalculateMaxZoom();

    QCOMPARE(toList(world.log), toList({readingStatus, processingEntry, "display show 1200x840", "timer on"}));
    QVERIFY(world.view.probing());
    QVERIFY(world.settings.needCalc);
    QCOMPARE(int(world.trace.zoomFactor), 1);
    QCOMPARE(world.widgets.width, 800);
    QVERIFY(!world.view.scrollBarEnabled(view::Bar::Horizontal));
}

void TestImage::givenFileTakesThePlaceOfTheDialog()
{
    World world;
    world.addElement();
    const std::string chosen = world.picture("dropped.png");
    QDir::setCurrent(world.dir.path());

    world.command.openImageFile("drawings/dropped.png");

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

void TestImage::restoreLoadGoesOnTracing()
{
    World world;
    const std::string path = world.picture();
    QVERIFY(world.command.loadImage(path));
    const Log expected{readingStatus, processingEntry, "display show 1200x800"};
    QCOMPARE(toList(world.log), toList(expected));
    QCOMPARE(world.trace.traceState, TraceState::Tracing);
    QCOMPARE(world.settings.imageFolder(), world.dir.filePath("drawings/"));
}

void TestImage::restoreLoadLeavesMissingFilesToTheRecovery()
{
    World world;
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
    QVERIFY(QString::fromStdString(world.log.at(1))
                .startsWith("box OK [" + QString::fromStdString(failureTitle) + "] イメージが大きすぎるため"));
    QCOMPARE(world.trace.traceState, TraceState::NoImage);
}

void TestImage::recoveryRestoresThroughTheLoader()
{
    World world;
    world.trace.imagePath = world.picture();
    world.trace.scaleX = world.trace.scaleY = 0.025;
    world.addElement();
    QVERIFY(trace::writeRecoveryFile(world.trace, world.dir.path()));
    world.trace.clearElements();
    world.trace.imagePath.clear();
    world.log.clear();

    trace::recoverAtStartUp(world.document, world.dir.path(), world.command,
                            trace::RecoveryPorts{world.messages, world.status, world.files});
    QCOMPARE(world.trace.traceState, TraceState::Tracing);
    QCOMPARE(world.trace.elementCount, 1);
    QCOMPARE(world.widgets.shown.size(), QSize(1200, 800));
    QCOMPARE(QString::fromStdString(world.log.back()), QString("status 復旧しました・・・トレースを続けてください"));

    // The recorded image is gone and the person gives up looking for it.
    QVERIFY(QFile::remove(QString::fromStdString(world.trace.imagePath)));
    world.widgets.shown = QImage();
    world.log.clear();
    trace::recoverAtStartUp(world.document, world.dir.path(), world.command,
                            trace::RecoveryPorts{world.messages, world.status, world.files});
    QCOMPARE(world.trace.traceState, TraceState::NoImage);
    QCOMPARE(world.trace.elementCount, 0);
    QVERIFY(world.widgets.shown.isNull());
    QVERIFY(QFile::exists(world.dir.filePath("Backimage.log.bad")));
}

void TestImage::probePictureLoadsWithoutTouchingTheTrace()
{
    World world;
    save(makeProbePicture(), world.dir.filePath("test.bmp"), "bmp");
    world.settings.writeImageFolder(world.dir.filePath("scans/"));

    QVERIFY(world.command.testRead());
    const Log expected{readingStatus, processingEntry, "display show 1200x840"};
    QCOMPARE(toList(world.log), toList(expected));
    QCOMPARE(world.trace.traceState, TraceState::NoImage);
    QCOMPARE(world.settings.imageFolder(), world.dir.filePath("scans/"));
}

void TestImage::missingProbePictureIsExplained()
{
    World world;
    QVERIFY(!world.command.testRead());
    const Log expected{readingStatus,
                       "box OK [" + failureTitle + "] イメージファイルが見つかりません。\r\n" +
                           native(world.dir.filePath("test.bmp")),
                       "view remove image", "status "};
    QCOMPARE(toList(world.log), toList(expected));
}

// The probe picture comes from the delivered folder; "paint.bmp" goes to the
// per-user one and nothing is written where the delivered files lie.
void TestImage::installedProgram_readsDeliveredFilesAndWritesPerUser()
{
    World world;
    const trace::ProgramFiles files{world.dir.filePath("user"), world.dir.filePath("share"),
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
    QCOMPARE(QDir(files.readFolder).entryList(QDir::Files), QStringList{"test.bmp"});
}

QTEST_MAIN(TestImage)
#include "tst_image.moc"
