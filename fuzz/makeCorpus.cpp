// Writes the fuzzer's starting corpus: one small picture of every kind the
// readers take, made with the same writers as the readers' tests.
#include <QDir>
#include <QGuiApplication>
#include <cstdio>

#include "fakes/PictureFiles.h"

using namespace pictures;

namespace {

// A small size keeps every corpus file a few kilobytes. The 32-pixel width also divides evenly
// into 1-bit bytes and into the RLE runs below.
constexpr int width = 32;
constexpr int height = 24;

// A fixed pattern, so every run writes the same files. For example, (1, 2) gives (37 + 22) % 256 =
// 59.
int greyAt(int x, int y) { return (x * 37 + y * 11) % 256; }

// Each sample reads the pattern 5 pixels further along, so the channels of an RGB row differ from
// one another.
void greyRow(int y, uchar* row, int samples)
{
    for (int x = 0; x < width; ++x)
        for (int s = 0; s < samples; ++s)
            row[x * samples + s] = static_cast<uchar>(greyAt(x + s * 5, y));
}

// RLE8 rows for the BMP, bottom row first. Each row holds an encoded run of 16 equal pixels, then
// an absolute run of 16 bytes; 16 is even, so no pad byte is needed.
QByteArray rle8Rows()
{
    QByteArray data;
    for (int y = height - 1; y >= 0; --y) {
        data += bytesOf({width / 2, greyAt(0, y), 0, width / 2});
        for (int x = width / 2; x < width; ++x)
            data += char(greyAt(x, y));
        // End of line.
        data += bytesOf({0, 0});
    }
    // After the last row comes a delta escape (0 2, then 3 across and 1 down), then end of bitmap
    // (0 1).
    return data + bytesOf({0, 2, 3, 1, 0, 1});
}

}  // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // mkpath also succeeds for a folder that already exists.
    if (argc != 2 || !QDir().mkpath(argv[1])) {
        std::fprintf(stderr, "usage: make_fuzz_corpus FOLDER\n");
        return 1;
    }
    const QDir dir(argv[1]);
    const auto at = [&dir](const char* name) { return dir.filePath(name); };
    const auto grey = [](int y, uchar* r) { greyRow(y, r, 1); };
    const auto rgb = [](int y, uchar* r) { greyRow(y, r, 3); };
    // A 1-bit row of 32 pixels packs into 4 bytes, each byte taken from the pattern.
    const auto bits = [](int y, uchar* r) {
        for (int i = 0; i < width / 8; ++i)
            r[i] = static_cast<uchar>(greyAt(i, y));
    };

    writePng(at("grey.png"), width, height, 8, PNG_COLOR_TYPE_GRAY, false, grey);
    writePng(at("rgb_interlaced.png"), width, height, 8, PNG_COLOR_TYPE_RGB, true, rgb);
    writePng(at("bits.png"), width, height, 1, PNG_COLOR_TYPE_GRAY, true, bits);
    writeJpeg(at("grey.jpg"), width, height, 1, false, grey);
    writeJpeg(at("rgb_progressive.jpg"), width, height, 3, true, rgb);
    // A 256-entry grey palette for the 8-bit RLE picture.
    QList<QRgb> greys;
    for (int i = 0; i < 256; ++i)
        greys << qRgb(i, i, i);
    QByteArray rows;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rows += bytesOf({greyAt(x, y), greyAt(x, y) / 2, 255 - greyAt(x, y)});
    saveBytes(at("rgb.bmp"), bmpFile(width, height, 24, 0, {}, rows));
    saveBytes(at("rle8.bmp"), bmpFile(width, height, 8, 1, greys, rle8Rows()));
    // The frame rectangle is smaller than the 32 x 24 screen and offset into it.
    saveBytes(at("screen.gif"), gifFile({width, height}, {4, 2, width - 8, height - 4}, true,
                                        [](int x, int y) { return (x + y) % 3 == 0; }));
    writeTiff(at("rgb_lzw.tif"), {{width, height, 8, 3, COMPRESSION_LZW, PHOTOMETRIC_RGB, 0, rgb}});
    writeTiff(at("grey_tiled.tif"), {{width, height, 8, 1, COMPRESSION_ADOBE_DEFLATE, PHOTOMETRIC_MINISBLACK, 16, grey}});
    writeTiff(at("g4.tif"), {{width, height, 1, 1, COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 0, bits}});
    // The two pages differ in compression and samples per pixel, so the page count and the first
    // page are both tested.
    writeTiff(at("jpeg_two_pages.tif"), {{width, height, 8, 1, COMPRESSION_JPEG, PHOTOMETRIC_MINISBLACK, 0, grey},
                                         {width, height, 8, 3, COMPRESSION_PACKBITS, PHOTOMETRIC_RGB, 0, rgb}});
    writeTiff(at("palette3.tif"), {{width, height, 3, 1, COMPRESSION_NONE, PHOTOMETRIC_PALETTE, 0, bits}});
    // A single portrait page.
    writePdf(at("page.pdf"), {QPageLayout::Portrait});
    return 0;
}
