/*
 * Produces picture files for the reader tests in two ways. Small malformed files are assembled
 * byte by byte from the little- and big-endian helpers, with PNG chunks carrying a real CRC and
 * TIFF directories written entry by entry. Larger or well-formed files go through libpng, libjpeg
 * and libtiff, which pull each row from a RowFill callback into one reused row or band buffer, so
 * memory grows with the width rather than with the whole picture. The JPEG builders first write a
 * valid file to a scratch path, then patch or splice its bytes. Writers report failure by
 * returning false.
 */
#pragma once

// Picture files for the readers' tests and the benchmark: hostile ones made
// byte by byte, large ones written row by row so that no whole picture is
// ever held.

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <functional>
#include <map>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <vector>
#include <zlib.h>

namespace pictures {

using RowFill = std::function<void(int y, uchar* row)>;

// Each value keeps only its low byte, so values above 255 and negatives wrap; le16 relies on this
// to drop the high bits. Example: le16(0x1234) gives 0x34, then 0x12.
inline QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes += char(v & 0xff);
    return bytes;
}
inline QByteArray le16(int v) { return bytesOf({v, v >> 8}); }
// The low 16 bits are written first and the high 16 bits after them, giving little-endian order;
// taking qint64 lets sizes above 2^31 be passed.
inline QByteArray le32(qint64 v) { return le16(int(v & 0xffff)) + le16(int((v >> 16) & 0xffff)); }
// The most significant byte comes first, as PNG lengths, sizes and CRCs need.
inline QByteArray be32(quint32 v) { return bytesOf({int(v >> 24), int(v >> 16), int(v >> 8), int(v)}); }

inline bool saveBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Returns true only when the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray pngChunk(const char* type, const QByteArray& data)
{
    // The CRC covers the four type bytes and the data but not the length, as PNG requires.
    const QByteArray body = QByteArray(type, 4) + data;
    const auto crc = static_cast<quint32>(
        crc32(0, reinterpret_cast<const Bytef*>(body.constData()), static_cast<uInt>(body.size())));
    // Layout: a four-byte big-endian data length, then the type, the data and the CRC.
    return be32(static_cast<quint32>(data.size())) + body + be32(crc);
}

inline QByteArray pngHeader(quint32 width, quint32 height, int depth = 8, int colorType = 0, int interlace = 0)
{
    QByteArray ihdr = be32(width) + be32(height);
    ihdr += char(depth);
    ihdr += char(colorType);
    // The compression and filter method bytes, both zero.
    ihdr += QByteArray(2, '\0');
    ihdr += char(interlace);
    // The eight-byte PNG signature, followed by the 13-byte IHDR chunk.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr);
}

// A tiny PNG whose text chunk claims nearly two gigabytes.
inline QByteArray pngTextBomb()
{
    // The chunk is written by hand rather than through pngChunk, so its length field can disagree
    // with the data: only 108 bytes follow it (keyword, zero separator, 100 letters), with no CRC.
    return pngHeader(100, 100) + be32(0x7ffffff0) + "tEXt" + "Comment" + QByteArray(1, '\0') +
           QByteArray(100, 'x');
}

// Written through libpng; an interlaced file gets every row once per pass.
inline bool writePng(const QString& path, int width, int height, int depth, int colorType, bool interlaced,
                     const RowFill& fill)
{
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here; what was made so far is freed and the file is
    // closed before returning false.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    // zlib level 1 keeps large test files quick to write.
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), depth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Returns 7 for Adam7 and 1 otherwise. libpng takes full rows in every pass and picks out that
    // pass's pixels itself, so fill is called height times per pass and must give the same row for
    // the same y.
    const int passes = png_set_interlace_handling(png);
    // One row buffer, sized by libpng from width, depth and colour type, is reused for every row.
    std::vector<uchar> row(png_get_rowbytes(png, info));
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < height; ++y) {
            fill(y, row.data());
            png_write_row(png, row.data());
        }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // The fclose result is returned, so a failed final flush counts as failure.
    return std::fclose(file) == 0;
}

inline bool writeJpeg(const QString& path, int width, int height, int components, bool progressive,
                      const RowFill& fill, int quality = 75)
{
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return false;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    // The colour space must be set before jpeg_set_defaults, which reads it.
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    // One packed row of width × components samples.
    std::vector<uchar> row(static_cast<std::size_t>(width * components));
    for (int y = 0; y < height; ++y) {
        fill(y, row.data());
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
}

// A small progressive JPEG whose frame header claims another size: the
// reader must refuse it from the header alone.
inline QByteArray jpegClaiming(const QString& scratch, int width, int height, int components = 1)
{
    writeJpeg(scratch, 16, 16, components, true,
              [components](int, uchar* row) { std::fill(row, row + 16 * components, 200); });
    QFile file(scratch);
    file.open(QIODevice::ReadOnly);
    QByteArray bytes = file.readAll();
    // A progressive file carries an SOF2 frame header (0xFF 0xC2). After the marker come a
    // two-byte length and one precision byte, so height sits at offsets 5–6 and width at 7–8,
    // big-endian. Example: width 40000 becomes bytes 0x9C 0x40.
    const qsizetype frame = bytes.indexOf("\xff\xc2");
    bytes[frame + 5] = char(height >> 8);
    bytes[frame + 6] = char(height & 0xff);
    bytes[frame + 7] = char(width >> 8);
    bytes[frame + 8] = char(width & 0xff);
    return bytes;
}

// A progressive JPEG whose last scan (with its Huffman table) is repeated:
// each repeat is well formed and costs a pass over every block.
inline QByteArray jpegRepeatingLastScan(const QString& scratch, int side, int repeats)
{
    writeJpeg(scratch, side, side, 1, true, [side](int y, uchar* row) {
        for (int x = 0; x < side; ++x)
            row[x] = uchar((x * 7 + y * 13) % 256);
    });
    QFile file(scratch);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    // Walks the marker segments from offset 2, just past SOI, until EOI (0xFF 0xD9); lastTable
    // keeps the start of the latest DHT segment.
    qsizetype lastTable = 0, at = 2;
    while (at + 4 <= bytes.size() && uchar(bytes[at + 1]) != 0xd9) {
        const int marker = uchar(bytes[at + 1]);
        // A segment's two-byte length counts itself but not the marker, hence the extra 2.
        qsizetype end = at + 2 + (uchar(bytes[at + 2]) << 8 | uchar(bytes[at + 3]));
        if (marker == 0xda) {
            // After an SOS header the entropy-coded data runs on until a 0xFF is followed by a
            // byte that is neither 0 (a stuffed byte) nor a restart marker 0xD0–0xD7.
            while (end + 1 < bytes.size() && !(uchar(bytes[end]) == 0xff && bytes[end + 1] != 0 &&
                                               (uchar(bytes[end + 1]) < 0xd0 || uchar(bytes[end + 1]) > 0xd7)))
                ++end;
        } else if (marker == 0xc4) {
            lastTable = at;
        }
        at = end;
    }
    // The span from the last DHT up to EOI: that table and everything after it. Its copies are
    // inserted just before EOI.
    const QByteArray last = bytes.mid(lastTable, at - lastTable);
    // Example: repeats = 3 gives the original file with three extra copies of that span before
    // EOI.
    return bytes.left(at) + last.repeated(repeats) + bytes.mid(at);
}

// A BMP with the common header; `pixels` follow the palette.
inline QByteArray bmpFile(int width, int height, int bits, int compression, const QList<QRgb>& palette,
                          const QByteArray& pixels)
{
    QByteArray colors;
    // Each palette entry takes four bytes, in blue, green, red, zero order.
    for (QRgb c : palette)
        colors += bytesOf({qBlue(c), qGreen(c), qRed(c), 0});
    // A 14-byte file header plus a 40-byte info header plus the palette. Example: a two-colour
    // palette puts the pixels at offset 62.
    const int offset = 14 + 40 + static_cast<int>(colors.size());
    // The info header fields, in order: header size, width, height, one plane, bits per pixel,
    // compression, pixel data size, horizontal and vertical resolution, colours used, colours
    // important.
    QByteArray info = le32(40) + le32(width) + le32(height) + le16(1) + le16(bits) + le32(compression) +
                      le32(pixels.size()) + le32(2835) + le32(2835) + le32(palette.size()) + le32(0);
    // The file header: signature, total file size, reserved zero, pixel data offset.
    return "BM" + le32(offset + pixels.size()) + le32(0) + le32(offset) + info + colors + pixels;
}

// A GIF whose screen is `screen` and whose first frame of `frame` is black
// at every pixel `black` names, white elsewhere; written with 8-bit codes
// and a clear code before the table would grow.
inline QByteArray gifFile(QSize screen, QRect frame, bool interlaced, const std::function<bool(int, int)>& black)
{
    QByteArray gif = "GIF89a" + le16(screen.width()) + le16(screen.height()) + QByteArray("\xE6\x00\x00", 3);
    // The 128-entry global colour table: index 0 is black and every other entry is white.
    for (int i = 0; i < 128; ++i)
        gif += QByteArray(3, i == 0 ? '\x00' : '\xff');
    // Image descriptor: separator, then frame position and size.
    gif += '\x2C' + le16(frame.x()) + le16(frame.y()) + le16(frame.width()) + le16(frame.height());
    // 0x40 sets the interlace flag; there is no local colour table.
    gif += interlaced ? '\x40' : '\x00';
    // LZW minimum code size 7, so clear is 128, end of information is 129 and codes start 8 bits
    // wide.
    gif += '\x07';
    QByteArray codes;
    // Starting at 100 makes the very first code a clear code.
    int sinceClear = 100;
    std::vector<int> order;
    // Interlaced rows follow the four GIF passes; eight rows, for example, go 0, 4, 2, 6, 1, 3, 5,
    // 7. Without interlace, pass 0 lists every row and the later passes start at the height, so
    // they add none.
    for (int pass : {0, 1, 2, 3}) {
        static constexpr int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
        for (int y = interlaced ? starts[pass] : (pass ? frame.height() : 0); y < frame.height();
             y += interlaced ? steps[pass] : 1)
            order.push_back(y);
    }
    for (int y : order)
        for (int x = 0; x < frame.width(); ++x) {
            // A clear code every 100 codes keeps the table at no more than 230 entries (130 plus
            // 100), so every code stays 8 bits wide and fills exactly one byte.
            if (sinceClear++ == 100) {
                codes += char(128);
                sinceClear = 1;
            }
            // Each pixel is sent as a literal index: 0 for black, 1 for white.
            codes += black(x, y) ? '\x00' : '\x01';
        }
    codes += char(129);
    // The code bytes go in sub-blocks of at most 255 bytes, each led by its length.
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        gif += char(block.size());
        gif += block;
    }
    // A zero-length block ends the image data, and 0x3B is the trailer.
    return gif + QByteArray("\x00\x3B", 2);
}

// One page for writeTiff; fill must write one packed row of width × samples × bits bits.
struct TiffPage {
    int width = 0;
    int height = 0;
    int bits = 8;
    int samples = 1;
    int compression = COMPRESSION_NONE;
    int photometric = PHOTOMETRIC_MINISBLACK;
    int tile = 0;  // tile side; 0 for strips
    RowFill fill;
};

// Every page of `pages` in one file, written through libtiff.
inline bool writeTiff(const QString& path, const std::vector<TiffPage>& pages)
{
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return false;
    for (const TiffPage& page : pages) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, page.width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, page.height);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, page.bits);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, page.samples);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, page.compression);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, page.photometric);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        // In a file of several pages each one is marked as a page; a single page leaves the
        // subfile type unset.
        if (pages.size() > 1)
            TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        // A palette page gets a ramp of greys: index i is grey i * 255 / (entries - 1).
        std::vector<uint16_t> ramp(std::size_t(1) << page.bits);
        for (std::size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = static_cast<uint16_t>(i * 255 / (ramp.size() - 1) * 257);
        if (page.photometric == PHOTOMETRIC_PALETTE)
            TIFFSetField(tiff, TIFFTAG_COLORMAP, ramp.data(), ramp.data(), ramp.data());
        // Bits are rounded up to whole bytes: width 10 at 1 bit with one sample gives 2 bytes.
        const tmsize_t rowBytes = (tmsize_t(page.width) * page.bits * page.samples + 7) / 8;
        std::vector<uchar> row(static_cast<std::size_t>(rowBytes));
        if (page.tile == 0) {
            // CCITT Group 4 pages keep the whole page in one strip; other pages use 64 rows per
            // strip.
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, page.compression == COMPRESSION_CCITTFAX4 ? page.height : 64);
            for (int y = 0; y < page.height; ++y) {
                page.fill(y, row.data());
                // Scanlines go out in order from row 0, as the strip writer receives them.
                if (TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) < 0)
                    return false;
            }
        } else {
            TIFFSetField(tiff, TIFFTAG_TILEWIDTH, page.tile);
            TIFFSetField(tiff, TIFFTAG_TILELENGTH, page.tile);
            // Tiled pages need whole bytes per pixel, with bits × samples a multiple of 8.
            const std::size_t pixelBytes = static_cast<std::size_t>(page.bits * page.samples / 8);
            // One band of tile-height rows is filled at a time, then cut into tiles from left to
            // right.
            std::vector<uchar> band(static_cast<std::size_t>(rowBytes) * page.tile);
            std::vector<uchar> tile(static_cast<std::size_t>(TIFFTileSize(tiff)));
            for (int top = 0; top < page.height; top += page.tile) {
                for (int r = 0; r < page.tile && top + r < page.height; ++r)
                    page.fill(top + r, band.data() + r * rowBytes);
                for (int left = 0; left < page.width; left += page.tile) {
                    // Zeroing each tile pads the part beyond the right or bottom edge with zeros.
                    std::fill(tile.begin(), tile.end(), 0);
                    // Each row copies at most one tile's width of pixels, and fewer in the last
                    // column: width 100 with tile 64 copies 64, then 36.
                    for (int r = 0; r < page.tile && top + r < page.height; ++r)
                        std::copy_n(band.data() + r * rowBytes + left * pixelBytes,
                                    std::min<std::size_t>(page.tile, page.width - left) * pixelBytes,
                                    tile.data() + r * page.tile * pixelBytes);
                    if (TIFFWriteTile(tiff, tile.data(), left, top, 0, 0) < 0)
                        return false;
                }
            }
        }
        // Ends this page's directory, so the next page starts a new one.
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
    return true;
}

// A one-page TIFF written by hand, so that it may claim what libtiff would
// never write: LONG `tags`, and one strip or tile holding `data` whose byte
// count is `claimed` (the file then reaches that far, without taking the
// disk space).
// The tags of a grey picture of side x side in one strip of 8-bit samples.
inline std::map<int, quint32> greyOneStripTags(quint32 side)
{
    return {{TIFFTAG_IMAGEWIDTH, side},          {TIFFTAG_IMAGELENGTH, side},
            {TIFFTAG_BITSPERSAMPLE, 8},          {TIFFTAG_SAMPLESPERPIXEL, 1},
            {TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK}, {TIFFTAG_ROWSPERSTRIP, side}};
}

inline bool tiffByHand(const QString& path, std::map<int, quint32> tags, const QByteArray& data, qint64 claimed = -1)
{
    // A TILEWIDTH tag makes the single block a tile; otherwise it is a strip.
    const bool tiled = tags.count(TIFFTAG_TILEWIDTH) > 0;
    // Two more entries are added below, for the block's offset and its byte count.
    const int entries = static_cast<int>(tags.size()) + 2;
    // An 8-byte header, a 2-byte entry count, 12 bytes per entry and a 4-byte next-directory
    // offset; the data starts right after them. With greyOneStripTags, six tags give 8 entries and
    // put the data at 110.
    const qint64 dataAt = 8 + 2 + 12 * entries + 4;
    tags[tiled ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS] = static_cast<quint32>(dataAt);
    tags[tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS] =
        static_cast<quint32>(claimed >= 0 ? claimed : data.size());
    // "II*\0" is the little-endian TIFF signature, and the first directory is at offset 8.
    QByteArray bytes = QByteArray("II*\0", 4) + le32(8) + le16(entries);
    // std::map iterates in ascending tag order, the order TIFF directories need; each value is one
    // LONG stored inline.
    for (const auto& [tag, value] : tags)
        bytes += le16(tag) + le16(TIFF_LONG) + le32(1) + le32(value);
    // A next-directory offset of 0 ends the chain, so the file has one page.
    bytes += le32(0) + data;
    QFile file(path);
    // When claimed is given, the file is resized to where that byte count would end, past the data
    // that was written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() &&
           (claimed < 0 || file.resize(dataAt + claimed));
}

// A PDF of A4 pages, portrait then landscape, each with a frame and a cross.
inline bool writePdf(const QString& path, const std::vector<QPageLayout::Orientation>& pages)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // pages must not be empty, because the first orientation is read before painting starts.
    writer.setPageOrientation(pages.front());
    QPainter painter(&writer);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            // The orientation is set before newPage so that it applies to the new page.
            writer.setPageOrientation(pages[i]);
            writer.newPage();
        }
        // The viewport is in device units; the frame is inset 100 units, and one line runs from
        // corner to corner.
        const QRect page = painter.viewport();
        painter.setPen(QPen(Qt::black, 20));
        painter.drawRect(page.adjusted(100, 100, -100, -100));
        painter.drawLine(page.topLeft(), page.bottomRight());
    }
    // end() reports whether the PDF was finished.
    return painter.end();
}

}  // namespace pictures
