// PNG through libpng, one row at a time; an interlaced picture pass by pass.
#include <png.h>
#include <vector>

#include "image/passReducer.h"
#include "image/readers.h"

namespace image::readers {

namespace {

// Chunks above this size are refused before libpng allocates them: a
// 100-byte file may claim two gigabytes.
constexpr png_alloc_size_t largestChunk = png_alloc_size_t(8) << 20;
constexpr png_uint_32 largestChunkCount = 1000;

// The ancillary chunks libpng would read whole into memory, none of which
// the reduction needs: passed over unread.
constexpr png_byte skippedChunks[] = "tEXt\0zTXt\0iTXt\0iCCP\0eXIf\0sPLT\0pCAL\0sCAL\0hIST\0tIME\0pHYs\0oFFs\0"
                                     "sBIT\0cHRM\0gAMA\0sRGB\0bKGD";
constexpr int skippedChunkCount = 17;

// libpng reports errors by a jump back to the setjmp of the reading call;
// nothing is printed.
[[noreturn]] void jumpBack(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignoreWarning(png_structp, png_const_charp) { }

struct Pass {
    int firstRow, rowStep, firstColumn, columnStep, rows, columns;
};

class PngReader {
public:
    explicit PngReader(const QString& path);
    ~PngReader();
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    ReadPicture read(const ReadRequest& request);

private:
    bool readInfo();
    bool startRows();
    bool readRow(uchar* row);
    std::vector<Pass> passes() const;
    ReadPicture readInOrder(QSize target, const ReadRequest& request);
    ReadPicture readPasses(QSize target, const ReadRequest& request);

    std::FILE* file_ = nullptr;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    QSize size_;
    bool interlaced_ = false;
    RowLayout layout_ = RowLayout::Rgb;
    std::vector<uchar> row_;
};

PngReader::PngReader(const QString& path)
{
    file_ = openFile(path);
    if (!file_)
        return;
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, jumpBack, ignoreWarning);
    if (png_)
        info_ = png_create_info_struct(png_);
}

PngReader::~PngReader()
{
    if (png_)
        png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
    if (file_)
        std::fclose(file_);
}

// Everything between setjmp and the last libpng call is plain data, so the
// jump back skips no destructor.
bool PngReader::readInfo()
{
    if (setjmp(png_jmpbuf(png_)))
        return false;
    png_init_io(png_, file_);
    png_set_chunk_malloc_max(png_, largestChunk);
    png_set_chunk_cache_max(png_, largestChunkCount);
    png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, skippedChunks, skippedChunkCount);
    // The header's size is checked against our own limit, which then names
    // the size, rather than libpng's, which would only fail.
    png_set_user_limits(png_, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    // The chunk checksums already guard every compressed byte; zlib's second
    // sum over the inflated picture only costs a third of the reading time.
    png_set_option(png_, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_read_info(png_, info_);
    size_ = QSize(static_cast<int>(std::min<png_uint_32>(png_get_image_width(png_, info_), PNG_UINT_31_MAX)),
                  static_cast<int>(std::min<png_uint_32>(png_get_image_height(png_, info_), PNG_UINT_31_MAX)));
    interlaced_ = png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE;
    return true;
}

// Palette, low bit depths and 16-bit samples arrive as 8-bit gray or RGB,
// with alpha where the file has transparency. Interlaced rows come pass by
// pass, each pass's pixels side by side.
bool PngReader::startRows()
{
    if (setjmp(png_jmpbuf(png_)))
        return false;
    png_set_expand(png_);
    png_set_scale_16(png_);
    png_read_update_info(png_, info_);
    switch (png_get_channels(png_, info_)) {
    case 1: layout_ = RowLayout::Gray; break;
    case 2: layout_ = RowLayout::GrayAlpha; break;
    case 3: layout_ = RowLayout::Rgb; break;
    default: layout_ = RowLayout::Rgba; break;
    }
    row_.resize(png_get_rowbytes(png_, info_));
    return true;
}

bool PngReader::readRow(uchar* row)
{
    if (setjmp(png_jmpbuf(png_)))
        return false;
    png_read_row(png_, row, nullptr);
    return true;
}

// The seven passes of Adam7 that hold pixels, as libpng delivers them.
std::vector<Pass> PngReader::passes() const
{
    std::vector<Pass> passes;
    const auto width = static_cast<png_uint_32>(size_.width());
    const auto height = static_cast<png_uint_32>(size_.height());
    for (int pass = 0; pass < 7; ++pass) {
        const auto rows = static_cast<int>(PNG_PASS_ROWS(height, pass));
        const auto columns = static_cast<int>(PNG_PASS_COLS(width, pass));
        if (rows > 0 && columns > 0)
            passes.push_back({static_cast<int>(PNG_PASS_START_ROW(pass)), 1 << PNG_PASS_ROW_SHIFT(pass),
                              static_cast<int>(PNG_PASS_START_COL(pass)), 1 << PNG_PASS_COL_SHIFT(pass), rows,
                              columns});
    }
    return passes;
}

ReadPicture PngReader::readInOrder(QSize target, const ReadRequest& request)
{
    RowReducer reducer(size_, target, request.sampling, request.format);
    if (reducer.result().isNull())
        return failed(ReadFailure::TooMuchMemory, size_);
    RowCounter counter(request, size_.height());
    while (!reducer.finished()) {
        if (!readRow(row_.data()))
            return failed(ReadFailure::Damaged, size_);
        reducer.addRow(row_.data(), layout_);
        if (!counter.next())
            return failed(ReadFailure::Cancelled, size_);
    }
    return {reducer.result(), size_, ReadFailure::None, 0};
}

ReadPicture PngReader::readPasses(QSize target, const ReadRequest& request)
{
    const std::vector<Pass> all = passes();
    int rows = 0;
    for (const Pass& pass : all)
        rows += pass.rows;
    PassReducer reducer(size_, target, request.sampling, request.format);
    RowCounter counter(request, rows);
    for (const Pass& pass : all) {
        for (int i = 0; i < pass.rows; ++i) {
            if (!readRow(row_.data()))
                return failed(ReadFailure::Damaged, size_);
            reducer.addRow(pass.firstRow + i * pass.rowStep, row_.data(), layout_, pass.firstColumn, pass.columnStep,
                           pass.columns);
            if (!counter.next())
                return failed(ReadFailure::Cancelled, size_);
        }
    }
    QImage result = reducer.result();
    if (result.isNull())
        return failed(ReadFailure::TooMuchMemory, size_);
    return {result, size_, ReadFailure::None, 0};
}

ReadPicture PngReader::read(const ReadRequest& request)
{
    if (!info_ || !readInfo())
        return failed(ReadFailure::Unreadable);
    const QSize target = request.targetFor(size_);
    const std::size_t rowBytes = 8 * static_cast<std::size_t>(size_.width());
    const std::size_t working =
        interlaced_ ? 2 * rowBytes + PassReducer::bytesFor(size_, target, request.sampling) : 2 * rowBytes;
    if (auto refused = refusal(size_, target, working))
        return *refused;
    if (!startRows())
        return failed(ReadFailure::Unreadable, size_);
    return interlaced_ ? readPasses(target, request) : readInOrder(target, request);
}

}  // namespace

ReadPicture readPng(const QString& path, const ReadRequest& request) { return PngReader(path).read(request); }

}  // namespace image::readers
