// The picture readers on the road through the window: hostile files are
// refused with a clear message, sound ones prepared at their true size, and
// the window stays alive while a large one is prepared.
#include <QtTest>

#include <QMenuBar>
#include <QProgressBar>

#include "fakes/TraceSetup.h"
#include "Form5.h"
#include "fakes/PictureFiles.h"
#include "fakes/ScriptedPorts.h"
#include "fakes/SessionFakes.h"
#include "image/preparation.h"

using trace::TraceState;
using namespace pictures;

namespace {

// Every refusal box starts with this prefix. The following constants are the reason texts that the
// rows match after it.
const QString failureBox = "box OK [イメージを読み込めません] ";
const QString tooLarge = "イメージが大きすぎるため読み込めません。";
const QString otherFormat = "このファイルの形式は読み込めません。";
const QString damaged = "このファイルは壊れているため読み込めません。";
const QString unreadable = "このファイルはイメージとして読み込めません。";

// The real window with scripted ports and a program folder of its own.
struct Window {
    // Each Window owns a temporary program folder that holds its settings file and paint.bmp, so
    // windows never share files.
    QTemporaryDir dir;
    QSettings store{dir.filePath("Quorlinetracker.ini"), QSettings::IniFormat};
    Log log;
    LoggedMessages messages{log};
    LoggedInput input{log};
    ScriptedFileDialog files;
    std::unique_ptr<Form5> window;

    // The settings, including harftone, are written before the window is built from them.
    explicit Window(int harftone = 0)
    {
        store.setValue("Set/needCalc", "False");
        store.setValue("jouken/harftone", QString::number(harftone));
        window = std::make_unique<Form5>(store, workflows::ProgramFiles::allIn(dir.path()), WindowPorts{&messages, &input, &files, nullptr});
        window->show();
        window->start();
    }

    // paint.bmp in the program folder is the prepared picture. The QImage is null when that file
    // was not written.
    QImage paint() const { return QImage(dir.filePath("paint.bmp")); }

    // Returns the first logged load-failure box, or an empty string when there was none, so tests
    // can compare it with QString().
    QString box() const
    {
        for (const std::string& entry : log)
            if (entry.rfind("box OK [イメージを読み込めません]", 0) == 0)
                return QString::fromStdString(entry);
        return {};
    }
};

// White paper with a black cross through the middle.
void crossRow(int y, uchar* row, int width, int height, int bytes)
{
    // Fills the row white, blackens it entirely on the middle row, and blackens the pixel at width
    // / 2 on every row. With width 2400 and 3 bytes per pixel, that pixel is bytes 3600 to 3602.
    std::fill(row, row + width * bytes, 255);
    if (y == height / 2)
        std::fill(row, row + width * bytes, 0);
    std::fill(row + (width / 2) * bytes, row + (width / 2 + 1) * bytes, 0);
}

// One-bit rows, 0 black: the same cross.
void crossBits(int y, uchar* row, int width, int height, bool zeroIsWhite)
{
    // Eight pixels per byte, rounded up, so a width of 4000 gives 500 bytes.
    const int bytes = (width + 7) / 8;
    const uchar paper = zeroIsWhite ? 0x00 : 0xff;
    std::fill(row, row + bytes, y == height / 2 ? uchar(~paper) : paper);
    const int x = width / 2;
    // The middle pixel is bit x % 8, counted from the top bit, of byte x / 8; for x = 2000 that is
    // mask 0x80 of byte 250. The bit is set when zero is white and cleared otherwise, so the pixel
    // is black either way.
    row[x / 8] = static_cast<uchar>(zeroIsWhite ? row[x / 8] | (0x80 >> (x % 8)) : row[x / 8] & ~(0x80 >> (x % 8)));
}

}  // namespace

// All slots share one temporary folder of generated files. The _data slots create each row's file
// before the test body runs.
class TestPictures : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void hostileFilesThroughTheWindow_data();
    void hostileFilesThroughTheWindow();
    void smallPicturesKeepEveryPixel_data();
    void smallPicturesKeepEveryPixel();
    void pageQuestionTakesOnlyAPageOfTheFile();
    void pagesAreCountedAlongTheChain_data();
    void pagesAreCountedAlongTheChain();
    void longStepsEndWhenCancelled_data();
    void longStepsEndWhenCancelled();
    void windowRepaintsAndEscapeCancels_data();
    void windowRepaintsAndEscapeCancels();

private:
    QString file(const QString& name) const { return files_.filePath(name); }
    QTemporaryDir files_;
};

// Every generated file depends on this folder existing.
void TestPictures::initTestCase() { QVERIFY(files_.isValid()); }

void TestPictures::hostileFilesThroughTheWindow_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("harftone");
    QTest::addColumn<QString>("page");  // the answer to the page question; empty: none asked
    QTest::addColumn<QSize>("prepared");  // invalid: refused
    QTest::addColumn<QString>("message");  // the start of the refusal's text, then a part of its reason

    // row pushes the five columns in their declared order, with defaults for message, harftone and
    // page.
    const auto row = [](const char* name, const QString& path, QSize prepared, const QString& message = {},
                        int harftone = 0, const QString& page = {}) {
        QTest::newRow(name) << path << harftone << page << prepared << message;
    };
    // A default QSize is invalid, and the test reads an invalid size as a refusal.
    const QSize refused;

    saveBytes(file("bomb.png"), pngTextBomb());
    row("png: text chunk claiming 2 GB", file("bomb.png"), refused, unreadable);

    // A one-bit row of 19999 pixels takes 2500 bytes; all bits set gives white paper.
    const auto white1 = [](int, uchar* r) { std::fill(r, r + 2500, 0xff); };
    writePng(file("interlaced1.png"), 19999, 19999, 1, PNG_COLOR_TYPE_GRAY, true, white1);
    row("png: interlaced 1-bit 19999 x 19999", file("interlaced1.png"), QSize(1200, 1200));

    writePng(file("interlaced16.png"), 3000, 2000, 16, PNG_COLOR_TYPE_RGBA, true,
             [](int y, uchar* r) { std::fill(r, r + 3000 * 8, uchar(y)); });
    // A picture larger than the working size is reduced to a longer side of 1200 that keeps its
    // shape, so 3000 × 2000 becomes 1200 × 800.
    row("png: interlaced 16-bit RGBA", file("interlaced16.png"), QSize(1200, 800));

    writePng(file("trailing.png"), 4000, 4000, 1, PNG_COLOR_TYPE_GRAY, true,
             [](int, uchar* r) { std::fill(r, r + 500, 0xaa); });
    QFile trailing(file("trailing.png"));
    trailing.open(QIODevice::ReadOnly);
    QByteArray bytes = trailing.readAll();
    trailing.close();
    // Inserts, 12 bytes before the end and so ahead of the final IEND chunk, a chunk length of
    // 0x7fffffff followed by eight bytes. The picture must still load.
    bytes.insert(bytes.size() - 12, be32(0x7fffffff) + QByteArray(8, '\x01'));
    saveBytes(file("trailing.png"), bytes);
    row("png: interlaced, bogus chunk after the picture", file("trailing.png"), QSize(1201, 1201));

    // The IDAT holds a single byte, yet the refusal names the size the header claims.
    saveBytes(file("long.png"), pngHeader(1000001, 1) + pngChunk("IDAT", "x") + pngChunk("IEND", {}));
    row("png: 1000001 x 1", file("long.png"), refused, tooLarge + "|大きさは 1000001 × 1 ピクセル");

    // A negative height marks a top-down BMP, and the refusal still gives the size as 30000 ×
    // 8000.
    saveBytes(file("topdown.bmp"), bmpFile(30000, -8000, 24, 0, {}, QByteArray(93, '\0')));
    row("bmp: top-down 30000 x 8000", file("topdown.bmp"), refused, tooLarge + "|大きさは 30000 × 8000 ピクセル");

    // The pixel data is just 00 01, the RLE end-of-picture code, so a 16000 × 16000 picture comes
    // from a few bytes.
    saveBytes(file("rle.bmp"), bmpFile(16000, 16000, 8, 1, {qRgb(255, 255, 255), qRgb(0, 0, 0)},
                                        QByteArray("\x00\x01", 2)));
    row("bmp: RLE8 16000 x 16000 in a few bytes", file("rle.bmp"), QSize(1200, 1200));

    // Runs of 255 pixels with no end of line carried the column past 2^31.
    saveBytes(file("rle_overflow.bmp"), bmpFile(1, 1, 8, 1, {qRgb(255, 255, 255)},
                                                 QByteArray("\xff\x00", 2).repeated(8421506) + bytesOf({0, 1})));
    row("bmp: RLE8 runs far past the row", file("rle_overflow.bmp"), refused, damaged);
    // 00 02 5 0 is a delta move of 5 columns in a row only 4 wide, and 00 01 then ends the
    // picture.
    saveBytes(file("rle_move.bmp"), bmpFile(4, 2, 8, 1, {qRgb(255, 255, 255)}, bytesOf({0, 2, 5, 0, 0, 1})));
    row("bmp: RLE8 move past the row", file("rle_move.bmp"), refused, damaged);

    // Rows of 300 × 3 = 900 bytes are already a multiple of 4; saving half the file leaves rows
    // missing.
    const QByteArray plainBmp = bmpFile(300, 200, 24, 0, {}, QByteArray(300 * 3 * 200, '\x7f'));
    saveBytes(file("cut.bmp"), plainBmp.left(plainBmp.size() / 2));
    row("bmp: cut short", file("cut.bmp"), refused, damaged);

    // XBM text under a .bmp name is refused as another format, and the message lists the formats
    // that are taken.
    saveBytes(file("xbm.bmp"), "#define x_width 19999\n#define x_height 19999\nstatic char x_bits[] = {0x00};\n");
    row("xbm named .bmp", file("xbm.bmp"), refused, otherFormat + "|BMP、JPEG、PNG、GIF、TIFF、PDF");

    // An ICO directory with one entry followed by a PNG header is refused as another format, not
    // for its size.
    saveBytes(file("ico.ico"), QByteArray("\0\0\1\0\1\0", 6) + QByteArray(10, '\0') + pngHeader(40000, 10000));
    row("ico holding a 40000 x 10000 png", file("ico.ico"), refused, otherFormat);

    // A GIF header, a little-endian logical screen of 30000 × 8000, three zero bytes and the 0x3b
    // trailer, with no frame: the screen size alone causes the refusal.
    saveBytes(file("screen.gif"), "GIF89a" + le16(30000) + le16(8000) + QByteArray(3, '\0') + "\x3b");
    row("gif: screen 30000 x 8000", file("screen.gif"), refused, tooLarge + "|大きさは 30000 × 8000 ピクセル");

    // A 3000 × 2000 screen holding one 1000 × 500 frame at (1000, 500) is prepared at the screen's
    // shape, 1200 × 800.
    saveBytes(file("frame.gif"), gifFile({3000, 2000}, {1000, 500, 1000, 500}, false, [](int, int) { return true; }));
    row("gif: frame smaller than the screen", file("frame.gif"), QSize(1200, 800));

    saveBytes(file("progressive.jpg"), jpegClaiming(file("scratch.jpg"), 20000, 20000));
    row("jpeg: progressive 20000 x 20000", file("progressive.jpg"), refused,
        tooLarge + "|メモリが要りますが、使えるのは 256 MB までです。");

    // Every coefficient of a progressive picture is held while it is decoded.
    const QString memory = tooLarge + "|メモリが要りますが、使えるのは 256 MB までです。";
    saveBytes(file("progressive_colour.jpg"), jpegClaiming(file("scratch.jpg"), 9200, 9200, 3));
    row("jpeg: progressive colour 9200 x 9200", file("progressive_colour.jpg"), refused, memory);

    // The same 20000 × 20000 size that is refused as progressive loads as baseline; this row runs
    // with harftone 1.
    writeJpeg(file("large.jpg"), 20000, 20000, 1, false, [](int y, uchar* r) { crossRow(y, r, 20000, 20000, 1); }, 30);
    row("jpeg: baseline 20000 x 20000, plain sampling", file("large.jpg"), QSize(1200, 1200), {}, 1);

    // The bytes are spread by two multipliers modulo 251 so the picture does not compress to
    // almost nothing; 1800 is 600 pixels × 3 channels.
    writeJpeg(file("whole.jpg"), 600, 400, 3, false, [](int y, uchar* r) {
        for (int i = 0; i < 1800; ++i)
            r[i] = uchar((i * 7919 + y * 104729) % 251);
    });
    QFile whole(file("whole.jpg"));
    whole.open(QIODevice::ReadOnly);
    // Keeps the first 60% of the file.
    saveBytes(file("cut.jpg"), whole.readAll().left(whole.size() * 6 / 10));
    row("jpeg: cut short", file("cut.jpg"), refused, damaged);

    const auto g4Row = [](int y, uchar* r) { crossBits(y, r, 4000, 3000, true); };
    // Two pages: the 2400 × 1600 second page, chosen by the answer "2", is reduced to 1200 × 800.
    writeTiff(file("two.tif"), {{400, 300, 8, 1, COMPRESSION_LZW, PHOTOMETRIC_MINISBLACK, 0,
                                 [](int, uchar* r) { std::fill(r, r + 400, 128); }},
                                {2400, 1600, 8, 3, COMPRESSION_LZW, PHOTOMETRIC_RGB, 0,
                                 [](int y, uchar* r) { crossRow(y, r, 2400, 1600, 3); }}});
    row("tiff: two pages, the second chosen", file("two.tif"), QSize(1200, 800), {}, 0, "2");
    writeTiff(file("g4.tif"), {{4000, 3000, 1, 1, COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 0, g4Row}});
    row("tiff: CCITT G4 bilevel", file("g4.tif"), QSize(1201, 901));
    // The non-zero last field, 0 in the other pages, is what these rows use for a tiled page.
    writeTiff(file("tiled.tif"), {{3000, 2000, 8, 3, COMPRESSION_ADOBE_DEFLATE, PHOTOMETRIC_RGB, 256,
                                   [](int y, uchar* r) { crossRow(y, r, 3000, 2000, 3); }}});
    row("tiff: tiled", file("tiled.tif"), QSize(1200, 800));
    // What libtiff and the libjpeg inside it take counts too.
    const std::map<int, quint32> grey16000 = greyOneStripTags(16000);
    auto jpegStrip = grey16000;
    jpegStrip[TIFFTAG_COMPRESSION] = COMPRESSION_JPEG;
    // A one-strip grey 16000-pixel TIFF whose strip is a progressive JPEG is refused for memory.
    tiffByHand(file("jpeg_strip.tif"), jpegStrip, jpegClaiming(file("scratch.jpg"), 16000, 16000));
    row("tiff: progressive JPEG 16000 x 16000 in one strip", file("jpeg_strip.tif"), refused, memory);
    auto deflateStrip = grey16000;
    deflateStrip[TIFFTAG_COMPRESSION] = COMPRESSION_ADOBE_DEFLATE;
    // The same layout with a Deflate strip declared as 256 000 000 bytes is also refused for
    // memory.
    tiffByHand(file("deflate_strip.tif"), deflateStrip, {}, 256'000'000);
    row("tiff: one Deflate strip of 256 MB", file("deflate_strip.tif"), refused, memory);
    // 20000 × 20000 RGB stored in tiles 16 wide and 4096 tall; only one tile of 16 × 4096 × 3 =
    // 196608 bytes is supplied.
    tiffByHand(file("tall_tiles.tif"),
               {{TIFFTAG_IMAGEWIDTH, 20000}, {TIFFTAG_IMAGELENGTH, 20000}, {TIFFTAG_BITSPERSAMPLE, 8},
                {TIFFTAG_SAMPLESPERPIXEL, 3}, {TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB}, {TIFFTAG_TILEWIDTH, 16},
                {TIFFTAG_TILELENGTH, 4096}},
               QByteArray(16 * 4096 * 3, '\0'));
    row("tiff: tiles of 16 x 4096 across 20000 pixels", file("tall_tiles.tif"), refused, memory);
    // A little-endian header puts the first directory at offset 8 and claims 200 entries there,
    // but the file ends right after the count.
    saveBytes(file("cut.tif"), QByteArray("II*\0", 4) + le32(8) + le16(200));
    row("tiff: directory cut short", file("cut.tif"), refused, unreadable);

    // Portrait then landscape pages; the second, chosen by the answer "2", is prepared at 1200 ×
    // 848.
    writePdf(file("two.pdf"), {QPageLayout::Portrait, QPageLayout::Landscape});
    row("pdf: two pages, the second chosen", file("two.pdf"), QSize(1200, 848), {}, 0, "2");
}

void TestPictures::hostileFilesThroughTheWindow()
{
    QFETCH(QString, path);
    QFETCH(int, harftone);
    QFETCH(QString, page);
    QFETCH(QSize, prepared);
    QFETCH(QString, message);

    Window w(harftone);
    // Only rows that name a page get a scripted answer.
    if (!page.isEmpty())
        w.input.answers = {page.toStdString()};
    w.window->openImageFile(path);

    // The page question must appear exactly when the row supplies an answer.
    const bool asked = std::any_of(w.log.begin(), w.log.end(), [](const std::string& e) {
        return e.rfind("input [ページの選択] このファイルには 2 ページあります。", 0) == 0;
    });
    QCOMPARE(asked, !page.isEmpty());
    // A prepared picture leaves no failure box, starts X calibration, and writes paint.bmp at the
    // expected size.
    if (prepared.isValid()) {
        QCOMPARE(w.box(), QString());
        QCOMPARE(w.window->trace().traceState, TraceState::CalibratingX);
        QCOMPARE(w.paint().size(), prepared);
        return;
    }
    // The text before '|' must start the reason and the text after it must appear somewhere in the
    // box. With no '|', both parts are the same text.
    const QStringList parts = message.split('|');
    QVERIFY2(w.box().startsWith(failureBox + parts.front()), qPrintable(w.box()));
    QVERIFY2(w.box().contains(parts.back()), qPrintable(w.box()));
    // A refused file leaves no image and writes no paint.bmp.
    QCOMPARE(w.window->trace().traceState, TraceState::NoImage);
    QVERIFY(!QFile::exists(w.dir.filePath("paint.bmp")));
}

// These pixel patterns are fixed functions of x and y, so expected pictures can be rebuilt pixel
// for pixel.
QRgb colourAt(int x, int y) { return qRgb((x * 37 + y * 11) % 256, (x * 13 + y * 29) % 256, (x * y) % 256); }
int greyAt(int x, int y) { return (x * 37 + y * 11) % 256; }
bool blackAt(int x, int y) { return (x + 2 * y) % 5 == 0; }

QImage pictureOf(QSize size, const std::function<QRgb(int, int)>& pixel)
{
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, pixel(x, y));
    return picture;
}

// Palette indices of the grey picture as RLE runs, bottom row first.
QByteArray rleRows(QSize size, bool four)
{
    QByteArray data;
    for (int y = size.height() - 1; y >= 0; --y) {
        for (int x = 0; x < size.width(); ++x) {
            const int index = four ? greyAt(x, y) >> 4 : greyAt(x, y);
            data += bytesOf({1, four ? index << 4 : index});
        }
        data += bytesOf({0, 0});
    }
    return data + bytesOf({0, 1});
}

void TestPictures::smallPicturesKeepEveryPixel_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QImage>("expected");

    // 37 × 23 gives rows that are not a multiple of 4 or 8 pixels; at one bit per pixel, 37 pixels
    // fill 5 bytes with 3 bits to spare.
    const QSize size(37, 23);
    const int w = size.width(), h = size.height();
    const QImage colour = pictureOf(size, colourAt);
    const QImage grey = pictureOf(size, [](int x, int y) { return qRgb(greyAt(x, y), greyAt(x, y), greyAt(x, y)); });
    const QImage bilevel = pictureOf(size, [](int x, int y) { return blackAt(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255); });
    // Four-bit greys as a 16-entry palette of i × 17 shows them: grey 200 >> 4 = 12, and 12 × 17 =
    // 204.
    const QImage grey16 = pictureOf(size, [](int x, int y) {
        const int v = (greyAt(x, y) >> 4) * 17;
        return qRgb(v, v, v);
    });
    const auto colourRow = [w](int y, uchar* r) {
        for (int x = 0; x < w; ++x) {
            const QRgb c = colourAt(x, y);
            r[3 * x] = uchar(qRed(c));
            r[3 * x + 1] = uchar(qGreen(c));
            r[3 * x + 2] = uchar(qBlue(c));
        }
    };
    // Sets bits for black pixels when zero is white and for white pixels otherwise, so the picture
    // comes out the same either way.
    const auto bitsRow = [w](int y, uchar* r, bool zeroIsWhite) {
        std::fill(r, r + (w + 7) / 8, 0);
        for (int x = 0; x < w; ++x)
            if (blackAt(x, y) == zeroIsWhite)
                r[x / 8] = uchar(r[x / 8] | (0x80 >> (x % 8)));
    };

    colour.save(file("keep.png"), "png");
    QTest::newRow("png rgb") << file("keep.png") << colour;
    // Each 16-bit channel repeats its byte as both high and low byte, and alpha is opaque. c >>
    // (16 − 8i) picks red, green and blue for i = 0, 1 and 2.
    writePng(file("keep16.png"), w, h, 16, PNG_COLOR_TYPE_RGBA, true, [&](int y, uchar* r) {
        for (int x = 0; x < w; ++x) {
            const QRgb c = colourAt(x, y);
            for (int i = 0; i < 4; ++i)
                r[8 * x + 2 * i] = r[8 * x + 2 * i + 1] = uchar(i == 3 ? 255 : (c >> (16 - 8 * i)) & 0xff);
        }
    });
    QTest::newRow("png interlaced 16-bit rgba") << file("keep16.png") << colour;
    writePng(file("keep1.png"), w, h, 1, PNG_COLOR_TYPE_GRAY, true, [&](int y, uchar* r) { bitsRow(y, r, false); });
    QTest::newRow("png interlaced 1-bit") << file("keep1.png") << bilevel;

    colour.save(file("keep24.bmp"), "bmp");
    QTest::newRow("bmp 24-bit") << file("keep24.bmp") << colour;
    grey.convertToFormat(QImage::Format_Indexed8).save(file("keep8.bmp"), "bmp");
    QTest::newRow("bmp 8-bit palette") << file("keep8.bmp") << grey;
    QList<QRgb> greys, sixteen;
    for (int i = 0; i < 256; ++i)
        greys << qRgb(i, i, i);
    for (int i = 0; i < 16; ++i)
        sixteen << qRgb(i * 17, i * 17, i * 17);
    saveBytes(file("rle8.bmp"), bmpFile(w, h, 8, 1, greys, rleRows(size, false)));
    QTest::newRow("bmp rle8") << file("rle8.bmp") << grey;
    // RLE4, with 4 bits and compression 2, uses the 16-entry palette and can hold only the top
    // four bits of each grey, hence grey16.
    saveBytes(file("rle4.bmp"), bmpFile(w, h, 4, 2, sixteen, rleRows(size, true)));
    QTest::newRow("bmp rle4") << file("rle4.bmp") << grey16;
    // 32-bit pixels are written as little-endian words with the top byte zero, top row first, and
    // saved with a negative height.
    QByteArray topDown;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            topDown += le32(qint64(colourAt(x, y) & 0xffffff));
    saveBytes(file("topdown32.bmp"), bmpFile(w, -h, 32, 0, {}, topDown));
    QTest::newRow("bmp 32-bit top-down") << file("topdown32.bmp") << colour;

    saveBytes(file("keep.gif"), gifFile(size, QRect(QPoint(0, 0), size), true, blackAt));
    QTest::newRow("gif interlaced") << file("keep.gif") << bilevel;

    writeTiff(file("rgb.tif"), {{w, h, 8, 3, COMPRESSION_LZW, PHOTOMETRIC_RGB, 0, colourRow}});
    QTest::newRow("tiff rgb lzw") << file("rgb.tif") << colour;
    writeTiff(file("tiled.tif"), {{w, h, 8, 3, COMPRESSION_ADOBE_DEFLATE, PHOTOMETRIC_RGB, 16, colourRow}});
    QTest::newRow("tiff rgb tiled") << file("tiled.tif") << colour;
    writeTiff(file("g4.tif"), {{w, h, 1, 1, COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 0,
                                [&](int y, uchar* r) { bitsRow(y, r, true); }}});
    QTest::newRow("tiff g4 min-is-white") << file("g4.tif") << bilevel;
    // Samples are grey × 257, which maps 0..255 onto 0..65535.
    writeTiff(file("grey16.tif"), {{w, h, 16, 1, COMPRESSION_PACKBITS, PHOTOMETRIC_MINISBLACK, 0, [w](int y, uchar* r) {
                                        auto* samples = reinterpret_cast<uint16_t*>(r);
                                        for (int x = 0; x < w; ++x)
                                            samples[x] = uint16_t(greyAt(x, y) * 257);
                                    }}});
    QTest::newRow("tiff grey 16-bit packbits") << file("grey16.tif") << grey;

    // Samples of 3, 5, 6 and 7 bits straddle bytes; the last ones end the row.
    for (const int bits : {3, 5, 6, 7}) {
        // top is the largest index for the depth, for example 7 at 3 bits.
        const int top = (1 << bits) - 1;
        const auto index = [bits](int x, int y) { return greyAt(x, y) >> (8 - bits); };
        const QString path = file(QString("palette%1.tif").arg(bits));
        writeTiff(path, {{w, h, bits, 1, COMPRESSION_NONE, PHOTOMETRIC_PALETTE, 0, [&](int y, uchar* r) {
                              // Rows are packed bit by bit, most significant bit first. At 3 bits,
                              // pixel 2 takes bits 6 to 8: the last two bits of byte 0 and the
                              // first bit of byte 1.
                              std::fill(r, r + (w * bits + 7) / 8, 0);
                              for (int x = 0; x < w; ++x)
                                  for (int b = 0; b < bits; ++b)
                                      if (index(x, y) >> (bits - 1 - b) & 1)
                                          r[(x * bits + b) / 8] |= uchar(0x80 >> ((x * bits + b) % 8));
                          }}});
        QTest::addRow("tiff palette %d-bit", bits) << path << pictureOf(size, [&](int x, int y) {
            // The expected grey is index × 255 / top in integer arithmetic, so index 5 at 3 bits
            // gives 1275 / 7 = 182.
            const int v = index(x, y) * 255 / top;
            return qRgb(v, v, v);
        });
    }
}

// Pictures within the working size are not reduced: every pixel comes
// through as the file holds it.
void TestPictures::smallPicturesKeepEveryPixel()
{
    QFETCH(QString, path);
    QFETCH(QImage, expected);
    QTemporaryDir folder;
    // Prepares the file directly into a throwaway folder, without a window.
    const image::PreparedImage prepared = image::prepareImage(path, {1200, 0, 1}, folder.path(), nullptr, nullptr);
    QVERIFY2(prepared.ok(), prepared.message.c_str());
    // Converting to RGB32 lets every format be compared with the same expected picture.
    QCOMPARE(prepared.image.convertToFormat(QImage::Format_RGB32), expected);
}

namespace {

// Counts the paint events that reach the watched widget; returning false passes them on unchanged.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

}  // namespace

// Only a whole number within the file's pages is taken; Cancel ends the
// load without a picture.
void TestPictures::pageQuestionTakesOnlyAPageOfTheFile()
{
    const QString path = file("pages.tif");
    writeTiff(path, {{300, 200, 8, 1, COMPRESSION_LZW, PHOTOMETRIC_MINISBLACK, 0,
                      [](int, uchar* r) { std::fill(r, r + 300, 90); }},
                     {500, 400, 8, 1, COMPRESSION_LZW, PHOTOMETRIC_MINISBLACK, 0,
                      [](int, uchar* r) { std::fill(r, r + 500, 90); }}});
    const std::string refusal = "box OK [ページの選択] ページの番号は 1 から 2 までの整数で入れてください。";

    Window w;
    // "5" is out of range, "1.5" is not whole and "page" is not a number, so each is refused once.
    // Then "2" is taken, and its 500 × 400 page is kept at full size.
    w.input.answers = {std::string("5"), std::string("1.5"), std::string("page"), std::string("2")};
    w.window->openImageFile(path);
    QCOMPARE(std::count(w.log.begin(), w.log.end(), refusal), 3);
    QCOMPARE(w.paint().size(), QSize(500, 400));

    Window cancelled;
    // A nullopt answer cancels at the page question, as the status text checked below shows.
    cancelled.input.answers = {std::nullopt};
    cancelled.window->openImageFile(path);
    QCOMPARE(cancelled.window->statusText(), QString("イメージの読み込みを取り消しました"));
    QCOMPARE(cancelled.window->trace().traceState, TraceState::NoImage);
    QVERIFY(!QFile::exists(cancelled.dir.filePath("paint.bmp")));
}

namespace {

// Pages of one pixel each, every directory linking to the next; the last
// links to `lastLinksTo` (0: none).
QByteArray tiffPages(int pages, int lastLinksTo)
{
    // A little-endian header that points to the first directory at offset 8.
    QByteArray bytes = QByteArray("II*\0", 4) + le32(8);
    constexpr int entries = 8;
    // Each page is a directory of 2 + 12 × 8 + 4 bytes plus 2 pixel bytes, 104 in all, so
    // directories start at 8, 112, 216 and so on. The strip offset, at + 102, points at the first
    // pixel byte.
    constexpr int pageBytes = 2 + 12 * entries + 4 + 2;
    for (int page = 0; page < pages; ++page) {
        const qint64 at = bytes.size();
        const std::pair<int, quint32> tags[entries] = {
            {TIFFTAG_IMAGEWIDTH, 1}, {TIFFTAG_IMAGELENGTH, 1}, {TIFFTAG_BITSPERSAMPLE, 8},
            {TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK}, {TIFFTAG_STRIPOFFSETS, quint32(at + pageBytes - 2)},
            {TIFFTAG_SAMPLESPERPIXEL, 1}, {TIFFTAG_ROWSPERSTRIP, 1}, {TIFFTAG_STRIPBYTECOUNTS, 1}};
        bytes += le16(entries);
        for (const auto& [tag, value] : tags)
            bytes += le16(tag) + le16(TIFF_LONG) + le32(1) + le32(value);
        // Links to the next directory, or to lastLinksTo on the last page; two 0x80 bytes follow,
        // of which the strip uses one.
        bytes += le32(page + 1 < pages ? at + pageBytes : lastLinksTo) + QByteArray(2, '\x80');
    }
    return bytes;
}

}  // namespace

void TestPictures::pagesAreCountedAlongTheChain_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<int>("pages");
    QTest::newRow("65535 pages") << tiffPages(65535, 0) << false << 65535;
    // Three pages whose last links back to offset 8, the first directory; the chain is still
    // counted as 3.
    QTest::newRow("the last page links back to the first") << tiffPages(3, 8) << false << 3;
    QTest::newRow("cancelled") << tiffPages(65535, 0) << true << 0;
}

// Counting the pages runs beside the window: it walks the directories once,
// whatever their number, and Escape ends it.
void TestPictures::pagesAreCountedAlongTheChain()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, cancelled);
    QFETCH(int, pages);
    const QString path = file("pages_chain.tif");
    QVERIFY(saveBytes(path, bytes));
    image::ReadControl control;
    // When cancelled before the call, the count comes back as 0.
    if (cancelled)
        control.cancel();
    QCOMPARE(image::pageCount(path, &control), pages);
}

void TestPictures::longStepsEndWhenCancelled_data()
{
    QTest::addColumn<QString>("path");
    // A 16000 × 16000 screen whose only frame is 1 × 1 at (16000, 0).
    saveBytes(file("paper.gif"), gifFile({16000, 16000}, {16000, 0, 1, 1}, false, [](int, int) { return true; }));
    QTest::newRow("gif: a screen of paper rows") << file("paper.gif");
    saveBytes(file("scans.jpg"), jpegRepeatingLastScan(file("scratch.jpg"), 64, 20));
    QTest::newRow("jpeg: scans before the first row") << file("scans.jpg");
}

// Escape is looked at between the steps of work that comes before any row
// of the picture, so it ends them too.
void TestPictures::longStepsEndWhenCancelled()
{
    QFETCH(QString, path);
    image::ReadControl control;
    // Cancelling before the read means the check between early steps ends it as Cancelled.
    control.cancel();
    image::ReadRequest request;
    // Every read targets the size reduced to 1200.
    request.targetFor = [](QSize original) { return image::reducedSize(original, 1200); };
    request.control = &control;
    // Both enums are compared as ints.
    QCOMPARE(int(image::readPicture(path, request).failure), int(image::ReadFailure::Cancelled));
}

void TestPictures::windowRepaintsAndEscapeCancels_data()
{
    QTest::addColumn<bool>("elements");
    QTest::newRow("no elements: the trace of before comes back") << false;
    QTest::newRow("elements discarded: the trace stays empty") << true;
}

// While a large picture is prepared the window paints its progress, takes
// no command, and Escape gives back the trace and picture of before, or an
// empty trace once the person agreed to discard the elements.
void TestPictures::windowRepaintsAndEscapeCancels()
{
    QFETCH(bool, elements);
    Window w;
    const QString small = file("small.png");
    // 600 × 400 is within the working size, so this becomes the prepared picture to return to.
    pictureOf({600, 400}, colourAt).save(small, "png");
    w.window->openImageFile(small);
    QCOMPARE(w.window->trace().traceState, TraceState::CalibratingX);
    // Set up as a restore would, outside the history.
    trace::Trace& trace = trace::TraceSetup::of(w.window->document());
    // scaleX 0.5 marks the state that the cancel must bring back.
    trace.scaleX = 0.5;
    if (elements) {
        trace.traceState = TraceState::Tracing;
        trace.elements[0].kind = trace::ElementKind::Point;
        trace.elementCount = 1;
    }

    const QString large = file("escape.bmp");
    // The 16000 × 16000 RLE8 file of only a few bytes, which takes long to prepare.
    saveBytes(large, bmpFile(16000, 16000, 8, 1, {qRgb(255, 255, 255)}, QByteArray("\x00\x01", 2)));
    auto* bar = w.window->findChild<QProgressBar*>("ProgressBar1");
    PaintCounter counter;
    bar->installEventFilter(&counter);
    bool menusTaken = false;
    QTimer poll;
    // Every 5 ms the timer waits until the bar is visible, has moved and has been painted. It then
    // records whether the menu bar is disabled, presses Escape once and stops.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!bar->isVisible() || bar->value() == 0 || counter.paints == 0)
            return;
        menusTaken = !w.window->menuBar()->isEnabled();
        QTest::keyClick(w.window.get(), Qt::Key_Escape);
        poll.stop();
    });
    poll.start(5);
    // openImageFile returns only once the load has ended, and the timer fires while the picture is
    // prepared.
    w.window->openImageFile(large);

    QVERIFY(counter.paints > 0);
    QVERIFY(menusTaken);
    QVERIFY(w.window->menuBar()->isEnabled());
    QCOMPARE(w.window->statusText(), QString("イメージの読み込みを取り消しました"));
    QVERIFY(!bar->isVisible());
    // With elements discarded, the cancel leaves no image and no elements.
    if (elements) {
        QCOMPARE(w.window->trace().traceState, TraceState::NoImage);
        QCOMPARE(w.window->trace().elementCount, 0);
        return;
    }
    // Without elements, the previous picture, path, state and scale come back.
    QCOMPARE(w.window->trace().traceState, TraceState::CalibratingX);
    QCOMPARE(w.window->trace().scaleX, 0.5);
    QCOMPARE(w.window->trace().imagePath, small.toStdString());
    QCOMPARE(w.paint().size(), QSize(600, 400));
}

// QTEST_MAIN creates the application object that the real window needs.
QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
