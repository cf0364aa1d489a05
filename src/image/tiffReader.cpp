// TIFF through libtiff: strips read a scanline at a time (libtiff reads a
// large compressed strip in pieces), tiles a row of tiles at a time; bilevel
// to 16-bit grey, palette and RGB, every compression libtiff was built with.
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cstdarg>
#include <memory>
#include <cstdio>
#include <limits>
#include <tiffio.h>
#include <unordered_set>
#include <vector>

#include "image/jpegNeeds.h"
#include "image/readers.h"

namespace image::readers {

namespace {

// Returning non-zero marks the message as handled, so libtiff passes it on to no other handler and
// nothing is printed.
int ignoreMessage(TIFF*, void*, const char*, const char*, va_list) { return 1; }

TIFF* openTiff(const QString& path)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    // Caps each single allocation libtiff makes for this file at memoryLimit, so a header claiming
    // a huge buffer fails the read instead.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(memoryLimit));
    TIFFOpenOptionsSetErrorHandlerExtR(options, ignoreMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, ignoreMessage, nullptr);
    // Without mapping, so the file's pages never count as the program's memory.
    TIFF* tiff = TIFFOpenExt(QFile::encodeName(path).constData(), "rm", options);
    // The options are needed only while opening; a null handle is reported by read() as
    // unreadable.
    TIFFOpenOptionsFree(options);
    return tiff;
}

// unique_ptr calls this only for a non-null handle, so a failed open needs no close.
struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// How the samples of one page become the 8-bit rows the reducer takes.
class SampleConverter {
public:
    // False when the page's kind of pixels is not one this program reads.
    bool setUp(TIFF* tiff);
    RowLayout layout() const { return layout_; }
    int outputBytes() const { return outputBytes_; }
    void convert(const uchar* raw, int count, uchar* out) const;

private:
    void convertPacked(const uchar* raw, int count, uchar* out) const;

    // The page's bits per sample and samples per pixel as stored; channels_ is the bytes written
    // per output pixel.
    int bits_ = 1;
    int samples_ = 1;
    int channels_ = 1;
    // Set for min-is-white grey, where 0 is white, so the grey channel is flipped.
    bool invert_ = false;
    bool palette_ = false;
    RowLayout layout_ = RowLayout::Gray;
    int outputBytes_ = 1;
    std::array<QRgb, 256> colors_{};
    std::array<uchar, 256> levels_{};  // a packed sample's value as 8-bit grey
    std::array<std::array<uchar, 8>, 256> bilevel_{};  // the eight greys of one byte of a bilevel row
};

bool SampleConverter::setUp(TIFF* tiff)
{
    // A page without a photometric tag is taken as min-is-white, since that tag is read without
    // libtiff's default.
    uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISWHITE, planar = PLANARCONFIG_CONTIG;
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    // Codecs libtiff lacks, and separate planes on multi-sample pages, are refused; only
    // interleaved samples are converted.
    if (!TIFFIsCODECConfigured(compression) || (samples > 1 && planar != PLANARCONFIG_CONTIG))
        return false;
    // JPEG-compressed YCbCr is decoded by libjpeg straight to RGB, so the page is handled as RGB
    // from here on.
    if (photometric == PHOTOMETRIC_YCBCR && compression == COMPRESSION_JPEG) {
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        photometric = PHOTOMETRIC_RGB;
    }
    bits_ = bits;
    samples_ = samples;
    invert_ = photometric == PHOTOMETRIC_MINISWHITE;
    palette_ = photometric == PHOTOMETRIC_PALETTE;
    const bool grey = photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK;
    // Grey of 1, 2 or 4 bits passes here whatever its sample count; the check below refuses those
    // with more than one sample.
    if (grey && (bits == 1 || bits == 2 || bits == 4 || ((bits == 8 || bits == 16) && samples <= 2))) {
        channels_ = bits < 8 ? 1 : samples;
        layout_ = channels_ == 2 ? RowLayout::GrayAlpha : RowLayout::Gray;
    } else if (photometric == PHOTOMETRIC_RGB && (bits == 8 || bits == 16) && samples >= 3) {
        // Samples past the fourth are skipped: convert steps through the raw row by samples_ but
        // writes only channels_.
        channels_ = samples >= 4 ? 4 : 3;
        layout_ = channels_ == 4 ? RowLayout::Rgba : RowLayout::Rgb;
    } else if (palette_ && bits <= 8 && samples == 1) {
        uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue))
            return false;
        // Colormap entries are 16-bit and only their high byte is kept; just the 2^bits entries a
        // sample can name are read.
        for (int i = 0; i < (1 << bits); ++i)
            colors_[static_cast<std::size_t>(i)] = qRgb(red[i] >> 8, green[i] >> 8, blue[i] >> 8);
        channels_ = 4;
        layout_ = RowLayout::Rgb32;
    } else {
        return false;
    }
    if (bits_ > 16 || (!grey && !palette_ && bits_ < 8) || (grey && bits_ < 8 && samples_ != 1))
        return false;
    // Packed grey stretched to 0..255: with 2 bits top is 3, so level 1 gives 85, or 170 when
    // inverted.
    const int top = (1 << std::min(bits_, 8)) - 1;
    for (int v = 0; v <= top; ++v)
        levels_[static_cast<std::size_t>(v)] = static_cast<uchar>(invert_ ? 255 - v * 255 / top : v * 255 / top);
    // Each byte of a bilevel row unpacked high bit first into eight greys, so a whole byte
    // converts with one copy.
    for (int byte = 0; byte < 256; ++byte)
        for (int bit = 0; bit < 8; ++bit)
            bilevel_[static_cast<std::size_t>(byte)][static_cast<std::size_t>(bit)] =
                levels_[static_cast<std::size_t>((byte >> (7 - bit)) & 1)];
    outputBytes_ = channels_;
    return true;
}

// Samples of 1 to 7 bits, high bits first; those of 3, 5, 6 and 7 bits
// may straddle two bytes.
void SampleConverter::convertPacked(const uchar* raw, int count, uchar* out) const
{
    // Bilevel scans are the common case: a whole byte at a time.
    if (bits_ == 1 && !palette_) {
        // Whole bytes first, then the leftover high bits: a 13-pixel row copies eight greys from
        // one byte and five from the next.
        const int whole = count / 8;
        for (int i = 0; i < whole; ++i)
            std::copy_n(bilevel_[raw[i]].data(), 8, out + 8 * i);
        if (count % 8 != 0)
            std::copy_n(bilevel_[raw[whole]].data(), count % 8, out + 8 * whole);
        return;
    }
    const int mask = (1 << bits_) - 1;
    // The row's bytes, so the second byte of a pair is never read past the row's end.
    const std::size_t rowBytes = (static_cast<std::size_t>(count) * bits_ + 7) / 8;
    auto* colors = reinterpret_cast<QRgb*>(out);
    for (int x = 0; x < count; ++x) {
        const std::size_t bit = static_cast<std::size_t>(x) * bits_;
        const std::size_t byte = bit / 8;
        // Two bytes are joined so a sample crossing a byte boundary is whole, then shifted to the
        // low bits: with 3 bits, sample 2 starts at bit 6 and shifts right by 16 - 3 - 6 = 7.
        const int pair = raw[byte] << 8 | (byte + 1 < rowBytes ? raw[byte + 1] : 0);
        const int v = (pair >> (16 - bits_ - static_cast<int>(bit % 8))) & mask;
        // Palette output is one 4-byte QRgb per pixel, so out must hold 4 × count bytes.
        if (palette_)
            colors[x] = colors_[static_cast<std::size_t>(v)];
        else
            out[x] = levels_[static_cast<std::size_t>(v)];
    }
}

void SampleConverter::convert(const uchar* raw, int count, uchar* out) const
{
    if (bits_ < 8) {
        convertPacked(raw, count, out);
        return;
    }
    if (palette_) {
        auto* colors = reinterpret_cast<QRgb*>(out);
        for (int x = 0; x < count; ++x)
            colors[x] = colors_[raw[x]];
        return;
    }
    // Sixteen-bit samples arrive in the machine's order; the high byte counts.
    const auto* wide = reinterpret_cast<const uint16_t*>(raw);
    for (int x = 0; x < count; ++x) {
        for (int c = 0; c < channels_; ++c) {
            const int i = x * samples_ + c;
            const int v = bits_ == 16 ? wide[i] >> 8 : raw[i];
            // Only the first channel is inverted: for grey that is the level, and an alpha channel
            // keeps its meaning.
            out[x * channels_ + c] = static_cast<uchar>(invert_ && c == 0 ? 255 - v : v);
        }
    }
}

class TiffReader {
public:
    // size_ and converter_ are set by read() before any other member uses them.
    explicit TiffReader(const QString& path) : tiff_(openTiff(path)), fileBytes_(QFileInfo(path).size()) { }
    ReadPicture read(const ReadRequest& request);

private:
    std::size_t workingBytes(QSize target) const;
    std::size_t largestSegmentBytes() const;
    std::size_t jpegBytes(QSize target, std::size_t ownBytes) const;

    ReadFailure readStrips(RowReducer& reducer, RowCounter& counter);
    ReadFailure readTiles(RowReducer& reducer, RowCounter& counter);

    TiffHandle tiff_;
    qint64 fileBytes_;
    SampleConverter converter_;
    QSize size_;
};

// libtiff reads a strip or tile whole before decoding it, growing its buffer
// as the bytes arrive: a count that claims more than the file never costs more.
std::size_t TiffReader::largestSegmentBytes() const
{
    uint64_t largest = 0;
    for (uint32_t i = 0; i < TIFFNumberOfStrips(tiff_.get()); ++i)
        largest = std::max(largest, TIFFGetStrileByteCount(tiff_.get(), i));
    return static_cast<std::size_t>(std::min<uint64_t>(largest, static_cast<uint64_t>(fileBytes_)));
}

// The libjpeg inside libtiff decodes each JPEG strip or tile with buffers of
// its own: a progressive one holds every coefficient of it. Where even the
// most a segment could take fits, no header is read; otherwise each
// segment's header tells (the most when it cannot be read).
std::size_t TiffReader::jpegBytes(QSize target, std::size_t ownBytes) const
{
    uint16_t compression = COMPRESSION_NONE, samples = 1;
    TIFFGetFieldDefaulted(tiff_.get(), TIFFTAG_COMPRESSION, &compression);
    if (compression != COMPRESSION_JPEG)
        return 0;
    TIFFGetFieldDefaulted(tiff_.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    uint32_t width = 0, length = 0;
    const bool tiled = TIFFIsTiled(tiff_.get());
    if (tiled) {
        TIFFGetField(tiff_.get(), TIFFTAG_TILEWIDTH, &width);
        TIFFGetField(tiff_.get(), TIFFTAG_TILELENGTH, &length);
    } else {
        // A strip spans the whole width; its rows per strip can exceed the image's height, so the
        // count is cut to it.
        width = static_cast<uint32_t>(size_.width());
        TIFFGetFieldDefaulted(tiff_.get(), TIFFTAG_ROWSPERSTRIP, &length);
        length = std::min<uint32_t>(length, static_cast<uint32_t>(size_.height()));
    }
    // A bound on one segment's DCT blocks per sample, with two blocks of margin per side: 3
    // samples in a 1024 × 16 strip give 3 × 130 × 4 = 1560 blocks of 160 bytes with a two-byte
    // JCOEF, 249600 bytes.
    const std::size_t most = static_cast<std::size_t>(samples) * (width / 8 + 2) * (length / 8 + 2) *
                             (DCTSIZE2 * sizeof(JCOEF) + 4 * DCTSIZE);
    // The bound is used unread when it fits an eighth of what budgetLeft leaves beside the
    // reader's own bytes.
    if (most <= budgetLeft(target, ownBytes) / 8)
        return most;
    QByteArray tables;
    uint32_t tablesSize = 0;
    void* tablesData = nullptr;
    if (TIFFGetField(tiff_.get(), TIFFTAG_JPEGTABLES, &tablesSize, &tablesData) && tablesData)
        tables = QByteArray(static_cast<const char*>(tablesData), static_cast<qsizetype>(tablesSize));
    // The first 64 KiB of each segment goes raw, with the shared JPEG tables, to
    // streamDecoderBytes; a failed read or no answer counts as the bound.
    constexpr tmsize_t headBytes = 1 << 16;
    QByteArray head(headBytes, Qt::Uninitialized);
    std::size_t largest = 0;
    for (uint32_t i = 0; i < TIFFNumberOfStrips(tiff_.get()); ++i) {
        const tmsize_t read = tiled ? TIFFReadRawTile(tiff_.get(), i, head.data(), headBytes)
                                    : TIFFReadRawStrip(tiff_.get(), i, head.data(), headBytes);
        const auto bytes = read > 0 ? streamDecoderBytes(tables, head.left(read)) : std::nullopt;
        largest = std::max(largest, bytes.value_or(most));
    }
    return largest;
}

// The reader's rows or band of tiles, the segment libtiff holds, and what
// the libjpeg inside libtiff takes.
std::size_t TiffReader::workingBytes(QSize target) const
{
    // For strips, twice the scanline plus a row at 4 bytes a pixel; for tiles, one tile plus a
    // band of converted rows one tile tall.
    std::size_t own = 2 * static_cast<std::size_t>(TIFFScanlineSize64(tiff_.get())) + 4 * std::size_t(size_.width());
    if (TIFFIsTiled(tiff_.get())) {
        uint32_t tileLength = 0;
        TIFFGetField(tiff_.get(), TIFFTAG_TILELENGTH, &tileLength);
        own = static_cast<std::size_t>(TIFFTileSize64(tiff_.get())) +
              static_cast<std::size_t>(size_.width()) * static_cast<std::size_t>(converter_.outputBytes()) * tileLength;
    }
    own += largestSegmentBytes();
    return own + jpegBytes(target, own);
}

ReadFailure TiffReader::readStrips(RowReducer& reducer, RowCounter& counter)
{
    std::vector<uchar> raw(static_cast<std::size_t>(TIFFScanlineSize64(tiff_.get())));
    // Four bytes a pixel fits every layout the converter writes.
    std::vector<uchar> row(static_cast<std::size_t>(size_.width()) * 4);
    for (int y = 0; y < size_.height(); ++y) {
        // Rows are read in order from 0 and each goes to the reducer at once, so only one raw and
        // one converted row are held.
        if (TIFFReadScanline(tiff_.get(), raw.data(), static_cast<uint32_t>(y), 0) < 0)
            return ReadFailure::Damaged;
        converter_.convert(raw.data(), size_.width(), row.data());
        reducer.addRow(row.data(), converter_.layout());
        if (!counter.next())
            return ReadFailure::Cancelled;
    }
    return ReadFailure::None;
}

// One row of tiles is decoded into a band of converted rows, then the band
// goes to the reducer row by row.
ReadFailure TiffReader::readTiles(RowReducer& reducer, RowCounter& counter)
{
    uint32_t tileWidth = 0, tileLength = 0;
    TIFFGetField(tiff_.get(), TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tiff_.get(), TIFFTAG_TILELENGTH, &tileLength);
    // Zero sizes would keep the loops below from advancing.
    if (tileWidth == 0 || tileLength == 0)
        return ReadFailure::Damaged;
    const auto rowBytes = static_cast<std::size_t>(size_.width()) * static_cast<std::size_t>(converter_.outputBytes());
    std::vector<uchar> tile(static_cast<std::size_t>(TIFFTileSize64(tiff_.get())));
    std::vector<uchar> band(rowBytes * tileLength);
    const auto tileRowBytes = static_cast<std::size_t>(TIFFTileRowSize64(tiff_.get()));
    for (uint32_t top = 0; top < static_cast<uint32_t>(size_.height()); top += tileLength) {
        // The last band and the rightmost tiles can reach past the image; only the rows and
        // columns inside are converted.
        const uint32_t rows = std::min<uint32_t>(tileLength, static_cast<uint32_t>(size_.height()) - top);
        for (uint32_t left = 0; left < static_cast<uint32_t>(size_.width()); left += tileWidth) {
            if (TIFFReadTile(tiff_.get(), tile.data(), left, top, 0, 0) < 0)
                return ReadFailure::Damaged;
            const int columns = static_cast<int>(std::min<uint32_t>(tileWidth, size_.width() - left));
            // Tile rows lie tileRowBytes apart and land at the tile's column offset within each
            // band row.
            for (uint32_t r = 0; r < rows; ++r)
                converter_.convert(tile.data() + r * tileRowBytes, columns,
                                   band.data() + r * rowBytes + left * converter_.outputBytes());
        }
        for (uint32_t r = 0; r < rows; ++r) {
            reducer.addRow(band.data() + r * rowBytes, converter_.layout());
            if (!counter.next())
                return ReadFailure::Cancelled;
        }
    }
    return ReadFailure::None;
}

ReadPicture TiffReader::read(const ReadRequest& request)
{
    // The page is picked by directory index; a file that did not open or a missing page is
    // unreadable.
    if (!tiff_ || !TIFFSetDirectory(tiff_.get(), static_cast<tdir_t>(request.page)))
        return failed(ReadFailure::Unreadable);
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff_.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff_.get(), TIFFTAG_IMAGELENGTH, &height);
    if (width == 0 || height == 0)
        return failed(ReadFailure::Unreadable);
    size_ = QSize(static_cast<int>(std::min<uint32_t>(width, INT32_MAX)),
                  static_cast<int>(std::min<uint32_t>(height, INT32_MAX)));
    if (!converter_.setUp(tiff_.get()))
        return failed(ReadFailure::Unsupported, size_);
    const QSize target = request.targetFor(size_);
    // The size alone is checked first, so workingBytes, which may read every JPEG segment's head,
    // runs only for pages not already refused.
    if (auto refused = refusal(size_, target, 0))
        return *refused;
    if (auto refused = refusal(size_, target, workingBytes(target)))
        return *refused;
    RowReducer reducer(size_, target, request.sampling, request.format);
    if (reducer.result().isNull())
        return failed(ReadFailure::TooMuchMemory, size_);
    RowCounter counter(request, size_.height());
    // Either path stops at the first segment libtiff cannot read, or when the counter reports
    // cancellation.
    const ReadFailure failure = TIFFIsTiled(tiff_.get()) ? readTiles(reducer, counter) : readStrips(reducer, counter);
    if (failure != ReadFailure::None)
        return failed(failure, size_);
    return {reducer.result(), size_, ReadFailure::None, 0};
}

}  // namespace

ReadPicture readTiff(const QString& path, const ReadRequest& request) { return TiffReader(path).read(request); }

// The chain of directories is walked here rather than through libtiff,
// whose walk takes time growing with the square of the pages (seconds for
// tens of thousands); a chain that loops back ends where it does.
int tiffPageCount(const QString& path, const ReadControl* control)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray header = file.read(16);
    if (header.size() < 8)
        return 0;
    // II means little-endian, anything else is read as big-endian; BigTIFF stores 43 ('+') as its
    // version, in the file's byte order.
    const bool little = header.startsWith("II");
    const bool big = header[2] == (little ? '+' : '\0') && header[3] == (little ? '\0' : '+');
    // Builds an unsigned number from bytes in the file's order: bytes 01 02 in a little-endian
    // file give 0x0201.
    const auto number = [little](const QByteArray& bytes) {
        quint64 value = 0;
        for (qsizetype i = 0; i < bytes.size(); ++i)
            value |= quint64(uchar(bytes[little ? i : bytes.size() - 1 - i])) << (8 * i);
        return value;
    };
    const int offsetBytes = big ? 8 : 4;
    const int countBytes = big ? 8 : 2;
    const int entryBytes = big ? 20 : 12;
    // The first directory's offset follows the version: 4 bytes at byte 4 in classic TIFF, 8 bytes
    // at byte 8 in BigTIFF.
    quint64 next = number(header.mid(big ? 8 : 4, offsetBytes));
    std::unordered_set<quint64> seen;
    int pages = 0;
    // An offset of 0 ends the chain; seen stops it at a directory already visited.
    while (next != 0 && pages < std::numeric_limits<int>::max() && seen.insert(next).second) {
        // Cancelling gives 0 rather than the pages counted so far.
        if (control && control->cancelled())
            return 0;
        const QByteArray count = file.seek(static_cast<qint64>(next)) ? file.read(countBytes) : QByteArray();
        if (count.size() < countBytes)
            break;
        const quint64 entries = number(count);
        // The link follows the entries: a classic directory at 8 with 10 entries links at 8 + 2 +
        // 120 = 130.
        const QByteArray link =
            file.seek(static_cast<qint64>(next + countBytes + entries * entryBytes)) ? file.read(offsetBytes) : QByteArray();
        // A directory whose count was read is counted even when its link cannot be, and the walk
        // then stops.
        ++pages;
        if (link.size() < offsetBytes)
            break;
        next = number(link);
    }
    return pages;
}

}  // namespace image::readers
