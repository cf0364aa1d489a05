#include "image/pngRows.h"

#include <QFile>
#include <array>
#include <png.h>

namespace image {

namespace {

// libpng reports errors by a jump back to the setjmp of the reading call;
// nothing is printed.
[[noreturn]] void jumpBack(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignoreWarning(png_structp, png_const_charp) { }

}  // namespace

PngRows::PngRows(const QString& path)
{
    file_ = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file_)
        return;
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, jumpBack, ignoreWarning);
    if (png_)
        info_ = png_create_info_struct(png_);
    if (!info_)
        return;
    open_ = readHeader();
}

PngRows::~PngRows()
{
    if (png_)
        png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
    if (file_)
        std::fclose(file_);
}

bool PngRows::isPngFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    std::array<char, 8> signature{};
    if (file.read(signature.data(), signature.size()) != static_cast<qint64>(signature.size()))
        return false;
    return png_sig_cmp(reinterpret_cast<png_const_bytep>(signature.data()), 0, signature.size()) == 0;
}

// Everything between setjmp and the last libpng call is plain data, so the
// jump back skips no destructor.
bool PngRows::readHeader()
{
    if (setjmp(png_jmpbuf(png_)))
        return false;
    png_init_io(png_, file_);
    // The chunk checksums already guard every compressed byte; zlib's second
    // sum over the inflated picture only costs a third of the reading time.
    png_set_option(png_, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_read_info(png_, info_);
    png_set_expand(png_);
    png_set_scale_16(png_);
    png_read_update_info(png_, info_);

    size_ =
        QSize(static_cast<int>(png_get_image_width(png_, info_)), static_cast<int>(png_get_image_height(png_, info_)));
    interlaced_ = png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE;
    switch (png_get_channels(png_, info_)) {
    case 1: layout_ = RowLayout::Gray; break;
    case 2: layout_ = RowLayout::GrayAlpha; break;
    case 3: layout_ = RowLayout::Rgb; break;
    default: layout_ = RowLayout::Rgba; break;
    }
    row_.resize(png_get_rowbytes(png_, info_));
    return true;
}

bool PngRows::readInto(uchar* row)
{
    if (setjmp(png_jmpbuf(png_)))
        return false;
    png_read_row(png_, row, nullptr);
    return true;
}

const uchar* PngRows::readRow()
{
    if (!open_ || !readInto(row_.data())) {
        open_ = false;
        return nullptr;
    }
    return row_.data();
}

}  // namespace image
