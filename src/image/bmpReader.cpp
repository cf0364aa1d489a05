// BMP in every header version: palette, 16-, 24- and 32-bit pixels with or
// without bit fields, RLE4 and RLE8, bottom-up and top-down. Rows arrive in
// the file's order, so they go to a reducer that takes them in any order.
#include <QFile>
#include <array>
#include <bit>
#include <limits>
#include <vector>

#include "image/passReducer.h"
#include "image/readers.h"

namespace image::readers {

namespace {

// These are the compression codes as the info header stores them; read refuses other values.
enum Compression : quint32 { Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3, AlphaBitFields = 6 };

// The top byte is widened before the shift by 24 so it never shifts into an int's sign bit.
quint32 le32(const uchar* p) { return p[0] | p[1] << 8 | p[2] << 16 | quint32(p[3]) << 24; }
quint16 le16(const uchar* p) { return static_cast<quint16>(p[0] | p[1] << 8); }

// One channel's bits inside a pixel, brought to 8 bits.
struct Channel {
    quint32 mask = 0;
    int shift = 0;
    int bits = 0;

    // shift is the mask's lowest set bit and bits is the count of set bits above it, at most 16.
    // Mask 0x03e0 gives shift 5 and bits 5. A zero mask leaves bits 0, so the channel is absent.
    explicit Channel(quint32 m = 0) : mask(m)
    {
        if (m == 0)
            return;
        shift = std::countr_zero(m);
        bits = std::min(std::popcount(m >> shift), 16);
    }
    int value(quint32 pixel, int absent) const
    {
        if (bits == 0)
            return absent;
        const quint32 v = (pixel & mask) >> shift;
        // Eight bits or more keep their top eight. Fewer are stretched to 0..255, so a 5-bit 31
        // gives 255 and 16 gives 131.
        return bits >= 8 ? static_cast<int>(v >> (bits - 8)) : static_cast<int>(v * 255 / ((1u << bits) - 1));
    }
};

struct Header {
    qint64 dataOffset = 0;
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bits = 0;
    quint32 compression = Rgb;
    bool core = false;  // the oldest header: three-byte palette entries
    std::array<Channel, 4> channels;  // red, green, blue, alpha
    // Entries past those read stay 0.
    std::array<QRgb, 256> palette{};
};

class BmpReader {
public:
    explicit BmpReader(const QString& path) : file_(path) { }
    ReadPicture read(const ReadRequest& request);

private:
    ReadFailure readHeader();
    void readMasks(const QByteArray& info, qint64 masksAt);
    bool readPalette(qint64 at, int count);
    void toRgb(const uchar* data, QRgb* out) const;
    void indicesToRgb(const uchar* indices, QRgb* out) const;
    ReadFailure readPlain(PassReducer& reducer, RowCounter& counter);
    ReadFailure readRle(PassReducer& reducer, RowCounter& counter);
    int rowAt(int fileRow) const { return header_.topDown ? fileRow : header_.height - 1 - fileRow; }

    QFile file_;
    Header header_;
    std::vector<QRgb> rgb_;
};

ReadFailure BmpReader::readHeader()
{
    if (!file_.open(QIODevice::ReadOnly))
        return ReadFailure::Unreadable;
    // These 18 bytes are the 14-byte file header and the 4-byte size that opens the info header.
    // info then holds the whole info header from its first byte, so offsets into h count from
    // there.
    const QByteArray start = file_.read(18);
    if (start.size() < 18)
        return ReadFailure::Unreadable;
    const auto* s = reinterpret_cast<const uchar*>(start.constData());
    header_.dataOffset = le32(s + 10);
    const quint32 infoSize = le32(s + 14);
    // Sizes outside 12..4096 are refused before that many bytes are requested.
    if (infoSize < 12 || infoSize > 4096)
        return ReadFailure::Unreadable;
    const QByteArray info = start.mid(14) + file_.read(infoSize - 4);
    if (info.size() < static_cast<qsizetype>(infoSize))
        return ReadFailure::Damaged;
    const auto* h = reinterpret_cast<const uchar*>(info.constData());
    header_.core = infoSize == 12;
    qint64 height = 0;
    // The 12-byte header holds 16-bit width, height and bit count. Later headers hold 32-bit
    // signed width and height, and compression only when the header is long enough to reach it.
    if (header_.core) {
        header_.width = le16(h + 4);
        height = le16(h + 6);
        header_.bits = le16(h + 10);
    } else {
        if (infoSize < 16)
            return ReadFailure::Unreadable;
        header_.width = static_cast<qint32>(le32(h + 4));
        height = static_cast<qint32>(le32(h + 8));
        header_.bits = le16(h + 14);
        header_.compression = infoSize >= 20 ? le32(h + 16) : Rgb;
    }
    // A negative height marks rows stored top-down. Taking abs in 64 bits keeps -2^31 from
    // overflowing, and the result is capped at the int range.
    header_.topDown = height < 0;
    height = std::abs(height);
    if (header_.width <= 0 || height == 0)
        return ReadFailure::Unreadable;
    header_.height = static_cast<int>(std::min<qint64>(height, std::numeric_limits<int>::max()));
    readMasks(info, 14 + infoSize);
    const int paletteCount = header_.bits <= 8 ? 1 << header_.bits : 0;
    // The used-colours field may shorten the palette but never lengthen it. An 8-bit file with 16
    // used reads 16 entries, with 0 used it reads 256, and 16 bits or more read none.
    const int used = header_.core || infoSize < 36 ? 0 : static_cast<int>(std::min<quint32>(le32(h + 32), 256));
    const int entries = std::min(used > 0 ? used : paletteCount, paletteCount);
    // A 40-byte header with bit fields is followed by its three masks, or four with alpha, and the
    // palette starts after them.
    const qint64 paletteAt = 14 + infoSize +
                             (infoSize == 40 && header_.compression == BitFields        ? 12
                              : infoSize == 40 && header_.compression == AlphaBitFields ? 16
                                                                                        : 0);
    if (entries > 0 && !readPalette(paletteAt, entries))
        return ReadFailure::Damaged;
    return ReadFailure::None;
}

// Bit fields after the header of version 1 (or inside later headers); the
// fixed layouts of 16 and 32 bits without them.
void BmpReader::readMasks(const QByteArray& info, qint64 masksAt)
{
    std::array<quint32, 4> masks{};
    // Headers longer than 40 bytes hold the masks from their byte 40, while the 40-byte one has
    // them after it in the file. As many masks are taken as whole four-byte groups arrived, up to
    // four, and the rest stay 0.
    if (header_.compression == BitFields || header_.compression == AlphaBitFields) {
        QByteArray bytes = info.mid(40, 16);
        if (info.size() <= 40) {
            file_.seek(masksAt);
            bytes = file_.read(header_.compression == AlphaBitFields ? 16 : 12);
        }
        for (qsizetype i = 0; i + 4 <= bytes.size() && i < 16; i += 4)
            masks[static_cast<std::size_t>(i / 4)] = le32(reinterpret_cast<const uchar*>(bytes.constData()) + i);
    } else if (header_.bits == 16) {
        // Without bit fields, 16 bits are 5-5-5 and 32 bits are 8-8-8 with no alpha mask, so the
        // fourth byte is ignored.
        masks = {0x7c00, 0x03e0, 0x001f, 0};
    } else {
        masks = {0xff0000, 0x00ff00, 0x0000ff, 0};
    }
    for (std::size_t i = 0; i < 4; ++i)
        header_.channels[i] = Channel(masks[i]);
}

bool BmpReader::readPalette(qint64 at, int count)
{
    const int entrySize = header_.core ? 3 : 4;
    if (!file_.seek(at))
        return false;
    const QByteArray bytes = file_.read(qint64(count) * entrySize);
    if (bytes.size() < qint64(count) * entrySize)
        return false;
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    // Entries are stored blue, green, red, with a fourth pad byte except in the oldest header.
    for (int i = 0; i < count; ++i, p += entrySize)
        header_.palette[static_cast<std::size_t>(i)] = qRgb(p[2], p[1], p[0]);
    return true;
}

void BmpReader::indicesToRgb(const uchar* indices, QRgb* out) const
{
    for (int x = 0; x < header_.width; ++x)
        out[x] = header_.palette[indices[x]];
}

// One stored row to RGB32 (ARGB32 when the file has an alpha channel).
void BmpReader::toRgb(const uchar* data, QRgb* out) const
{
    const int width = header_.width;
    const int bits = header_.bits;
    if (bits <= 8) {
        const int perByte = 8 / bits;
        const int mask = (1 << bits) - 1;
        for (int x = 0; x < width; ++x) {
            // Pixels sit most significant first. With 4 bits, x = 0 takes the high nibble (shift
            // 4) and x = 1 the low one; with 1 bit, x = 0 is bit 7.
            const int shift = 8 - bits * (x % perByte + 1);
            out[x] = header_.palette[static_cast<std::size_t>((data[x / perByte] >> shift) & mask)];
        }
        return;
    }
    if (bits == 24) {
        for (int x = 0; x < width; ++x, data += 3)
            out[x] = qRgb(data[2], data[1], data[0]);
        return;
    }
    const auto& [red, green, blue, alpha] = header_.channels;
    for (int x = 0; x < width; ++x) {
        const quint32 pixel = bits == 16 ? le16(data + 2 * x) : le32(data + 4 * x);
        // A missing colour mask gives 0 and a missing alpha mask gives 255.
        out[x] = qRgba(red.value(pixel, 0), green.value(pixel, 0), blue.value(pixel, 0), alpha.value(pixel, 255));
    }
}

ReadFailure BmpReader::readPlain(PassReducer& reducer, RowCounter& counter)
{
    // Each stored row is padded to a multiple of 4 bytes: width 3 at 24 bits is 72 bits, and (72 +
    // 31) / 32 * 4 = 12 bytes.
    const qint64 stride = (qint64(header_.width) * header_.bits + 31) / 32 * 4;
    if (!file_.seek(header_.dataOffset))
        return ReadFailure::Damaged;
    QByteArray row(stride, Qt::Uninitialized);
    // Only a file with an alpha mask is handed on as ARGB32.
    const RowLayout layout = header_.channels[3].bits > 0 ? RowLayout::Argb32 : RowLayout::Rgb32;
    for (int r = 0; r < header_.height; ++r) {
        if (file_.read(row.data(), stride) != stride)
            return ReadFailure::Damaged;
        toRgb(reinterpret_cast<const uchar*>(row.constData()), rgb_.data());
        // rowAt turns file order into picture rows; in a bottom-up file the first stored row is
        // the last picture row.
        reducer.addRow(rowAt(r), reinterpret_cast<const uchar*>(rgb_.data()), layout);
        if (!counter.next())
            return ReadFailure::Cancelled;
    }
    return ReadFailure::None;
}

// Runs of palette indices with moves and line ends. Pixels the runs never
// reach keep colour 0; a file that ends before its last row is damaged.
ReadFailure BmpReader::readRle(PassReducer& reducer, RowCounter& counter)
{
    if (!file_.seek(header_.dataOffset))
        return ReadFailure::Damaged;
    const bool four = header_.compression == Rle4;
    std::vector<uchar> indices(static_cast<std::size_t>(header_.width), 0);
    int r = 0;
    int x = 0;
    // The index buffer is shared by every row, so it is cleared after each one is handed over.
    const auto finishRow = [&]() {
        indicesToRgb(indices.data(), rgb_.data());
        reducer.addRow(rowAt(r++), reinterpret_cast<const uchar*>(rgb_.data()), RowLayout::Rgb32);
        std::fill(indices.begin(), indices.end(), 0);
        return counter.next();
    };
    const auto put = [&](int index) {
        if (x < header_.width)
            indices[static_cast<std::size_t>(x)] = static_cast<uchar>(index);
        ++x;
    };
    // A run may end past the row (those pixels are dropped), but one that
    // starts past it is damaged: runs without an end of line would carry x
    // beyond any bound.
    const auto startsInRow = [&]() { return x < header_.width; };
    char pair[2];
    while (r < header_.height) {
        if (file_.read(pair, 2) != 2)
            return ReadFailure::Damaged;
        const auto count = static_cast<uchar>(pair[0]);
        const auto code = static_cast<uchar>(pair[1]);
        if (count > 0) {
            if (!startsInRow())
                return ReadFailure::Damaged;
            for (int i = 0; i < count; ++i)
                put(four ? (i % 2 ? code & 0x0f : code >> 4) : code);
        } else if (code == 0 || code == 1) {
            // End of line finishes the current row, and end of bitmap finishes every row left;
            // both restart at column 0.
            const int last = code == 0 ? r + 1 : header_.height;
            while (r < last)
                if (!finishRow())
                    return ReadFailure::Cancelled;
            x = 0;
        } else if (code == 2) {
            char move[2];
            if (file_.read(move, 2) != 2)
                return ReadFailure::Damaged;
            const int down = static_cast<uchar>(move[1]);
            // A delta finishes one row per step down and keeps the column, then moves right.
            // Landing exactly at the row's end is allowed, but past it is damaged.
            for (int i = 0; i < down && r < header_.height; ++i)
                if (!finishRow())
                    return ReadFailure::Cancelled;
            x += static_cast<uchar>(move[0]);
            if (x > header_.width)
                return ReadFailure::Damaged;
        } else {
            if (!startsInRow())
                return ReadFailure::Damaged;
            // In absolute mode, code indices follow, two per byte in RLE4, padded to an even byte
            // count; RLE4 code 5 takes 3 bytes and reads 4.
            const int bytes = four ? (code + 1) / 2 : code;
            const QByteArray literal = file_.read(bytes + bytes % 2);
            if (literal.size() < bytes + bytes % 2)
                return ReadFailure::Damaged;
            const auto* p = reinterpret_cast<const uchar*>(literal.constData());
            for (int i = 0; i < code; ++i)
                put(four ? (i % 2 ? p[i / 2] & 0x0f : p[i / 2] >> 4) : p[i]);
        }
    }
    return ReadFailure::None;
}

ReadPicture BmpReader::read(const ReadRequest& request)
{
    if (const ReadFailure failure = readHeader(); failure != ReadFailure::None)
        return failed(failure);
    const QSize size(header_.width, header_.height);
    // RLE is read only at the bit count it is made for. Plain reading covers the listed depths,
    // and bit fields only at 16 or 32 bits.
    const bool rle = (header_.compression == Rle8 && header_.bits == 8) || (header_.compression == Rle4 && header_.bits == 4);
    const bool plain = (header_.compression == Rgb &&
                        (header_.bits == 1 || header_.bits == 4 || header_.bits == 8 || header_.bits == 16 ||
                         header_.bits == 24 || header_.bits == 32)) ||
                       ((header_.compression == BitFields || header_.compression == AlphaBitFields) &&
                        (header_.bits == 16 || header_.bits == 32));
    if (!rle && !plain)
        return failed(ReadFailure::Unsupported, size);
    const QSize target = request.targetFor(size);
    const std::size_t rowBytes = 8 * static_cast<std::size_t>(size.width());
    // The reader's own buffers are counted as twice 8 bytes per pixel of width, on top of the
    // reducer's need, before the reducer and rows are made.
    if (auto refused = refusal(size, target, 2 * rowBytes + PassReducer::bytesFor(size, target, request.sampling)))
        return *refused;

    PassReducer reducer(size, target, request.sampling, request.format);
    // Both row converters write width entries into rgb_.
    rgb_.assign(static_cast<std::size_t>(size.width()), 0);
    RowCounter counter(request, size.height());
    const ReadFailure failure = rle ? readRle(reducer, counter) : readPlain(reducer, counter);
    if (failure != ReadFailure::None)
        return failed(failure, size);
    QImage result = reducer.result();
    // A null image from the reducer is reported as too little memory.
    if (result.isNull())
        return failed(ReadFailure::TooMuchMemory, size);
    return {result, size, ReadFailure::None, 0};
}

}  // namespace

// Each call gets a new reader, so no file or header state carries from one read to the next.
ReadPicture readBmp(const QString& path, const ReadRequest& request) { return BmpReader(path).read(request); }

}  // namespace image::readers
