// GIF: the logical screen is the picture; the first frame is laid on it at
// its place, the rest of the screen (and transparent pixels) on white paper.
// The frame's rows may come interlaced, so they go to a reducer that takes
// rows in any order.
#include <QFile>
#include <array>
#include <vector>

#include "image/passReducer.h"
#include "image/readers.h"

namespace image::readers {

namespace {

// The same value fills the screen outside the frame and replaces the transparent palette entry, so
// both kinds of pixel reach the reducer identical.
constexpr QRgb paper = 0x00ffffff;  // fully transparent: white once reduced

// The first frame's descriptor and its palette; colors starts as a copy of the global table, and a
// local table overwrites its leading entries.
struct Frame {
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    // A palette index from 0 to 255 when a graphic control block set the transparency flag; -1
    // otherwise.
    int transparent = -1;
    std::array<QRgb, 256> colors{};
};

// The frame row that arrives as the n-th, for interlaced frames.
int interlacedRow(int n, int height)
{
    // Pass order of interlaced rows: every 8th row from 0, every 8th from 4, every 4th from 2,
    // then every 2nd from 1.
    static constexpr int starts[] = {0, 4, 2, 1};
    static constexpr int steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        // Rows in this pass are ceil((height - start) / step), clamped at zero. Height 10 gives 2,
        // 1, 2 and 5 rows, so n = 3 skips 2 and 1 and lands on row 2 of the third pass.
        const int rows = (height - starts[pass] + steps[pass] - 1) / steps[pass];
        if (n < std::max(rows, 0))
            return starts[pass] + n * steps[pass];
        n -= std::max(rows, 0);
    }
    // Reached only when n is at least height; decode stops before that.
    return height;
}

// Reads only the first frame: read calls readScreen, findFrame, emitPaperRows and then decode,
// which hands each finished row to emitRow. Every row goes through one RowCounter, which can
// cancel the read.
class GifReader {
public:
    explicit GifReader(const QString& path) : file_(path) { }
    ReadPicture read(const ReadRequest& request);

private:
    bool readByte(int& value);
    bool readColors(int count, std::array<QRgb, 256>& colors);
    bool skipBlocks();
    ReadFailure readScreen();
    ReadFailure findFrame();
    bool nextCode(int size, int& code);
    ReadFailure decode(PassReducer& reducer, RowCounter& counter);
    bool emitRow(int n, PassReducer& reducer, RowCounter& counter);
    bool emitPaperRows(PassReducer& reducer, RowCounter& counter);
    // One past the last screen row the frame covers, clipped to the screen; it is less than
    // frame_.top when the frame starts below the screen.
    int frameEnd() const { return std::min(frame_.top + frame_.height, screen_.height()); }

    QFile file_;
    QSize screen_;
    Frame frame_;
    // Stays zero-filled when the file has no global color table.
    std::array<QRgb, 256> global_{};
    // One decoded frame row of palette indices, frame_.width long.
    std::vector<uchar> indices_;
    // One screen-wide ARGB row, refilled and reused for every row handed to the reducer.
    std::vector<QRgb> row_;
    // The code stream, gathered from its sub-blocks.
    QByteArray block_;
    // Read position in block_; when it reaches block_.size(), nextCode fetches the next sub-block.
    int blockAt_ = 0;
    // Set at the zero-length terminator or on a short read; after that, nextCode fails without
    // reading.
    bool blocksEnded_ = false;
    // Bits are taken least significant first. At most 7 unused bits plus one new byte are held, so
    // 12-bit codes fit easily.
    quint32 bitBuffer_ = 0;
    int bitCount_ = 0;
};

bool GifReader::readByte(int& value)
{
    char c = 0;
    if (!file_.getChar(&c))
        return false;
    // Going through uchar keeps the value in 0..255, so comparisons with 0x2c, 0x21 and 0xf9 work.
    value = static_cast<uchar>(c);
    return true;
}

bool GifReader::readColors(int count, std::array<QRgb, 256>& colors)
{
    const QByteArray bytes = file_.read(3 * count);
    // A short table is reported as Damaged by each caller.
    if (bytes.size() < 3 * count)
        return false;
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    for (int i = 0; i < count; ++i, p += 3)
        colors[static_cast<std::size_t>(i)] = qRgb(p[0], p[1], p[2]);
    return true;
}

bool GifReader::skipBlocks()
{
    int size = 0;
    while (readByte(size) && size > 0)
        if (file_.skip(size) != size)
            return false;
    // True only when a zero-length sub-block ended the list.
    return size == 0;
}

ReadFailure GifReader::readScreen()
{
    if (!file_.open(QIODevice::ReadOnly))
        return ReadFailure::Unreadable;
    const QByteArray head = file_.read(13);
    if (head.size() < 13)
        return ReadFailure::Unreadable;
    const auto* h = reinterpret_cast<const uchar*>(head.constData());
    // Width and height are little-endian 16-bit values at bytes 6–9 of the 13-byte header.
    screen_ = QSize(h[6] | h[7] << 8, h[8] | h[9] << 8);
    if (screen_.isEmpty())
        return ReadFailure::Unreadable;
    // Bit 7 of the packed byte marks a global table; the low 3 bits N give 2 << N entries, so N =
    // 7 gives 256.
    if ((h[10] & 0x80) && !readColors(2 << (h[10] & 7), global_))
        return ReadFailure::Damaged;
    return ReadFailure::None;
}

// The first frame's descriptor; extensions before it are passed over except
// the transparency of the graphic control block.
ReadFailure GifReader::findFrame()
{
    // 0x2c starts an image, 0x21 starts an extension and 0x3b ends the file.
    for (int kind = 0;;) {
        if (!readByte(kind))
            return ReadFailure::Damaged;
        if (kind == 0x2c)
            break;
        int label = 0;
        if (kind != 0x21 || !readByte(label))
            return kind == 0x3b ? ReadFailure::Unreadable : ReadFailure::Damaged;
        if (label == 0xf9) {
            const QByteArray control = file_.read(6);
            if (control.size() < 6)
                return ReadFailure::Damaged;
            // Bit 0 of the packed byte is the transparency flag. A later control block that has
            // the flag replaces the index; one without it leaves an earlier index in place.
            if (control[1] & 1)
                frame_.transparent = static_cast<uchar>(control[4]);
            // The sixth byte should be the terminator; if it is not, the remaining sub-blocks are
            // skipped.
            if (control[5] != 0 && !skipBlocks())
                return ReadFailure::Damaged;
        } else if (!skipBlocks()) {
            return ReadFailure::Damaged;
        }
    }
    const QByteArray descriptor = file_.read(9);
    if (descriptor.size() < 9)
        return ReadFailure::Damaged;
    const auto* d = reinterpret_cast<const uchar*>(descriptor.constData());
    frame_.left = d[0] | d[1] << 8;
    frame_.top = d[2] | d[3] << 8;
    frame_.width = d[4] | d[5] << 8;
    frame_.height = d[6] | d[7] << 8;
    frame_.interlaced = d[8] & 0x40;
    // The local table is read over a copy of the global one, so indices past the local table's
    // size still take the global colors.
    frame_.colors = global_;
    if ((d[8] & 0x80) && !readColors(2 << (d[8] & 7), frame_.colors))
        return ReadFailure::Damaged;
    // This is done after the local table is read, so the table cannot undo it.
    if (frame_.transparent >= 0)
        frame_.colors[static_cast<std::size_t>(frame_.transparent)] = paper;
    return ReadFailure::None;
}

bool GifReader::nextCode(int size, int& code)
{
    while (bitCount_ < size) {
        if (blockAt_ == block_.size()) {
            int length = 0;
            if (blocksEnded_ || !readByte(length) || length == 0) {
                blocksEnded_ = true;
                return false;
            }
            block_ = file_.read(length);
            blockAt_ = 0;
            if (block_.size() < length) {
                blocksEnded_ = true;
                return false;
            }
        }
        // Example: with 3 bits held and a 9-bit code wanted, one byte raises the count to 11; 9
        // bits are taken and 2 stay for the next code.
        bitBuffer_ |= quint32(static_cast<uchar>(block_[blockAt_++])) << bitCount_;
        bitCount_ += 8;
    }
    code = static_cast<int>(bitBuffer_ & ((1u << size) - 1));
    bitBuffer_ >>= size;
    bitCount_ -= size;
    return true;
}

// The n-th frame row to arrive, laid on paper across the screen.
bool GifReader::emitRow(int n, PassReducer& reducer, RowCounter& counter)
{
    const int y = frame_.top + (frame_.interlaced ? interlacedRow(n, frame_.height) : n);
    // Frame rows below the screen are still counted, so the counter's total of paperRows +
    // frame_.height is reached.
    if (y >= screen_.height())
        return counter.next();
    // Paper on every column keeps the screen to the left and right of the frame white.
    std::fill(row_.begin(), row_.end(), paper);
    // frame_.left is below the screen width here, because read() sets the height to zero
    // otherwise.
    const int columns = std::min(frame_.width, screen_.width() - frame_.left);
    for (int x = 0; x < columns; ++x)
        row_[static_cast<std::size_t>(frame_.left + x)] = frame_.colors[indices_[static_cast<std::size_t>(x)]];
    reducer.addRow(y, reinterpret_cast<const uchar*>(row_.data()), RowLayout::Argb32);
    return counter.next();
}

// The screen rows the frame does not cover; false when cancelled.
bool GifReader::emitPaperRows(PassReducer& reducer, RowCounter& counter)
{
    std::fill(row_.begin(), row_.end(), paper);
    for (int y = 0; y < screen_.height(); ++y)
        if (y < frame_.top || y >= frameEnd()) {
            reducer.addRow(y, reinterpret_cast<const uchar*>(row_.data()), RowLayout::Argb32);
            if (!counter.next())
                return false;
        }
    return true;
}

ReadFailure GifReader::decode(PassReducer& reducer, RowCounter& counter)
{
    int minimum = 0;
    // The range 1 to 11 keeps clear + 2 within the 4096-entry tables.
    if (!readByte(minimum) || minimum < 1 || minimum > 11)
        return ReadFailure::Damaged;
    // Example: minimum 8 gives clear 256, end 257, first free code 258 and 9-bit codes.
    const int clear = 1 << minimum;
    std::vector<quint16> prefix(4096);
    // For each code: the prefix code, the string's last byte (suffix) and its first byte (first).
    std::vector<uchar> suffix(4096), first(4096), stack;
    for (int i = 0; i < clear; ++i)
        suffix[static_cast<std::size_t>(i)] = first[static_cast<std::size_t>(i)] = static_cast<uchar>(i);
    indices_.assign(static_cast<std::size_t>(frame_.width), 0);
    int size = minimum + 1, next = clear + 2, previous = -1, column = 0, n = 0;
    for (int code = 0; n < frame_.height;) {
        // An end code or the end of data before every row has arrived counts as damage.
        if (!nextCode(size, code) || code == clear + 1)
            return ReadFailure::Damaged;
        if (code == clear) {
            size = minimum + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        // A code may be at most the next free one. The first code after a clear must be a root,
        // because there is no previous string.
        if (code > next || (previous < 0 && code >= clear))
            return ReadFailure::Damaged;
        stack.clear();
        // The code not yet in the table is the previous string plus its own first byte.
        int c = code == next ? previous : code;
        if (code == next)
            stack.push_back(first[static_cast<std::size_t>(previous)]);
        // The prefix chain gives bytes from last to first, so the stack is emptied in reverse.
        for (; c >= clear; c = prefix[static_cast<std::size_t>(c)])
            stack.push_back(suffix[static_cast<std::size_t>(c)]);
        stack.push_back(static_cast<uchar>(c));
        // When the table is full, no entry is added and the code width stays at 12 until a clear
        // arrives.
        if (previous >= 0 && next < 4096) {
            prefix[static_cast<std::size_t>(next)] = static_cast<quint16>(previous);
            suffix[static_cast<std::size_t>(next)] = stack.back();
            first[static_cast<std::size_t>(next)] = first[static_cast<std::size_t>(previous)];
            // Example: at width 9, next reaching 512 makes codes 10 bits wide.
            if (++next == 1 << size && size < 12)
                ++size;
        }
        previous = code;
        // Pixels past the last row are dropped.
        for (auto it = stack.rbegin(); it != stack.rend() && n < frame_.height; ++it) {
            indices_[static_cast<std::size_t>(column)] = *it;
            if (++column < frame_.width)
                continue;
            column = 0;
            if (!emitRow(n++, reducer, counter))
                return ReadFailure::Cancelled;
        }
    }
    // Any codes after the last row, and the terminator, are left unread.
    return ReadFailure::None;
}

ReadPicture GifReader::read(const ReadRequest& request)
{
    if (const ReadFailure failure = readScreen(); failure != ReadFailure::None)
        return failed(failure, screen_);
    const QSize target = request.targetFor(screen_);
    // Checked before the frame is read, from the screen size alone.
    if (auto refused = refusal(screen_, target, 0))
        return *refused;
    if (const ReadFailure failure = findFrame(); failure != ReadFailure::None)
        return failed(failure, screen_);
    // Counts 8 bytes per pixel of a screen row and a frame row on top of the reducer's own need.
    const std::size_t rowBytes = 8 * static_cast<std::size_t>(screen_.width() + frame_.width);
    if (auto refused = refusal(screen_, target, rowBytes + PassReducer::bytesFor(screen_, target, request.sampling)))
        return *refused;
    // With the height at zero, no frame row is decoded and every screen row becomes paper.
    if (frame_.left >= screen_.width() || frame_.width == 0 || frame_.height == 0)
        frame_.height = 0;
    PassReducer reducer(screen_, target, request.sampling, request.format);
    row_.assign(static_cast<std::size_t>(screen_.width()), paper);
    // A large screen of paper rows takes as long as a frame of them.
    const int paperRows = screen_.height() - std::max(0, frameEnd() - frame_.top);
    RowCounter counter(request, paperRows + frame_.height);
    if (!emitPaperRows(reducer, counter))
        return failed(ReadFailure::Cancelled, screen_);
    if (frame_.height > 0)
        if (const ReadFailure failure = decode(reducer, counter); failure != ReadFailure::None)
            return failed(failure, screen_);
    QImage result = reducer.result();
    // A null result from the reducer is reported as a memory failure.
    if (result.isNull())
        return failed(ReadFailure::TooMuchMemory, screen_);
    return {result, screen_, ReadFailure::None, 0};
}

}  // namespace

// A fresh reader for each call, so no state is carried between files.
ReadPicture readGif(const QString& path, const ReadRequest& request) { return GifReader(path).read(request); }

}  // namespace image::readers
