/*
 * Checks how the image module prepares a picture, using Qt Test. It covers the reduction ratio and
 * size, the quarter turn and its progress calls, the written paint.bmp and its grey scan copy, the
 * JPEG decode scale, whether thin lines stay visible, the failure messages, and how a picture is
 * fitted to the view. Data-driven tests pair a _data slot, which adds named rows, with a slot that
 * fetches those rows by column name, so each row runs once. Pictures are built in memory or with
 * the drawing helpers, saved to a QTemporaryDir and passed to prepareImage, which also gets that
 * folder as the place for paint.bmp. Two local helpers write an uncompressed GIF and find where a
 * picture's dark pixels lie.
 */
#include <QtTest>

#include <QTemporaryDir>
#include <cmath>

#include "fakes/DrawingFiles.h"
#include "fakes/ImageFakes.h"
#include "fakes/ScriptedPorts.h"
#include "image/imageDrawing.h"
#include "image/pictureReading.h"
#include "image/preparation.h"
#include "image/scanGrey.h"
#include "image/turnPicture.h"
#include "interaction/rasterSnapping.h"

using namespace image;

namespace {

// A GIF of a black-and-white picture, written without compression: 8-bit
// codes with a clear code before the code table would grow to 9 bits.
QByteArray plainGif(const QImage& picture)
{
    QByteArray gif("GIF89a");
    // GIF stores every 16-bit field low byte first, and add16 writes it that way: 1300 is 0x0514,
    // so the bytes are 0x14 then 0x05.
    const auto add16 = [&gif](int value) {
        gif.append(char(value & 0xff));
        gif.append(char(value >> 8));
    };
    add16(picture.width());
    add16(picture.height());
    gif.append("\xE6\x00\x00", 3);  // a global table of 128 colours
    // Entry 0 is black and every other entry is white, so the codes 0 and 1 written below mean
    // black and white. The table's size must be a power of two, which is why there are unused
    // white entries.
    for (int i = 0; i < 128; ++i)
        gif.append(QByteArray(3, i == 0 ? '\x00' : '\xff'));
    // The image descriptor places the picture at 0,0 at its own size, followed by a packed byte of
    // 0: no local colour table and no interlacing.
    gif.append('\x2C');
    add16(0);
    add16(0);
    add16(picture.width());
    add16(picture.height());
    gif.append('\x00');
    gif.append('\x07');  // minimum code size: codes are 8 bits, clear 128, end 129

    QByteArray codes;
    // Starting the count at 100 makes the very first code a clear code. After each clear, exactly
    // 100 pixel codes follow. The decoder adds one table entry for each code after the first, so
    // the next free code climbs from 130 to at most 229 and never reaches 256, where codes would
    // widen to 9 bits.
    int sinceClear = 100;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            if (sinceClear++ == 100) {
                codes.append(char(128));
                sinceClear = 1;
            }
            // The threshold is mid grey: darker pixels take colour 0 (black) and the rest take
            // colour 1.
            codes.append(qGray(picture.pixel(x, y)) < 128 ? '\x00' : '\x01');
        }
    // The end-of-information code follows the last pixel.
    codes.append(char(129));
    // Image data goes out in sub-blocks of at most 255 bytes, each led by its length. The
    // zero-length block after them closes the data, and 0x3B ends the file.
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        gif.append(char(block.size()));
        gif.append(block);
    }
    gif.append('\x00');
    gif.append('\x3B');
    return gif;
}

// Where the dark pixels of a picture lie on average, as a share of its width
// and height.
QPointF darkCentre(const QImage& picture)
{
    // Darkness is 255 minus the grey level, so white adds nothing, and each pixel counts at its
    // centre (i + 0.5). For a 4-pixel-wide picture whose only dark pixels lie in column 1, the x
    // share is 1.5 / 4 = 0.375. Because the result is a share of the size, a full-size grey copy
    // can be compared with a smaller prepared picture.
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    double x = 0, y = 0, weight = 0;
    for (int j = 0; j < grey.height(); ++j)
        for (int i = 0; i < grey.width(); ++i) {
            const double dark = 255 - grey.constScanLine(j)[i];
            x += dark * (i + 0.5);
            y += dark * (j + 0.5);
            weight += dark;
        }
    return {x / weight / grey.width(), y / weight / grey.height()};
}

}  // namespace

// QTEST_MAIN runs each private slot as one test. A slot with the _data suffix fills the table that
// the slot of the same name without the suffix reads with QFETCH, column by column.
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
    void scanGreyFactor_data();
    void scanGreyFactor();
    void snapReadsTheScansOwnPixels();
    void jpegScaleKeepsTwiceTheTarget_data();
    void jpegScaleKeepsTwiceTheTarget();
    void thinLinesStayVisible_data();
    void thinLinesStayVisible();
    void badInputIsExplained_data();
    void badInputIsExplained();
    void fitRatioAndDrawingSize_data();
    void fitRatioAndDrawingSize();
};

void TestImage::reductionKeepsLongSideWithinPixel_data()
{
    QTest::addColumn<QSize>("original");
    QTest::addColumn<int>("pixel");
    QTest::addColumn<float>("ratio");
    QTest::addColumn<QSize>("reduced");

    // The ratio is the long side over pixel, to two decimals, and a ratio of 1.00 means no
    // reduction. 1205 / 1200 = 1.004 gives 1.00, so the size is kept. 1207 / 1200 = 1.006 gives
    // 1.01, then 1207 / 1.01 = 1195 and 900 / 1.01 = 891.
    QTest::newRow("1205: no reduction") << QSize(1205, 900) << 1200 << 1.00f << QSize(1205, 900);
    QTest::newRow("1207: 1.01") << QSize(1207, 900) << 1200 << 1.01f << QSize(1195, 891);
    QTest::newRow("1800: 1.5") << QSize(1000, 1800) << 1200 << 1.5f << QSize(667, 1200);
    QTest::newRow("2400: 2") << QSize(2400, 1601) << 1200 << 2.0f << QSize(1200, 800);
    QTest::newRow("small kept") << QSize(640, 480) << 1200 << 1.0f << QSize(640, 480);
    // 3000 / 800 = 3.75 exactly, and 2000 / 3.75 = 533.3 gives 533.
    QTest::newRow("other pixel") << QSize(3000, 2000) << 800 << 3.75f << QSize(800, 533);
    // Dividing by 8.33 would shrink the single row to 0.12, but the expected height stays 1: no
    // side drops below one pixel.
    QTest::newRow("thin strip keeps a row") << QSize(10000, 1) << 1200 << 8.33f << QSize(1200, 1);
}

void TestImage::reductionKeepsLongSideWithinPixel()
{
    QFETCH(QSize, original);
    QFETCH(int, pixel);
    QFETCH(float, ratio);
    QFETCH(QSize, reduced);
    // The ratio is computed from the longer side alone, whichever of width and height that is.
    QCOMPARE(reductionRatio(std::max(original.width(), original.height()), pixel), ratio);
    QCOMPARE(reducedSize(original, pixel), reduced);
}

void TestImage::onlyStrictlyTallerPicturesTurn_data()
{
    QTest::addColumn<QSize>("reduced");
    QTest::addColumn<int>("autoturn");
    QTest::addColumn<bool>("turned");

    // autoturn 0 allows the turn and 1 forbids it. With 0, a picture turns only when its height
    // exceeds its width, even by one pixel, so a square stays as it is.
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
    // For a source 3 rows tall, the clockwise rule sends source (x, y) to (2 - y, x), so the last
    // source row becomes the first column.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            QCOMPARE(turned.pixel(2 - y, x), source.pixel(x, y));
}

void TestImage::fourQuarterTurnsGiveTheStart()
{
    // The picture is five by three, so every turn swaps the sides, and after four turns each pixel
    // must be back in its own place, not merely the size.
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
    // The 4 x 3 picture has three rows. The bar gets maximum 2, is shown, and steps through the
    // values 0, 1 and 2, one per row. It is then set up again, hidden and reset to 0. The other
    // turn tests pass nullptr to turn without reporting.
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
    QTest::addColumn<QSize>("scan");  // the grey copy the snap reads; empty: none

    // Every row reduces to pixel 1200. Only a reduced picture gets a grey scan copy, which keeps
    // the original size and is turned with the picture. The 300 x 200 BMP needs no reduction and
    // gets no copy.
    QTest::newRow("png reduced") << QSize(2400, 1600) << "png" << 1 << QSize(1200, 800) << false << QSize(2400, 1600);
    QTest::newRow("jpeg reduced") << QSize(3000, 1500) << "jpg" << 1 << QSize(1200, 600) << false << QSize(3000, 1500);
    QTest::newRow("bmp kept") << QSize(300, 200) << "bmp" << 1 << QSize(300, 200) << false << QSize();
    // 1300 / 1200 = 1.083 gives ratio 1.08, so 1300 / 1.08 = 1203.7 gives 1204 and 1100 / 1.08 =
    // 1018.5 gives 1019. The picture is wider than tall, so it does not turn even with autoturn 0.
    QTest::newRow("gif reduced") << QSize(1300, 1100) << "gif" << 0 << QSize(1204, 1019) << false << QSize(1300, 1100);
    QTest::newRow("portrait kept") << QSize(1600, 2400) << "png" << 1 << QSize(800, 1200) << false << QSize(1600, 2400);
    // 2400 / 1200 gives ratio 2, so the picture becomes 800 x 1200 and is turned to 1200 x 800.
    // Only this row expects the two status texts and the progress calls.
    QTest::newRow("portrait turned") << QSize(1600, 2400) << "png" << 0 << QSize(1200, 800) << true << QSize(2400, 1600);
}

void TestImage::paintFileHoldsThePreparedPicture()
{
    QFETCH(QSize, original);
    QFETCH(QString, format);
    QFETCH(int, autoturn);
    QFETCH(QSize, prepared);
    QFETCH(bool, turnStatus);
    QFETCH(QSize, scan);

    QTemporaryDir dir;
    QImage picture = drawing(original, {7}, {5});
    // One extra black pixel sits away from the middle, so the dark centre compared below is
    // off-centre. A grey copy turned or mirrored differently from the prepared picture would
    // therefore not match.
    picture.setPixel(original.width() * 3 / 4, original.height() / 3, qRgb(0, 0, 0));
    QString source = dir.filePath("source." + format);
    // The GIF goes through plainGif, which writes the file byte by byte; the other formats go
    // through the save helper with their format name.
    if (format == "gif")
        saveBytes(source, plainGif(picture));
    else
        save(picture, source, qPrintable(format));
    RecordingStatus status;
    RecordingProgress progress;
    // The second option field, 0 here, chooses smoothing. Status and progress record what is
    // reported, and dir receives paint.bmp.
    const PreparedImage result = prepareImage(source, {1200, 0, autoturn}, dir.path(), &status, &progress);

    QVERIFY(result.ok());
    QCOMPARE(result.image.size(), prepared);
    // Once both are 32-bit RGB, the BMP on disk must match the returned image pixel for pixel, so
    // what is read back later is what was prepared.
    const QImage written(dir.filePath("paint.bmp"), "bmp");
    QCOMPARE(written.size(), prepared);
    QCOMPARE(written.convertToFormat(QImage::Format_RGB32), result.image);
    const std::vector<std::string> turning{"イメージの回転中を行います・・・しばらくお待ちください",
                                           "イメージの加工中・・・しばらくお待ちください"};
    // Status texts appear only when the picture was turned, the turning text first. Progress calls
    // likewise appear only then.
    QCOMPARE(status.texts, turnStatus ? turning : std::vector<std::string>{});
    QCOMPARE(progress.calls.empty(), !turnStatus);

    // The grey copy shows what the prepared picture shows, turned with it
    // (within a pixel of the prepared picture: JPEG decodes at another scale).
    QCOMPARE(result.scanGrey.isNull(), scan.isEmpty());
    if (scan.isEmpty())
        return;
    QCOMPARE(result.scanGrey.size(), scan);
    QCOMPARE(result.scanGrey.format(), QImage::Format_Grayscale8);
    // Factor 1 keeps the grey copy at full scan size. The scanGreyFactor rows give the same for
    // the larger A3 scan.
    QCOMPARE(result.scanFactor, 1);
    const QPointF inGrey = darkCentre(result.scanGrey);
    const QPointF inPrepared = darkCentre(result.image);
    // The tolerance is one prepared pixel as a share of the side: for a picture 1200 wide that is
    // 1 / 1200, about 0.00083.
    QVERIFY2(std::abs(inGrey.x() - inPrepared.x()) < 1.0 / prepared.width() &&
                 std::abs(inGrey.y() - inPrepared.y()) < 1.0 / prepared.height(),
             qPrintable(QString("%1 %2 / %3 %4").arg(inGrey.x()).arg(inGrey.y()).arg(inPrepared.x()).arg(inPrepared.y())));
}

void TestImage::scanGreyFactor_data()
{
    QTest::addColumn<QSize>("scan");
    QTest::addColumn<QSize>("prepared");
    QTest::addColumn<int>("factor");

    // Factor 1 keeps the grey copy at scan size, 2 halves each side and 4 quarters it. Factor 0
    // means no copy; in both rows that expect 0, the scan is the same size as the prepared
    // picture.
    QTest::newRow("A3 at 300 dpi: as scanned") << QSize(4961, 3508) << QSize(1200, 849) << 1;
    QTest::newRow("A1 at 300 dpi: halved for memory") << QSize(9933, 7016) << QSize(1200, 848) << 2;
    QTest::newRow("the largest: a quarter") << QSize(20000, 20000) << QSize(1200, 1200) << 4;
    QTest::newRow("no finer than the prepared picture") << QSize(1200, 800) << QSize(1200, 800) << 0;
    QTest::newRow("a working size above the scan's") << QSize(900, 600) << QSize(900, 600) << 0;
}

void TestImage::scanGreyFactor()
{
    QFETCH(QSize, scan);
    QFETCH(QSize, prepared);
    QFETCH(int, factor);
    QCOMPARE(image::scanGreyFactor(scan, prepared), factor);
}

// Two strokes three scan pixels wide, eight apart: two pixels of the prepared
// picture, where they blur into one. The snap reads the scan and lands on
// the centre of the stroke clicked, in the prepared picture's pixels.
void TestImage::snapReadsTheScansOwnPixels()
{
    QTemporaryDir dir;
    // 4800 / 1200 = 4, so each prepared pixel covers 4 x 4 scan pixels. The strokes, at scan
    // columns 1999 to 2001 and 2007 to 2009, fall at prepared x 499.75 to 500.5 and 501.75 to
    // 502.5.
    QImage scan(4800, 3200, QImage::Format_RGB32);
    scan.fill(Qt::white);
    for (int y = 0; y < scan.height(); ++y)
        for (int x : {1999, 2000, 2001, 2007, 2008, 2009})
            scan.setPixel(x, y, qRgb(0, 0, 0));
    const QString source = dir.filePath("scan.png");
    save(scan, source, "png");
    // The options are pixel 1200, smoothing and no autoturn; status and progress are not watched
    // here.
    const PreparedImage prepared = prepareImage(source, {1200, 0, 1}, dir.path(), nullptr, nullptr);
    QVERIFY(prepared.ok());
    QCOMPARE(prepared.image.size(), QSize(1200, 800));
    QCOMPARE(prepared.scanGrey.size(), scan.size());

    // With fit ratio 1 and zoom 1, toSurface maps prepared pixels onto surface pixels.
    const float fitRatio = 1;
    const QTransform toSurface = imageDrawing(prepared.image.size(), fitRatio, 1).transform;
    // Scan columns 1999 to 2001 span 1999 to 2002, centred on 2000.5, which is 500.125 in prepared
    // pixels. y 400 is halfway down.
    const QPointF truth(2000.5 / 4, 400);  // the first stroke's centre
    // The click is 0.6 prepared pixel left of the centre and 0.3 below it. Multiplying by 15 turns
    // surface pixels into twips, the unit snap takes and returns in twips (1440 per inch at 96
    // pixels per inch).
    const QPointF click = toSurface.map(truth + QPointF(-0.6, 0.3)) * 15;
    trace::RasterSnapping snapping;
    const auto found = snapping.snap(prepared.image, prepared.scanGrey, fitRatio, 1, click, 6);
    QVERIFY(found);
    const QPointF at = toSurface.inverted().map(found->twips / 15);
    // 0.02 prepared pixel is 0.08 scan pixel, so the snap must find the stroke in the scan, where
    // the two strokes are still apart.
    QVERIFY2(std::abs(at.x() - truth.x()) < 0.02, qPrintable(QString::number(at.x(), 'f', 4)));

    // An aperture wider than the scan's pixels are read for keeps its reach,
    // on the prepared picture's pixels.
    const QPointF far = toSurface.map(truth + QPointF(-8.5, 0)) * 15;
    const auto reached = snapping.snap(prepared.image, prepared.scanGrey, fitRatio, 1, far, 10);
    QVERIFY(reached);
    QVERIFY(std::abs(toSurface.inverted().map(reached->twips / 15).x() - truth.x()) < 1.5);
}

void TestImage::smoothingAveragesAndPlainSamplingPicks()
{
    // Columns alternate black and white; halving averages them to grey, plain
    // sampling keeps one of the two.
    QImage stripes(8, 4, QImage::Format_RGB32);
    // Even columns are black and odd ones white.
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 4; ++y)
            stripes.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    QTemporaryDir dir;
    const QString source = save(stripes, dir.filePath("stripes.bmp"), "bmp");

    // Pixel 4 halves the 8 x 4 picture to 4 x 2. The second option field is 0 for smoothing and 1
    // for plain sampling. Both runs write paint.bmp into the same dir, so the second overwrites
    // the first, and neither check reads that file.
    const PreparedImage smooth = prepareImage(source, {4, 0, 1}, dir.path(), nullptr, nullptr);
    const PreparedImage plain = prepareImage(source, {4, 1, 1}, dir.path(), nullptr, nullptr);
    QCOMPARE(smooth.image.size(), QSize(4, 2));
    QCOMPARE(plain.image.size(), QSize(4, 2));
    for (int x = 0; x < 4; ++x) {
        // Averaging 0 and 255 gives 127.5, which comes out as 128.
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

    // The expected denominator is the largest of 1, 2, 4 and 8 that keeps both decoded sides at
    // least twice the target. 10000 / 4 = 2500 and 7000 / 4 = 1750 reach 2400 and 1680, while
    // 10000 / 8 = 1250 does not.
    QTest::newRow("A0 scan") << QSize(10000, 7000) << QSize(1200, 840) << 4;
    QTest::newRow("eighth") << QSize(20000, 14000) << QSize(1200, 840) << 8;
    // 4800 / 2 = 2400 equals twice 1200, which is still enough.
    QTest::newRow("half") << QSize(4800, 3000) << QSize(1200, 750) << 2;
    QTest::newRow("whole") << QSize(2400, 1600) << QSize(1200, 800) << 1;
    // The width alone would allow 4, giving 2400, but 1000 / 4 = 250 is under 2 x 200, so the
    // height settles the denominator at 2.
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

    // Each format at each factor makes one row, named like "png reduced 8.33 times".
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

    // For factor 8.33 the original is 9996 x 1249, so r below is 9996 / 1200 = 8.33.
    const QSize original(static_cast<int>(1200 * factor), static_cast<int>(150 * factor));
    QList<int> columns, rows;
    // Lines run every 97 columns from x 13 and every 41 rows from y 11, stopping the same distance
    // short of the far edge.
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
    // r is the reduction actually applied: the original width over the result width.
    const double r = static_cast<double>(original.width()) / result.width();

    // The darkest grey across a line, next to where the line lands.
    const auto darkest = [&](int at, int along, bool vertical) {
        // A source line at position at covers [at, at + 1), which lands on the result span [at /
        // r, (at + 1) / r]; one result pixel is added on each side. With r = 2 and at = 13, that
        // is result pixels 5 to 8. For vertical lines i runs across the width and along is the
        // row; for horizontal lines the two swap roles.
        int best = 255;
        const int length = vertical ? result.width() : result.height();
        for (int i = static_cast<int>(std::floor(at / r)) - 1; i <= static_cast<int>(std::floor((at + 1) / r)) + 1;
             ++i) {
            // Neighbours outside the picture near its edges are skipped.
            if (i < 0 || i >= length)
                continue;
            best = std::min(best, qGray(vertical ? result.pixel(i, along) : result.pixel(along, i)));
        }
        return best;
    };
    // worst keeps the lightest of the per-position darkest values over every line, so one faded
    // spot anywhere fails the test.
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
        // A picture of varied pixels is written as a PNG in memory. Its first half feeds the cut
        // row, and a copy with one byte altered at the middle feeds the damaged row.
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
        // 20001 is one pixel over the 20000 limit the message names. The wide picture is a PNG and
        // the tall one a BMP, so both formats are tried.
        QImage(20001, 1, QImage::Format_RGB32).save(&buffer, "png");
    }
    QByteArray tall;
    {
        QBuffer buffer(&tall);
        buffer.open(QIODevice::WriteOnly);
        QImage(1, 20001, QImage::Format_Grayscale8).save(&buffer, "bmp");
    }
    // Each cause starts with a blank line. The full expected message is the first line, a line
    // break, the file's native path, then the cause.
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
    // XOR with 0x10 flips one bit of the middle byte and keeps the file's length.
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x10);
    QTest::newRow("damaged png") << "damaged.png" << damaged << unreadableKind << broken << damage;
    // An empty file gets the generic first line and cause, not the format or damage ones.
    QTest::newRow("empty file") << "empty.bmp" << QByteArray("") << unreadableKind << notPicture << unreadable;
    // The size in the cause is width then height: 20001 × 1 here, 1 × 20001 for the tall BMP.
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
    // The NotFound row needs the file to be absent, so only the other rows write their bytes.
    if (failure != int(LoadFailure::NotFound))
        saveBytes(path, bytes);
    // The options are left at their defaults. A failure must leave no image and no paint.bmp in
    // dir.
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

    // The fit ratio is the larger of image over surface per side, to two decimals. 1200 / 700 =
    // 1.714 and 800 / 500 = 1.6 give 1.71, so the drawing is 1200 / 1.71 = 702 by 800 / 1.71 =
    // 468.
    QTest::newRow("wider than the viewport") << QSize(1200, 800) << QSize(700, 500) << 1 << 1.71f << QSize(702, 468);
    QTest::newRow("taller than the viewport") << QSize(800, 1200) << QSize(700, 500) << 1 << 2.4f << QSize(333, 500);
    // Zoom multiplies the drawn size: 1200 x 3 / 1.71 = 2105.3 gives 2105, and 800 x 3 / 1.71 =
    // 1403.5 gives 1404.
    QTest::newRow("zoom 3") << QSize(1200, 800) << QSize(700, 500) << 3 << 1.71f << QSize(2105, 1404);
    QTest::newRow("zoom 12") << QSize(1200, 800) << QSize(700, 500) << 12 << 1.71f << QSize(8421, 5614);
    // 350 / 700 = 0.5 beats 200 / 500 = 0.4, so the image is enlarged to 700 x 400.
    QTest::newRow("smaller image is enlarged") << QSize(350, 200) << QSize(700, 500) << 1 << 0.5f << QSize(700, 400);
    // 2 / 700 = 0.003 still gives a ratio of 0.01, so a 2 x 2 image is drawn at 200 x 200.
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
    // The transform must carry the whole image rectangle onto the drawn rectangle at the origin,
    // in line with the rounded size.
    QCOMPARE(drawing.transform.mapRect(QRectF(QPointF(0, 0), QSizeF(image))), QRectF(QPointF(0, 0), QSizeF(drawn)));
}

// QTEST_MAIN generates main, which runs every private slot. The moc include that follows is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestImage)
#include "tst_image.moc"
